/*
 * Carries changes of the view element over to the camera window, through a service object that
 * CameraViewSync_Install puts in the scene's slot. The calls that touch the window look it up by
 * kind each time, so no pointer to it is kept here and they do nothing when it is missing. A full
 * sync copies placement and scale and then refits the image, while a projection change only refits
 * it.
 */
#include "animator/views/camera_view_sync.h"

#include "animator/scene/camera_view_sync_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "base/math/matrix4.h"

void SyncCameraWindowToViewElement() {
  TWWindowView* camera = FindTWWindowViewByKind(kCameraView);
  if (!camera) return;
  Atlas::Matrix4 placement;
  GetViewElementMatrix(&placement);
  // Placement and scale go into the view set first, so the image fit and the rotoscope update
  // below run with the new values in place.
  camera->GetViewSet().SetCameraPlacement(placement);
  camera->GetViewSet().SetViewScale(float(GetViewElementChannel2060()), float(GetViewElementChannel2070()));
  camera->FitCameraImage();
  camera->UpdateRotoscope();
}

namespace {

void FitCamera() {
  if (TWWindowView* camera = FindTWWindowViewByKind(kCameraView)) camera->FitCameraImage();
}

class CameraWindowSync final : public CameraViewSyncServices {
 public:
  void CameraView_ResetProjection() override { FitCamera(); }
  // Change code 7.
  void View_SyncToViewElement(std::int32_t windowKind) override {
    if (windowKind == kCameraView) SyncCameraWindowToViewElement();
  }
  // Change code 8.
  void View_UpdateProjection(std::int32_t windowKind) override {
    if (windowKind == kCameraView) FitCamera();
  }
  // Change code 10.
  void View_SetFromViewElement(std::int32_t windowKind, bool force) override {
    if (windowKind != kCameraView) return;
    if (TWWindowView* camera = FindTWWindowViewByKind(kCameraView)) camera->RefreshRotoscope(force);
  }
  // Whether the record is the camera window's view element's match-move
  // record.
  bool ViewCamera_HoldsRecord(const void* record) override {
    Element* e = GetViewElement();
    CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
    // The null tests come before the comparison: a null record must answer false even if
    // CameraMatchMove gives null, where the two would compare equal.
    return record && e && e->kind == kKindCamera && backgrounds && backgrounds->CameraMatchMove(e) == record;
  }
  void View_ElementChanged(const void* element) override {
    if (TWWindowView* camera = FindTWWindowViewByKind(kCameraView)) camera->RotoscopeElementChanged(element);
  }
};

CameraWindowSync gSync;

}  // namespace

// The slot gets the address of a file-wide object, so repeated calls allocate nothing.
void CameraViewSync_Install(bool on) { CameraViewSync::Install(on ? &gSync : nullptr); }
