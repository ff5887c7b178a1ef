#pragma once
// The colour slider: a slider whose track is the ramp of one colour
// component (grey, red, green, blue, hue, saturation, value, cyan, magenta,
// yellow, black, whiteness or blackness) over a base colour, with a
// triangular thumb below it.  Mouse handling is the slider's.
#include <cstdint>
#include <memory>

#include "framework/controls/color_ramps.h"
#include "framework/controls/slider.h"

class ColorSlider : public Slider {
 public:
  ColorSlider() = default;
  ~ColorSlider() override;

  FWView* Duplicate(FWPoint offset) override;
  // Horizontal when lower than wide; the track is the frame less 1 above,
  // 5 at the sides and 7 below; the ramp is rebuilt.
  void SetFrame(const FWRect& frame) override;
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "ColorSlider"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  bool HitsThumb(FWPoint point) override;
  float ValueAtPoint(FWPoint point) override;
  void DrawThumb(FWDrawContext* context) override;

  virtual void Create(FWWindow* window, const FWRect& rect, std::int32_t type);

  // The painter and base colour of the type (none and white for unknown types).
  void SetType(std::int32_t type);
  std::int32_t GetType() const { return type_; }
  // The colour the ramp varies; the ramp is repainted.
  void SetColor(std::uint32_t argb);
  std::uint32_t GetColor() const { return base_; }
  const CSlicePainter* Painter() const { return painter_.get(); }
  // The model bytes of a model painter (CMYK and the like); the ramp is repainted.
  void SetModelColor(std::uint32_t packed);
  const HorizontalColorSlice* Ramp() const { return ramp_.get(); }
  const FWRect& RampRect() const { return rampRect_; }
  // The thumb's offset from the ramp's left edge for the value.
  std::int32_t ThumbOffset() const;
  void Layout();
  void DrawRamp(FWDrawContext* context);
  void RepaintRamp();

 private:
  std::int32_t type_ = 0;
  std::unique_ptr<HorizontalColorSlice> ramp_;
  std::unique_ptr<CSlicePainter> painter_;
  std::uint32_t base_ = 0xFFFFFFFF;
  FWRect rampRect_;
  FWRect rampImageRect_;
  std::int32_t lastThumb_ = 0;
};

inline constexpr std::uint8_t kColorSliderRecordVersion = 1;
