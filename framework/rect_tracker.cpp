/*
 * Keeps a rectangle inside a limit and lets the mouse draw, resize or move it. Track asks HitTest
 * which handle the press takes, gives a RectDrag the rectangle and the press, and runs a mouse
 * loop in which each move erases the outline, calls MoveTo and draws the outline again. The drag
 * works on its own copy, which Track stores back when the loop ends. Drawing is by inversion, so
 * each erase must match the outline drawn before it.
 */
#include "framework/rect_tracker.h"

#include <algorithm>
#include <cstdlib>

#include "framework/controls/mouse_track.h"
#include "framework/draw_context.h"

void RectTracker::Reset() {
  rect_ = FWRect();
  limit_ = FWRect();
  flags_ |= 1u << 31;
}

void RectTracker::Init(const FWRect* rect, const FWRect* limit) {
  rect_ = rect ? *rect : FWRect();
  // With a null limit the rectangle is its own limit, so a drag can shrink it but not take it past
  // its first extent.
  limit_ = limit ? *limit : rect_;
  flags_ |= 1u << 31;
}

namespace {

// Drawing the same frame twice in xor mode restores the picture below, provided both drawings use
// the same colours. That is why black and white are set here instead of taking what the context
// has.
void FrameInverted(FWDrawContext& context, const FWRect& r) {
  const FWColor fore = context.SetForeColor(kFWBlack);
  const FWColor back = context.SetBackColor(kFWWhite);
  const bool xorWas = context.IsXorMode();
  context.SetPenMode(1);
  context.FrameRect(r);
  context.SetPenMode(xorWas ? 1 : 0);
  context.SetForeColor(fore);
  context.SetBackColor(back);
}

// The square reaching the tolerance from a corner, open on every side.
bool NearCorner(FWPoint p, int h, int v) {
  return FWRect(h - RectTracker::kTolerance, v - RectTracker::kTolerance, h + RectTracker::kTolerance,
                v + RectTracker::kTolerance)
      .Contains(p);
}

}  // namespace

void RectTracker::Draw(FWDrawContext& context) const {
  if (Shown()) FrameInverted(context, rect_);
}

// The order of the tests decides: corners win over edges, edges over the inside, and a new
// rectangle is begun only when nothing else takes the press. When the rectangle is so small that
// its corners overlap, the top left is tried first.
std::int32_t RectTracker::HitTest(FWPoint p, bool allowNew) const {
  const FWRect& r = rect_;
  if (NearCorner(p, r.left, r.top)) return kTrackTopLeft;
  if (NearCorner(p, r.left, r.bottom)) return kTrackBottomLeft;
  if (NearCorner(p, r.right, r.top)) return kTrackTopRight;
  if (NearCorner(p, r.right, r.bottom)) return kTrackBottomRight;
  // Each edge looks at its one distance only.
  if (std::abs(p.h - r.left) <= kTolerance) return kTrackLeft;
  if (std::abs(p.h - r.right) <= kTolerance) return kTrackRight;
  if (std::abs(p.v - r.top) <= kTolerance) return kTrackTop;
  if (std::abs(p.v - r.bottom) <= kTolerance) return kTrackBottom;
  if (r.Contains(p)) return kTrackMove;
  return allowNew ? kTrackNew : kTrackNone;
}

RectDrag::RectDrag(const FWRect& rect, const FWRect& limit, std::int32_t handle, FWPoint press, bool symmetric)
    : rect_(rect), start_(rect), limit_(limit), handle_(handle), press_(press) {
  // A new rectangle starts empty at the press and goes on as a bottom-right drag, with both
  // offsets 0. Drawing up or left works because CrossOver changes the handle.
  if (handle_ == kTrackNew) {
    rect_ = start_ = FWRect(press.h, press.v, press.h, press.v);
    handle_ = kTrackBottomRight;
  }
  // The offsets keep the grabbed side at its distance from the mouse, so it does not jump at the
  // first move. With the side at 100 and the press at 103 the offset is 3, and a mouse at 150 puts
  // the side at 147. A move of the whole rectangle uses press_ and start_ instead.
  switch (handle_) {
    case kTrackBottomRight: offsetH_ = press.h - rect_.right, offsetV_ = press.v - rect_.bottom; break;
    case kTrackBottomLeft: offsetH_ = press.h - rect_.left, offsetV_ = press.v - rect_.bottom; break;
    case kTrackTopLeft: offsetH_ = press.h - rect_.left, offsetV_ = press.v - rect_.top; break;
    case kTrackTopRight: offsetH_ = press.h - rect_.right, offsetV_ = press.v - rect_.top; break;
    case kTrackLeft: offsetH_ = press.h - rect_.left; break;
    case kTrackRight: offsetH_ = press.h - rect_.right; break;
    case kTrackTop: offsetV_ = press.v - rect_.top; break;
    case kTrackBottom: offsetV_ = press.v - rect_.bottom; break;
    default: break;
  }
  // Just the four edges have a symmetric form; corners and moves ignore the request. The shift
  // relies on both groups of the enum having the same order: kTrackRight 8 + 4 gives
  // kTrackRightSymmetric 12.
  if (symmetric && handle_ >= kTrackLeft && handle_ <= kTrackBottom) {
    handle_ += kTrackLeftSymmetric - kTrackLeft;
    // The centre is taken once from the starting rectangle, so it stays put while the sides move.
    centerH_ = rect_.left + (rect_.right - rect_.left) / 2;
    centerV_ = rect_.top + (rect_.bottom - rect_.top) / 2;
  }
}

