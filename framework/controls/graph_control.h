#pragma once
// The graph control: a curve over the unit square given by control points
// (x from 0 to 1, sorted, the first at 0 and the last at 1; y from 0 to 1)
// joined linearly, smoothly or by a spline, drawn over a background picture
// inside a plot rectangle.  The user selects and drags points, adds and
// deletes them with Control (or a context click) and selects with a rubber
// band.  Tracking phase 1 follows every move of points, 2 their release.
#include <cstdint>
#include <vector>

#include "framework/controls/control_images.h"
#include "framework/draw/fw_color.h"
#include "plugins/abi/plugin_records.h"
#include "framework/view.h"

class DiskImage;
class SerialStream;
class FWDrawContext;

// Points are the plug-in interface's 12-byte GraphPoint: x, y and flags
// (bit 0 selected, 1 x locked, 2 y locked; other bits kept).
inline constexpr std::uint32_t kGraphSelected = 1, kGraphXLocked = 2, kGraphYLocked = 4;

struct GraphCurve {
  struct Sample {
    float x, y;
  };
  // Draws the curve in its place when set: (record, t) to a point.
  using CurveFunction = Sample (*)(const GraphCurve& graph, float t);

  GraphCurve();
  bool IsValid() const { return capacity >= 2 && Count() >= 2 && Count() <= capacity; }
  std::int32_t Count() const { return std::int32_t(points.size()); }
  void Reset();
  void SetKind(std::int32_t n);
  void SetCapacity(std::int32_t n) { capacity = n < 2 ? 2 : n; }
  // New points are (0, 0); the first point's x becomes 0 and the last's 1.
  void SetCount(std::int32_t n);
  void ResizeClamped(std::int32_t n);
  std::int32_t FindInsertIndex(float x) const;
  void SetPointFlags(std::uint32_t mask, bool on);
  bool InsertSlot(std::int32_t index);
  // Between the first and the last point only; the point lies on the curve.
  bool AddPoint(float x, std::int32_t* index);
  // Never the first or the last point, never below two points.
  bool DeletePoint(std::int32_t index);
  // Selected points, within their locks, in order and 0.001 apart; true
  // when a coordinate changed.
  bool MoveSelected(float dx, float dy);
  float Evaluate(float x) const;
  float SegmentValue(float x, std::int32_t i) const;
  float SegmentSlope(std::int32_t i) const;
  float PointSlope(std::int32_t i) const;
  float SplineValue(float x, std::int32_t i) const;

  // Window geometry over a plot rectangle.
  FWPoint PointLocation(std::int32_t index, const FWRect& plot) const;
  void SelectInRect(const FWRect& plot, const FWRect& band);
  // 0 on a point (index out), 1 on the curve (position out), 2 inside the
  // plot away from the curve, 3 outside the plot.
  std::int32_t HitTest(FWPoint point, const FWRect& plot, std::int32_t* index, float* position) const;
  void Draw(FWDrawContext* context, const FWColor& colour, const FWRect& plot, const FWRect* band) const;

  void WriteTo(SerialStream& stream) const;
  void ReadFrom(SerialStream& stream);

  std::int32_t kind = 0;  // 0 linear, 1 smooth, 2 spline
  std::int32_t capacity = 24;
  std::int32_t reserved[8] = {};
  CurveFunction curveFunction = nullptr;
  std::vector<GraphPoint> points;
};

std::int32_t GraphValueToV(float y, const FWRect& plot);
std::int32_t GraphValueToH(float x, const FWRect& plot);

class GraphControl : public FWView {
 public:
  GraphControl(FWWindow* window, const FWRect& frame);
  ~GraphControl() override;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  // 'PICT', else 'cicn'; an id that finds neither keeps the old picture.
  void SetBackgroundImage(std::int32_t id);
  // Relative to the view's top-left corner; PlotRect answers it in window units.
  void SetPlotRect(const FWRect& rect) { plot_ = rect; }
  FWRect PlotRect() const;
  GraphCurve& Graph() { return graph_; }
  const GraphCurve& Graph() const { return graph_; }
  void SetCurveColor(const FWColor& colour) { colour_ = colour; }
  // Bit 0: clicks on the curve add no points; bit 1: Control-clicks delete none.
  void SetOptions(std::uint32_t options) { options_ = options; }
  std::int32_t HitPoint() const { return hitPoint_; }
  // Drawn at once through an off-screen image (with the rubber band given).
  void Redraw(const FWRect* band = nullptr);
  void RedrawAndNotify();
  // The one-time hint about the Control key, for tests.
  static void ForgetControlKeyHint();

 private:
  friend class GraphControlTracker;
  void MovePointsTo(FWPoint mouse);

  std::int32_t backgroundId_ = 5000;
  FWRect plot_{17, 10, 217, 110};
  GraphCurve graph_;
  FWColor colour_ = FWColor::RGB(255, 0, 0);
  std::uint32_t options_ = 0;
  std::int32_t reserved_[7] = {};
  std::int32_t dragMode_ = 0;
  DiskImage* background_ = nullptr;
  const FWRect* band_ = nullptr;
  std::int32_t hitPoint_ = -1;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kGraphControlRecordVersion = 1;

// Puts a graph control in place of the placeholder view: its frame, as its
// last sub-view, with the item id (the placeholder gives the id up when it
// is the same); null without such a view.
GraphControl* MakeGraphControl(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId);
