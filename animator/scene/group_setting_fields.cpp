/*
 * Saves single group settings to undo and writes them back, addressing each by its field code.
 * Recording and restoring share one lookup from code to member address and width, so both sides
 * agree on what a code means. The four coordinate options are separate members and take their own
 * path, packed into four bytes.
 */
#include "animator/scene/group_setting_fields.h"

#include <cstring>

#include "animator/scene/group_element.h"
#include "animator/scene/undo_services.h"

namespace {

struct Span {
  void* data = nullptr;
  std::size_t size = 0;
};

// The span points into the live group record, so use it only while that record exists. Codes 30
// and 33 are in the enum but reach the default, so they are refused here.
Span FieldOf(GroupElement* g, std::int32_t field) {
  switch (field) {
    case kGroupFieldBlurAmount: return {&g->source.threshold, sizeof g->source.threshold};
    case kGroupFieldRenderByte: return {&g->byteA, 1};
    case kGroupFieldSourceOptions: return {&g->source.optionWord, 4};
    case kGroupFieldFlagWord: return {&g->source.flagWord, 4};
    case kGroupFieldSamples: return {&g->source.samples, 2};
    case kGroupFieldMaterialOptions: return {&g->material.optionWord, 4};
    case kGroupFieldLineWidth: return {&g->material.scale, 4};
    default: return {};
  }
}

// The four coordinate options are separate members: packed in this order.
void CoordinateBytes(const GroupElement* g, std::uint8_t out[4]) {
  out[0] = g->coordinateList;
  out[1] = g->coordinateOptionX;
  out[2] = g->coordinateOptionY;
  out[3] = g->coordinateNormalise;
}

}  // namespace

bool Group_RecordSettingField(Element* group, std::int32_t field) {
  GroupElement* g = Group_Record(group);
  UndoServices* undo = Undo::Get();
  if (!g || !undo) return false;
  if (field == kGroupFieldCoordinateBytes) {
    std::uint8_t bytes[4];
    CoordinateBytes(g, bytes);
    undo->Undo_RecordObject(g, field, 4, bytes);
    return true;
  }
  const Span span = FieldOf(g, field);
  if (!span.data) return false;
  undo->Undo_RecordObject(g, field, std::int32_t(span.size), span.data);
  return true;
}

bool Group_RestoreSettingField(Element* group, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  GroupElement* g = Group_Record(group);
  if (!g) return false;
  if (field == kGroupFieldCoordinateBytes) {
    if (bytes.size() != 4) return false;
    // This must unpack in the order CoordinateBytes packs, or values land in the wrong options.
    g->coordinateList = bytes[0];
    g->coordinateOptionX = bytes[1];
    g->coordinateOptionY = bytes[2];
    g->coordinateNormalise = bytes[3];
    return true;
  }
  const Span span = FieldOf(g, field);
  // The width is tested before the copy: samples takes exactly 2 bytes, so a 4-byte record is
  // refused instead of overrunning the member.
  if (!span.data || bytes.size() != span.size) return false;
  std::memcpy(span.data, bytes.data(), span.size);
  return true;
}
