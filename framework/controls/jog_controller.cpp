/*
 * Draws the jog control, converts between values and track columns, and runs the mouse loop that
 * changes the value. Layout cuts the frame into the four part rectangles, which both the drawing
 * and the hit test use. A press stays in DoMouseDown until release: each change is stored, drawn
 * and then announced, so a receiver reading the value gets the new one. The setters keep minimum
 * <= value <= maximum and send no notice; the mouse loop relies on that range.
 */
#include "framework/controls/jog_controller.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {
// Points on any of the four edges are outside, so a press on a border line hits nothing of that
// rectangle.
bool StrictlyContains(const FWRect& r, FWPoint p) { return p.h > r.left && p.h < r.right && p.v > r.top && p.v < r.bottom; }

constexpr FWColor kGreen = FWColor::RGB(0, 255, 0), kDarkGreen = FWColor::RGB(0, 200, 0),
                  kVioletGrey = FWColor::RGB(160, 150, 200), kDarkViolet = FWColor::RGB(100, 90, 160);

void Line(FWDrawContext* c, int h0, int v0, int h1, int v1) {
  c->MoveTo(h0, v0);
  c->LineTo(h1, v1);
}

// s = -1 for the decrease arrow (pointing left), +1 for the increase arrow.
void DrawArrow(FWDrawContext* c, const FWRect& rect, int s, bool pressed) {
  c->SetForeColor(kFWBlack);
  c->SetBackColor(kFWWhite);
  c->FrameRect(rect);
  FWRect i = rect;
  i.Inflate(-1);
  c->SetBackColor(FWGetStandardColor(0));
  c->EraseRect(&i);
  // Pressed, a black line at the top and left makes the button look sunken; otherwise black at the
  // bottom and right with white opposite makes it look raised. The white lines stop a pixel short
  // to spare the black ones.
  if (pressed) {
    c->MoveTo(i.left, i.bottom - 1);
    c->LineTo(i.left, i.top);
    c->LineTo(i.right - 1, i.top);
  } else {
    c->MoveTo(i.left, i.bottom - 1);
    c->LineTo(i.right - 1, i.bottom - 1);
    c->LineTo(i.right - 1, i.top);
    c->SetForeColor(kFWWhite);
    c->MoveTo(i.left, i.bottom - 2);
    c->LineTo(i.left, i.top);
    c->LineTo(i.right - 2, i.top);
  }
  // H is the column of the arrowhead's base and its tip lies at H + 4 * s. A pressed arrow moves
  // one pixel right and down.
  const int H = (s < 0 ? i.right - 7 : i.right - 9) + (pressed ? 1 : 0);
  const int V = i.top + 3 + (pressed ? 1 : 0);
  c->SetForeColor(pressed ? kGreen : kVioletGrey);
  // Fills the head column by column, with heights of 8, 6, 4 and 2 pixels; the darker outline then
  // goes over it.
  Line(c, H, V, H, V + 7);
  Line(c, H + s, V + 6, H + s, V + 1);
  Line(c, H + 2 * s, V + 2, H + 2 * s, V + 5);
  Line(c, H + 3 * s, V + 4, H + 3 * s, V + 3);
  c->SetForeColor(pressed ? kDarkGreen : kDarkViolet);
  c->MoveTo(H, V);
  c->LineTo(H, V + 7);
  c->LineTo(H + s, V + 7);
  c->LineTo(H + 4 * s, V + 4);
  c->LineTo(H + 4 * s, V + 3);
  c->LineTo(H + s, V);
}

void DrawTrack(FWDrawContext* c, std::int32_t value, std::int32_t minimum, std::int32_t maximum, const FWRect& t) {
  c->SetForeColor(kFWBlack);
  c->SetBackColor(kFWWhite);
  c->FrameRect(t);
  FWRect r = t;
  r.Inflate(-1);
  c->SetBackColor(FWGetStandardColor(0));
  c->EraseRect(&r);
  r.Inflate(-4);
  c->SetForeColorRGB(160, 150, 200);
  c->PaintRect(&r);
  c->SetForeColor(kFWBlack);
  c->FrameRect(r);
  // An empty range has no position to show, so the track is left without a thumb.
  if (maximum <= minimum) return;
  const int p = JogValueToPosition(value, minimum, maximum, t);
  // The thumb covers columns p - 4 to p + 4. As p runs from left + 4 to right - 5, its ends just
  // reach the ends of the track.
  FWRect thumb(p - 4, t.top, p + 5, t.bottom);
  c->FrameRect(thumb);
  thumb.Inflate(-1);
  c->EraseRect(&thumb);
  thumb.Inflate(-1);
  c->EraseRect(&thumb);
  const FWRect g = thumb;
  c->MoveTo(g.left - 1, g.bottom);
  c->LineTo(g.right, g.bottom);
  c->LineTo(g.right, g.top - 1);
  // After the two insets g.left is p - 2, so this grip line stands on column p, the value's exact
  // position.
  Line(c, g.left + 2, g.top, g.left + 2, g.bottom - 2);
}

