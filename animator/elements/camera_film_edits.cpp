#include "animator/elements/camera_film_edits.h"

#include <algorithm>
#include <cmath>

#include "animator/elements/camera_element.h"
#include "animator/handoff/film_formats.h"
#include "animator/shell/presets/resolution_presets.h"
#include "base/math/scalar.h"

namespace {

std::int32_t Clamped(double v) { return std::int32_t(std::clamp(v, 1.0, double(kCameraFilmMaxSide))); }

// The custom aspect as the dialog computes it, in single precision.
double CustomAspect(const CameraFilmFormat& f) {
  const float w = float(f.filmWidth), h = float(f.filmHeight);
  return w != 0 ? double(h / w) : 1.0;
}

}  // namespace

double CameraPresetAspect(const CameraFilmFormat& format, std::int16_t preset) {
  if (preset == 0) return CustomAspect(format);
  if (preset == 1) return 0.75;
  return GetCineAspect(preset);
}

CameraFilmSize CameraFilmWidthEntered(const CameraFilmFormat& format, bool panorama, std::int32_t w) {
  if (panorama) return {Atlas::RoundToMultiple(Clamped(w), 96), format.height};
  const double a = CameraPresetAspect(format, format.filmPreset);
  if (a <= 1) {
    w = Clamped(w);
  } else {
    // Floored without the 16-bit saturation, so that a height past the
    // limit is seen and the width follows it down.
    const double h = std::floor(a * w);
    const std::int32_t clamped = Clamped(h);
    // A width of 0 or less, or an aspect taller than the largest side,
    // would bring the width to 0: it keeps 1.
    if (clamped != h) w = std::max(1, std::int32_t(std::floor(clamped / a)));
  }
  return {w, std::max<std::int32_t>(1, Atlas::FloorToShort(a * w))};
}

std::int32_t CameraFilmHeightEntered(bool panorama, std::int32_t h) {
  h = Clamped(h);
  return panorama ? Atlas::RoundToMultiple(h, 4) : h;
}

std::int32_t CameraFilmHeightForPreset(const CameraFilmFormat& format, std::int16_t preset, bool panorama) {
  const double m = panorama || format.pixelAspect == 0 ? 1.0 : double(format.pixelAspect);
  return std::max<std::int32_t>(1, Atlas::RoundToShort(CameraPresetAspect(format, preset) * format.width * m));
}

bool CameraApplyResolutionPreset(CameraFilmFormat* f, std::int32_t preset, bool panoramaMovie,
                                 std::int32_t screenWidth, std::int32_t screenHeight) {
  std::int32_t w = 0, h = 0;
  double aspect = 1;
  if (preset == kScreenPreset) {
    w = screenWidth, h = screenHeight;
  } else if (!ResolutionPreset_Size(preset, &w, &h) || !ResolutionPreset_Aspect(preset, &aspect)) {
    return false;
  }
  // The height a width gives under the present film preset.
  auto heightFor = [&](std::int32_t width) -> std::int32_t {
    if (f->filmPreset == 0) return Atlas::RoundToShort(CustomAspect(*f) * width);
    if (f->filmPreset == 1) return h;
    return Atlas::RoundToShort(GetCineAspect(f->filmPreset) * width);
  };
  if (panoramaMovie) {
    f->width = Atlas::RoundToMultiple(std::max(1, 4 * w), 96);
    f->height = Atlas::RoundToMultiple(std::max(1, heightFor(w)), 4);
    f->pixelAspect = 1.0f;
  } else if (preset == kScreenPreset) {
    f->width = w;
    f->height = std::max(1, heightFor(w));
    f->pixelAspect = 1.0f;
  } else {
    f->filmPreset = 1;
    f->width = w;
    f->height = std::max(1, h);
    f->pixelAspect = float(aspect);
  }
  return true;
}
