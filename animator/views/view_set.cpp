/*
 * Keeps the view records of one 3-D window and converts between window pixels and world points
 * through whichever record is current. The conversions project through copies, so the stored
 * records stay as they were. The bounds methods reduce a region or vertex list to a minimum and
 * maximum per axis, and WindowBoundsOfBox projects the eight corners of that box. Reset takes its
 * defaults from the shared display settings, which also steer the lighting mode.
 */
#include "animator/views/view_set.h"

#include <algorithm>
#include <cmath>

#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/files/grid_snap_services.h"
#include "animator/scene/region_box.h"
#include "animator/views/display_settings.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {
// Just inside the 16-bit range, so a clamped value can be rounded or floored and still fit
// std::int16_t.
constexpr double kWindowLimit = 32760.0;
}

std::int16_t ClampWindowCoordinate(double v) {
  return std::int16_t(std::lround(std::clamp(v, -kWindowLimit, kWindowLimit)));
}

ViewSet::ViewSet(bool cameraWindow) {
  for (ViewRecord& r : records_) r.Init();
  if (cameraWindow) {
    records_[0].SetKind(7);
  } else {
    // Number and kind part ways at the end: record 5 gets kind 6 and record 6 gets kind 5.
    static const std::int32_t kinds[6] = {1, 2, 3, 4, 6, 5};
    for (int i = 0; i < 6; ++i) records_[i].SetKind(kinds[i]);
    records_[6].SetKind(7);
  }
  lightMode_ = 0;
  lightSet_ = nullptr;
  Reset(1);
}

void ViewSet::Reset(std::int16_t index) {
  const DisplaySettings& d = GetDisplaySettings();
  shadeMode_ = d.defaultShadeMode;
  engineKind_ = d.defaultEngineKind;
  displayFlags_ = 2;
  spareA_ = 1;
  for (ViewRecord& r : records_) r.ResetCameraTransform();
  // An index outside 1-7 is ignored here, and the window keeps the record it had.
  SetCurrentIndex(index);
  NormaliseLightMode();
}

void ViewSet::GetView(std::int32_t n, ViewRecord* out) const {
  if (n == 0)
    *out = Current();
  else if (n >= 1 && n <= 6)
    *out = records_[n - 1];
}

void ViewSet::SetView(std::int32_t n, const ViewRecord& record) {
  if (n == 0)
    records_[current_ - 1] = record;
  else if (n >= 1 && n <= 6)
    records_[n - 1] = record;
}

void ViewSet::SetDisplayFlag(int bit, bool on) {
  const std::uint32_t mask = 1u << bit;
  displayFlags_ = std::int32_t(on ? std::uint32_t(displayFlags_) | mask : std::uint32_t(displayFlags_) & ~mask);
}

// With the override off the mode is forced to 1. With it on, a mode of 1 becomes 2 when a light
// set is present and 0 otherwise, while other modes stay.
void ViewSet::NormaliseLightMode() {
  if (!GetDisplaySettings().lightingModeOverride)
    lightMode_ = 1;
  else if (lightMode_ == 1)
    lightMode_ = lightSet_ ? 2 : 0;
}

void ViewSet::ScreenToWorld(float x, float y, double point[3]) const {
  const ViewRecord view = Current();
  view.WindowToPoint(x, y, point);
}

void ViewSet::ScreenPointToWorld(FWPoint p, double point[3]) const { ScreenToWorld(p.h, p.v, point); }

void ViewSet::WorldToScreen(const double point[3], float* x, float* y) const {
  const ViewRecord view = Current();
  double px = 0, py = 0;
  view.PointToWindow(&px, &py, point);
  *x = float(px), *y = float(py);
}

void ViewSet::WorldToWindowPoint(const double point[3], FWPoint* out) const {
  const ViewRecord view = Current();
  double px = 0, py = 0;
  view.PointToWindow(&px, &py, point);
  // NaN compares false everywhere: std::clamp would pass it through.
  out->h = std::isfinite(px) ? ClampWindowCoordinate(px) : 0;
  out->v = std::isfinite(py) ? ClampWindowCoordinate(py) : 0;
}

