#include "framework/controls/graph_control.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/files/serial_stream.h"
#include "framework/alerts.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {
constexpr float kMinGap = 0.001f;
bool hintShown = false;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

FWRect Handle(FWPoint p) { return FWRect(p.h - 2, p.v - 2, p.h + 3, p.v + 3); }

bool StrictlyInside(const FWRect& r, FWPoint p) {
  return p.h > r.left && p.h < r.right - 1 && p.v > r.top && p.v < r.bottom - 1;
}

// A dashed line in steps of 4 pixels, drawn and skipped in turn, ending on
// the end point.
void DashedLine(FWDrawContext* c, int h0, int v0, int h1, int v1) {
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

std::int32_t GraphValueToV(float y, const FWRect& plot) {
  const int v = int(float(plot.bottom) - float(plot.bottom - plot.top) * y);
  return std::clamp<int>(v, plot.top, plot.bottom);
}

std::int32_t GraphValueToH(float x, const FWRect& plot) {
  const int h = int(float(plot.right - plot.left) * x + float(plot.left));
  return std::clamp<int>(h, plot.left, plot.right);
}

// --- The record.

GraphCurve::GraphCurve() { Reset(); }

void GraphCurve::Reset() { points = {GraphPoint{0, 0, 0}, GraphPoint{1, 1, 0}}; }

void GraphCurve::SetKind(std::int32_t n) { kind = std::clamp(n, 0, 2); }

void GraphCurve::SetCount(std::int32_t n) {
  if (n <= 0) {
    points.clear();
    return;
  }
  points.resize(std::size_t(n), GraphPoint{});
  points.front().x = 0;
  points.back().x = 1;
}

void GraphCurve::ResizeClamped(std::int32_t n) {
  n = std::max(2, std::min(n, capacity));
  if (n != Count()) SetCount(n);
}

std::int32_t GraphCurve::FindInsertIndex(float x) const {
  for (std::int32_t i = 0; i < Count(); ++i)
    if (points[std::size_t(i)].x >= x) return i;
  return Count();
}

void GraphCurve::SetPointFlags(std::uint32_t mask, bool on) {
  for (GraphPoint& p : points) p.flags = on ? p.flags | mask : p.flags & ~mask;
}

bool GraphCurve::InsertSlot(std::int32_t index) {
  if (Count() >= capacity || index < 0 || index > Count()) return false;
  points.insert(points.begin() + index, GraphPoint{});
  return true;
}

bool GraphCurve::AddPoint(float x, std::int32_t* index) {
  if (Count() >= capacity) return false;
  const std::int32_t i = FindInsertIndex(x);
  if (i == 0 || i == Count()) return false;
  const float y = SegmentValue(x, i);
  if (!InsertSlot(i)) return false;
  points[std::size_t(i)] = GraphPoint{x, y, 0};
  if (index) *index = i;
  return true;
}

bool GraphCurve::DeletePoint(std::int32_t index) {
  if (Count() < 3 || index <= 0 || index >= Count() - 1) return false;
  points.erase(points.begin() + index);
  return true;
}

bool GraphCurve::MoveSelected(float dx, float dy) {
  bool changed = false;
  auto movable = [](const GraphPoint& p, std::uint32_t lock) { return (p.flags & kGraphSelected) && !(p.flags & lock); };
  if (dy != 0)
    for (GraphPoint& p : points)
      if (movable(p, kGraphYLocked)) {
        const float y = Clamp01(p.y + dy);
        changed |= y != p.y;
        p.y = y;
      }
  const std::int32_t n = Count();
  if (dx < 0) {
    for (std::int32_t i = 1; i < n - 1; ++i) {
      GraphPoint& p = points[std::size_t(i)];
      if (!movable(p, kGraphXLocked)) continue;
      const float x = std::max(points[std::size_t(i - 1)].x + kMinGap, std::min(p.x + dx, 1.0f));
      changed |= x != p.x;
      p.x = x;
    }
  } else if (dx > 0) {
    for (std::int32_t i = n - 2; i >= 1; --i) {
      GraphPoint& p = points[std::size_t(i)];
      if (!movable(p, kGraphXLocked)) continue;
      float x = std::min(points[std::size_t(i + 1)].x - kMinGap, p.x + dx);
      if (p.x + dx < 0) x = 0;
      changed |= x != p.x;
      p.x = x;
    }
  }
  return changed;
}

float GraphCurve::SegmentValue(float x, std::int32_t i) const {
  const GraphPoint& a = points[std::size_t(i - 1)];
  const GraphPoint& b = points[std::size_t(i)];
  const float d1 = x - a.x, d2 = b.x - x, e = d1 + d2;
  switch (kind) {
    case 0:
      if (e < 0.001f) return (a.y + b.y) / 2;
      return (b.y * d1 + a.y * d2) / e;
    case 1: {
      if (e < 0.001f) return (a.y + b.y) / 2;
      const float f = d1 / e, g = (3 - 2 * f) * f * f;
      return b.y * g + a.y * (1 - g);
    }
    case 2: return SplineValue(x, i);
    default: return (a.y + b.y) / 2;
  }
}

float GraphCurve::SegmentSlope(std::int32_t i) const {
  if (i == 0) i = 1;
  const GraphPoint& a = points[std::size_t(i - 1)];
  const GraphPoint& b = points[std::size_t(i)];
  float dx = b.x - a.x;
  if (std::fabs(dx) < 0.001f) dx = dx < 0 ? -0.001f : 0.001f;
  return (b.y - a.y) / dx;
}

float GraphCurve::PointSlope(std::int32_t i) const {
  if (i <= 0) return SegmentSlope(1);
  if (i >= Count() - 1) return SegmentSlope(Count() - 1);
  return (SegmentSlope(i) + SegmentSlope(i + 1)) / 2;
}

float GraphCurve::SplineValue(float x, std::int32_t i) const {
  const GraphPoint& a = points[std::size_t(i - 1)];
  const GraphPoint& b = points[std::size_t(i)];
  if (x == a.x) return a.y;
  if (x == b.x) return b.y;
  if (b.x - a.x < 0.001f) return (a.y + b.y) / 2;
  const float t = (x - a.x) / (b.x - a.x), g = (3 - 2 * t) * t * t;
  const float l = a.y + PointSlope(i - 1) * (x - a.x), r = b.y - PointSlope(i) * (b.x - x);
  return Clamp01(l * (1 - g) + r * g);
}

float GraphCurve::Evaluate(float x) const {
  if (Count() < 2) return 0;
  std::int32_t i = FindInsertIndex(x);
  if (i > 0 && i < Count()) return SegmentValue(x, i);
  const bool first = i == 0;
  i = first ? 0 : Count() - 1;
  const float y = points[std::size_t(i)].y;
  if (kind == 1) return y;
  return SegmentSlope(first ? 1 : Count() - 1) * (x - (first ? 0.0f : 1.0f)) + y;
}

FWPoint GraphCurve::PointLocation(std::int32_t index, const FWRect& plot) const {
  const GraphPoint& p = points[std::size_t(index)];
  const int h = std::min<int>(int(float(plot.right - plot.left) * p.x + float(plot.left)), plot.right - 1);
  return FWPoint(std::int16_t(GraphValueToV(p.y, plot)), std::int16_t(h));
}

void GraphCurve::SelectInRect(const FWRect& plot, const FWRect& band) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    GraphPoint& p = points[std::size_t(i)];
    const bool in = StrictlyInside(band, PointLocation(i, plot));
    p.flags = in ? p.flags | kGraphSelected : p.flags & ~kGraphSelected;
  }
}

