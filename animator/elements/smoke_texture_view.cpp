#include "animator/elements/smoke_texture_view.h"

#include <algorithm>
#include <cmath>

#include "animator/elements/records/element_kind_records.h"

namespace {
constexpr double kResetScale = 5;

// A zoom is taken whole or not at all: one that would overflow a value or
// round a scale to 0 (from which no zoom comes back) leaves the view, as
// repeated clicks at either end would otherwise.
void StoreZoom(SmokeElement* smoke, double scaleX, double scaleY, double offsetX, double offsetY) {
  auto fits = [](double now, double before) { return std::isfinite(now) && (now != 0 || before == 0); };
  if (!fits(scaleX, smoke->secondVector[0]) || !fits(scaleY, smoke->secondVector[1]) ||
      !std::isfinite(offsetX) || !std::isfinite(offsetY))
    return;
  smoke->secondVector[0] = scaleX;
  smoke->secondVector[1] = scaleY;
  smoke->point[0] = offsetX;
  smoke->point[1] = offsetY;
}
}  // namespace

void SmokeTextureViewReset(SmokeElement* smoke) {
  if (!smoke) return;
  smoke->secondVector[0] = smoke->secondVector[1] = kResetScale;
  smoke->point[0] = smoke->point[1] = 0;
}

void SmokeTextureViewPanBy(SmokeElement* smoke, double dh, double dv) {
  if (!smoke) return;
  smoke->point[0] += dh;
  smoke->point[1] -= dv;
}

void SmokeTextureViewZoomBy(SmokeElement* smoke, double f) {
  if (!smoke || !(f > 0)) return;
  StoreZoom(smoke, smoke->secondVector[0] * f, smoke->secondVector[1] * f, smoke->point[0] / f, smoke->point[1] / f);
}

void SmokeTextureViewZoomAt(SmokeElement* smoke, double f, double dh, double dv) {
  if (!smoke || !(f > 0)) return;
  StoreZoom(smoke, smoke->secondVector[0] * f, smoke->secondVector[1] * f, (smoke->point[0] + dh) / f,
            (smoke->point[1] - dv) / f);
}

double SmokeTextureViewBoxFactor(int width, int height, int previewWidth, int previewHeight) {
  const int w = std::max(width, 1), h = std::max(height, 1);
  const int pw = std::max(previewWidth, 1), ph = std::max(previewHeight, 1);
  return w > h ? double(w) / pw : double(h) / ph;
}
