/*
 * Shows a curve through the points of a GraphData record and lets the mouse select, move, add and
 * delete them. Curve coordinates run from 0 to 1 across the plot and upwards; the same conversions
 * to pixels serve drawing and hit testing. DoMouseDown classifies the press, edits the record and
 * sets dragMode_, which GraphControlTracker reads on each move to shift the selected points or
 * stretch a selection band. The last functions put the control into a view tree and answer
 * numbered plug-in requests.
 */
#include "framework/controls/graph_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/files/serial_stream.h"
#include "framework/alerts.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/controls/group.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/window.h"
#include "plugins/abi/host_api.h"

namespace {
// One flag for all graph controls: the hint about the Control key appears once, until
// ForgetControlKeyHint clears it.
bool hintShown = false;

FWRect Handle(FWPoint p) { return FWRect(p.h - 2, p.v - 2, p.h + 3, p.v + 3); }

// A dashed line in steps of 4 pixels, drawn and skipped in turn, ending on
// the end point.
void DashedLine(FWDrawContext* c, int h0, int v0, int h1, int v1) {
  // The steps are -1, 0 or 1 per axis, which suits horizontal and vertical lines. A length of 10
  // draws 0 to 4, skips 4 to 8 and draws 8 to 10.
  const int dh = h1 > h0 ? 1 : h1 < h0 ? -1 : 0, dv = v1 > v0 ? 1 : v1 < v0 ? -1 : 0;
  const int length = std::max(std::abs(h1 - h0), std::abs(v1 - v0));
  bool draw = true;
  for (int at = 0; at < length; at += 4, draw = !draw) {
    const int to = std::min(at + 4, length);
    if (!draw) continue;
    c->MoveTo(h0 + dh * at, v0 + dv * at);
    c->LineTo(h0 + dh * to, v0 + dv * to);
  }
}
}  // namespace

namespace {

// Plug-ins store any coordinate (request 209) and any plot rectangle (102):
// the value is limited to the span between the two edges before it becomes
// a pixel, and a value that is not a number stands at the first edge.
int ToPixel(double at, int first, int second) {
  // NaN alone differs from itself; std::clamp would pass it through, and its conversion to int is
  // undefined.
  if (!(at == at)) return first;
  const double low = std::min(first, second), high = std::max(first, second);
  return int(std::trunc(std::clamp(at, low, high)));
}

}  // namespace

// Curve values grow upwards while pixels grow downwards: with top 10 and bottom 110, y 0.25 gives
// 110 - 25 = 85.
std::int32_t GraphValueToV(float y, const FWRect& plot) {
  return ToPixel(double(plot.bottom) - double(plot.bottom - plot.top) * double(y), plot.bottom, plot.top);
}

std::int32_t GraphValueToH(float x, const FWRect& plot) {
  return ToPixel(double(plot.right - plot.left) * double(x) + double(plot.left), plot.left, plot.right);
}

// --- Geometry and drawing of the record.

FWPoint GraphPointLocation(const GraphData& graph, std::int32_t index, const FWRect& plot) {
  const GraphKey& p = graph.points[index];
  // The right limit keeps a point with x 1 on the last column: in a plot from 0 to 100 it stands
  // at 99. The left limit is the smallest std::int16_t, so a point may lie left of the plot and
  // still fit an FWPoint.
  const int h = ToPixel(double(plot.right - plot.left) * double(p.x) + double(plot.left), -32768, plot.right - 1);
  return FWPoint(std::int16_t(GraphValueToV(p.y, plot)), std::int16_t(h));
}

void GraphSelectInRect(GraphData& graph, const FWRect& plot, const FWRect& band) {
  for (std::int32_t i = 0; i < graph.count; ++i) {
    GraphKey& p = graph.points[i];
    const bool in = FWStrictlyInside(band, GraphPointLocation(graph, i, plot));
    p.flags = in ? p.flags | kGraphSelected : p.flags & ~kGraphSelected;
  }
}

