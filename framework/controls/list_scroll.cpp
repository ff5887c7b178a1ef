/*
 * Draws a scroll bar and follows the mouse in it from press to release. SetFrame cuts the frame
 * into two arrows and a track, and both drawing and hit testing rely on those rectangles. Two free
 * functions convert between a value and the coordinate of the thumb's centre. A press goes from
 * DoMouseDown to Track, which stores each new value, redraws, and then tells the listeners.
 * Tracking phase 0 is sent before the first change, 1 with each change and 2 after the last.
 */
#include "framework/controls/list_scroll.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/control_support.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {
// Points on the edge coordinates are outside: between left 0 and right 15, only 1 to 14 count.
bool StrictlyContains(const FWRect& r, FWPoint p) { return p.h > r.left && p.h < r.right && p.v > r.top && p.v < r.bottom; }

// The lowest and highest coordinate the centre of the thumb may take.
struct Axis {
  int lo, hi;
};
Axis AxisOf(const FWRect& track, bool horizontal) {
  const int start = horizontal ? track.left : track.top;
  const int end = horizontal ? track.right : track.bottom;
  // The thumb covers p - 7 up to, but not including, p + 8. On a track from 14 to 186 the centre
  // runs from 21 to 178, which puts the thumb at 14 to 29 or at 171 to 186, flush with the ends.
  return {start + 7, end - 8};
}

constexpr FWColor kGreen = FWColor::RGB(0, 255, 0), kDarkGreen = FWColor::RGB(0, 200, 0),
                  kVioletGrey = FWColor::RGB(160, 150, 200), kDarkViolet = FWColor::RGB(100, 90, 160);

void Line(FWDrawContext* c, int h0, int v0, int h1, int v1) {
  c->MoveTo(h0, v0);
  c->LineTo(h1, v1);
}

// One arrow: which 0 first, 1 second.
void DrawArrow(FWDrawContext* c, const FWRect& rect, bool horizontal, int which, bool pressed) {
  c->SetForeColor(kFWBlack);
  c->SetBackColor(kFWWhite);
  c->FrameRect(rect);
  FWRect i = rect;
  i.Inflate(-1);
  c->SetForeColor(FWGetStandardColor(2));
  c->SetBackColor(FWGetStandardColor(0));
  c->EraseRect(&i);
  // Right and bottom are exclusive, so the last inner pixels lie at right - 1 and bottom - 1.
  c->MoveTo(i.left, i.bottom - 1);
  c->LineTo(i.right - 1, i.bottom - 1);
  c->LineTo(i.right - 1, i.top);
  c->SetForeColor(FWGetStandardColor(1));
  c->MoveTo(i.left, i.bottom - 2);
  c->LineTo(i.left, i.top);
  c->LineTo(i.right - 2, i.top);
  // Fill strokes and outline, by direction: (dh, dv) steps away from the tip.
  int H, V, H2, V2;
  c->SetForeColor(pressed ? kGreen : kVioletGrey);
  if (horizontal) {
    // s is the direction in which the tip points. The four strokes shrink from 8 to 2 pixels
    // towards it, and both arrows fill the same columns, right - 9 to right - 6.
    const int s = which == 0 ? -1 : 1;
    H = which == 0 ? i.right - 6 : i.right - 9;
    V = i.top + 3;
    Line(c, H, V, H, V + 7);
    Line(c, H + s, V + 6, H + s, V + 1);
    Line(c, H + 2 * s, V + 2, H + 2 * s, V + 5);
    Line(c, H + 3 * s, V + 4, H + 3 * s, V + 3);
    // A pressed arrow shifts only its outline; the fill strokes stay where they are.
    H2 = pressed ? (which == 0 ? i.right - 4 : i.right - 8) : H;
    V2 = pressed ? i.top + 4 : V;
    c->SetForeColor(pressed ? kDarkGreen : kDarkViolet);
    c->MoveTo(H2, V2);
    c->LineTo(H2, V2 + 7);
    c->LineTo(H2 + s, V2 + 7);
    c->LineTo(H2 + 4 * s, V2 + 4);
    c->LineTo(H2 + 4 * s, V2 + 3);
    c->LineTo(H2 + s, V2);
  } else {
    const int s = which == 0 ? -1 : 1;
    H = i.left + 3;
    V = which == 0 ? i.bottom - 6 : i.bottom - 9;
    Line(c, H, V, H + 7, V);
    Line(c, H + 1, V + s, H + 6, V + s);
    Line(c, H + 2, V + 2 * s, H + 5, V + 2 * s);
    Line(c, H + 3, V + 3 * s, H + 4, V + 3 * s);
    H2 = pressed ? i.left + 4 : H;
    V2 = pressed ? (which == 0 ? i.bottom - 5 : i.bottom - 8) : V;
    c->SetForeColor(pressed ? kDarkGreen : kDarkViolet);
    c->MoveTo(H2, V2);
    c->LineTo(H2 + 7, V2);
    c->LineTo(H2 + 7, V2 + s);
    c->LineTo(H2 + 4, V2 + 4 * s);
    c->LineTo(H2 + 3, V2 + 4 * s);
    c->LineTo(H2, V2 + s);
  }
}
}  // namespace

