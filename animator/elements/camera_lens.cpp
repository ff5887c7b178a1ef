/*
 * Converts between the stored lens, the shown focal length and the field of view. The conversions
 * read the camera's effective output settings afresh, so one stored lens gives other results once
 * the film or frame changes. The angle functions also scale by the frame's proportion along the
 * measured axis.
 */
#include "animator/elements/camera_lens.h"

#include <cmath>

#include "animator/elements/camera_element.h"
#include "animator/elements/camera_output.h"
#include "animator/handoff/film_formats.h"
#include "animator/media/image_output_spec.h"

namespace {

constexpr double kRadiansToDegrees = double(57.29578f);
constexpr double kDegreesToRadians = 0.01745329238474369;

// The proportion of the measured axis to the lens's reference side.
double FitRatio(const Element* camera, int fitAxis) {
  // At 1920 by 1080 with square pixels, axis 1 gives 1920 / 1080 = 1.78, axis 2 gives 1 and axis 3
  // gives 2203 / 1080 = 2.04. A panorama measures a quarter of its width.
  ImageOutputSpec spec;
  CameraGetImageOutputSpec(camera, &spec);
  const bool panorama = spec.layoutMode == 1;
  const double c = panorama ? spec.width * 0.25 : spec.width * double(spec.pixelAspect);
  const double d = spec.height;
  const bool landscape = panorama ? d < c : spec.width > spec.height;
  if (landscape) {
    if (fitAxis == 1) return d != 0 ? c / d : 1.0;
    if (fitAxis == 3) return d != 0 ? std::sqrt(c * c + d * d) / d : 1.0;
    return 1.0;
  }
  if (fitAxis == 2) return c != 0 ? d / c : 1.0;
  if (fitAxis == 3) return c != 0 ? std::sqrt(c * c + d * d) / c : 1.0;
  return 1.0;
}

int AxisOf(const Element* camera, std::optional<int> fitAxis) {
  if (fitAxis) return *fitAxis;
  const CameraElement* c = Camera_Record(camera);
  return c ? c->viewFrameMode : 1;
}

}  // namespace

double CameraFilmShortSide(const Element* camera) {
  ImageOutputSpec spec;
  CameraGetImageOutputSpec(camera, &spec);
  return CineSmallerSize(spec.filmFormat, spec.filmWidth, spec.filmHeight);
}

double CameraLensToDisplay(const Element* camera, double stored) {
  if (!Camera_Record(camera)) return stored;
  return stored * CameraFilmShortSide(camera);
}

double CameraLensFromDisplay(const Element* camera, double shown) {
  if (!Camera_Record(camera)) return shown;
  const double side = CameraFilmShortSide(camera);
  return side != 0 ? shown / side : shown;
}

double CameraFieldOfView(const Element* camera, double shownLens, std::optional<int> fitAxis) {
  if (!Camera_Record(camera)) return 0;
  if (shownLens <= 0) return 180;
  const double ratio = FitRatio(camera, AxisOf(camera, fitAxis));
  const double side = CameraFilmShortSide(camera);
  // With side 24, a shown lens of 36 and ratio 1 this is 2 * atan(1 / 3), about 36.87 degrees.
  return 2 * std::atan(ratio / (2 * shownLens / side)) * kRadiansToDegrees;
}

double CameraLensFromFieldOfView(const Element* camera, double fov, std::optional<int> fitAxis) {
  if (fov >= 180) return 1e-10;
  if (fov <= 0) return 1e10;
  // Without a camera the ratio and the short side both count as 1, so 90 degrees gives 0.5.
  if (!Camera_Record(camera)) return 1 / (2 * std::tan(fov * 0.5 * kDegreesToRadians));
  const double ratio = FitRatio(camera, AxisOf(camera, fitAxis));
  return ratio / (2 * std::tan(fov * 0.5 * kDegreesToRadians)) * CameraFilmShortSide(camera);
}

double CameraLensRadius(const Element* camera, double lens, double fNumber) {
  if (fNumber == 0) return 0;
  // Focal length over f-number is the aperture's diameter, halved here: stored 2 on side 24 at f/4
  // gives 48 / 4 * 0.5 / 1000 = 0.006.
  return CameraLensToDisplay(camera, lens) / fNumber * 0.5 / 1000;
}