// Returns 0 on a point's handle, 1 on the curve, 2 elsewhere in the plot and 3 outside it. Handles
// are tested before the plot, so that one overhanging the edge can still be caught; where handles
// overlap, the lowest index wins. index is written only with result 0 and position only with 1.
std::int32_t GraphHitTest(const GraphData& graph, FWPoint point, const FWRect& plot, std::int32_t* index,
                          float* position) {
  for (std::int32_t i = 0; i < graph.count; ++i)
    if (FWStrictlyInside(Handle(GraphPointLocation(graph, i, plot)), point)) {
      if (index) *index = i;
      return 0;
    }
  if (!plot.Contains(point)) return 3;
  const int first = std::max<int>(point.h - 2, plot.left), end = std::min<int>(point.h + 3, plot.right);
  if (first >= end || plot.Height() <= 0 || plot.Width() <= 0) return 2;
  const float width = float(plot.Width()), height = float(plot.Height());
  // The pointer's height in curve units, and 3 pixels in the same units: 25 pixels down a plot 100
  // high gives 0.75 and 0.03.
  const float g = 1 - float(point.v - plot.top) / height, tolerance = 3 / height;
  float best = tolerance, bestPosition = 0, r = 0;
  bool found = false;
  for (int c = first; c < end; ++c) {
    const float o = graph.Evaluate(float(c - plot.left) / width);
    if (c == first) r = o;
    const float at = (float(c - plot.left) - 0.5f) / width;
    // A steep curve can jump past the pointer between two columns, so a height lying between
    // neighbouring values is a hit: 0.5 between 0.2 and 0.8. The position is midway between the
    // two columns; column 40 of 100 gives 0.395.
    if ((g >= r && g <= o) || (g >= o && g <= r)) {
      if (position) *position = at;
      return 1;
    }
    const float d = std::min(std::fabs(r - g), std::fabs(o - g));
    if (d < best) best = d, bestPosition = at, found = true;
    r = o;
  }
  if (!found) return 2;
  if (position) *position = bestPosition;
  return 1;
}

void DrawGraph(FWDrawContext* c, const GraphData& graph, const FWColor& colour, const FWRect& plot,
               const FWRect* band) {
  if (graph.count < 2) return;
  FWForeColorSaver saver(c);
  c->SetForeColor(colour);
  c->MoveTo(plot.left, GraphValueToV(graph.points[0].y, plot));
  const float width = float(std::max<int>(plot.Width(), 1));
  for (int h = plot.left; h <= plot.right; ++h) {
    const float t = float(h - plot.left) / width;
    if (graph.curveFunction) {
      const GraphData::Sample s = graph.curveFunction(graph, t);
      c->LineTo(GraphValueToH(s.x, plot), GraphValueToV(s.y, plot));
    } else {
      c->LineTo(h, GraphValueToV(graph.Evaluate(t), plot));
    }
  }
  for (std::int32_t i = 0; i < graph.count; ++i) {
    FWRect handle = Handle(GraphPointLocation(graph, i, plot));
    c->PaintRectWithColor(&handle, colour);
    // A selected handle stays solid; the others get a white 3 by 3 centre.
    if (graph.points[i].flags & kGraphSelected) continue;
    handle.Inflate(-1);
    c->PaintRectWithColor(&handle, kFWWhite);
  }
  if (!band) return;
  FWRect b;
  if (!band->Intersect(plot, &b)) return;
  c->SetForeColor(kFWBlack);
  DashedLine(c, b.left, b.top, b.right, b.top);
  DashedLine(c, b.right, b.top, b.right, b.bottom);
  DashedLine(c, b.right, b.bottom, b.left, b.bottom);
  DashedLine(c, b.left, b.bottom, b.left, b.top);
}

// --- The control.

class GraphControlTracker : public MouseTrack {
 public:
  explicit GraphControlTracker(GraphControl* control) : control_(control) {}
  void OnMove() override {
    if (control_->dragMode_ == 0) {
      control_->MovePointsTo(GetCurrentPoint());
      return;
    }
    const FWPoint a = GetStartPoint(), b = GetCurrentPoint();
    const FWRect band(std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v));
    GraphSelectInRect(control_->graph_, control_->PlotRect(), band);
    control_->Redraw(&band);
  }

 private:
  GraphControl* control_;
};

GraphControl::GraphControl() {
  SetDrawImmediate(true);
  SetBackgroundImage(backgroundId_);
}

GraphControl::GraphControl(FWWindow* window, const FWRect& frame) : GraphControl() {
  SetWindow(window);
  SetFrame(frame);
}

GraphControl::~GraphControl() { DiskImage::Release(background_); }

void GraphControl::ForgetControlKeyHint() { hintShown = false; }

void GraphControl::SetBackgroundImage(std::int32_t id) {
  // The id is kept even when no picture is found, so WriteTo stores it, while the old picture
  // stays on view. Id 0 removes the picture.
  backgroundId_ = id;
  DiskImage* image = nullptr;
  if (id != 0) {
    image = DiskImage::Acquire(id, Atlas::MakeFourCC("PICT"));
    if (!image) image = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"));
    if (!image) return;
  }
  DiskImage::Release(background_);
  background_ = image;
}

FWRect GraphControl::PlotRect() const {
  // plot_ is relative to the frame's corner, so it stays right when the control moves: left 10 in
  // a frame at 100 gives 110.
  FWRect r = plot_;
  r.Offset(GetFrame().left, GetFrame().top);
  return r;
}

