#include "animator/elements/camera_map_fields.h"

#include "animator/materials/maps/map_record_fields.h"
#include "animator/scene/texture_map_record.h"

namespace {

const TextureMapRecord* Map(const Atlas::ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectTextureMap ? static_cast<const TextureMapRecord*>(node)
                                                                  : nullptr;
}

}  // namespace

bool CameraMap_IsOn(const Atlas::ObjectNode* node) {
  const TextureMapRecord* m = Map(node);
  return m && !(m->settings.flagWord & 1u);
}

std::int16_t CameraMap_Projection(const Atlas::ObjectNode* node) {
  const TextureMapRecord* m = Map(node);
  return m ? m->codes[0] : 0;
}

std::int16_t CameraMap_Type(const Atlas::ObjectNode* node) {
  const TextureMapRecord* m = Map(node);
  return m ? m->settings.usageType : 0;
}

bool CameraMap_ProjectsFromCamera(const Atlas::ObjectNode* node) {
  const TextureMapRecord* m = Map(node);
  return m && m->projection.truths[1];
}

bool CameraMap_IsBackground(const Atlas::ObjectNode* node) {
  const std::int16_t type = CameraMap_Type(node);
  return Map(node) && (type == 21 || type == 22);
}

std::uint32_t CameraMap_OptionWord(const Atlas::ObjectNode* node) {
  const TextureMapRecord* m = Map(node);
  return m ? m->settings.mapFlags : 0;
}

std::int16_t CameraMap_Mode(const Atlas::ObjectNode* node) {
  const TextureMapRecord* m = Map(node);
  return m ? m->settings.kind : 0;
}

void CameraMap_SetModeAndType(Atlas::ObjectNode* node, std::int16_t mode, std::int16_t type) {
  if (!Map(node) || CameraMap_IsBackground(node)) return;  // the background forms keep theirs
  auto* m = static_cast<TextureMapRecord*>(node);
  m->settings.kind = mode;
  m->settings.usageType = type;
}

bool CameraMap_IsMarked(const Atlas::ObjectNode* node) {
  const TextureMapRecord* m = Map(node);
  return m && (MapField::ListMarks(*m) & kMapListMark);
}
