#include "animator/elements/smoke_texture_view.h"

#include <algorithm>

#include "animator/elements/records/element_kind_records.h"

namespace {
constexpr double kResetScale = 5;
}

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
  for (int axis = 0; axis < 2; ++axis) {
    smoke->secondVector[axis] *= f;
    smoke->point[axis] /= f;
  }
}

void SmokeTextureViewZoomAt(SmokeElement* smoke, double f, double dh, double dv) {
  if (!smoke || !(f > 0)) return;
  smoke->secondVector[0] *= f;
  smoke->secondVector[1] *= f;
  smoke->point[0] = (smoke->point[0] + dh) / f;
  smoke->point[1] = (smoke->point[1] - dv) / f;
}

double SmokeTextureViewBoxFactor(int width, int height, int previewWidth, int previewHeight) {
  const int w = std::max(width, 1), h = std::max(height, 1);
  const int pw = std::max(previewWidth, 1), ph = std::max(previewHeight, 1);
  return w > h ? double(w) / pw : double(h) / ph;
}
