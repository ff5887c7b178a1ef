/*
 * Answers the motion files' questions about a camera's lens and film, using the camera's own lens
 * conversions and output spec. One shared object does this, reached through the service that
 * CameraMotionLens_Install fills.
 */
#include "animator/elements/camera_motion_lens.h"

#include "animator/elements/camera_element.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_output.h"
#include "animator/media/image_output_spec.h"
#include "animator/interchange/motion/motion_camera_lens.h"

namespace {

// Across the frame's width, whatever the camera shows its view by.
constexpr int kHorizontal = 1;

class CameraMotionLens : public MotionCameraLensServices {
 public:
  double FieldOfViewOfZoom(const Element* camera, double zoom) override {
    // The angle is worked out from the displayed lens value, so zoom is converted first;
    // ZoomOfFieldOfView takes the same two steps backwards, with the same horizontal measure.
    return CameraFieldOfView(camera, CameraLensToDisplay(camera, zoom), kHorizontal);
  }
  double ZoomOfFieldOfView(const Element* camera, double degrees) override {
    return CameraLensFromDisplay(camera, CameraLensFromFieldOfView(camera, degrees, kHorizontal));
  }
  double FocalLengthOfZoom(const Element* camera, double zoom) override { return CameraLensToDisplay(camera, zoom); }
  MotionCameraFilm FilmOf(const Element* camera) override {
    MotionCameraFilm film;
    ImageOutputSpec spec;
    CameraGetImageOutputSpec(camera, &spec);
    film.filmWidth = spec.filmWidth;
    film.filmHeight = spec.filmHeight;
    film.pixelAspect = spec.pixelAspect;
    film.width = spec.width;
    film.height = spec.height;
    // Either of the two low bits counts: 1, 2 and 3 give true, 4 gives false.
    film.motionBlur = (spec.outputFlags2 & 3u) != 0;
    // Without a camera record, depthOfField keeps its initial value.
    if (const CameraElement* c = Camera_Record(camera)) film.depthOfField = c->dofOn != 0;
    return film;
  }
};

}  // namespace

void CameraMotionLens_Install() {
  // Static, because the installed pointer must outlive this call.
  static CameraMotionLens lens;
  MotionCameraLens::Install(&lens);
}