// A mouse past the fixed side swaps the handle; the side that was fixed is
// copied to the side that becomes fixed.
void RectDrag::CrossOver(int h, int v) {
  // The comparisons are strict: a mouse level with a fixed side swaps nothing, and the limits in
  // MoveTo hold the moved side there. Example: left 10, right 50, bottom-right handle, mouse at h
  // = 5 and below the top. The handle becomes bottom left and right becomes 10; MoveTo then sets
  // left to 5 less the offset.
  FWRect& r = rect_;
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  auto set = [](std::int16_t& side, int value) { side = std::int16_t(value); };
  switch (handle_) {
    case kTrackBottomRight:
      if (h < L && v < T) handle_ = kTrackTopLeft, set(r.right, L), set(r.bottom, T);
      else if (h < L && v > T) handle_ = kTrackBottomLeft, set(r.right, L);
      else if (h > L && v < T) handle_ = kTrackTopRight, set(r.bottom, T);
      break;
    case kTrackBottomLeft:
      if (h > R && v < T) handle_ = kTrackTopRight, set(r.left, R), set(r.bottom, T);
      else if (h > R && v > T) handle_ = kTrackBottomRight, set(r.left, R);
      else if (h < R && v < T) handle_ = kTrackTopLeft, set(r.bottom, T);
      break;
    case kTrackTopLeft:
      if (h > R && v > B) handle_ = kTrackBottomRight, set(r.left, R), set(r.top, B);
      else if (h > R && v < B) handle_ = kTrackTopRight, set(r.left, R);
      else if (h < R && v > B) handle_ = kTrackBottomLeft, set(r.top, B);
      break;
    case kTrackTopRight:
      if (h < L && v > B) handle_ = kTrackBottomLeft, set(r.top, B), set(r.right, L);
      else if (h < L && v < B) handle_ = kTrackTopLeft, set(r.right, L);
      else if (h > L && v > B) handle_ = kTrackBottomRight, set(r.top, B);
      break;
    case kTrackLeft: if (h > R) handle_ = kTrackRight, set(r.left, R); break;
    case kTrackRight: if (h < L) handle_ = kTrackLeft, set(r.right, L); break;
    case kTrackTop: if (v > B) handle_ = kTrackBottom, set(r.top, B); break;
    case kTrackBottom: if (v < T) handle_ = kTrackTop, set(r.bottom, T); break;
    // The symmetric edges turn over at the centre, not at the opposite side. Both sides meet
    // there, and MoveTo then places them anew.
    case kTrackLeftSymmetric: if (h > centerH_) handle_ = kTrackRightSymmetric, set(r.left, centerH_), set(r.right, centerH_); break;
    case kTrackRightSymmetric: if (h < centerH_) handle_ = kTrackLeftSymmetric, set(r.left, centerH_), set(r.right, centerH_); break;
    case kTrackTopSymmetric: if (v > centerV_) handle_ = kTrackBottomSymmetric, set(r.top, centerV_), set(r.bottom, centerV_); break;
    case kTrackBottomSymmetric: if (v < centerV_) handle_ = kTrackTopSymmetric, set(r.top, centerV_), set(r.bottom, centerV_); break;
    default: break;
  }
}

