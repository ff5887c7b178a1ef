#include "framework/controls/mouse_track.h"

#include "framework/platform_utilities.h"
#include "framework/window.h"

void MouseTrack::SetTrackingOptions(bool wrap, std::int32_t axisMode) {
  wrap_ = wrap;
  axisMode_ = axisMode;
}

bool MouseTrack::Start(FWWindow* window, FWPoint press) {
  window_ = window;
  start_ = current_ = previous_ = new_ = press;
  atStart_ = resting_ = moving_ = beginPending_ = true;
  return true;
}

void MouseTrack::TakeWrapBounds() {
  wrapBounds_ = MainScreenBounds();
  wrapBounds_.right = std::int16_t(wrapBounds_.right - 1);
  wrapBounds_.bottom = std::int16_t(wrapBounds_.bottom - 1);
}

bool MouseTrack::UpdatePosition() {
  window_->GetMouse(current_);
  if (wrap_) {
    const FWRect& b = wrapBounds_;
    FWPoint cur = current_, prev = previous_;
    window_->LocalToGlobal(cur);
    window_->LocalToGlobal(prev);
    auto warp = [&](int h, int v, int prevH, int prevV) {
      cur.Set(h, v);
      FWSetMousePosition(cur);
      prev.Set(prevH, prevV);
    };
    if (cur.h <= b.left) {
      warp(b.right - 1, cur.v, b.right, cur.v);
    } else if (cur.h < b.right) {
      if (cur.v <= b.top) warp(cur.h, b.bottom - 1, cur.h, b.bottom);
      else if (cur.v >= b.bottom) warp(cur.h, b.top + 1, cur.h, b.top);
    } else {
      warp(b.left + 1, cur.v, b.left, cur.v);
    }
    window_->GlobalToLocal(cur);
    window_->GlobalToLocal(prev);
    current_ = cur;
    previous_ = prev;
  }
  new_ = current_;
  switch (axisMode_) {
    case 1:
      current_.h = previous_.h = start_.h;
      return current_.v != previous_.v;
    case 0:
      current_.v = previous_.v = start_.v;
      return current_.h != previous_.h;
    default:
      return !(current_ == previous_);
  }
}

void MouseTrack::Accept() {
  resting_ = false;
  moving_ = true;
  current_ = previous_ = new_;
  atStart_ = false;
}

bool MouseTrack::Track() {
  if (!window_) return false;
  OnBegin();
  beginPending_ = false;
  if (wrap_) TakeWrapBounds();
  while (FWIsMouseButtonDown()) {
    if (UpdatePosition()) {
      OnMove();
      moved_ = true;
      Accept();
    } else if (window_->WaitStill(current_, stillDelay_)) {
      OnStill();
      moving_ = false;
      resting_ = true;
    }
  }
  OnEnd();
  return moved_;
}

std::int32_t MouseTrack::TrackStep() {
  if (!window_) return 2;
  if (beginPending_) {
    OnBegin();
    if (wrap_) TakeWrapBounds();
    beginPending_ = false;
  }
  if (lastStep_ == 0) {
    Accept();
  } else if (lastStep_ == 1) {
    moving_ = false;
    resting_ = true;
  }
  if (FWIsMouseButtonDown()) {
    lastStep_ = UpdatePosition() ? 0 : 1;
    return lastStep_;
  }
  OnEnd();
  lastStep_ = 2;
  return 2;
}
