/*
 * Settles which picture size, pixel aspect and film a camera renders with: its own format if it
 * has one, else the default output spec. The frame aspect is derived from that same result.
 */
#include "animator/elements/camera_output.h"

#include <algorithm>

#include "animator/elements/camera_element.h"
#include "animator/handoff/film_formats.h"
#include "animator/media/image_output_spec.h"
#include "base/fw_rect.h"
#include "framework/platform_utilities.h"

namespace {

constexpr std::int16_t kNewCameraFilmPreset = 5;

}  // namespace

void CameraFilmFormatInit(CameraFilmFormat* format) {
  if (!format) return;
  *format = CameraFilmFormat{};
  // With no screen found, width and height keep their initial values.
  if (const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen())) {
    format->width = screen->rect.Width();
    format->height = screen->rect.Height();
  }
  format->pixelAspect = 1.0f;
  format->filmPreset = kNewCameraFilmPreset;
  format->filmUnits = 1;
  ReadCineResource(kNewCameraFilmPreset, &format->filmWidth, &format->filmHeight);
}

void CameraGetImageOutputSpec(const Element* camera, ImageOutputSpec* out) {
  if (!out) return;
  // Filled first, so an early return still leaves a usable spec, and fields a camera format lacks,
  // such as outputFlags2, keep the default.
  GetDefaultImageOutputSpec(out);
  const CameraElement* c = Camera_Record(camera);
  if (!c || !c->ownFilmFormat) return;
  const CameraFilmFormat& f = c->filmFormat;
  out->width = f.width;
  out->height = f.height;
  out->pixelAspect = f.pixelAspect;
  out->filmWidth = f.filmWidth;
  out->filmHeight = f.filmHeight;
  out->filmFormat = f.filmPreset;
  out->filmFormatValue = f.filmUnits;
}

void CameraGetFrameAspect(const Element* camera, double* x, double* y) {
  ImageOutputSpec spec;
  CameraGetImageOutputSpec(camera, &spec);
  // The shorter side becomes 1: 1920 by 1080 gives x 1.78 and y 1. The floor of 1 prevents
  // division by zero; pixel aspect plays no part.
  const double m = std::max(1, std::min(spec.width, spec.height));
  if (x) *x = spec.width / m;
  if (y) *y = spec.height / m;
}

bool CameraHasOwnFilmFormat(const Element* camera) {
  const CameraElement* c = Camera_Record(camera);
  return c && c->ownFilmFormat;
}
