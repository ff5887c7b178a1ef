/*
 * Draws and tracks two round dials turned by dragging, a two-coloured ball and a line across a
 * circle, and creates or sets them by item id. All balls share one file-wide display angle, which
 * the pixel function reads; it must be set before a ball is rendered, and SetAngle and Draw both
 * do so from the horizon's own angle. A drag announces phase 0, phase 1 for each change and phase
 * 2, then notifies the control.
 */
#include "framework/controls/horizon_controls.h"

#include <algorithm>
#include <cmath>

#include "base/math/scalar.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {
constexpr double kDegreesPerRadian = 57.29578;
constexpr int kBallSize = 63;
// The degree constant is a little large, so exact diagonals come out a hair
// off a whole degree; flooring allows for it.
constexpr double kFloorSlack = 1e-4;

// A step of 10 right and 10 down has the bearing 180 - 45.0000004 = 134.9999996, which the slack
// lifts to 135 instead of 134.
std::int32_t FloorDegrees(double a) { return std::int32_t(std::floor(a + kFloorSlack)); }
double displayAngle = 0;

// The bearing of (dx, up) in degrees, clockwise from straight up, unfloored.
double Bearing(int dx, int up) {
  // Equal points give 0. Testing up for 0 keeps it out of the divisions below, and the signs are
  // arranged so that atan gets a positive quotient in each quadrant: 10 left and 10 up gives 360 -
  // 45 = 315.
  if (dx == 0) return up >= 0 ? 0 : 180;
  if (dx > 0) {
    if (up == 0) return 90;
    if (up > 0) return std::atan(double(dx) / up) * kDegreesPerRadian;
    return 180 - std::atan(double(-dx) / up) * kDegreesPerRadian;
  }
  if (up == 0) return 270;
  if (up > 0) return 360 - std::atan(double(-dx) / up) * kDegreesPerRadian;
  return 180 + std::atan(double(dx) / up) * kDegreesPerRadian;
}

FWPoint FrameCentre(const FWRect& f) { return FWPoint(std::int16_t((f.top + f.bottom) / 2), std::int16_t((f.left + f.right) / 2)); }

bool DrawsNow(const FWView* view) { return view->IsVisible() && view->IsShown(); }

// The mouse in the view's coordinates.
FWPoint MouseIn(FWView* view) {
  FWPoint p;
  view->GetWindow()->GetMouse(p);
  return view->WindowToLocal(p);
}
}  // namespace

std::int32_t FWPointBearing(FWPoint from, FWPoint to) {
  return FloorDegrees(Bearing(to.h - from.h, from.v - to.v));
}

// The line has no direction, so opposite bearings give the same angle, counted counterclockwise
// from horizontal, 0 to 179: bearings 45 and 225 both give 45, 135 and 315 both give 135. Equal
// points count as vertical.
std::int32_t FWLineAngle(FWPoint from, FWPoint to) {
  const int dx = to.h - from.h, up = from.v - to.v;
  if (dx == 0) return 90;
  if (up == 0) return 0;
  const double d = Bearing(dx, up);
  double a;
  if (d <= 90) a = 90 - d;
  else if (d <= 270) a = 270 - d;
  else a = 450 - d;
  return FloorDegrees(a);
}

double HorizonDisplayAngle() { return displayAngle; }

void ArtificialHorizonPixel(std::uint8_t rgb[3], std::int32_t x, std::int32_t y) {
  // Both offsets are from the ball's middle pixel, m growing to the left and u upwards, so theta
  // runs clockwise from the left: up is 90, right 180. At display angle 0 the sky is the upper
  // half, at 90 the right one.
  const int m = 31 - x, u = 31 - y;
  double theta;
  if (m == 0 && u == 0) theta = displayAngle;
  else if (m == 0) theta = u > 0 ? 90 : 270;
  else if (u == 0) theta = m > 0 ? 0 : 180;
  else {
    theta = std::atan(double(u) / m) * kDegreesPerRadian;
    if (m < 0) theta += 180;
    else if (u < 0) theta += 360;
  }
  double f = theta - displayAngle;
  // theta is below 360 and the display angle less than a full turn either way from 0, so one
  // correction is enough to bring f into range.
  if (f < 0) f += 360;
  else if (f > 360) f -= 360;
  const bool sky = f > 0 && f < 180;
  rgb[0] = sky ? 0 : 80;
  rgb[1] = sky ? 181 : 80;
  rgb[2] = sky ? 255 : 100;
}

