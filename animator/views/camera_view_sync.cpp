#include "animator/views/camera_view_sync.h"

#include "animator/scene/element.h"
#include "animator/views/camera_view_sync_services.h"
#include "animator/views/tw_window.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "base/math/matrix4.h"

void SyncCameraWindowToViewElement() {
  TWWindowView* camera = FindTWWindowViewByKind(kCameraView);
  if (!camera) return;
  Atlas::Matrix4 placement;
  GetViewElementMatrix(&placement);
  camera->GetViewSet().SetCameraPlacement(placement);
  camera->GetViewSet().SetViewScale(float(GetViewElementChannel2060()), float(GetViewElementChannel2070()));
  camera->FitCameraImage();
}

namespace {

void FitCamera() {
  if (TWWindowView* camera = FindTWWindowViewByKind(kCameraView)) camera->FitCameraImage();
}

class CameraWindowSync final : public CameraViewSyncServices {
 public:
  void CameraView_ResetProjection() override { FitCamera(); }
  // Change code 7; the rotoscope plate would follow here once the camera
  // window has one.
  void View_SyncToViewElement(std::int32_t windowKind) override {
    if (windowKind == kCameraView) SyncCameraWindowToViewElement();
  }
  // Change code 8.
  void View_UpdateProjection(std::int32_t windowKind) override {
    if (windowKind == kCameraView) FitCamera();
  }
  // Change code 10 refreshes the rotoscope plate, which the camera window
  // does not show yet.
  void View_SetFromViewElement(std::int32_t, bool) override {}
  // Cameras hold no match-move record in this program yet.
  bool ViewCamera_HoldsRecord(const void*) override { return false; }
};

CameraWindowSync gSync;

}  // namespace

void CameraViewSync_Install(bool on) { CameraViewSync::Install(on ? &gSync : nullptr); }
