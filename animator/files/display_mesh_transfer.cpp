/*
 * Moves a display mesh between memory and a stream, field by field, with the mode choosing read,
 * write or skip. TransferDisplayMesh opens a sized block and TransferMeshBody passes the fields
 * and parts through it in a fixed order, which is the record's layout and has to be the same in
 * both directions. Each part starts with a count, and a count of 0 ends it. Reading frees the old
 * part first and puts the new one in place once it is complete, so an error part-way leaves that
 * part empty.
 */
#include "animator/files/display_mesh_transfer.h"

#include "animator/files/fields/field_transfer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

using Atlas::Strm_Stream;

namespace {

// The direction is compared through TransferModeOf, while the field calls receive the caller's
// mode unchanged.
bool Reading(int mode) { return TransferModeOf(mode) == kTransferRead; }
bool Writing(int mode) { return TransferModeOf(mode) == kTransferWrite; }

// A negative count is refused before the cast would turn it into a huge one. The product is formed
// in 64 bits, so the largest 32-bit count times 32 cannot wrap round to a small number.
void RequireBytes(Strm_Stream& s, std::int64_t count, std::uint64_t bytesEach) {
  if (count < 0 || std::uint64_t(count) * bytesEach > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
}

void TransferSlot(Strm_Stream& s, MeshSourceSlot* slot, int mode) {
  TransferInt32(s, &slot->id, mode);
  TransferInt32(s, &slot->position, mode);
  TransferInt32(s, &slot->size, mode);
}

}  // namespace

// A missing list and an empty one are both written as count 0 and both read back as no list. The
// element size follows only a positive count.
void TransferVertexList(Strm_Stream& s, std::unique_ptr<VertexList>* list, int mode) {
  if (Writing(mode)) {
    std::int32_t count = *list ? (*list)->Count() : 0;
    TransferInt32(s, &count, mode);
    if (count <= 0) return;
    std::int32_t size = (*list)->ElementSize();
    TransferInt32(s, &size, mode);
    for (std::int32_t i = 0; i < count; ++i) {
      double v[4];
      (*list)->Get(i, v);
      for (double& c : v) TransferDouble(s, &c, mode);
    }
    return;
  }
  if (!Reading(mode)) return;
  list->reset();
  std::int32_t count = 0;
  TransferInt32(s, &count, mode);
  if (count <= 0) return;
  std::int32_t size = 0;
  TransferInt32(s, &size, mode);
  // Each entry is stored as four doubles, 32 bytes, whatever the list's element size: 1000 entries
  // need 32000 bytes.
  RequireBytes(s, count, 32);
  std::unique_ptr<VertexList> read = VertexList_New(size, count);
  for (std::int32_t i = 0; i < count; ++i) {
    double v[4];
    for (double& c : v) TransferDouble(s, &c, mode);
    // The values are read even when no list could be made for the stored size, so the next field
    // still starts at the right byte.
    if (read) read->Set(i, v);
  }
  *list = std::move(read);
}

void TransferPolygonSet(Strm_Stream& s, std::unique_ptr<PolygonSet>* set, int mode) {
  if (Writing(mode)) {
    std::int32_t count = *set ? (*set)->PolygonCount() : 0;
    TransferInt32(s, &count, mode);
    for (std::int32_t i = 0; i < count; ++i) {
      PolygonSet& p = **set;
      std::array<std::uint8_t, 4>& c = p.colours[std::size_t(i)];
      // The first colour byte is stored last: 1, 2, 3, 4 goes out as 2, 3, 4, 1. The reader puts
      // stored[3] in front again and gets 1, 2, 3, 4.
      std::uint8_t stored[4] = {c[1], c[2], c[3], c[0]};
      TransferByteQuad(s, stored, mode);
      TransferInt32(s, &p.attributes[std::size_t(i)], mode);
      Fxyz& n = p.normals[std::size_t(i)];
      TransferFloat(s, &n.x, mode);
      TransferFloat(s, &n.y, mode);
      TransferFloat(s, &n.z, mode);
      std::vector<std::int32_t>& indices = p.indices[std::size_t(i)];
      std::int32_t n_indices = std::int32_t(indices.size());
      TransferInt32(s, &n_indices, mode);
      for (std::int32_t& index : indices) TransferInt32(s, &index, mode);
    }
    return;
  }
  if (!Reading(mode)) return;
  set->reset();
  std::int32_t count = 0;
  TransferInt32(s, &count, mode);
  if (count <= 0) return;
  // The least a polygon can take, one without indices: colour 4, attribute 4, normal 12 and index
  // count 4, so 24 bytes.
  RequireBytes(s, count, 4 + 4 + 12 + 4);
  auto read = std::make_unique<PolygonSet>();
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t stored[4];
    std::uint32_t attribute = 0;
    Fxyz normal;
    std::int32_t n_indices = 0;
    TransferByteQuad(s, stored, mode);
    TransferInt32(s, &attribute, mode);
    TransferFloat(s, &normal.x, mode);
    TransferFloat(s, &normal.y, mode);
    TransferFloat(s, &normal.z, mode);
    TransferInt32(s, &n_indices, mode);
    // The indices are not part of the check above, so each polygon's own count is tested before
    // its vector is sized.
    RequireBytes(s, n_indices, 4);
    std::vector<std::int32_t> indices(static_cast<std::size_t>(n_indices));
    for (std::int32_t& index : indices) TransferInt32(s, &index, mode);
    read->Add(indices, {stored[3], stored[0], stored[1], stored[2]}, attribute, normal);
  }
  *set = std::move(read);
}