void ViewSet::SnapToGrid(double point[3]) const {
  GridSnapServices* grid = GridSnap::Get();
  if (!grid) return;
  if (!grid->GridSnapEnabled() && !FWIsKeyToggled(FWKey::kCapsLock)) return;
  double origin[3], spacing[3];
  grid->GridSnapOrigin(origin);
  grid->GridSnapSpacing(spacing);
  SnapPointToGrid(Current(), origin, spacing, point);
}

void ViewSet::WindowBoundsOfBox(const double mn[3], const double mx[3], bool camera, FWRect* out) const {
  // The eight corners cover every edge's end points.
  double corners[8][3];
  // Bit a of c picks the maximum on axis a: c = 5 gives maximum x, minimum y, maximum z.
  for (int c = 0; c < 8; ++c)
    for (int a = 0; a < 3; ++a) corners[c][a] = (c >> a) & 1 ? mx[a] : mn[a];
  ViewRecord view = Current();
  // SetCameraPlacement writes to record 1 only, so a view of kind 7 borrows the placement from
  // there.
  if (view.kind == 7) view.cameraPlacement = records_[0].cameraPlacement;
  // Starting one past the limit is enough, as the sides are clamped later: corners from 40000 to
  // 50000 leave minH at 32761, and both sides end at 32760.
  double minH = kWindowLimit + 1, minV = kWindowLimit + 1, maxH = -kWindowLimit - 1, maxV = -kWindowLimit - 1;
  bool any = false;
  for (const auto& p : corners) {
    double h = 0, v = 0;
    view.PointToWindow(&h, &v, p);
    // A point on a camera's eye plane projects to no finite place.
    if (!std::isfinite(h) || !std::isfinite(v)) continue;
    any = true;
    minH = std::min(minH, h), maxH = std::max(maxH, h);
    minV = std::min(minV, v), maxV = std::max(maxV, v);
  }
  // Without this the starting values would come out as an inside-out rectangle, left 32760 and
  // right -32760.
  if (!any) {
    *out = FWRect(0, 0, 0, 0);
    return;
  }
  // Floors where ClampWindowCoordinate rounds: 10.7 gives 10 and -0.5 gives -1.
  auto side = [](double v) { return std::int16_t(std::floor(std::clamp(v, -kWindowLimit, kWindowLimit))); };
  *out = FWRect(side(minH), side(minV), side(maxH), side(maxV));
}

void ViewSet::WindowBoundsOfRegion(const RegionBox& region, FWRect* out) const {
  const int count = RegionCornerCount(region);
  if (count == 0) {
    *out = FWRect(0, 0, 0, 0);
    return;
  }
  double mn[3], mx[3];
  for (int a = 0; a < 3; ++a) mn[a] = mx[a] = region.corners[0][a];
  for (int c = 1; c < count; ++c)
    for (int a = 0; a < 3; ++a) mn[a] = std::min(mn[a], double(region.corners[c][a])), mx[a] = std::max(mx[a], double(region.corners[c][a]));
  WindowBoundsOfBox(mn, mx, Current().kind == 7, out);
}

void ViewSet::WindowBoundsOfVertexList(const float* xyz, int count, const Atlas::Matrix4& t, FWRect* out) const {
  if (count <= 0) {
    *out = FWRect(0, 0, 0, 0);
    return;
  }
  double mn[3] = {INFINITY, INFINITY, INFINITY}, mx[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int i = 0; i < count; ++i) {
    const float* p = xyz + 3 * i;
    for (int a = 0; a < 3; ++a) {
      // Row vector times matrix, with the translation in row 3 and no perspective divide.
      const double w = p[0] * t.m[0][a] + p[1] * t.m[1][a] + p[2] * t.m[2][a] + t.m[3][a];
      mn[a] = std::min(mn[a], w), mx[a] = std::max(mx[a], w);
    }
  }
  // The box is projected, not the vertices, so the rectangle can be larger than the tightest fit.
  WindowBoundsOfBox(mn, mx, Current().kind == 7, out);
}
