/*
 * Runs the modal mouse loops of the view windows and draws their temporary outlines. FollowMouse
 * is the shared loop: it polls while the button is held and hands new points to a callback, which
 * the rubber band and the circle use to redraw their shape. The outlines are drawn in XOR, so a
 * shape is erased by framing exactly the same rectangle a second time, and each frame must be
 * paired with another. XorPen holds the pen state for the whole loop, and OverlayContext picks the
 * context to draw on.
 */
#include "animator/views/view_mouse_tracking.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/tw_window_view.h"
#include "base/ticks.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

// The upper limit is raised to the lower one when the bounds are inverted, since std::clamp has no
// defined result for a low limit above the high one. Left 10 with right 5 puts h at 10.
FWPoint Clamp(FWPoint p, const FWRect& bounds) {
  p.h = std::int16_t(std::clamp<int>(p.h, bounds.left, std::max<int>(bounds.left, bounds.right)));
  p.v = std::int16_t(std::clamp<int>(p.v, bounds.top, std::max<int>(bounds.top, bounds.bottom)));
  return p;
}

FWRect Spanned(FWPoint a, FWPoint b) {
  return FWRect(std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v));
}

// XOR with a black pen for the life of the scope; the mode and colour come
// back afterwards.
class XorPen {
 public:
  // The saver is built in the initialiser list, before SetPenMode runs in the body, so it sees the
  // pen mode as it was.
  explicit XorPen(FWDrawContext* context) : context_(context), saver_(context) {
    colour_ = context->SetForeColorRGB(0, 0, 0);
    context->SetPenMode(1);
  }
  ~XorPen() { context_->SetForeColor(colour_); }
  XorPen(const XorPen&) = delete;
  XorPen& operator=(const XorPen&) = delete;

 private:
  FWDrawContext* context_;
  FWPenModeSaver saver_;
  FWColor colour_;
};

// The context a view window's overlays draw on: its engine port's, else one
// made for the window.
std::unique_ptr<FWDrawContext> OverlayContext(FWWindow* window) {
  // A window that is not a view, or a view without a port or port context, falls through to a
  // context made for the window. Either way the caller owns the result.
  if (auto* view = dynamic_cast<TWWindowView*>(window))
    if (Engine3D::TriD_WindowPort* port = view->GetShadeRec().GetWindowPort())
      if (FWDrawContext* context = Engine3D::GetPortDrawContext(port)) return std::unique_ptr<FWDrawContext>(context);
  return std::make_unique<FWDrawContext>(window);
}

// Polls the mouse while its button is held, telling `moved` each point that
// differs from the last; answers the last point.
template <class Moved>
FWPoint FollowMouse(FWWindow* window, FWPoint start, Moved moved);

}  // namespace

void WaitOneTick() {
  // Waits for the tick count to change, not for a full tick to pass, so the wait may be shorter
  // when it starts late in a tick.
  const std::uint32_t start = FWTickCount();
  while (FWTickCount() == start) FWDelayTicks(1);
}

void FWWaitMouseUp() {
  // A poll reads the buttons, then the position.
  while (FWIsMouseButtonDown()) {
    FWPoint mouse;
    FWGetGlobalMouse(mouse);
    WaitOneTick();
  }
}

bool FWWaitMouseMoved(FWWindow* window, FWPoint point, FWPoint* moved) {
  while (FWIsMouseButtonDown()) {
    FWPoint p;
    window->GetMouse(p);
    if (FWPointsDiffer(window, p, point)) {
      // Written only when a drag begins; after a plain click the caller's point is left as it was.
      if (moved) *moved = p;
      return true;
    }
    WaitOneTick();
  }
  return false;
}

bool FWPointsDiffer(FWWindow*, FWPoint a, FWPoint b) { return a.h != b.h || a.v != b.v; }

namespace {

template <class Moved>
FWPoint FollowMouse(FWWindow* window, FWPoint start, Moved moved) {
  // Points are compared with the last one reported, not with the start, so returning to the start
  // point after a move is reported as a move too.
  FWPoint last = start;
  while (FWIsMouseButtonDown()) {
    FWPoint p;
    window->GetMouse(p);
    if (!FWPointsDiffer(window, p, last)) {
      WaitOneTick();
      continue;
    }
    last = p;
    moved(p);
  }
  // Where the button was let go: a quick drag is released before the first
  // poll, and it still ends there, not where it started.
  FWPoint released;
  window->GetMouse(released);
  if (FWPointsDiffer(window, released, last)) {
    last = released;
    moved(released);
  }
  return last;
}

}  // namespace

bool FWVerticalDiffers(FWWindow*, FWPoint a, FWPoint b) { return a.h != b.h; }

FWPoint FWFollowMouse(FWWindow* window, FWPoint start, const std::function<void(FWPoint)>& moved) {
  if (!window) return start;
  return FollowMouse(window, start, [&](FWPoint p) {
    if (moved) moved(p);
  });
}

