/*
 * Lets undo save and restore single camera settings as raw bytes. One switch turns a field code
 * into an address and a width inside the record, and recording and restoring both go through it,
 * so bytes saved under a code return to the same place.
 */
#include "animator/elements/camera_fields.h"

#include <cstring>

#include "animator/elements/camera_element.h"
#include "animator/scene/undo_services.h"

namespace {

struct Span {
  void* data = nullptr;
  std::size_t size = 0;
};

// The widths are written out by hand and must equal the members' real sizes. An unknown code gives
// null data, which both callers test for.
Span FieldOf(CameraElement* c, std::int32_t field) {
  switch (field) {
    case kCameraFieldFlags: return {&c->cameraFlags, 4};
    case kCameraFieldStereoOn: return {&c->stereoOn, 1};
    case kCameraFieldStereoOutput: return {&c->stereoOutput, 2};
    case kCameraFieldStereoConvergence: return {&c->stereoConvergence, 2};
    case kCameraFieldDofOn: return {&c->dofOn, 1};
    case kCameraFieldDofFocusMode: return {&c->dofFocusMode, 2};
    case kCameraFieldJitterAmount: return {&c->jitterAmount, 8};
    case kCameraFieldOwnShutter: return {&c->ownShutter, 1};
    case kCameraFieldOwnFilmFormat: return {&c->ownFilmFormat, 1};
    case kCameraFieldRenderOptions: return {&c->renderOptionBits, 4};
    case kCameraFieldBackgroundMaps: return {&c->renderBackgroundMaps, 1};
    default: return {};
  }
}

}  // namespace

void CameraRecordField(Element* camera, std::int32_t field) {
  CameraElement* c = Camera_Record(camera);
  UndoServices* undo = Undo::Get();
  if (!c || !undo) return;
  const Span span = FieldOf(c, field);
  if (span.data) undo->Undo_RecordObject(c, field, std::int32_t(span.size), span.data);
}

bool CameraRestoreField(Element* camera, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  CameraElement* c = Camera_Record(camera);
  if (!c) return false;
  if (field == kCameraFieldPictureSource) return Camera_RestorePictureSource(camera, bytes);
  const Span span = FieldOf(c, field);
  // The exact width match keeps memcpy from writing past the field or filling only part of it.
  if (!span.data || bytes.size() != span.size) return false;
  std::memcpy(span.data, bytes.data(), span.size);
  return true;
}