void TransferFaceVector(Strm_Stream& s, std::unique_ptr<std::vector<MeshFace>>* faces, int mode) {
  if (Writing(mode)) {
    std::int32_t count = *faces ? std::int32_t((*faces)->size()) : 0;
    TransferInt32(s, &count, mode);
    // A missing vector has count 0, so the pointer is followed only when there are faces.
    if (count > 0)
      for (MeshFace& f : **faces)
        for (int k = 0; k < 4; ++k) TransferInt32(s, &f.words[k], mode);
    return;
  }
  if (!Reading(mode)) return;
  faces->reset();
  std::int32_t count = 0;
  TransferInt32(s, &count, mode);
  if (count <= 0) return;
  RequireBytes(s, count, 16);
  auto read = std::make_unique<std::vector<MeshFace>>(static_cast<std::size_t>(count));
  for (MeshFace& f : *read)
    for (int k = 0; k < 4; ++k) TransferInt32(s, &f.words[k], mode);
  *faces = std::move(read);
}

namespace {

// A colour as undo records hold it: the 32-bit word alpha, red, green, blue
// from the high byte down, in the record's own byte order.
std::uint32_t PackedColour(std::uint32_t entry) {
  // Bytes 80, 10, 20, 30 (hex) give the word 80102030 on a machine of either byte order. EntryOf
  // is the way back.
  std::uint8_t argb[4];
  VertexColourToARGB(entry, argb);
  return Atlas::LoadBE32(argb);
}

std::uint32_t EntryOf(std::uint32_t packed) {
  std::uint8_t argb[4];
  Atlas::StoreBE32(argb, packed);
  return VertexColourFromARGB(argb);
}

}  // namespace

void TransferVertexColors(Strm_Stream& s, std::unique_ptr<VertexColorList>* colours, int mode) {
  if (Writing(mode)) {
    std::int32_t count = *colours ? std::int32_t((*colours)->colours.size()) : 0;
    TransferInt32(s, &count, mode);
    if (count < 1) return;
    // The form word is the list's encoding; its low 16 bits count.
    std::int32_t form = std::uint16_t((*colours)->encoding);
    TransferInt32(s, &form, mode);
    for (std::uint32_t entry : (*colours)->colours) {
      std::uint32_t packed = PackedColour(entry);
      TransferInt32(s, &packed, mode);
    }
    return;
  }
  if (!Reading(mode)) return;
  colours->reset();
  std::int32_t count = 0;
  TransferInt32(s, &count, mode);
  if (count < 1) return;
  std::int32_t form = 0;
  TransferInt32(s, &form, mode);
  RequireBytes(s, count, 4);
  auto read = std::make_unique<VertexColorList>();
  read->encoding = std::int16_t(form & 0xFFFF);
  read->colours.resize(std::size_t(count));
  for (std::uint32_t& entry : read->colours) {
    std::uint32_t packed = 0;
    TransferInt32(s, &packed, mode);
    entry = EntryOf(packed);
  }
  *colours = std::move(read);
}

namespace {

// The mesh's fields inside its sized block.
void TransferMeshBody(Strm_Stream& s, GroupDisplayMesh* mesh, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  MeshSourceRecord& source = mesh->source;
  // The pointer is stored as a presence flag and, if set, the element's id. When reading, the flag
  // from the stream replaces this first value.
  std::uint8_t present = source.modelFile ? 1 : 0;
  TransferBool(s, &present, mode);
  if (present) {
    std::int32_t id = source.modelFile ? Atlas::ObjectNodeID(source.modelFile) : 0;
    TransferInt32(s, &id, mode);
    if (m == kTransferRead) source.modelFile = Element_FindById(id);
  } else if (m == kTransferRead) {
    source.modelFile = nullptr;
  }
  TransferInt32(s, &source.slotValue, mode);
  // Slot 2 comes before slot 1 in the record. Putting the numbers in order would swap the two
  // slots of records already written.
  for (int slot : {2, 1, 3, 4, 5}) TransferSlot(s, &source.slots[std::size_t(slot - 1)], mode);
  TransferInt32(s, &mesh->requestedFlips, mode);
  TransferInt32(s, &mesh->appliedFlips, mode);
  TransferFaceVector(s, &mesh->faces, mode);
  TransferVertexList(s, &mesh->faceNormals, mode);
  TransferVertexColors(s, &mesh->colours, mode);
  TransferPolygonSet(s, &mesh->faceSet, mode);
  TransferVertexList(s, &mesh->vertices, mode);
  TransferVertexList(s, &mesh->vertexNormals, mode);
}

}  // namespace

// A mode other than read, write or skip returns without touching the stream. Writing needs a mesh;
// reading without one steps over the block, so the stream stands at the next record.
void TransferDisplayMesh(Strm_Stream& s, GroupDisplayMesh* mesh, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m != kTransferRead && m != kTransferWrite && m != kTransferSkip) return;
  // Taken before the block is opened, so that going back to this depth drops the block too.
  const int depth = SizedBlockDepth();
  const std::int32_t count = BeginSizedBlock(s, mode);
  if (m == kTransferSkip) return;
  if (m == kTransferRead && !mesh) {
    SkipSizedBlock(s, count);
    return;
  }
  try {
    TransferMeshBody(s, mesh, mode);
    EndSizedBlock(s, mode);
  } catch (...) {
    // A write that failed part-way leaves no block of this record open.
    if (m == kTransferWrite) SizedBlockResetStack(depth);
    throw;
  }
}
