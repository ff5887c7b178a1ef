/*
 * Carries a camera's picture source, held as a plain pointer, through undo as an id. Recording
 * saves the id, and restoring searches the camera's own lists for it. Every entry point first
 * narrows its element through Camera_Record, so other elements are left untouched.
 */
#include "animator/elements/records/camera_record.h"

#include <cstring>

#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_services.h"
#include "base/object_list.h"
#include "animator/scene/element_kind.h"

CameraElement* Camera_Record(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindCamera && Element_IsFull(element)
             ? static_cast<CameraElement*>(element)
             : nullptr;
}

const CameraElement* Camera_Record(const Element* element) { return Camera_Record(const_cast<Element*>(element)); }

void Camera_RecordPictureSource(Element* camera) {
  CameraElement* c = Camera_Record(camera);
  UndoServices* undo = Undo::Get();
  if (!c || !undo) return;
  const std::int32_t id = c->pictureSource ? c->pictureSource->id : 0;
  undo->Undo_RecordObject(c, kCameraFieldPictureSource, sizeof id, &id);
}

bool Camera_RestorePictureSource(Element* camera, const std::vector<std::uint8_t>& bytes) {
  CameraElement* c = Camera_Record(camera);
  std::int32_t id = 0;
  if (!c || bytes.size() != sizeof id) return false;
  std::memcpy(&id, bytes.data(), sizeof id);
  Atlas::ObjectNode* source = nullptr;
  // Texture maps are searched before rotoscope layers. Id 0, or an id found in neither, leaves no
  // picture source and still counts as restored.
  if (id) {
    Atlas::ObjectNode* maps = Element_GetTextureMaps(c);
    source = maps ? Atlas::ObjectNodeFindID(maps, id) : nullptr;
    if (!source && c->rotoscopeLayers) source = Atlas::ObjectNodeFindID(c->rotoscopeLayers, id);
  }
  c->pictureSource = source;
  return true;
}

// Records nothing for undo, so Camera_RecordPictureSource has to run before this if the old source
// is to come back.
void Camera_ForgetPictureMap(Element* owner, const Atlas::ObjectNode* map) {
  CameraElement* c = Camera_Record(owner);
  if (c && map && c->pictureSource == map) c->pictureSource = nullptr;
}