void GraphControl::Draw(FWDrawContext* c) {
  const FWRect f = GetFrame();
  if (background_) c->DrawImage(background_, f);
  if (backgroundCallback_) backgroundCallback_(*this, c, f);
  DrawGraph(c, graph_, colour_, PlotRect(), band_);
  if (IsDisabled()) c->TintRect(f, 0.5, FWColor::RGB(192, 192, 192));
}

void GraphControl::Redraw(const FWRect* band) {
  FWWindow* window = GetWindow();
  if (!window) return;
  const FWRect f = GetFrame();
  // Drawn off screen, then copied in one step: the window never shows half a control.
  ImageBuffer image(f, 32);
  // Draw picks the band up from here. It can point at a local of the caller, so it is cleared
  // before returning.
  band_ = band;
  if (image.GetPixels()) {
    {
      // This context ends with the inner block, before the finished buffer is copied to the
      // window.
      FWDrawContext off(&image);
      off.PaintRectWithColor(&f, FWGetStandardColor(0));
      Draw(&off);
    }
    FWDrawContext c(window);
    c.DrawImage(&image, f);
  }
  band_ = nullptr;
}

void GraphControl::RedrawAndNotify() {
  Redraw();
  NotifyControl(0);
}

void GraphControl::MovePointsTo(FWPoint mouse) {
  if (graph_.count < 2) return;
  const FWRect plot = PlotRect();
  // The record can change between moves, since request 100 gives out its address, so the index is
  // brought back into range before use. The count test above keeps the clamp's limits in order.
  hitPoint_ = std::clamp(hitPoint_, 0, graph_.count - 1);
  // The distance is taken from where the point stands now, not from the last mouse position, so a
  // move that was refused can be made up later. A point at h 40 and a mouse at 45 give 0.05 in a
  // plot 100 wide.
  const FWPoint at = GraphPointLocation(graph_, hitPoint_, plot);
  const float dx = plot.Width() > 0 ? float(mouse.h - at.h) / float(plot.Width()) : 0;
  const float dy = plot.Height() > 0 ? float(at.v - mouse.v) / float(plot.Height()) : 0;
  if ((dx == 0 && dy == 0) || !graph_.MoveSelected(dx, dy)) return;
  FWNotifyTrackingPhase(this, 1);
  Redraw();
  NotifyControl(0);
}

bool GraphControl::DoMouseDown(FWEvent* event) {
  const FWPoint press = WindowToLocal(event->where);
  const bool modifier = event->IsContextClick() || event->IsControlDown();
  const bool extend = event->IsShiftDown();
  dragMode_ = 0;
  float position = 0;
  std::int32_t r = GraphHitTest(graph_, press, PlotRect(), &hitPoint_, &position);
  bool track = false;
  // Option bit 0 bars new points: the curve then counts as empty plot.
  if (r == 1 && (options_ & 1)) r = 2;
  // Without the modifier a press on the curve adds nothing. The first one shows the hint and ends
  // there; later ones start a selection band.
  if (r == 1 && !modifier) {
    if (!hintShown) {
      hintShown = true;
      FWShowWarning(FWStr<63>("Hold down Control key to create or delete control point"));
      hitPoint_ = -1;
      return true;
    }
    r = 2;
  }
  if (r == 0) {
    // Option bit 1 bars deletion, and a modified press then selects and drags like a plain one.
    if (modifier && !(options_ & 2)) {
      if (graph_.DeletePoint(hitPoint_)) RedrawAndNotify();
    } else {
      // Other points are deselected even if this one was selected already, so dragging several
      // needs Shift at the press.
      if (!extend) graph_.SetPointFlags(kGraphSelected, false);
      graph_.points[hitPoint_].flags |= kGraphSelected;
      Redraw();
      track = true;
    }
  } else if (r == 1) {
    std::int32_t added = -1;
    if (graph_.AddPoint(position, &added)) {
      if (!extend) graph_.SetPointFlags(kGraphSelected, false);
      graph_.points[added].flags |= kGraphSelected;
      hitPoint_ = added;
      RedrawAndNotify();
      track = true;
    }
  } else if (r == 2) {
    if (!extend) {
      graph_.SetPointFlags(kGraphSelected, false);
      Redraw();
    }
    dragMode_ = 1;
    track = true;
  }
  if (track && GetWindow()) {
    GraphControlTracker tracker(this);
    tracker.Start(GetWindow(), event->where);
    tracker.Track();
    // Phase 2 closes the phase 1 notices sent by MovePointsTo; after a band, a redraw without it
    // wipes its outline.
    if (dragMode_ == 0) FWNotifyTrackingPhase(this, 2);
    else Redraw();
  }
  hitPoint_ = -1;
  return true;
}

