#pragma once
// The graph control: a curve over the unit square given by control points
// (x from 0 to 1, sorted, the first at 0 and the last at 1; y from 0 to 1)
// joined linearly, smoothly or by a spline, drawn over a background picture
// inside a plot rectangle.  The user selects and drags points, adds and
// deletes them with Control (or a context click) and selects with a rubber
// band.  Tracking phase 1 follows every move of points, 2 their release.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/gradient_data.h"
#include "framework/controls/control_images.h"
#include "framework/draw/fw_color.h"
#include "plugins/abi/plugin_records.h"
#include "framework/view.h"

class DiskImage;
class SerialStream;
class FWDrawContext;

// Window geometry of a graph over a plot rectangle (window coordinates).
FWPoint GraphPointLocation(const GraphData& graph, std::int32_t index, const FWRect& plot);
// Selects the points strictly inside the band, deselects the others.
void GraphSelectInRect(GraphData& graph, const FWRect& plot, const FWRect& band);
// 0 on a point (index out), 1 on the curve (position out), 2 inside the
// plot away from the curve, 3 outside the plot.
std::int32_t GraphHitTest(const GraphData& graph, FWPoint point, const FWRect& plot, std::int32_t* index,
                          float* position);
// The curve, the point handles and the dashed rubber band when given.
void DrawGraph(FWDrawContext* context, const GraphData& graph, const FWColor& colour, const FWRect& plot,
               const FWRect* band);
std::int32_t GraphValueToV(float y, const FWRect& plot);
std::int32_t GraphValueToH(float x, const FWRect& plot);

class GraphControl;
// Draws behind the curve, over the background picture; the rectangle is the
// view's frame.
using GraphBackgroundCallback = std::function<void(GraphControl& control, FWDrawContext* context, const FWRect& frame)>;

class GraphControl : public FWView {
 public:
  // The factory's form: the window and frame come from the layout record.
  GraphControl();
  GraphControl(FWWindow* window, const FWRect& frame);
  ~GraphControl() override;

  bool DoMouseDown(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "GraphControl"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  // 'PICT', else 'cicn'; an id that finds neither keeps the old picture.
  void SetBackgroundImage(std::int32_t id);
  // Relative to the view's top-left corner; PlotRect answers it in window units.
  void SetPlotRect(const FWRect& rect) { plot_ = rect; }
  FWRect PlotRect() const;
  GraphData& Graph() { return graph_; }
  const GraphData& Graph() const { return graph_; }
  void SetCurveColor(const FWColor& colour) { colour_ = colour; }
  // Bit 0: clicks on the curve add no points; bit 1: Control-clicks delete none.
  void SetOptions(std::uint32_t options) { options_ = options; }
  std::int32_t HitPoint() const { return hitPoint_; }
  void SetBackgroundCallback(GraphBackgroundCallback callback) { backgroundCallback_ = std::move(callback); }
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
  GraphData graph_;
  FWColor colour_ = FWColor::RGB(255, 0, 0);
  std::uint32_t options_ = 0;
  std::int32_t reserved_[7] = {};
  std::int32_t dragMode_ = 0;
  DiskImage* background_ = nullptr;
  const FWRect* band_ = nullptr;
  std::int32_t hitPoint_ = -1;
  GraphBackgroundCallback backgroundCallback_;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kGraphControlRecordVersion = 1;

// Puts a graph control in place of the placeholder view: its frame, as its
// last sub-view, with the item id (the placeholder gives the id up when it
// is the same); null without such a view.
GraphControl* MakeGraphControl(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId);

// A graph control in the group's place (its frame, item id and place among
// its siblings); null when the view is not a group.
GraphControl* ReplaceGroupWithGraphControl(FWView* group);

// A plug-in's request on the view its handle names (null for a null or
// stale handle).  Request 101 puts the new control in `made`, for the host
// to lend a handle for it.  Request 105's argument is a GraphBackgroundCallback
// (the host binds the plug-in's function into one).
std::int32_t GraphControlRequest(FWView* view, std::int32_t selector, std::int32_t flags, void* argument,
                                 FWView** made);
