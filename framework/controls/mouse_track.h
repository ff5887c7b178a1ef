#pragma once
// Following the mouse while a button is held: a control's mouse-down makes
// a tracker, starts it at the press and runs it until the release.  The
// tracker polls the pointer, keeps it to one axis when asked, wraps it
// around the main screen for endless drags, and calls its hooks.
#include <cstdint>

#include "base/fw_rect.h"

class FWWindow;

class MouseTrack {
 public:
  MouseTrack() = default;
  virtual ~MouseTrack() = default;
  MouseTrack(const MouseTrack&) = delete;
  MouseTrack& operator=(const MouseTrack&) = delete;

  // Axis mode 0 keeps the vertical coordinate at the press, 1 the
  // horizontal one, 2 (the default) leaves both free.
  virtual void SetTrackingOptions(bool wrap, std::int32_t axisMode);
  // Sets the window and all four points to the press point (window
  // coordinates); true.
  virtual bool Start(FWWindow* window, FWPoint press);
  virtual void SetStillDelay(std::int32_t ticks) { stillDelay_ = ticks; }
  // Blocks until both buttons are up; answers whether the mouse moved.
  // Without a window: false, and no hook runs.
  virtual bool Track();
  // One step for callers that run their own loop: 0 the position changed,
  // 1 it did not, 2 tracking ended (OnEnd has run) or there is no window.
  virtual std::int32_t TrackStep();

  virtual void OnBegin() {}
  virtual void OnMove() {}
  virtual void OnStill() {}
  virtual void OnEnd() {}

  // Reads the mouse, wraps it and applies the axis mode; true when the
  // result differs from the previous point.
  bool UpdatePosition();

  FWPoint GetStartPoint() const { return start_; }
  FWPoint GetCurrentPoint() const { return current_; }
  FWPoint GetPreviousPoint() const { return previous_; }
  FWPoint GetNewPoint() const { return new_; }
  FWWindow* GetWindow() const { return window_; }
  bool IsAtStart() const { return atStart_; }
  bool IsResting() const { return resting_; }
  bool IsMoving() const { return moving_; }
  bool HasMoved() const { return moved_; }
  const FWRect& GetWrapBounds() const { return wrapBounds_; }

 private:
  void TakeWrapBounds();
  // After an accepted move: the new point becomes current and previous.
  void Accept();

  FWPoint start_;
  FWPoint current_;
  FWPoint previous_;
  FWPoint new_;
  std::int32_t axisMode_ = 2;
  bool wrap_ = false;
  FWRect wrapBounds_;
  FWWindow* window_ = nullptr;
  bool atStart_ = false;
  bool resting_ = false;
  bool moving_ = false;
  bool beginPending_ = false;
  std::int32_t stillDelay_ = 0;
  std::int32_t lastStep_ = -1;
  bool moved_ = false;
};