// --- The artificial horizon.

FWArtificialHorizon::FWArtificialHorizon(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  SetFrame(frame);
  displayAngle = 0;
  auto ball = std::make_unique<ImageBuffer>(FWRect(0, 0, kBallSize, kBallSize), 32);
  // Without pixels ball_ stays null, and RenderBall, SetAngle and Draw then paint nothing.
  if (ball->GetPixels()) ball_ = std::move(ball);
  RenderBall();
}

FWArtificialHorizon::~FWArtificialHorizon() = default;

// The disc in its two flat colours over the interface's background.
void FWArtificialHorizon::RenderBall() {
  if (!ball_) return;
  renderedAt_ = displayAngle;
  const FWColor back = FWGetStandardColor(0);
  const double r = kBallSize / 2.0;
  for (int y = 0; y < kBallSize; ++y) {
    std::uint32_t* row = ball_->Row32(y);
    for (int x = 0; x < kBallSize; ++x) {
      // Distances are taken from pixel centres: column 31 lies at 31.5 - 31.5 = 0, exactly on the
      // middle.
      const double dx = x + 0.5 - r, dy = y + 0.5 - r;
      if (dx * dx + dy * dy > r * r) {
        row[x] = back.WithAlpha(255).Word();
        continue;
      }
      std::uint8_t rgb[3];
      ArtificialHorizonPixel(rgb, x, y);
      row[x] = FWColor::RGB(rgb[0], rgb[1], rgb[2]).Word();
    }
  }
}

void FWArtificialHorizon::DrawBall(FWDrawContext* c) {
  const FWRect f = GetFrame();
  // The ball sits in the frame's centre, shrunk to a frame smaller than it.
  const int side = std::min({kBallSize, int(f.Width()), int(f.Height())});
  if (side <= 0) return;
  const int left = f.left + (f.Width() - side) / 2, top = f.top + (f.Height() - side) / 2;
  c->CopyBits(ball_.get(), FWRect(0, 0, kBallSize, kBallSize), FWRect(left, top, left + side, top + side));
}

void FWArtificialHorizon::SetAngle(double angle) {
  // angle_ keeps whole turns while the ball shows the remainder: 725 is kept, 5 is shown. The
  // angle is stored even when nothing can be drawn now.
  angle_ = angle;
  displayAngle = std::fmod(angle, 360.0);
  if (!ball_ || !DrawsNow(this) || !GetWindow()) return;
  RenderBall();
  FWDrawContext c(GetWindow());
  DrawBall(&c);
}

void FWArtificialHorizon::Draw(FWDrawContext* c) {
  if (!ball_ || !DrawsNow(this)) return;
  // The disc shows this horizon's angle, whichever horizon was set last.
  displayAngle = std::fmod(angle_, 360.0);
  if (renderedAt_ != displayAngle) RenderBall();
  const FWRect f = GetFrame();
  c->EraseRect(&f);
  DrawBall(c);
}

bool FWArtificialHorizon::DoMouseDown(FWEvent* event) {
  const FWRect f = GetFrame();
  const FWPoint click = WindowToLocal(event->where);
  if (!FWStrictlyInside(f, click) || !GetWindow()) return false;
  const FWPoint centre = FrameCentre(f);
  // The click's bearing is only the starting reference and total begins at the present angle, so
  // the ball does not jump to the mouse when pressed.
  double previous = FWPointBearing(centre, click);
  double total = angle_;
  FWNotifyTrackingPhase(this, 0);
  FWPoint last = click;
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = MouseIn(this);
    if (mouse == last) continue;
    last = mouse;
    total = Atlas::AccumulateAngle(total, FWPointBearing(centre, mouse), previous);
    if (total != angle_) {
      SetAngle(total);
      FWNotifyTrackingPhase(this, 1);
    }
  }
  FWNotifyTrackingPhase(this, 2);
  NotifyControl(0);
  return true;
}

// --- The mouse horizon.

FWMouseHorizon::FWMouseHorizon(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  SetFrame(frame);
}

