#pragma once
// The scroll bar of the program's own views: arrow buttons at both ends and
// a track with a 15-pixel thumb, horizontal when the frame is wider than
// high.  The user sets whole numbers: dragging the thumb, clicking into the
// track (the value jumps there) or holding an arrow (one step per pass).
#include <cstdint>
#include <functional>

#include "framework/view.h"

class FWListScroll;
using FWListScrollCallback = std::function<void(void*, FWListScroll*)>;

class FWListScroll : public FWView {
 public:
  FWListScroll() = default;
  FWListScroll(FWWindow* window, const FWRect& frame, float spare, float minimum, float maximum, float value);

  bool DoMouseDown(FWEvent* event) override;
  void SetFrame(const FWRect& frame) override;
  void Draw(FWDrawContext* context) override;

  void SetMaximum(float maximum, FWDrawContext* context);
  void SetValueNoDraw(float value) { value_ = value; }
  void SetMaximumNoDraw(float maximum) { maximum_ = maximum; }
  void Track(FWPoint point, const FWListScrollCallback& callback, void* data);

  float GetValue() const { return value_; }
  float GetMinimum() const { return minimum_; }
  float GetMaximum() const { return maximum_; }
  bool IsHorizontal() const;
  const FWRect& TrackRect() const { return track_; }
  const FWRect& FirstArrow() const { return first_; }
  const FWRect& SecondArrow() const { return second_; }

 private:
  void DrawArrows(FWDrawContext* context, bool firstPressed, bool secondPressed);
  void DrawTrack(FWDrawContext* context);

  float spare_ = 0;
  float value_ = 0;
  float minimum_ = 0;
  float maximum_ = 0;
  FWRect track_;
  FWRect first_;
  FWRect second_;
};

// Along the track: lo = start + 7, hi = end - 8.  A track too short for the
// thumb maps every position to the minimum and every value to lo.
std::int32_t ListScrollValueToPosition(const FWRect& track, bool horizontal, std::int32_t minimum,
                                       std::int32_t maximum, std::int32_t value);
std::int32_t ListScrollPositionToValue(const FWRect& track, bool horizontal, std::int32_t minimum,
                                       std::int32_t maximum, std::int32_t coordinate);