void RectDrag::MoveTo(FWPoint p) {
  const int h = p.h, v = p.v;
  // This comes first, since it may change both the handle the switch below looks at and the side
  // that counts as fixed.
  CrossOver(h, v);
  FWRect& r = rect_;
  // A moved side stays within the limit and does not pass the fixed one.
  auto left = [&](int x) { r.left = std::int16_t(std::min<int>(std::max<int>(x, limit_.left), r.right)); };
  // The fixed side has the last word over the limit. With left at 40 and a limit of 200, x = 250
  // gives 200 and x = 20 gives 40.
  auto right = [&](int x) { r.right = std::int16_t(std::max<int>(std::min<int>(x, limit_.right), r.left)); };
  auto top = [&](int y) { r.top = std::int16_t(std::min<int>(std::max<int>(y, limit_.top), r.bottom)); };
  auto bottom = [&](int y) { r.bottom = std::int16_t(std::max<int>(std::min<int>(y, limit_.bottom), r.top)); };
  const int x = h - offsetH_, y = v - offsetV_;
  switch (handle_) {
    case kTrackBottomRight: right(x), bottom(y); break;
    case kTrackBottomLeft: left(x), bottom(y); break;
    case kTrackTopLeft: left(x), top(y); break;
    case kTrackTopRight: right(x), top(y); break;
    case kTrackLeft: left(x); break;
    case kTrackRight: right(x); break;
    case kTrackTop: top(y); break;
    case kTrackBottom: bottom(y); break;
    case kTrackLeftSymmetric:
    case kTrackRightSymmetric: {
      // The grabbed side and its mirror, each within the limit.
      const int near = std::clamp(x, int(limit_.left), int(limit_.right));
      // With the centre at 55 and a limit from 0 to 200, a side at 120 has its mirror at 110 - 120
      // = -10, which is held at 0. The two sides may then lie at unequal distances from the
      // centre.
      const int mirror = std::clamp(2 * centerH_ - near, int(limit_.left), int(limit_.right));
      r.left = std::int16_t(std::min(near, mirror));
      r.right = std::int16_t(std::max(near, mirror));
      break;
    }
    case kTrackTopSymmetric:
    case kTrackBottomSymmetric: {
      const int near = std::clamp(y, int(limit_.top), int(limit_.bottom));
      const int mirror = std::clamp(2 * centerV_ - near, int(limit_.top), int(limit_.bottom));
      r.top = std::int16_t(std::min(near, mirror));
      r.bottom = std::int16_t(std::max(near, mirror));
      break;
    }
    case kTrackMove: {
      // Against a limit side the rectangle keeps its size.
      int dh = h - press_.h, dv = v - press_.v;
      // The shift runs from where the left sides meet to where the right sides meet. Start 20 to
      // 50 in limit 0 to 100 allows -20 to 50. A rectangle wider than the limit would put the
      // upper bound below the lower one, which std::clamp does not permit; the max makes both
      // equal, and its left side is held at the limit's.
      dh = std::clamp(dh, limit_.left - start_.left, std::max(limit_.left - start_.left, limit_.right - start_.right));
      dv = std::clamp(dv, limit_.top - start_.top, std::max(limit_.top - start_.top, limit_.bottom - start_.bottom));
      // Each move starts again from the first rectangle, so a mouse that went past the limit and
      // came back finds the rectangle where it would have been anyway.
      r = start_;
      r.Offset(dh, dv);
      break;
    }
    default: break;
  }
}

namespace {

// Redraws the outline inverted at each move of the mouse.
class RectTrack : public MouseTrack {
 public:
  RectTrack(FWDrawContext& context, RectDrag& drag) : context_(context), drag_(drag) {}
  void OnMove() override {
    FrameInverted(context_, drag_.Rect());
    drag_.MoveTo(GetCurrentPoint());
    FrameInverted(context_, drag_.Rect());
  }

 private:
  FWDrawContext& context_;
  RectDrag& drag_;
};

}  // namespace

// The request's handle is read first as the permission for a new rectangle and then overwritten
// with the handle found, so it must be set again before each call. Without a window the handle is
// still reported, but the rectangle stays as it is.
void RectTracker::Track(RectTrackRequest& request) {
  const std::int32_t handle = HitTest(request.where, request.handle != 0);
  request.handle = handle;
  if (handle == kTrackNone || !request.window) return;
  RectDrag drag(rect_, limit_, handle, request.where, request.symmetric);
  FWDrawContext context(request.window);
  // Pairs with the first inversion in OnMove, which takes this outline off again.
  FrameInverted(context, drag.Rect());
  RectTrack track(context, drag);
  track.Start(request.window, request.where);
  track.Track();
  rect_ = drag.Rect();
}