// Gives the thumb's centre, rounded down. On a track from 14 to 186 with values 0 to 100, the span
// is 157 and value 50 gives 21 + floor(78.5) = 99. The value is not clamped, so the caller keeps
// it in range.
std::int32_t ListScrollValueToPosition(const FWRect& track, bool horizontal, std::int32_t minimum,
                                       std::int32_t maximum, std::int32_t value) {
  const Axis a = AxisOf(track, horizontal);
  const int span = a.hi - a.lo;
  // In double: a wide range does not fit a 32-bit difference.
  const double range = double(maximum) - double(minimum);
  // An empty or reversed range would otherwise divide by zero or run backwards.
  if (!(range > 0) || span <= 0) return a.lo;
  return a.lo + std::int32_t(std::floor(float(double(value) - double(minimum)) * float(span) / float(range)));
}

// The inverse mapping, rounded to the nearest value so that it undoes the rounding down above:
// coordinate 99 in the same example gives 78 * 100 / 157 = 49.7, hence 50 again.
std::int32_t ListScrollPositionToValue(const FWRect& track, bool horizontal, std::int32_t minimum,
                                       std::int32_t maximum, std::int32_t coordinate) {
  const Axis a = AxisOf(track, horizontal);
  const int span = a.hi - a.lo;
  // A track shorter than the thumb has no positions to tell apart.
  if (span <= 0) return minimum;
  // std::clamp needs lo <= hi, which the test on span has ensured. A drag past either end thus
  // stays at the minimum or maximum.
  const int c = std::clamp(coordinate, a.lo, a.hi);
  // The offset is added in 64 bits: from -2000000000 to 2000000000 it reaches 4000000000, although
  // the sum fits 32 bits again.
  return std::int32_t(minimum +
                      std::int64_t(std::floor(double(c - a.lo) * (double(maximum) - double(minimum)) / span + 0.5)));
}

FWListScroll::FWListScroll(FWWindow* window, const FWRect& frame, float spare, float minimum, float maximum,
                           float value) {
  SetWindow(window);
  SetFrame(frame);
  spare_ = spare, minimum_ = minimum, maximum_ = maximum, value_ = value;
}

bool FWListScroll::IsHorizontal() const {
  const FWRect f = GetFrame();
  // A square frame counts as vertical.
  return f.Width() > f.Height();
}

void FWListScroll::SetFrame(const FWRect& f) {
  // The base class must store the frame first, because IsHorizontal reads it back.
  FWView::SetFrame(f);
  if (IsHorizontal()) {
    first_ = FWRect(f.left, f.top, f.left + 15, f.bottom);
    second_ = FWRect(f.right - 15, f.top, f.right, f.bottom);
    // The track overlaps each arrow by one pixel so that they share a border line. A frame from 0
    // to 200 gives arrows at 0 to 15 and 185 to 200 and a track from 14 to 186.
    track_ = FWRect(f.left + 14, f.top, f.right - 14, f.bottom);
  } else {
    first_ = FWRect(f.left, f.top, f.right, f.top + 15);
    second_ = FWRect(f.left, f.bottom - 15, f.right, f.bottom);
    track_ = FWRect(f.left, f.top + 14, f.right, f.bottom - 14);
  }
}

void FWListScroll::SetMaximum(float maximum, FWDrawContext* context) {
  maximum_ = maximum;
  // A null context means that only the number changes and nothing is redrawn.
  if (context) DrawTrack(context);
}

void FWListScroll::DrawArrows(FWDrawContext* c, bool firstPressed, bool secondPressed) {
  FWColorSaver colours(c);
  DrawArrow(c, first_, IsHorizontal(), 0, firstPressed);
  DrawArrow(c, second_, IsHorizontal(), 1, secondPressed);
}

