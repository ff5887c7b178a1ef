#pragma once
// The value model and mouse handling of a slider: a value between a minimum
// and a maximum, snapped to a number of steps and rounded to hundredths,
// with two optional arrow areas.  It draws nothing: subclasses map points
// to values and draw the thumb and the arrows.
#include <cstdint>

#include "framework/view.h"

class Slider : public FWView {
 public:
  bool DoMouseDown(FWEvent* event) override;
  void GetClassName(FWString& name) const override { name = "Slider"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;

  virtual void Step(FWDrawContext* context, bool up) { (void)context, (void)up; }
  virtual bool HitsThumb(FWPoint point) { (void)point; return false; }
  virtual void DrawArrow(FWDrawContext* context, int which) { (void)context, (void)which; }
  virtual float ValueAtPoint(FWPoint point) { (void)point; return 0; }
  virtual void DrawThumb(FWDrawContext* context) { (void)context; }

  // Limited to the range, snapped to the steps, rounded to hundredths.
  float Snap(float x) const;
  void SetValue(float v);
  void SetMinimum(float v);
  void SetMaximum(float v);
  void SetRange(float minimum, float maximum, float value, std::int32_t steps);
  void SetStepCount(std::int32_t n);
  float GetValue() const { return value_; }
  float GetMinimum() const { return minimum_; }
  float GetMaximum() const { return maximum_; }
  float GetStep() const { return step_; }
  std::int32_t GetStepCount() const { return steps_; }
  bool IsTracking() const { return tracking_; }
  // Arrow areas in local coordinates; live when `has` is set.
  void SetArrows(bool has, const FWRect& first, const FWRect& second) {
    hasArrows_ = has, firstArrow_ = first, secondArrow_ = second;
  }
  bool IsArrowPressed(int which) const { return which == 0 ? firstPressed_ : secondPressed_; }

 protected:
  void RecomputeStep();
  // The thumb drawn now on a context at the view (the front window's when it has none).
  void RedrawThumb();

  bool horizontal_ = false;
  FWRect subclassRect_;
  bool hasArrows_ = false;
  FWRect firstArrow_;
  bool firstPressed_ = false;
  std::uint8_t subclassByte1_ = 0;
  FWRect secondArrow_;
  bool secondPressed_ = false;
  std::uint8_t subclassByte2_ = 0;
  std::int32_t subclassValues_[3] = {0, 0, 0};
  FWRect trackRect_;
  bool tracking_ = false;
  float minimum_ = 0;
  float maximum_ = 100;
  float value_ = 0;
  std::int32_t steps_ = 0;
  float step_ = 0;
};

inline constexpr std::uint8_t kSliderRecordVersion = 1;