void DrawValueBox(FWDrawContext* c, const FWRect& box, std::int32_t value) {
  c->SetForeColor(kFWBlack);
  c->SetBackColor(kFWWhite);
  c->FrameRect(box);
  FWRect i = box;
  i.Inflate(-1);
  c->EraseRect(&i);
  FWStr<31> text;
  text.SetNumber(value);
  c->DrawStringCentered(i, std::string_view(text.Data(), text.Length()), false);
}
}  // namespace

// Rounds down to a column and does not clamp, so the value has to lie in the range. For a track
// from 53 to 186, lo is 57 and span 124: value 50 of 0..100 gives 57 + 62 = 119.
std::int32_t JogValueToPosition(std::int32_t value, std::int32_t minimum, std::int32_t maximum, const FWRect& t) {
  const int lo = t.left + 4, span = (t.right - 5) - lo;
  // In double: the widest frame range does not fit a 32-bit difference.
  const double range = double(maximum) - double(minimum);
  if (!(range > 0) || span <= 0) return lo;
  return lo + std::int32_t(std::floor(float(double(value) - double(minimum)) * float(span) / float(range)));
}

std::int32_t JogPositionToValue(std::int32_t column, std::int32_t minimum, std::int32_t maximum, const FWRect& t) {
  const int lo = t.left + 4, hi = t.right - 5, span = hi - lo;
  // A track too narrow for the thumb has no columns to tell apart.
  if (span <= 0) return minimum;
  // Columns beyond the ends count as the ends, so a drag past the track reaches exactly the
  // minimum or maximum.
  const int c = std::clamp(column, lo, hi);
  // Rounds to the nearest value. On a track from 53 to 186 with the range 0..100, column 119 gives
  // floor(50 + 0.5) = 50. The 64-bit sum keeps a wide range from overflowing before the result is
  // narrowed.
  return std::int32_t(minimum + std::int64_t(std::floor(double(c - lo) * (double(maximum) - double(minimum)) / span + 0.5)));
}

FWJogController::FWJogController(FWWindow* window, const FWRect& frame, std::int32_t minimum, std::int32_t maximum,
                                 std::int32_t value, bool showValueBox) {
  // Range and value are stored as given, without the clamping of the setters, so the caller has to
  // pass them in order. Layout reads the stored frame and must come after it.
  SetWindow(window);
  FWView::SetFrame(frame);
  maximum_ = maximum, value_ = value, minimum_ = minimum, showValueBox_ = showValueBox;
  if (showValueBox_) Layout();
}

// Neighbours overlap by one column so that they share a border line. As hits exclude the edges, no
// column belongs to two parts: counted from the left, the box takes 1 to 39 and the decrease arrow
// 40 to 53.
void FWJogController::Layout() {
  const FWRect f = GetFrame();
  box_ = FWRect(f.left, f.top, f.left + 40, f.bottom);
  decrease_ = FWRect(f.left + 39, f.top, f.left + 54, f.bottom);
  increase_ = FWRect(f.right - 15, f.top, f.right, f.bottom);
  track_ = FWRect(f.left + 53, f.top, f.right - 14, f.bottom);
}

// The part rectangles are in the frame's coordinates; without a new Layout, drawing and hits would
// stay at the old place.
void FWJogController::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  if (showValueBox_) Layout();
}

// Leaves the arrows alone, so an arrow shown pressed stays so while the value changes.
void FWJogController::DrawTrackAndBox(FWDrawContext* c) {
  FWColorSaver colours(c);
  DrawTrack(c, value_, minimum_, maximum_, track_);
  if (showValueBox_) DrawValueBox(c, box_, value_);
}

void FWJogController::DrawArrows(FWDrawContext* c, bool decreasePressed, bool increasePressed) {
  FWColorSaver colours(c);
  DrawArrow(c, decrease_, -1, decreasePressed);
  DrawArrow(c, increase_, 1, increasePressed);
}

void FWJogController::Draw(FWDrawContext* c) {
  FWColorSaver colours(c);
  DrawTrack(c, value_, minimum_, maximum_, track_);
  DrawArrows(c, false, false);
  if (showValueBox_) DrawValueBox(c, box_, value_);
}

void FWJogController::SetValue(std::int32_t value, FWDrawContext* context) {
  if (value < minimum_) value = minimum_;
  else if (value > maximum_) value = maximum_;
  if (value == value_) return;
  value_ = value;
  if (context) DrawTrackAndBox(context);
}

// A minimum above the maximum pushes the maximum and the value up with it: 0..10 with value 4 and
// a new minimum of 20 becomes 20..20 with value 20. SetMaximum mirrors this downwards.
void FWJogController::SetMinimum(std::int32_t minimum, FWDrawContext* context) {
  if (minimum == minimum_) return;
  minimum_ = minimum;
  maximum_ = std::max(maximum_, minimum);
  value_ = std::max(value_, minimum);
  if (context) DrawTrackAndBox(context);
}

