// The import record's lists and the rotation-order codes.
#include "animator/interchange/motion/motion_import.h"

#include "base/fw_string.h"

// Returns the new object's number, counted from 1, so 0 is free to mean that nothing was added. A
// parent of 0 makes a top-level object. Names are not compared, so duplicates become separate
// objects.
std::int32_t MotionImport_AddObject(MotionImportState* state, const FWString& name, std::int32_t parent, bool skip) {
  if (!state) return 0;
  MotionImportObject object;
  object.name = name;
  object.parent = parent;
  object.flags = skip ? kMotionObjectSkipped : 0;
  state->objects.push_back(object);
  // The parent is looked up after push_back, because growing the vector may move its elements and
  // leave an earlier pointer dangling. Skipped children are counted too.
  if (MotionImportObject* p = MotionImport_Object(state, parent)) p->childCount += 1;
  return std::int32_t(state->objects.size());
}

std::int32_t MotionImport_AddObjectNamed(MotionImportState* state, const char* name, std::int32_t parent, bool skip) {
  return MotionImport_AddObject(state, FWStr<255>(name), parent, skip);
}

// With 4 objects, 1 to 4 are valid and 0 or 5 gives null. The pointer holds only until the next
// object is added.
MotionImportObject* MotionImport_Object(MotionImportState* state, std::int32_t index) {
  if (!state || index < 1 || std::size_t(index) > state->objects.size()) return nullptr;
  return &state->objects[std::size_t(index) - 1];
}

// An unknown object adds no channel and returns 0; otherwise the result is the channel's number
// from 1.
std::int32_t MotionImport_AddChannel(MotionImportState* state, std::int32_t object, std::int32_t channelId,
                                     std::int32_t component) {
  MotionImportObject* o = MotionImport_Object(state, object);
  if (!o) return 0;
  MotionImportChannel channel;
  channel.channelId = channelId;
  channel.component = component;
  channel.object = object;
  state->channels.push_back(channel);
  // The flags sum up which kinds of motion the object has, and repeated components set the same
  // bit again. Zoom is also noted on the whole import.
  switch (channelId) {
    case 1010: o->flags |= kMotionObjectPosition; break;
    case 1120: case 1130: case 1140: o->flags |= kMotionObjectRotation; break;
    case 2000:
      o->flags |= kMotionObjectZoom;
      state->options |= kMotionHasZoom;
      break;
    default: break;
  }
  return std::int32_t(state->channels.size());
}

void MotionImport_SetObjectOffset(MotionImportState* state, std::int32_t object, double x, double y, double z) {
  if (MotionImportObject* o = MotionImport_Object(state, object)) {
    o->jointOffset[0] = x;
    o->jointOffset[1] = y;
    o->jointOffset[2] = z;
  }
}

// The values land in position, apart from the jointOffset that SetObjectOffset fills.
void MotionImport_SetObjectPivot(MotionImportState* state, std::int32_t object, double x, double y, double z) {
  if (MotionImportObject* o = MotionImport_Object(state, object)) {
    o->position[0] = x;
    o->position[1] = y;
    o->position[2] = z;
  }
}

void MotionImport_SetObjectRotationOrder(MotionImportState* state, std::int32_t object, std::int16_t order) {
  // Order 0, which MotionImport_RotationOrderCode gives for an unknown code, keeps the order
  // already set.
  if (MotionImportObject* o = MotionImport_Object(state, object); o && order != 0) o->rotationOrder = order;
}

void MotionImport_SetObjectFlag(MotionImportState* state, std::int32_t object, std::uint32_t bit, bool on) {
  if (MotionImportObject* o = MotionImport_Object(state, object)) {
    if (on) o->flags |= bit;
    else o->flags &= ~bit;
  }
}

void MotionImport_SetObjectKind(MotionImportState* state, std::int32_t object, std::int32_t kind) {
  if (MotionImportObject* o = MotionImport_Object(state, object)) o->kind = kind;
}

// The code holds three axes as base-4 digits with X=1, Y=2, Z=3: X Y Z is 1*16 + 2*4 + 3 = 27.
// Reversed, it gives the order of Z Y X, which is 6. The codes from 25 to 59 without a reversed
// choice repeat their first axis, as 25 is X Y X, and read the same both ways.
std::int16_t MotionImport_RotationOrderCode(std::int32_t code, bool reversed) {
  switch (code) {
    case 27: return reversed ? 6 : 1;  // X Y Z
    case 30: return reversed ? 4 : 2;  // X Z Y
    case 39: return reversed ? 5 : 3;  // Y X Z
    case 45: return reversed ? 2 : 4;  // Y Z X
    case 54: return reversed ? 3 : 5;  // Z X Y
    case 57: return reversed ? 1 : 6;  // Z Y X
    case 25: return 7;
    case 29: return 8;
    case 38: return 9;
    case 46: return 10;
    case 55: return 11;
    case 59: return 12;
    default: return 0;
  }
}

void MotionImport_Reset(MotionImportState& state) { state = MotionImportState(); }

// Only the file and kind change; lists from an earlier scan stay until MotionImport_Reset.
void MotionImport_SetFile(MotionImportState& state, const Atlas::FS_Locator& file, std::int16_t kind) {
  state.file = file;
  state.kind = kind;
}

// Leaves a default state that can be used for another import.
void MotionImport_Release(MotionImportState& state) { MotionImport_Reset(state); }
