#include "animator/elements/camera_motion_lens.h"

#include "animator/elements/camera_lens.h"
#include "animator/interchange/motion/motion_camera_lens.h"

namespace {

// Across the frame's width, whatever the camera shows its view by.
constexpr int kHorizontal = 1;

class CameraMotionLens : public MotionCameraLensServices {
 public:
  double FieldOfViewOfZoom(const Element* camera, double zoom) override {
    return CameraFieldOfView(camera, CameraLensToDisplay(camera, zoom), kHorizontal);
  }
  double ZoomOfFieldOfView(const Element* camera, double degrees) override {
    return CameraLensFromDisplay(camera, CameraLensFromFieldOfView(camera, degrees, kHorizontal));
  }
};

}  // namespace

void CameraMotionLens_Install() {
  static CameraMotionLens lens;
  MotionCameraLens::Install(&lens);
}
