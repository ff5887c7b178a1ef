/*
 * Holds the chunk handling that the object element readers and writers share: link, joint, scale,
 * rotation order and name. Writing goes straight from the element to the stream, while reading
 * takes two steps: ReadCommonChunk gathers records and flags in ObjectCommonRecords, and the Apply
 * functions later move them to the element. That split lets the chunks arrive in any order.
 * ForEachChunk steers the reading and puts the stream behind each chunk, so a visitor may read
 * only part of one.
 */
#include "animator/files/object_form_common.h"

#include <cmath>
#include <cstring>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_element_forms.h"
#include "animator/files/object_file_format.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

// Channel writes of a reader: no undo, no notices (the element is new).
constexpr std::int32_t kQuietSet = 5;

}  // namespace

// The records start from their defaults because some are applied without their chunk having been
// read; ApplyLinkAndJoint uses the joint record in any case.
ObjectCommonRecords::ObjectCommonRecords() {
  InitObjectTransformRecord(&link);
  JointFileRecordClear(&joint);
  InitScaleRecord(&scale);
}

void WriteWordChunk(Strm_Stream& s, FourCC id, std::uint32_t word) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, word);
}

// With `neutral` the link record is made from the pivot record and the flags alone, so the
// element's base frame stays out of it. The joint chunk is written the same way in both cases.
void WriteLinkChunks(Strm_Stream& s, FourCC linkId, Element* element, bool neutral) {
  HierarchyLink link;
  JointConstraint joint;
  Element_GetBaseFrame(element, &link);
  Element_GetPivotRecord(element, &joint);
  const std::uint32_t flags = Element_GetHierarchyFlags(element);
  LinkFileRecord record;
  InitObjectTransformRecord(&record);
  if (neutral) LinkRecordFromFileB(&joint, flags, &record);
  else HierarchyLinkToFileRecord(&link, &joint, flags, &record);
  {
    // The block closes the link chunk before 'CNST' is opened; without it the joint chunk would
    // end up inside the link chunk.
    ChunkScope chunk(s, linkId);
    // The last argument gives the direction: 1 here to write, 0 in ReadCommonChunk to read.
    TransferObjectTransformRecord(s, &record, kObjectTransformSize, 1);
    chunk.Complete();
  }
  JointFileRecord jointRecord;
  JointFileRecordClear(&jointRecord);
  JointConstraintToFileRecord(&joint, &jointRecord);
  ChunkScope chunk(s, kCNST);
  TransferJointRecord(s, &jointRecord, kJointRecordSize, 1);
  chunk.Complete();
}

void WriteRotationOrderChunk(Strm_Stream& s, Element* element) {
  WriteWordChunk(s, kROTR, std::uint32_t(Element_GetRotationMode(element)));
}

// Slot 0 holds the position, 1 the pivot and 2 the rotation, which ApplyScaleRecord relies on; the
// getter below fills them in the order 0, 2, scale, 1. With `identity` the record keeps its
// initial values.
void WriteScaleChunk(Strm_Stream& s, FourCC id, Element* element, bool identity) {
  ScaleRecord record;
  InitScaleRecord(&record);
  if (!identity)
    Element_GetPositionAndSecondPoint(element, record.vectors[0], record.vectors[2], record.scale, record.vectors[1]);
  ChunkScope chunk(s, id);
  TransferScaleRecord(s, &record, kScaleRecordSize, 1);
  chunk.Complete();
}

// The wide chunk is written only for names that need it, and ApplyObjectName prefers it to the
// counted name when both are present.
void WriteNameChunkIfWide(Strm_Stream& s, Element* element) {
  const FWDynamicString name = Element_NameString(element);
  if (NameNeedsWideChunk(name)) WriteWideNameChunk(s, name);
}

// True means the chunk was recognised, even if its content was too short to use. On false nothing
// has been read, so the caller can still handle the chunk from the start of its body. Neither case
// ensures that the stream is at the chunk's end.
bool ReadCommonChunk(Strm_Stream& s, const FactChunk& c, FourCC linkId, FourCC scaleId, bool joint,
                     ObjectCommonRecords& r) {
  if (c.IsForm()) return false;
  const std::int32_t size = std::int32_t(c.size);
  if (c.id == linkId) {
    // Resetting the record before each read means a repeated chunk replaces the earlier one and
    // leaves nothing of it behind.
    InitObjectTransformRecord(&r.link);
    TransferObjectTransformRecord(s, &r.link, size, 0);
    r.linkRead = true;
  } else if (c.id == scaleId) {
    InitScaleRecord(&r.scale);
    TransferScaleRecord(s, &r.scale, size, 0);
    r.scaleRead = true;
  } else if (joint && c.id == kCNST) {
    // With `joint` false, 'CNST' and 'ROTR' count as unknown and go back to the caller.
    JointFileRecordClear(&r.joint);
    TransferJointRecord(s, &r.joint, size, 0);
    r.jointRead = true;
  } else if (joint && c.id == kROTR) {
    // A chunk shorter than 4 bytes keeps the rotation order already held, but is still reported as
    // recognised.
    if (c.size >= 4) r.rotationOrder = std::int32_t(Atlas::Strm_Read32(s));
  } else if (c.id == kUCNE) {
    if (ReadWideNameChunk(s, c.size, r.wideName)) r.wideNameRead = true;
  } else {
    return false;
  }
  return true;
}

