// The light dialog's curve graph (item 176): the shown custom falloff curve
// drawn through its two inner points, which the user drags; the channels
// take the points on release, in one undo step.
#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/elements/camera_dialog_parts.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_dialog_parts.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/graph_control.h"

namespace {

constexpr std::int32_t kGraph = 176;
// Points are stored as float while the channels give double, so a value read back from the graph
// can differ by rounding alone. This margin keeps that from counting as an edit.
constexpr double kTolerance = 0.0001;

// The text items of x1, y1, x2, y2 of the curve the graph shows.
void ShownItems(const LightElement* l, std::int32_t items[4]) {
  const bool second = LightBit(l->optionBits, kLightOptionGraphShowsSecond);
  // The second set lists 58 before 57 because the order here is x1, y1, x2, y2, and 57 is the
  // field for x2.
  const std::int32_t first[4] = {52, 53, 54, 55}, other[4] = {56, 58, 57, 59};
  std::copy_n(second ? other : first, 4, items);
}

GraphData::Sample FalloffSample(const GraphData& graph, float t) {
  double x = 0, y = 0;
  FalloffCurveEvaluate(graph, t, &x, &y);
  return {float(x), float(y)};
}

}  // namespace

void LightDialogInstallGraph(FWWindow* dialog) {
  if (GraphControl* graph = MakeGraphControl(dialog, kGraph, kGraph)) {
    const FWRect f = graph->GetFrame();
    graph->SetPlotRect(FWRect(4, 4, f.Width() - 4, f.Height() - 4));
    graph->Graph().curveFunction = FalloffSample;
    // Room for the two fixed ends and the two inner points; LightDialogRefreshCurveGraph asks for
    // exactly these four.
    graph->Graph().SetCapacity(4);
  }
}

void LightDialogRefreshCurveGraph(FWWindow* dialog, LightElement* l) {
  auto* graph = FWFindControl<GraphControl>(dialog, kGraph);
  if (!graph || !l) return;
  std::int32_t items[4];
  ShownItems(l, items);
  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = LightChannel(l, LightDialogFalloffChannel(items[i]));
  // Shown within the square and in order; the channels keep what they hold.
  for (int i : {0, 2}) v[i] = std::isfinite(v[i]) ? std::clamp(v[i], 0.005, 0.995) : 0.005;
  for (int i : {1, 3}) v[i] = std::isfinite(v[i]) ? std::clamp(v[i], 0.0, 1.0) : 0.0;
  // The first x is pulled down to the second, so stored x values of 0.8 and 0.3 both show at 0.3.
  // The next line likewise lifts the second y to the first.
  v[0] = std::min(v[0], v[2]);
  v[3] = std::max(v[3], v[1]);
  GraphData& g = graph->Graph();
  GraphDataSetPointCount(&g, 4);
  // The point count can stay short of four if the graph could not grow, and the loop below writes
  // four points.
  if (g.count < 4) return;
  const float x[4] = {0, float(v[0]), float(v[2]), 1}, y[4] = {0, float(v[1]), float(v[3]), 1};
  for (std::size_t i = 0; i < 4; ++i) {
    GraphKey& p = g.points[i];
    p.x = x[i], p.y = y[i];
    // The two ends are locked at (0,0) and (1,1). Inner points lose other flags, and the selection
    // survives on all four so that a refresh does not drop it.
    p.flags = (i == 0 || i == 3) ? (p.flags & kGraphSelected) | kGraphXLocked | kGraphYLocked : p.flags & kGraphSelected;
  }
  graph->Invalidate();
}

// Returns true once the control is known to be this graph, even when there is nothing to update.
// Phases other than 2 change the number fields but leave the channels alone.
bool LightDialogGraphTracking(FWWindow* dialog, FWEventHandler* control, std::int32_t phase) {
  auto* graph = dynamic_cast<GraphControl*>(control);
  if (!graph || graph->GetItemId() != kGraph) return false;
  LightElement* l = Light_Record(LightDialogElement());
  if (!l || graph->Graph().count < 4) return true;
  std::int32_t items[4];
  ShownItems(l, items);
  const GraphData& g = graph->Graph();
  const double v[4] = {g.points[1].x, g.points[1].y, g.points[2].x, g.points[2].y};
  // Made at the first channel that really differs, so up to four writes share one undo step and a
  // click that moves nothing leaves none.
  std::unique_ptr<CameraUndoStep> step;
  for (int i = 0; i < 4; ++i) {
    const std::int32_t channel = LightDialogFalloffChannel(items[i]);
    if (phase == 2 && std::fabs(LightChannel(l, channel) - v[i]) > kTolerance) {
      if (!step) step = std::make_unique<CameraUndoStep>();
      LightSetChannel(l, channel, v[i]);
    }
    if (std::fabs(FWGetEditTextFloat(dialog, items[i]) - v[i]) > kTolerance) LightShowNumber(dialog, items[i], v[i]);
  }
  return true;
}
