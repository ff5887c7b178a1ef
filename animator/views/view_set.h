#pragma once
// The view records of one 3-D window, the current one among them, and the
// window's display settings (shading mode, engine kind, display flags and
// lighting).  Record 7 is reached only as the current record.
#include <array>
#include <cstdint>

#include "animator/display/drawing/view_record.h"
#include "base/fw_rect.h"

struct RegionBox;
struct SelectionSet;

class ViewSet {
 public:
  explicit ViewSet(bool cameraWindow);

  // Shading mode and engine kind from the display settings, records back to
  // identity camera placements, `index` current.
  void Reset(std::int16_t index);

  // n 0 is the current record, 1-6 those records; other n do nothing.
  void GetView(std::int32_t n, ViewRecord* out) const;
  void SetView(std::int32_t n, const ViewRecord& record);
  // Records 1-7 by number, for the window's own fitting.
  ViewRecord& Record(std::int32_t n) { return records_[n - 1]; }
  std::int16_t GetCurrentIndex() const { return current_; }
  void SetCurrentIndex(std::int16_t n) {
    if (n >= 1 && n <= 7) current_ = n;
  }
  const ViewRecord& Current() const { return records_[current_ - 1]; }

  // Record 1's camera placement, whichever record is current.
  void GetInverseMatrix(Atlas::Matrix4* out) const { *out = records_[0].cameraPlacement; }
  void SetCameraPlacement(const Atlas::Matrix4& m) { records_[0].SetCameraTransform(m); }
  void SetViewScale(float vertical, float horizontal) { records_[0].SetCenterOffset(vertical, horizontal); }

  std::int32_t GetShadeMode() const { return shadeMode_; }
  void SetShadeMode(std::int32_t m) { shadeMode_ = m; }
  std::int32_t GetEngineKind() const { return engineKind_; }
  void SetEngineKind(std::int32_t k) { engineKind_ = k; }
  std::int32_t GetDisplayFlags() const { return displayFlags_; }
  void SetDisplayFlags(std::int32_t f) { displayFlags_ = f; }
  bool TestDisplayFlag(int bit) const { return (std::uint32_t(displayFlags_) >> bit) & 1u; }
  void SetDisplayFlag(int bit, bool on);
  std::int32_t GetSpareA() const { return spareA_; }
  void SetSpareA(std::int32_t v) { spareA_ = v; }
  std::int32_t GetSpareB() const { return spareB_; }
  void SetSpareB(std::int32_t v) { spareB_ = v; }
  // The lighting mode: 0 scene lights, 1 the default light, 2 a selection set's lights.
  std::int32_t GetMode() const { return lightMode_; }
  void SetMode(std::int32_t m) { lightMode_ = m; }
  SelectionSet* GetLightSet() const { return lightSet_; }
  void SetLightSet(SelectionSet* s) { lightSet_ = s; }
  void NormaliseLightMode();

  // Through a copy of the current record; the coordinate along the viewing
  // axis stays.
  void ScreenToWorld(float x, float y, double point[3]) const;
  void ScreenPointToWorld(FWPoint p, double point[3]) const;
  void WorldToScreen(const double point[3], float* x, float* y) const;
  // Rounded and clamped to -32760..32760.
  void WorldToWindowPoint(const double point[3], FWPoint* out) const;
  // Snaps when the snapping switch is on or Caps Lock is toggled.
  void SnapToGrid(double point[3]) const;
  void RoundToPixelPrecision(double v[3]) const { Current().RoundPoint(v); }

  // The window rectangle covering a box or a list's vertices (in the
  // transform's space, row vectors); points that project to no finite place
  // are left out, and every side is clamped like WorldToWindowPoint.  An
  // empty rectangle when nothing projects.
  void WindowBoundsOfRegion(const RegionBox& region, FWRect* out) const;
  void WindowBoundsOfVertexList(const float* xyz, int count, const Atlas::Matrix4& transform, FWRect* out) const;

 private:
  void WindowBoundsOfBox(const double mn[3], const double mx[3], bool camera, FWRect* out) const;

  std::int16_t current_ = 1;
  std::array<ViewRecord, 7> records_;
  std::int32_t shadeMode_ = 8;
  std::int32_t engineKind_ = 2;
  std::int32_t displayFlags_ = 2;
  std::int32_t spareA_ = 1;
  std::int32_t spareB_ = 0;
  std::int32_t lightMode_ = 0;
  SelectionSet* lightSet_ = nullptr;
};

// A projected window coordinate clamped to the 16-bit range the views use.
std::int16_t ClampWindowCoordinate(double v);