FWView* GraphControl::Duplicate(FWPoint offset) {
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  auto* copy = new GraphControl(GetWindow(), frame);
  copy->plot_ = plot_;
  copy->graph_.CopyFrom(graph_);
  return copy;
}

void GraphControl::PrintConstructionCode(std::string& out) {
  out += FWFormatLine("\t\tviewArray[%ld] = new GraphControl(window, rect);\n", long(GetObjectNumber()));
}

void GraphControl::WriteTo(SerialStream& s) {
  s.WriteUInt8(kGraphControlRecordVersion);
  FWView::WriteTo(s);
  s.WriteInt32(backgroundId_);
  s.WriteRect(plot_);
  s.WriteInt32(std::int32_t(colour_.Word()));
  s.WriteInt32(std::int32_t(options_));
  for (std::int32_t r : reserved_) s.WriteInt32(r);
  graph_.WriteTo(s);
}

void GraphControl::ReadFrom(SerialStream& s) {
  const std::uint8_t version = s.ReadUInt8();
  ReadViewRecord(s);
  // Of a record with another version only the view part is read; the control's own fields keep
  // their values.
  if (version != kGraphControlRecordVersion) return;
  const std::int32_t id = s.ReadInt32();
  s.ReadRect(plot_);
  colour_ = FWColor::FromWord(std::uint32_t(s.ReadInt32()));
  options_ = std::uint32_t(s.ReadInt32());
  for (std::int32_t& r : reserved_) r = s.ReadInt32();
  graph_.ReadFrom(s);
  SetBackgroundImage(id);
}

const FWString& GraphControl::GetText() {
  static const FWDynamicString text("GraphControl");
  return text;
}

ImageBuffer* GraphControl::GetIcon() { return icon_.Get(2000); }

// Unlike ReplaceGroupWithGraphControl, this keeps the placeholder and puts the control inside it
// as its last child.
GraphControl* MakeGraphControl(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId) {
  FWView* placeholder = window && FWIsLiveWindow(window) ? window->ViewMngr().FindViewById(placeholderId) : nullptr;
  if (!placeholder) return nullptr;
  auto* graph = new GraphControl(window, placeholder->GetFrame());
  // An id shared with the placeholder is taken from it, so that a search by that id does not stop
  // at the wrong view.
  if (placeholder->GetItemId() == itemId) placeholder->SetItemId(0);
  graph->SetItemId(itemId);
  placeholder->AddLastChild(graph);
  return graph;
}

GraphControl* ReplaceGroupWithGraphControl(FWView* view) {
  auto* group = dynamic_cast<Group*>(view);
  if (!group) return nullptr;
  auto* graph = new GraphControl(group->GetWindow(), group->GetFrame());
  ReplaceGroupWith(group, graph);
  return graph;
}

std::int32_t GraphControlRequest(FWView* view, std::int32_t selector, std::int32_t flags, void* argument,
                                 FWView** made) {
  constexpr std::int32_t kDone = 0, kBadView = -1, kUnknown = -2, kBadFlags = -3, kBadArgument = -4, kFailed = -5;
  if (!view || !argument) return kBadArgument;
  if (flags != 0) return kBadFlags;
  try {
    // Handled before the cast, because this request names a Group and the others a GraphControl.
    if (selector == 101) {
      GraphControl* graph = ReplaceGroupWithGraphControl(view);
      if (!graph) return kBadView;
      *made = graph;
      return kDone;
    }
    auto* graph = dynamic_cast<GraphControl*>(view);
    if (!graph) return kBadView;
    std::int32_t value = 0;
    switch (selector) {
      case 100: {
        // The plug-in receives the record's address, not a copy, so its changes act on the live
        // curve.
        void* handle = &graph->Graph();
        std::memcpy(argument, &handle, sizeof handle);
        return kDone;
      }
      case 102: {
        TW_Rect r;
        std::memcpy(&r, argument, sizeof r);
        graph->SetPlotRect(FWRect(r.left, r.top, r.right, r.bottom));
        return kDone;
      }
      case 103:
        value = graph->HitPoint();
        std::memcpy(argument, &value, 4);
        return kDone;
      case 104:
        std::memcpy(&value, argument, 4);
        graph->SetBackgroundImage(value);
        return kDone;
      case 105:
        graph->SetBackgroundCallback(*static_cast<const GraphBackgroundCallback*>(argument));
        return kDone;
      case 106: {
        TW_Color c;
        std::memcpy(&c, argument, sizeof c);
        graph->SetCurveColor(FWColor::RGB(c.red, c.green, c.blue));
        return kDone;
      }
      default:
        return kUnknown;
    }
  } catch (...) {
    // Exceptions stop here and become a result code, so none reaches the plug-in.
    return kFailed;
  }
}
