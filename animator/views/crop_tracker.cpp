/*
 * Lets the mouse drag an edge, a corner or the whole of a rectangle within a limit. GripAt turns a
 * point into a mask of edges; TrackCrop fixes that mask and the starting rectangle at the press
 * and has CropTrackerMoved compute each new rectangle from them. Idle asks the same GripAt, so the
 * cursor it shows agrees with what a press would take.
 */
#include "animator/views/crop_tracker.h"

#include <algorithm>
#include <cstdlib>

#include "animator/shell/long_operation_feedback.h"
#include "animator/views/view_mouse_tracking.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {

constexpr int kGripReach = 3;  // pixels on either side of an edge

// std::clamp is undefined when high is below low, so an inverted range answers low instead.
int Clamp(int v, int low, int high) { return high < low ? low : std::clamp(v, low, high); }

// The rectangle held inside the limit: moved in when it fits, cut when not.
FWRect HeldInside(FWRect r, const FWRect& limit) {
  // The size is cut first, which keeps limit.right - w from falling left of limit.left. With a
  // limit of 0 to 100, a span of 90 to 130 keeps its width of 40 and moves to 60 to 100; one 150
  // wide becomes 0 to 100.
  const int w = std::min(r.right - r.left, limit.right - limit.left);
  const int h = std::min(r.bottom - r.top, limit.bottom - limit.top);
  const int left = Clamp(r.left, limit.left, limit.right - w);
  const int top = Clamp(r.top, limit.top, limit.bottom - h);
  return FWRect(left, top, left + w, top + h);
}

}  // namespace

void CropTracker::Set(const FWRect& rect, const FWRect& limit) {
  limit_ = limit;
  rect_ = HeldInside(rect, limit);
}

void CropTracker::Draw(FWDrawContext* context) const {
  if (visible_ && context) context->FrameRect(rect_);
}

std::uint32_t CropTracker::GripAt(FWPoint p) const {
  auto near = [](int a, int b) { return std::abs(a - b) <= kGripReach; };
  // Both axes are checked before the edges, or a point level with the left edge but far below the
  // rectangle would still grip it.
  const bool across = p.h >= rect_.left - kGripReach && p.h <= rect_.right + kGripReach;
  const bool down = p.v >= rect_.top - kGripReach && p.v <= rect_.bottom + kGripReach;
  if (!across || !down) return kCropGripNone;
  std::uint32_t grip = kCropGripNone;
  // One side per axis at most, left and top first: with edges at 10 and 14, a point at 12 is near
  // both and takes the left. Left and top together give 1 | 2 = 3, a corner.
  if (near(p.h, rect_.left)) grip |= kCropGripLeft;
  else if (near(p.h, rect_.right)) grip |= kCropGripRight;
  if (near(p.v, rect_.top)) grip |= kCropGripTop;
  else if (near(p.v, rect_.bottom)) grip |= kCropGripBottom;
  if (grip) return grip;
  return rect_.Contains(p) ? kCropGripWhole : kCropGripNone;
}

std::int32_t CropGripCursor(std::uint32_t grip) {
  switch (grip) {
    case kCropGripNone: return 0;
    case kCropGripLeft:
    case kCropGripRight: return 3009;
    case kCropGripTop:
    case kCropGripBottom: return 3010;
    default: return 3008;
  }
}

std::uint32_t CropTracker::Idle(FWWindow* window) {
  std::uint32_t grip = kCropGripNone;
  if (window && visible_ && !rect_.IsEmpty()) {
    FWPoint mouse;
    window->GetMouse(mouse);
    grip = GripAt(mouse);
  }
  const std::int32_t cursor = CropGripCursor(grip);
  // Acts only when the cursor changes, so moving along one edge does not set it again.
  if (cursor != shownCursor_) {
    // Only a cursor set here is taken back: others' stay.
    if (cursor || shownCursor_) User_SetDefaultCursor(cursor ? cursor : kCursorArrow);
    shownCursor_ = cursor;
  }
  return grip;
}

FWRect CropTrackerMoved(const FWRect& start, const FWRect& limit, std::uint32_t grip, int dh, int dv) {
  if (grip == kCropGripWhole)
    return HeldInside(FWRect(start.left + dh, start.top + dv, start.right + dh, start.bottom + dv), limit);
  FWRect r = HeldInside(start, limit);
  // Each gripped edge moves from its place in start and is held one pixel short of the opposite
  // edge. For a span of 10 to 50 in a limit of 0 to 100, dragging the left edge by 60 asks for 70
  // and gets 49.
  if (grip & kCropGripLeft) r.left = std::int16_t(Clamp(start.left + dh, limit.left, r.right - 1));
  if (grip & kCropGripRight) r.right = std::int16_t(Clamp(start.right + dh, r.left + 1, limit.right));
  if (grip & kCropGripTop) r.top = std::int16_t(Clamp(start.top + dv, limit.top, r.bottom - 1));
  if (grip & kCropGripBottom) r.bottom = std::int16_t(Clamp(start.bottom + dv, r.top + 1, limit.bottom));
  return r;
}

bool TrackCrop(CropTracker& tracker, FWWindow* window, FWPoint press, bool control, bool shift,
               const std::function<void(const FWRect&)>& moved) {
  (void)control, (void)shift;
  const std::uint32_t grip = tracker.GripAt(press);
  if (!window || grip == kCropGripNone) {
    // A press that takes nothing is still followed to its release before the answer.
    if (window) FWWaitMouseUp();
    return false;
  }
  const FWRect start = tracker.rect_;
  FWFollowMouse(window, press, [&](FWPoint p) {
    // Computed from the rectangle at the press, not the last one, so a mouse that overshoots the
    // limit and returns finds the edge under it again.
    tracker.rect_ = CropTrackerMoved(start, tracker.limit_, grip, p.h - press.h, p.v - press.v);
    if (moved) moved(tracker.rect_);
  });
  // A drag that ends where it began answers false, even though `moved` may have been told of
  // rectangles in between.
  return !(tracker.rect_ == start);
}
