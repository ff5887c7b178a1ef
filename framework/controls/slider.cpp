#include "framework/controls/slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/files/serial_stream.h"
#include "framework/application.h"
#include "framework/controls/control_support.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

float Slider::Snap(float v) const {
  // Not a number goes to the minimum: the value stays in the range.
  if (std::isnan(v)) v = minimum_;
  double x = std::clamp(double(v), double(minimum_), double(std::max(minimum_, maximum_)));
  if (steps_ > 1 && std::fabs(double(maximum_) - double(minimum_)) > 0.0000001 && step_ != 0)
    x = minimum_ + std::floor((x - minimum_) / step_ + 0.5) * step_;
  return float(std::floor(x * 100 + 0.5) / 100);
}

void Slider::RecomputeStep() {
  if (steps_ > 1) step_ = (maximum_ - minimum_) / float(steps_ - 1);
}

void Slider::RedrawThumb() {
  if (!IsVisible() || !IsShown()) return;
  FWWindow* window = GetWindow();
  if (!window || !FWIsLiveWindow(window)) window = FWGetFrontWindow();
  if (!window) return;
  FWDrawContext context(window);
  FocusDrawing();
  DrawThumb(&context);
  UnfocusDrawing();
}

void Slider::SetValue(float v) {
  const float x = Snap(v);
  if (x == value_) return;
  value_ = x;
  RedrawThumb();
}

void Slider::SetMinimum(float v) {
  if (v == minimum_ || std::isnan(v)) return;
  if (maximum_ < v) maximum_ = v;
  minimum_ = v;
  RecomputeStep();
  value_ = Snap(value_);
  RedrawThumb();
}

void Slider::SetMaximum(float v) {
  if (v == maximum_ || std::isnan(v)) return;
  if (minimum_ > v) minimum_ = v;
  maximum_ = v;
  RecomputeStep();
  value_ = Snap(value_);
  RedrawThumb();
}

void Slider::SetRange(float minimum, float maximum, float value, std::int32_t steps) {
  minimum_ = minimum;
  steps_ = steps;
  maximum_ = maximum;
  RecomputeStep();
  value_ = std::numeric_limits<float>::quiet_NaN();  // differs from every snapped value
  SetValue(value);
}

void Slider::SetStepCount(std::int32_t n) {
  if (n == steps_) return;
  steps_ = n;
  RecomputeStep();
  SetValue(value_);
}

namespace {
class SliderTrack : public MouseTrack {
 public:
  explicit SliderTrack(std::function<void(FWPoint)> moved) : moved_(std::move(moved)) {}
  void OnMove() override { moved_(GetCurrentPoint()); }

 private:
  std::function<void(FWPoint)> moved_;
};
}  // namespace

bool Slider::DoMouseDown(FWEvent* event) {
  const FWPoint local = WindowToLocal(event->where);
  FWWindow* window = GetWindow();
  if (!window || !FWIsLiveWindow(window)) return false;
  FWDrawContext context(window);
  FocusDrawing();
  if (hasArrows_) {
    for (int which = 0; which < 2; ++which) {
      const FWRect& area = which == 0 ? firstArrow_ : secondArrow_;
      if (!area.Contains(local)) continue;
      bool& pressed = which == 0 ? firstPressed_ : secondPressed_;
      pressed = true;
      DrawArrow(&context, which);
      Step(&context, which == 0);
      SliderTrack wait([](FWPoint) {});
      wait.Start(window, event->where);
      wait.Track();
      pressed = false;
      DrawArrow(&context, which);
      UnfocusDrawing();
      NotifyControl(0);
      return true;
    }
  }
  if (!GetFrame().Contains(local)) {
    UnfocusDrawing();
    return false;
  }
  tracking_ = true;
  value_ = Snap(ValueAtPoint(local));
  DrawThumb(&context);
  FWNotifyTrackingPhase(this, 0);
  float reported = value_;
  SliderTrack track([&](FWPoint p) {
    value_ = Snap(ValueAtPoint(WindowToLocal(p)));
    DrawThumb(&context);
    if (value_ != reported) {
      reported = value_;
      FWNotifyTrackingPhase(this, 1);
    }
  });
  track.Start(window, event->where);
  track.Track();
  tracking_ = false;
  DrawThumb(&context);
  UnfocusDrawing();
  FWNotifyTrackingPhase(this, 2);
  NotifyControl(0);
  return true;
}

void Slider::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  if (version == kSliderRecordVersion) {
    horizontal_ = stream.ReadUInt8() != 0;
    stream.ReadRect(subclassRect_);
    hasArrows_ = stream.ReadUInt8() != 0;
    stream.ReadRect(firstArrow_);
    firstPressed_ = stream.ReadUInt8() != 0;
    subclassByte1_ = stream.ReadUInt8();
    stream.ReadRect(secondArrow_);
    secondPressed_ = stream.ReadUInt8() != 0;
    subclassByte2_ = stream.ReadUInt8();
    for (std::int32_t& v : subclassValues_) v = stream.ReadInt32();
    stream.ReadRect(trackRect_);
    tracking_ = stream.ReadUInt8() != 0;
    minimum_ = stream.ReadFloat();
    maximum_ = stream.ReadFloat();
    value_ = stream.ReadFloat();
    steps_ = stream.ReadInt32();
  }
  step_ = steps_ < 2 ? 1 : (maximum_ - minimum_) / float(steps_ - 1);
}

void Slider::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kSliderRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteUInt8(horizontal_);
  stream.WriteRect(subclassRect_);
  stream.WriteUInt8(hasArrows_);
  stream.WriteRect(firstArrow_);
  stream.WriteUInt8(firstPressed_);
  stream.WriteUInt8(subclassByte1_);
  stream.WriteRect(secondArrow_);
  stream.WriteUInt8(secondPressed_);
  stream.WriteUInt8(subclassByte2_);
  for (std::int32_t v : subclassValues_) stream.WriteInt32(v);
  stream.WriteRect(trackRect_);
  stream.WriteUInt8(tracking_);
  stream.WriteFloat(minimum_);
  stream.WriteFloat(maximum_);
  stream.WriteFloat(value_);
  stream.WriteInt32(steps_);
}
