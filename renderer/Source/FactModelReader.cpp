// The FACT model reader's group: the FORM 'GRUP' at an offset of an object
// file, its chunks, and the vertex chunks.
#include <algorithm>

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FactReader.h"
#include "renderer/Source/FactReading.h"
#include "renderer/Source/GroupFinish.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/ModelPlugins.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"

GroupReading gGroupReading;

namespace {

using Atlas::MakeFourCC;

void AddCoordinates(UFFileRec* stream, GroupRec* g, std::int64_t size, bool doubles) {
  SetupGroup(g, true);
  if (UEAborted() || !(g->flags & kGroupPrepare)) return;
  const auto count = static_cast<std::uint32_t>(size / (doubles ? 24 : 12));
  StageStatus status("Reading Coordinates", "Coordinate", count, 128);
  for (std::uint32_t i = 0; i < count && !UEAborted(); ++i) {
    double p[3];
    ReadPosition(stream, doubles, p);
    Coord* c = GetNewCoord(g);
    if (!c) break;
    std::copy(p, p + 3, c->position);
    status.Poll(i + 1);
  }
}

// One per-vertex chunk: its record size, the group bits that ask for it and
// store it, its slot, its error code and status words.
struct VertexChunk {
  std::uint32_t recordSize;
  std::uint32_t wanted, stored;
  std::int32_t code;
  const char* title;
  const char* unit;
  bool GroupReading::*mark;
};

constexpr VertexChunk kColours{4, kGroupWantsColours, kGroupStoresColours, 1, "Reading Color Vertices", "Vertex",
                               &GroupReading::colours};
constexpr VertexChunk kNormals{12, kGroupWantsNormals, kGroupStoresNormals, 2, "Reading Normal Vertices", "Vertex",
                               &GroupReading::normals};
constexpr VertexChunk kTexture{12, kGroupWantsTexture, kGroupStoresTexture, 3, "Reading Texture Vertices", "Vertex",
                               &GroupReading::texture};
constexpr VertexChunk kBump{36, kGroupWantsTexture, kGroupStoresTexture, 4, "Reading Bump Matrices", "Matrix",
                            &GroupReading::bump};

std::uint32_t SlotOffset(const GroupRec* g, const VertexChunk* c) {
  return c == &kColours ? g->colorOffset : c == &kNormals ? g->normalOffset : c == &kTexture ? g->textureOffset[0]
                                                                                          : g->bumpOffset[0];
}

// A chunk whose condition does not hold is skipped by the caller.
void FillVertexSlots(UFFileRec* stream, GroupRec* g, std::int64_t size, const VertexChunk& c) {
  if (!(g->flags & kGroupPrepare) || !(g->flags & c.wanted) || !(g->flags & c.stored)) return;
  if (&c == &kBump && !(g->mapFlags & kMapsNeedBump)) return;
  const std::int64_t count = size / c.recordSize;
  if (count != g->coordCount) {
    UEInternalError(kFactTag, c.code, static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX)), stream);
    return;
  }
  gGroupReading.*c.mark = true;
  const std::uint32_t offset = SlotOffset(g, &c);
  StageStatus status(c.title, c.unit, g->coordCount, 128);
  CoordWalk walk = WalkCoords(g);
  for (std::uint32_t i = 0; i < g->coordCount && !UEAborted(); ++i) {
    unsigned char* slot = reinterpret_cast<unsigned char*>(walk.At(i)) + offset;
    if (&c == &kColours) {
      ReadBlock(stream, slot, 4);
    } else if (&c == &kBump) {
      ReadRMatrix3(stream, reinterpret_cast<RMatrix3*>(slot));
    } else {
      ReadCoordinate(stream, reinterpret_cast<float*>(slot));
    }
    status.Poll(i + 1);
  }
}

void ReadChunk(UFFileRec* stream, GroupRec* g, std::uint32_t id, std::int64_t size) {
  if (size == 0) return;
  switch (id) {
    case MakeFourCC("CORD"): AddCoordinates(stream, g, size, false); break;
    case MakeFourCC("DCOR"): AddCoordinates(stream, g, size, true); break;
    case MakeFourCC("CVRT"): FillVertexSlots(stream, g, size, kColours); break;
    case MakeFourCC("NVRT"): FillVertexSlots(stream, g, size, kNormals); break;
    case MakeFourCC("TVRT"): FillVertexSlots(stream, g, size, kTexture); break;
    case MakeFourCC("BVRT"): FillVertexSlots(stream, g, size, kBump); break;
    case MakeFourCC("ELEM"): ReadElements(stream, g, size); break;
    default: break;  // 'XCOR', 'WCOR' and other chunks are skipped
  }
}

}  // namespace

// The offset is the byte position of the object's FORM 'GRUP' in its object
// file, as the hand-off writes it; a group without a model refers to an
// empty FORM 'GRUP' and is dropped once finished without facets.
void ReadGRUP(UFFileRec* stream, std::int32_t fileIndex, std::int64_t offset) {
  if (UEAborted()) return;
  const std::int64_t fileSize = GetInFileSize(stream);
  if (offset < 0 || offset >= fileSize) {
    UEInternalError(kFactTag, 9, static_cast<std::int32_t>(offset), stream);
    return;
  }
  SetInFilePos(stream, offset);
  const std::uint32_t form = ReadUnsignedLong(stream);
  if (UEAborted()) return;
  if (form != MakeFourCC("FORM")) {
    UEInternalError(kFactTag, 11, static_cast<std::int32_t>(form), stream);
    return;
  }
  const std::int64_t formSize = ReadLong(stream);
  const std::uint32_t type = ReadUnsignedLong(stream);
  if (UEAborted()) return;
  if (type != MakeFourCC("GRUP")) {
    UEInternalError(kFactTag, 10, static_cast<std::int32_t>(offset), stream);
    return;
  }
  // A FORM too short for its type, or longer than the file, is damaged.
  if (formSize < 4 || formSize - 4 > fileSize - GetInFilePos(stream)) {
    UEInternalError(kFactTag, 14, static_cast<std::int32_t>(form), stream);
    return;
  }
  GroupRec* g = InitGroup(fileIndex, nullptr, false);
  if (!g || UEAborted()) return;
  gGroupReading = GroupReading{};
  gGroupReading.group = g;

  // Every chunk and nested FORM must lie inside the FORM, so the reader never
  // runs on into the next group's chunks.
  std::int64_t rest = formSize - 4;
  while (rest >= 8 && !UEAborted()) {
    const std::uint32_t id = ReadUnsignedLong(stream);
    const std::int64_t size = ReadLong(stream);
    rest -= 8;
    if (UEAborted()) break;
    if (size < 0 || size > rest || (id == MakeFourCC("FORM") && size < 4)) {
      UEInternalError(kFactTag, 14, static_cast<std::int32_t>(id), stream);
      break;
    }
    rest -= size;
    const std::int64_t start = GetInFilePos(stream);
    if (id != MakeFourCC("FORM")) ReadChunk(stream, g, id, size);
    if (UEAborted()) break;
    const std::int64_t at = GetInFilePos(stream);
    if (at > start + size) {
      UEInternalError(kFactTag, 8, static_cast<std::int32_t>(id), stream);
      break;
    }
    SkipBytes(stream, start + size - at);
  }
  gGroupReading = GroupReading{};
  if (UEAborted()) return;
  FinishGroup(g);
  if (!UEAborted()) UpdatePluginHierarchy();
}