void FWMouseHorizon::Draw(FWDrawContext* c) {
  if (!DrawsNow(this)) return;
  FWForeColorSaver saver(c);
  const FWRect f = GetFrame();
  const double r = (f.bottom - f.top - 2) * 0.5;
  const int cv = f.top + 1 + (f.bottom - f.top - 2) / 2, ch = f.left + 1 + (f.right - f.left - 2) / 2;
  // The radius comes from the height alone. A frame 42 high has r = 20, and at 45 degrees both
  // offsets are 14, so the line goes from 14 right and 14 up of the centre to the opposite point.
  const int dx = int(std::floor(std::cos(angle_ * 0.017453292) * r));
  const int dy = int(std::floor(std::sin(angle_ * 0.017453292) * r));
  c->EraseRect(&f);
  FWRect inner = f;
  inner.Inflate(-1);
  auto figure = [&](int shift) {
    FWRect oval = inner;
    oval.Offset(shift, shift);
    c->FrameOval(oval);
    c->MoveTo(ch + dx + shift, cv - dy + shift);
    c->LineTo(ch - dx + shift, cv + dy + shift);
  };
  // The shifted copy goes first so that the black figure lies over it where they cross.
  c->SetForeColor(FWGetStandardColor(1));
  figure(1);
  c->SetForeColor(kFWBlack);
  figure(0);
}

bool FWMouseHorizon::DoMouseDown(FWEvent* event) {
  const FWRect f = GetFrame();
  if (!DrawsNow(this) || !GetWindow() || !FWStrictlyInside(f, WindowToLocal(event->where))) return false;
  const FWPoint centre = FrameCentre(f);
  FWNotifyTrackingPhase(this, 0);
  // A click without movement leaves the angle alone, but phases 0 and 2 and the control notice are
  // still sent.
  FWPoint last = WindowToLocal(event->where);
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = MouseIn(this);
    if (mouse == last) continue;
    last = mouse;
    const std::int32_t value = FWLineAngle(centre, mouse);
    if (value == angle_) continue;
    angle_ = value;
    FWDrawViewNow(this);
    FWNotifyTrackingPhase(this, 1);
  }
  FWNotifyTrackingPhase(this, 2);
  NotifyControl(0);
  return true;
}

// --- Placement and access by item id.

namespace {
// Gives null for a null window, one that is not live, or an id not found. The control takes the
// placeholder's frame and becomes its last child, so the placeholder stays in the window as its
// parent.
template <class T>
T* MakeIn(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId) {
  FWView* placeholder = window && FWIsLiveWindow(window) ? window->ViewMngr().FindViewById(placeholderId) : nullptr;
  if (!placeholder) return nullptr;
  auto* control = new T(window, placeholder->GetFrame());
  control->SetItemId(itemId);
  placeholder->AddLastChild(control);
  return control;
}
}  // namespace

FWArtificialHorizon* MakeArtificialHorizon(FWWindow* dialog, std::int32_t placeholderId, std::int32_t itemId) {
  return MakeIn<FWArtificialHorizon>(dialog, placeholderId, itemId);
}

FWMouseHorizon* MakeMouseHorizon(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId) {
  return MakeIn<FWMouseHorizon>(window, placeholderId, itemId);
}

bool FWSetArtificialHorizonValue(FWWindow* window, std::int32_t itemId, double angle) {
  auto* horizon = FWFindControl<FWArtificialHorizon>(window, itemId);
  if (!horizon) return false;
  horizon->SetAngle(angle);
  return true;
}

bool FWSetMouseHorizonValue(FWWindow* window, std::int32_t itemId, std::int32_t angle, FWDrawContext* context) {
  auto* horizon = FWFindControl<FWMouseHorizon>(window, itemId);
  if (!horizon) return false;
  horizon->SetAngle(angle);
  if (context && DrawsNow(horizon)) horizon->Draw(context);
  return true;
}

void FWSetMouseHorizonValueNoDraw(FWWindow* window, std::int32_t itemId, std::int32_t angle) {
  if (auto* horizon = FWFindControl<FWMouseHorizon>(window, itemId)) horizon->SetAngle(angle);
}

std::int32_t FWGetMouseHorizonValue(FWWindow* window, std::int32_t itemId) {
  auto* horizon = FWFindControl<FWMouseHorizon>(window, itemId);
  // A result of 0 can also mean that no such control was found.
  return horizon ? horizon->GetAngle() : 0;
}