bool FWTrackRubberBand(FWWindow* window, FWDrawContext* context, FWPoint start, const FWRect& bounds,
                       FWRect& result) {
  if (!context) return false;
  // Covers the whole drag, so the band is erased at the end with the same mode and colour that
  // drew it.
  XorPen pen(context);
  const FWPoint anchor = Clamp(start, bounds);
  // The band starts with no size and is framed at once, so that the first erase in the callback
  // has a frame to cancel.
  FWRect band = Spanned(anchor, anchor);
  context->FrameRect(band);
  FollowMouse(window, start, [&](FWPoint p) {
    // Erase, recompute, draw: the old band must be framed before it is overwritten, or its outline
    // would stay on the screen.
    context->FrameRect(band);
    band = Spanned(anchor, Clamp(p, bounds));
    context->FrameRect(band);
  });
  context->FrameRect(band);
  // The size is that of the clamped band, so a long drag outside the bounds can still fail. A band
  // 10 wide and 3 high is refused.
  if (band.Width() >= 4 && band.Height() >= 4) {
    result = band;
    return true;
  }
  result = FWRect();
  return false;
}

FWPoint TrackRubberCircleInWindow(FWWindow* window, FWPoint centre, const std::function<void(FWPoint)>& moved) {
  if (!window) return centre;
  // Declared before the pen so that it outlives it: the pen's destructor still uses the context.
  std::unique_ptr<FWDrawContext> context = OverlayContext(window);
  XorPen pen(context.get());
  auto square = [&](FWPoint p) {
    const double dh = p.h - centre.h, dv = p.v - centre.v;
    const double squared = dh * dh + dv * dv;
    // The radius is the distance from the centre to the mouse, rounded: 30 across and 40 down give
    // 50, and so an oval 100 on a side.
    const int s = squared > 0 ? int(std::lround(std::sqrt(squared))) : 0;
    return FWRect(std::int16_t(centre.h - s), std::int16_t(centre.v - s), std::int16_t(centre.h + s),
                  std::int16_t(centre.v + s));
  };
  FWRect oval = square(centre);
  context->FrameOval(oval);
  const FWPoint last = FollowMouse(window, centre, [&](FWPoint p) {
    // The caller hears of the point before the circle is redrawn; the point it gets is the raw
    // mouse point, not one on the circle.
    if (moved) moved(p);
    context->FrameOval(oval);
    oval = square(p);
    context->FrameOval(oval);
  });
  context->FrameOval(oval);
  return last;
}

bool TrackRubberBandInWindow(FWWindow* window, FWPoint start, const FWRect& bounds, FWRect& result) {
  std::unique_ptr<FWDrawContext> context = OverlayContext(window);
  return FWTrackRubberBand(window, context.get(), start, bounds, result);
}

void ConstrainPointToMode(std::int32_t mode, double degrees, FWPoint& point, FWPoint anchor) {
  switch (mode) {
    case 1: point.v = anchor.v; break;
    case 2: point.h = anchor.h; break;
    case 3: {
      const double angle = degrees * 0.017453292;
      const double c = std::cos(angle), s = std::sin(angle);
      // Length of the drag along the constraint line. Vertical coordinates grow downwards, hence
      // the swapped order of the v terms and the minus below. At 45 degrees, with the anchor at h
      // 100, v 100 and the point at h 121, v 100, d is about 14.85 and the point becomes h 110, v
      // 89, the fractions being cut off.
      const double d = s * (anchor.v - point.v) + c * (point.h - anchor.h);
      point.v = std::int16_t(int(anchor.v - s * d));
      point.h = std::int16_t(int(anchor.h + c * d));
      break;
    }
    default: break;
  }
}

void ConstrainDragPoint(FWWindow*, FWPoint& point, FWPoint anchor) {
  if (App_ToolState().current != kToolNone) return;
  ToolCursorServices* tools = ToolCursor::Get();
  if (!tools) return;
  // The tool state's option word is the constraint angle in degrees (45
  // after a reset).
  ConstrainPointToMode(tools->AxisConstraint(), App_ToolState().manipulatorOption, point, anchor);
}

void AnimateZoomRectOn(FWDrawContext* context, const FWRect& from, const FWRect& to) {
  if (!context) return;
  XorPen pen(context);
  // A tenth of the way for each edge. With i running from 0 to 9, an edge going from 0 to 100 is
  // drawn at 0, 10 and so on to 90; the target itself is not framed.
  const double step[4] = {(to.left - from.left) / 10.0, (to.top - from.top) / 10.0, (to.right - from.right) / 10.0,
                          (to.bottom - from.bottom) / 10.0};
  // Both passes compute the same rectangles with the same rounding, so the second cancels the
  // first exactly. The whole animation blocks for twenty ticks.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 10; ++i) {
      WaitOneTick();
      context->FrameRect(FWRect(int(from.left + i * step[0]), int(from.top + i * step[1]),
                                int(from.right + i * step[2]), int(from.bottom + i * step[3])));
    }
}

void AnimateZoomRect(FWWindow* window, const FWRect& from, const FWRect& to) {
  std::unique_ptr<FWDrawContext> context = OverlayContext(window);
  AnimateZoomRectOn(context.get(), from, to);
}
