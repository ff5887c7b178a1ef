/*
 * Translates an undo field code into the address and size of a map record's bytes, so that one
 * table serves both directions. Recording hands the field's present bytes to the undo service;
 * replay looks the same code up again and copies the recorded bytes over them. Two fields have no
 * byte range here and are recorded by code alone.
 */
#include "animator/scene/map_record_fields.h"

#include <cstring>

#include "animator/scene/map_record.h"
#include "animator/scene/undo_services.h"

MapFieldBytes MapRecordFieldBytes(MapRecord& map, std::int32_t field) {
  // The projections share these doubles: codes 200, 230, 260, 380 and 500 all lead to p[0], so the
  // code alone does not say which projection a value belongs to.
  double* p = map.params.doubles;
  switch (field) {
    case 10: return {map.origin, sizeof map.origin};
    case 60: return {&map.options, sizeof map.options};
    case 80: return {&map.channelUse, sizeof map.channelUse};
    case 120: return {map.falloff, sizeof map.falloff};
    case 130: return {&map.opacity, sizeof map.opacity};
    case 150: return {&map.bumpScale, sizeof map.bumpScale};
    case 20: return {map.offset, sizeof map.offset};
    case 30:
    case 40:
    // Code 40 gives (40 - 30) / 10 = 1, the y rotation.
    case 50: return {&map.rotation[(field - 30) / 10], sizeof(double)};
    case 70: return {&map.projection, sizeof map.projection};
    case 110: return {&map.mmapValue, sizeof map.mmapValue};
    case 140: return {&map.mmapCount, sizeof map.mmapCount};
    case 170: return {&map.cropRect, sizeof map.cropRect};
    case 200:
    case 210:
    case 220: return {&p[(field - 200) / 10], sizeof(double)};
    case 230:
    case 260: return {&p[0], sizeof(double)};  // cylinder and sphere radius
    case 240:
    case 270: return {&p[1], sizeof(double)};
    case 250:
    case 280: return {&p[2], sizeof(double)};
    case 290: return {&p[3], sizeof(double)};
    case 330: return {&p[3], sizeof(double)};
    case 300: return {&map.mapFlags, sizeof map.mapFlags};
    case 320: return {&map.multiplyLevel, sizeof map.multiplyLevel};
    case 360: return {&map.repeatH, sizeof map.repeatH};
    case 370: return {&map.repeatV, sizeof map.repeatV};
    case 380:
    case 390:
    case 400: return {&p[(field - 380) / 10], sizeof(double)};
    case 410: return {&map.alignment, sizeof map.alignment};
    case 420: return {&map.alignTarget, sizeof map.alignTarget};
    case 430: return {&map.params.truths[0], sizeof map.params.truths[0]};
    case 440: return {&map.params.truths[1], sizeof map.params.truths[1]};
    case 450: return {&map.params.words[0], sizeof map.params.words[0]};
    case 460: return {&map.startFrame, sizeof map.startFrame};
    case 470: return {&map.frameFromChannel, sizeof map.frameFromChannel};
    case 480: return {&map.channelFrame, sizeof map.channelFrame};
    case 500: return {&p[0], sizeof(double)};
    case 520: return {&map.displaceScale, sizeof map.displaceScale};
    case 530: return {&map.colorScale, sizeof map.colorScale};
    case 540: return {&map.displaceOffset, sizeof map.displaceOffset};
    // Null data marks an unknown code; both callers test for it before they touch the bytes.
    default: return {};
  }
}

// Call it before the field changes, since it reads the bytes the record holds now.
void MapRecordUndoField(MapRecord* map, std::int32_t field) {
  UndoServices* undo = map ? Undo::Get() : nullptr;
  if (!undo) return;
  // These two codes have no case in the table, so without this branch they would record nothing.
  if (field == kMapFieldHDR || field == kMapFieldSequence) {
    undo->Undo_RecordObjectField(map, field);  // read from the map by its own transfer
    return;
  }
  const MapFieldBytes bytes = MapRecordFieldBytes(*map, field);
  if (bytes.data) undo->Undo_RecordObject(map, field, std::int32_t(bytes.size), bytes.data);
}

bool MapRecordRestoreField(MapRecord* map, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  if (!map) return false;
  const MapFieldBytes to = MapRecordFieldBytes(*map, field);
  // The size must match exactly, or the copy would read past the recorded bytes or fill only part
  // of the field.
  if (!to.data || bytes.size() != to.size) return false;
  std::memcpy(to.data, bytes.data(), to.size);
  return true;
}