void ForEachChunk(Strm_Stream& s, std::uint32_t size, const std::function<void(const FactChunk&)>& visit) {
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    // The end is fixed before the visit. If a visitor reads 4 bytes of a 10-byte body at position
    // 200, the next header is still looked for at 210.
    const std::uint32_t end = s.GetPosition() + c.size;
    visit(c);
    s.SetPosition(end);
  }
}

// Visits the chunks inside each form of type `header` found directly in the body. True says such a
// form was present, even an empty one.
bool ForEachHeaderChunk(Strm_Stream& s, std::uint32_t size, FourCC header,
                        const std::function<void(const FactChunk&)>& visit) {
  bool found = false;
  ForEachChunk(s, size, [&](const FactChunk& c) {
    if (!(c.IsForm() && c.formType == header)) return;
    found = true;
    ForEachChunk(s, c.size, visit);
  });
  return found;
}

// Starts from the element's current records and flags, so a missing link chunk leaves its base
// frame alone. The joint is converted first because the link conversion works on the joint as
// well.
void ApplyLinkAndJoint(Element* element, const ObjectCommonRecords& r, std::uint32_t clearMask) {
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  JointConstraintFromFileRecord(&r.joint, &joint);
  std::uint32_t flags = Element_GetHierarchyFlags(element);
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  if (r.linkRead) HierarchyLinkFromFileRecord(&r.link, &link, &joint, flags, &flags);
  // The mask is applied after the link conversion, so it also removes bits that came from the
  // file: flags 7 with mask 2 leave 5.
  flags &= ~clearMask;
  Element_SetHierarchyFlags(element, flags);
  Element_SetBaseFrame(element, link);
  Element_SetPivotRecord(element, joint);
}

namespace {
using PartGetter = void (*)(Element*, const ChannelTiming*, double[3]);
using PartSetter = void (*)(Element*, const double[3], std::uint32_t, std::int32_t);
// A damaged file's non-numbers and infinities keep the new element's own
// values on those axes (a vector channel takes all three at once).
void SetFinitePart(Element* element, const double (&read)[3], PartGetter get, PartSetter set) {
  // Starts from the element's current values: with 0, 5, 0 there and 1, NaN, 3 read, the channel
  // is set to 1, 5, 3.
  double v[3];
  get(element, nullptr, v);
  for (int axis = 0; axis < 3; ++axis)
    if (std::isfinite(read[axis])) v[axis] = read[axis];
  set(element, v, 7, kQuietSet);
}
}  // namespace

void ApplyScaleRecord(Element* element, const ScaleRecord& record) {
  SetFinitePart(element, record.vectors[0], Element_GetPosition, Element_SetPosition);
  SetFinitePart(element, record.vectors[1], Element_GetPivot, Element_SetPivot);
  SetFinitePart(element, record.vectors[2], Element_GetRotation, Element_SetRotation);
  SetFinitePart(element, record.scale, Element_GetScale, Element_SetScale);
}

// The wide name wins; with neither a wide name nor a counted one the element keeps the name it
// has.
void ApplyObjectName(Element* element, const std::uint8_t (&counted)[32], const ObjectCommonRecords& r) {
  if (r.wideNameRead) {
    Element_SetName(element, r.wideName);
    return;
  }
  if (counted[0] > 0) {
    std::uint8_t name[32];
    std::memcpy(name, counted, sizeof name);
    // Byte 0 is the length and 31 bytes follow it, so a length of 200 from a damaged file is cut
    // to 31 to stay inside the array.
    if (name[0] > 31) name[0] = 31;
    Element_SetNameRaw(element, name);
  }
}

void CopyObjectName(Element* element, std::uint8_t (&counted)[32]) {
  // Zeroed first, so that bytes the name copy does not fill are not leftovers from the stack.
  std::uint8_t name[kElementNameMax + 1] = {};
  Element_CopyName(element, name);
  // Ties kElementNameMax to 31: if it changed, the copy below would no longer match the 32-byte
  // field, and the build stops instead.
  static_assert(sizeof name == 32);
  std::memcpy(counted, name, sizeof name);
}