void FWJogController::SetMaximum(std::int32_t maximum, FWDrawContext* context) {
  if (maximum == maximum_) return;
  maximum_ = maximum;
  minimum_ = std::min(minimum_, maximum);
  value_ = std::min(value_, maximum);
  if (context) DrawTrackAndBox(context);
}

bool FWJogController::DoMouseDown(FWEvent* event) {
  const FWPoint press = WindowToLocal(event->where);
  FWWindow* window = GetWindow();
  if (!StrictlyContains(GetFrame(), press) || !window || !FWIsLiveWindow(window)) return false;
  enum { kTrack, kDecrease, kIncrease, kBox } part;
  if (StrictlyContains(track_, press)) part = kTrack;
  else if (StrictlyContains(decrease_, press)) part = kDecrease;
  else if (StrictlyContains(increase_, press)) part = kIncrease;
  else if (showValueBox_ && StrictlyContains(box_, press)) part = kBox;
  else return false;

  FWDrawContext context(this);
  // The direction has to be taken before value_ is overwritten. Drags light the arrow of that
  // direction; a held arrow is already drawn pressed and passes false.
  const auto change = [&](std::int32_t v, bool arrows) {
    const bool down = v < value_;
    value_ = v;
    DrawTrackAndBox(&context);
    if (arrows) DrawArrows(&context, down, !down);
    FWNotifyTrackingPhase(this, 1);
  };
  // Takes 64 bits so that a value plus a drag distance cannot overflow before it is clamped.
  const auto limit = [this](std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, minimum_, maximum_)); };
  if (part == kDecrease) DrawArrows(&context, true, false);
  if (part == kIncrease) DrawArrows(&context, false, true);
  // Phase 0 goes out before any change, so a receiver can still read the old value.
  FWNotifyTrackingPhase(this, 0);
  MouseTrack track;
  track.Start(window, event->where);
  FWPoint last = press;
  // One pass per poll of the pointer while the button is held.
  while (track.TrackStep() != 2) {
    const FWPoint mouse = WindowToLocal(track.GetCurrentPoint());
    const bool moved = !(mouse == last);
    switch (part) {
      case kTrack:
        // `last` starts at the press point, so a press on the track without movement leaves the
        // value as it was.
        if (moved) {
          const std::int32_t v = limit(JogPositionToValue(mouse.h, minimum_, maximum_, track_));
          if (v != value_) change(v, true);
          last = mouse;
        }
        // Sent on every pass of a track drag, whether or not the pointer moved.
        FWNotifyTrackingPhase(this, 3);
        break;
      case kDecrease:
        // The pointer's place is not looked at, so stepping goes on after it leaves the arrow. At
        // the end of the range a pass does nothing and sends no phase 1.
        if (value_ - 1 >= minimum_) change(value_ - 1, false);
        break;
      case kIncrease:
        if (value_ + 1 <= maximum_) change(value_ + 1, false);
        break;
      case kBox:
        if (moved) {
          // The distance counts from the press, not from the last move, so it adds up: from value
          // 10 with the press at 20, moving to 32 gives 13 and then to 36 gives 17. Under 4 pixels
          // adds nothing, and a purely vertical move adds the distance again.
          const std::int32_t v = limit(std::int64_t(value_) + (mouse.h - press.h) / 4);
          if (v != value_) change(v, true);
          last = mouse;
        }
        break;
    }
  }
  // The release phase comes before the control notice, which ends the sequence even when the value
  // did not change.
  FWNotifyTrackingPhase(this, 2);
  DrawArrows(&context, false, false);
  NotifyControl(0);
  return true;
}

FWJogController* MakeJogController(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId,
                                   std::int32_t minimum, std::int32_t maximum, std::int32_t value, bool showValueBox) {
  if (!window || !FWIsLiveWindow(window)) return nullptr;
  FWView* placeholder = window->ViewMngr().FindViewById(placeholderId);
  if (!placeholder) return nullptr;
  auto* jog = new FWJogController(window, placeholder->GetFrame(), minimum, maximum, value, showValueBox);
  placeholder->AddLastChild(jog);
  jog->SetItemId(itemId);
  return jog;
}

// Does nothing when no jog controller of that id is found, as do the two functions below.
void FWSetJogControllerValue(FWWindow* window, std::int32_t itemId, std::int32_t value, FWDrawContext* context) {
  if (auto* jog = FWFindControl<FWJogController>(window, itemId)) jog->SetValue(value, context);
}

void FWSetJogControllerMinimum(FWWindow* window, std::int32_t itemId, std::int32_t value, FWDrawContext* context) {
  if (auto* jog = FWFindControl<FWJogController>(window, itemId)) jog->SetMinimum(value, context);
}

void FWSetJogControllerMaximum(FWWindow* window, std::int32_t itemId, std::int32_t value, FWDrawContext* context) {
  if (auto* jog = FWFindControl<FWJogController>(window, itemId)) jog->SetMaximum(value, context);
}