std::int32_t GraphCurve::HitTest(FWPoint point, const FWRect& plot, std::int32_t* index, float* position) const {
  for (std::int32_t i = 0; i < Count(); ++i)
    if (StrictlyInside(Handle(PointLocation(i, plot)), point)) {
      if (index) *index = i;
      return 0;
    }
  if (!plot.Contains(point)) return 3;
  const int first = std::max<int>(point.h - 2, plot.left), end = std::min<int>(point.h + 3, plot.right);
  if (first >= end || plot.Height() <= 0 || plot.Width() <= 0) return 2;
  const float width = float(plot.Width()), height = float(plot.Height());
  const float g = 1 - float(point.v - plot.top) / height, tolerance = 3 / height;
  float best = tolerance, bestPosition = 0, r = 0;
  bool found = false;
  for (int c = first; c < end; ++c) {
    const float o = Evaluate(float(c - plot.left) / width);
    if (c == first) r = o;
    const float at = (float(c - plot.left) - 0.5f) / width;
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

void GraphCurve::Draw(FWDrawContext* c, const FWColor& colour, const FWRect& plot, const FWRect* band) const {
  if (Count() < 2) return;
  FWForeColorSaver saver(c);
  c->SetForeColor(colour);
  c->MoveTo(plot.left, GraphValueToV(points.front().y, plot));
  const float width = float(std::max<int>(plot.Width(), 1));
  for (int h = plot.left; h <= plot.right; ++h) {
    const float t = float(h - plot.left) / width;
    if (curveFunction) {
      const Sample s = curveFunction(*this, t);
      c->LineTo(GraphValueToH(s.x, plot), GraphValueToV(s.y, plot));
    } else {
      c->LineTo(h, GraphValueToV(Evaluate(t), plot));
    }
  }
  for (std::int32_t i = 0; i < Count(); ++i) {
    FWRect handle = Handle(PointLocation(i, plot));
    c->PaintRectWithColor(&handle, colour);
    if (points[std::size_t(i)].flags & kGraphSelected) continue;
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

void GraphCurve::WriteTo(SerialStream& s) const {
  s.WriteInt32(std::int32_t(Atlas::MakeFourCC("GRAF")));
  s.WriteInt32(1);
  s.WriteInt32(kind);
  s.WriteInt32(capacity);
  for (std::int32_t r : reserved) s.WriteInt32(r);
  s.WriteInt32(Count());
  for (const GraphPoint& p : points) {
    s.WriteFloat(p.x);
    s.WriteFloat(p.y);
    s.WriteInt32(std::int32_t(p.flags));
  }
}

void GraphCurve::ReadFrom(SerialStream& s) {
  // Read whole into a copy: a stream cut short throws and leaves this record.
  GraphCurve read;
  read.curveFunction = curveFunction;
  s.ReadInt32();  // tag and version, taken as stored
  s.ReadInt32();
  read.kind = s.ReadInt32();
  read.capacity = std::max(2, s.ReadInt32());
  for (std::int32_t& r : read.reserved) r = s.ReadInt32();
  // The count is limited to the capacity; nothing is allocated ahead of the
  // points the stream really holds.
  const std::int32_t count = std::clamp(s.ReadInt32(), 2, read.capacity);
  read.points.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    GraphPoint p;
    p.x = s.ReadFloat();
    p.y = s.ReadFloat();
    p.flags = std::uint32_t(s.ReadInt32());
    read.points.push_back(p);
  }
  *this = std::move(read);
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
    control_->graph_.SelectInRect(control_->PlotRect(), band);
    control_->Redraw(&band);
  }

 private:
  GraphControl* control_;
};

GraphControl::GraphControl(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  SetFrame(frame);
  SetBackgroundImage(backgroundId_);
}

GraphControl::~GraphControl() { DiskImage::Release(background_); }

void GraphControl::ForgetControlKeyHint() { hintShown = false; }

void GraphControl::SetBackgroundImage(std::int32_t id) {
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
  FWRect r = plot_;
  r.Offset(GetFrame().left, GetFrame().top);
  return r;
}

void GraphControl::Draw(FWDrawContext* c) {
  const FWRect f = GetFrame();
  if (background_) c->DrawImage(background_, f);
  graph_.Draw(c, colour_, PlotRect(), band_);
  if (IsDisabled()) c->TintRect(f, 0.5, FWColor::RGB(192, 192, 192));
}

void GraphControl::Redraw(const FWRect* band) {
  FWWindow* window = GetWindow();
  if (!window) return;
  const FWRect f = GetFrame();
  // Drawn off screen, then copied in one step: the window never shows half a control.
  ImageBuffer image(f, 32);
  band_ = band;
  if (image.GetPixels()) {
    {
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
  if (graph_.Count() < 2) return;
  const FWRect plot = PlotRect();
  hitPoint_ = std::clamp(hitPoint_, 0, graph_.Count() - 1);
  const FWPoint at = graph_.PointLocation(hitPoint_, plot);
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
  std::int32_t r = graph_.HitTest(press, PlotRect(), &hitPoint_, &position);
  bool track = false;
  if (r == 1 && (options_ & 1)) r = 2;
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
    if (modifier && !(options_ & 2)) {
      if (graph_.DeletePoint(hitPoint_)) RedrawAndNotify();
    } else {
      if (!extend) graph_.SetPointFlags(kGraphSelected, false);
      graph_.points[std::size_t(hitPoint_)].flags |= kGraphSelected;
      Redraw();
      track = true;
    }
  } else if (r == 1) {
    std::int32_t added = -1;
    if (graph_.AddPoint(position, &added)) {
      if (!extend) graph_.SetPointFlags(kGraphSelected, false);
      graph_.points[std::size_t(added)].flags |= kGraphSelected;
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
  copy->graph_ = graph_;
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

GraphControl* MakeGraphControl(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId) {
  FWView* placeholder = window && FWIsLiveWindow(window) ? window->ViewMngr().FindViewById(placeholderId) : nullptr;
  if (!placeholder) return nullptr;
  auto* graph = new GraphControl(window, placeholder->GetFrame());
  if (placeholder->GetItemId() == itemId) placeholder->SetItemId(0);
  graph->SetItemId(itemId);
  placeholder->AddLastChild(graph);
  return graph;
}
