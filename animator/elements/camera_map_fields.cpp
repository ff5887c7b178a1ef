/*
 * Reads the few fields the camera needs out of a texture-map record handed over as a plain scene
 * node. Readers and setter share one kind check, so a null node or a node of another kind yields
 * false or 0, or is left unchanged, and is never cast to a map.
 */
#include "animator/elements/camera_map_fields.h"

#include "animator/scene/map_record.h"
#include "animator/scene/map_record.h"

namespace {

const MapRecord* Map(const Atlas::ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectTextureMap ? static_cast<const MapRecord*>(node)
                                                                  : nullptr;
}

}  // namespace

bool CameraMap_IsOn(const Atlas::ObjectNode* node) {
  const MapRecord* m = Map(node);
  // Bit 0 is an off switch: options 0 reads as on, 1 as off.
  return m && !(m->options & 1u);
}

std::int16_t CameraMap_Projection(const Atlas::ObjectNode* node) {
  const MapRecord* m = Map(node);
  return m ? m->projection : 0;
}

std::int16_t CameraMap_Type(const Atlas::ObjectNode* node) {
  const MapRecord* m = Map(node);
  return m ? m->mapType : 0;
}

bool CameraMap_ProjectsFromCamera(const Atlas::ObjectNode* node) {
  const MapRecord* m = Map(node);
  return m && m->params.truths[1];
}

bool CameraMap_IsBackground(const Atlas::ObjectNode* node) {
  const std::int16_t type = CameraMap_Type(node);
  return Map(node) && (type == 21 || type == 22);
}

std::uint32_t CameraMap_OptionWord(const Atlas::ObjectNode* node) {
  const MapRecord* m = Map(node);
  // This is mapFlags, not the options word CameraMap_IsOn tests; kCameraMapLocked applies here.
  return m ? m->mapFlags : 0;
}

std::int16_t CameraMap_Mode(const Atlas::ObjectNode* node) {
  const MapRecord* m = Map(node);
  return m ? m->role : 0;
}

void CameraMap_SetModeAndType(Atlas::ObjectNode* node, std::int16_t mode, std::int16_t type) {
  // Returning before either write keeps mode and type in step: both change or neither does.
  if (!Map(node) || CameraMap_IsBackground(node)) return;  // the background forms keep theirs
  auto* m = static_cast<MapRecord*>(node);
  m->role = mode;
  m->mapType = type;
}

bool CameraMap_IsMarked(const Atlas::ObjectNode* node) {
  const MapRecord* m = Map(node);
  return m && (m->listMarks & kMapListMark);
}