void FWListScroll::DrawTrack(FWDrawContext* c) {
  FWColorSaver colours(c);
  const auto minimum = std::int32_t(minimum_), maximum = std::int32_t(maximum_), value = std::int32_t(value_);
  const bool horizontal = IsHorizontal();
  FWRect inner = track_;
  inner.Inflate(-1);
  c->SetForeColor(kFWBlack);
  // With nothing to scroll, the track is drawn flat and without a thumb.
  if (maximum <= minimum) {
    c->SetBackColor(FWGetStandardColor(0));
    c->FrameRect(track_);
    c->EraseRect(&inner);
    return;
  }
  c->SetBackColor(FWGetStandardColor(2));
  c->FrameRect(track_);
  c->EraseRect(&inner);
  c->SetBackColor(FWGetStandardColor(0));
  const int p = ListScrollValueToPosition(track_, horizontal, minimum, maximum, value);
  FWRect thumb = track_;
  if (horizontal) thumb.left = std::int16_t(p - 7), thumb.right = std::int16_t(p + 8);
  else thumb.top = std::int16_t(p - 7), thumb.bottom = std::int16_t(p + 8);
  c->FrameRect(thumb);
  thumb.Inflate(-1);
  c->EraseRect(&thumb);
  thumb.Inflate(-1);
  c->EraseRect(&thumb);
  const FWRect r = thumb;
  // After two insets r lies two pixels inside the thumb, so its exclusive right and bottom edges
  // fall on the line between r and the thumb's frame.
  c->MoveTo(r.left - 1, r.bottom);
  c->LineTo(r.right, r.bottom);
  c->LineTo(r.right, r.top - 1);
  const int g = p - 1;
  if (horizontal) Line(c, g, r.top, g, r.bottom - 2);
  else Line(c, r.left, g, r.right - 2, g);
}

void FWListScroll::Draw(FWDrawContext* c) {
  DrawArrows(c, false, false);
  DrawTrack(c);
}

bool FWListScroll::DoMouseDown(FWEvent* event) {
  // A press on the border is reported as not handled.
  if (!StrictlyContains(GetFrame(), WindowToLocal(event->where))) return false;
  Track(event->where, nullptr, nullptr);
  return true;
}

// Returns only when the mouse tracking has ended, so the callback runs from inside this call. The
// point is in window coordinates.
void FWListScroll::Track(FWPoint windowPoint, const FWListScrollCallback& callback, void* data) {
  const FWPoint press = WindowToLocal(windowPoint);
  FWWindow* window = GetWindow();
  if (!StrictlyContains(GetFrame(), press) || !window || !FWIsLiveWindow(window)) return;
  FWDrawContext context(this);
  const bool horizontal = IsHorizontal();
  const auto along = [horizontal](FWPoint p) { return horizontal ? p.h : p.v; };
  const auto limit = [this](double v) {
    if (v < minimum_) v = minimum_;
    else if (v > maximum_) v = maximum_;
    // Clamps first, then cuts to a whole number.
    return float(std::trunc(v));
  };
  const auto change = [&](float v, bool arrows) {
    // The direction has to be taken before value_ is overwritten. The new value is stored before
    // the callback runs, so GetValue already returns it there.
    const bool down = v < value_;
    value_ = v;
    DrawTrack(&context);
    if (arrows) DrawArrows(&context, down, !down);
    FWNotifyTrackingPhase(this, 1);
    if (callback) callback(data, this);
  };
  const auto mapped = [&](FWPoint p) {
    return limit(ListScrollPositionToValue(track_, horizontal, std::int32_t(minimum_), std::int32_t(maximum_),
                                           along(p)));
  };
  MouseTrack track;
  track.Start(window, windowPoint);
  if (StrictlyContains(track_, press)) {
    // A step of 2 means the tracking is over. If the first step says so, this was a plain click
    // and the value jumps to the pressed point.
    std::int32_t step = track.TrackStep();
    if (step == 2) {
      const float v = mapped(press);
      // Nothing changed and no arrow was lit, so neither phases nor a control notification are
      // sent.
      if (v == value_) return;
      FWNotifyTrackingPhase(this, 0);
      change(v, true);
      FWNotifyTrackingPhase(this, 2);
    } else {
      FWNotifyTrackingPhase(this, 0);
      for (; step != 2; step = track.TrackStep()) {
        // Only a step of 0 reads the current point; other steps short of 2 just wait for the next
        // one.
        if (step != 0) continue;
        const float v = mapped(WindowToLocal(track.GetCurrentPoint()));
        if (v != value_) change(v, true);
      }
      FWNotifyTrackingPhase(this, 2);
    }
  } else if (StrictlyContains(first_, press) || StrictlyContains(second_, press)) {
    const bool up = StrictlyContains(second_, press);
    DrawArrows(&context, !up, up);
    FWNotifyTrackingPhase(this, 0);
    do {
      // The body runs before the first TrackStep, so even a short click moves one step. From 4.5
      // the second arrow gives 5 and the first gives 3; at the limit the value stays equal and no
      // change is sent.
      const float v = up ? std::min(std::trunc(value_ + 1), maximum_) : std::max(std::trunc(value_ - 1), minimum_);
      if (v != value_) change(v, false);
    } while (track.TrackStep() != 2);
    FWNotifyTrackingPhase(this, 2);
  } else {
    return;
  }
  // Shows both arrows released before the owner hears of the finished action.
  DrawArrows(&context, false, false);
  NotifyControl(0);
}
