/*
 * Reads and sets a camera's channels, works out its transform modes, and posts the change notices
 * that follow an edit. A CameraUndoStep groups the edits made during its lifetime into one undo
 * step. CameraPostSetW builds on CameraPostSetV, while CameraPostSetF chooses its notices by the
 * camera's state.
 */
#include "animator/elements/camera_dialog_parts.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/views_services.h"

namespace {

constexpr std::int32_t kSetWithUndo = 4;
constexpr std::intptr_t kCameraWindow = 4;

}  // namespace

double CameraChannelValue(Element* camera, std::int32_t id) { return Element_CurrentChannelValue(camera, id); }

// A camera without this channel is left unchanged, with no report to the caller.
void CameraSetChannelWithUndo(Element* camera, std::int32_t id, double value) {
  if (Channel* c = Channel_FindById(Element_GetChannels(camera), id))
    Channel_SetValue(c, ValueTypeDouble, &value, kSetWithUndo);
}

std::uint32_t CameraPositionMode(const Element* camera) {
  return TransformPart_Mode(Element_GetOptionBits(camera), TransformPosition);
}

std::uint32_t CameraSecondPointMode(const Element* camera) {
  return TransformPart_Mode(Element_GetOptionBits(camera), TransformRotation);
}

bool CameraIsViewElement(const Element* camera) {
  ViewsServices* views = Views::Get();
  return camera && views && views->GetViewElement() == camera;
}

CameraUndoStep::CameraUndoStep() {
  UndoServices* undo = Undo::Get();
  // Inside a step that is already recording, opened_ stays false and the destructor leaves that
  // step for its owner to end.
  if (undo && !undo->Undo_IsRecording()) {
    undo->Undo_BeginStep();
    opened_ = true;
  }
}

CameraUndoStep::~CameraUndoStep() {
  if (opened_)
    if (UndoServices* undo = Undo::Get()) undo->Undo_EndStep();
}

void CameraPostSetV() {
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
}

void CameraPostSetW() {
  CameraPostSetV();
  Element_PostChange(kChangeUndoStepClosed, nullptr, 0x7fffffff);
}

void CameraPostSetF(const CameraElement* c) {
  // The view notices are needed when the camera has its own film format and is either looked
  // through or carries maps. The dialog refresh below is posted in every case, even for null.
  if (c && c->ownFilmFormat && (CameraIsViewElement(c) || Element_GetTextureMaps(c))) {
    Element_PostChange(kChangeCameraViewParameters, ChangeNumber(kCameraWindow), 0x7ffff000);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  }
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(400), 0x7ffff0ff);
}
