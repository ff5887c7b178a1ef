#pragma once
// The colour picker's panels that edit the colour in a model: before/after
// squares, RGB (bytes or percent), HSV and CMYK slider rows, and the mixer
// field.  A slider row is a label, a colour slider and a number field; the
// panel is their command target.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls/color_picker.h"
#include "framework/controls/color_ramps.h"

class ColorSlider;
class EditText;
class RadioButtonSet;

class BeforeAfterPicker : public FWColorPicker {
 public:
  class ColorSquare : public FWView {
   public:
    ColorSquare(FWColorPicker* owner, bool before) : owner_(owner), before_(before) {}
    bool DoMouseDown(FWEvent* event) override;
    void Draw(FWDrawContext* context) override;
    void SetColor(std::uint32_t argb) { color_ = argb; }
    std::uint32_t GetColor() const { return color_; }

   private:
    std::uint32_t color_ = 0;
    FWColorPicker* owner_;
    bool before_;
  };

  explicit BeforeAfterPicker(FWColorPickerManager* manager) : FWColorPicker(manager, kBeforeAfterPickerId, 0) {}
  // Both squares.
  void SetColor(const FWPickerColor& color) override;
  // The after square only: the before square keeps the starting colour.
  void UpdateColor(const FWPickerColor& color) override;
  void GetSize(std::int16_t& width, std::int16_t& height) const override {
    width = 48;
    height = 24;
  }
  ColorSquare* After() const { return after_; }
  ColorSquare* Before() const { return before_; }

 protected:
  void CreateControls(std::int16_t h, std::int16_t v) override;
  void ControlsRemoved() override { after_ = before_ = nullptr; }

 private:
  ColorSquare* after_ = nullptr;
  ColorSquare* before_ = nullptr;
};

// One row of a slider panel.
struct FWColorRow {
  ColorSlider* slider = nullptr;
  EditText* text = nullptr;
  // What the panel last wrote into the field.
  std::string shown;
};

// What the slider panels share: rows of label, slider and field.
class FWSliderPicker : public FWColorPicker {
 public:
  using FWColorPicker::FWColorPicker;
  const FWPickerColor& PanelColor() const { return color_; }
  std::int32_t RowCount() const { return std::int32_t(rows_.size()); }
  const FWColorRow& Row(std::int32_t i) const { return rows_[std::size_t(i)]; }
  // The text of a value shown with one decimal ("50.0", "33.3").
  static void FormatTenths(FWString& out, double value);

 protected:
  // A row at (h, v + 20 i): the label, a slider of the type and range, and a
  // field `textWidth` wide.
  void AddRow(std::int16_t h, std::int16_t v, const char* label, std::int32_t type, float maximum,
              std::int16_t textWidth);
  std::int32_t RowOf(const FWEventHandler* control, bool slider) const;
  // The row of a field whose text the user changed; -1 for another control
  // or a field that still shows what the panel wrote (a field reports when
  // it loses the focus too, and reading back the rounded text would move
  // the colour).
  std::int32_t EditedRow(const FWEventHandler* control) const;
  void ShowText(std::int32_t row, const FWString& text);
  void ControlsRemoved() override { rows_.clear(); }

  FWPickerColor color_;
  std::vector<FWColorRow> rows_;
};

class ARGBPicker : public FWSliderPicker {
 public:
  explicit ARGBPicker(FWColorPickerManager* manager) : FWSliderPicker(manager, kARGBPickerId, 900) {}
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;
  void SetColor(const FWPickerColor& color) override;
  void GetSize(std::int16_t& width, std::int16_t& height) const override;
  void GetName(FWString& name) const override { name = "RGB"; }
  bool IsPercentMode() const;
  void SetPercentMode(bool on);
  RadioButtonSet* UnitButtons() const { return units_; }

 protected:
  void CreateControls(std::int16_t h, std::int16_t v) override;
  void ControlsRemoved() override;

 private:
  bool HasAlpha() const;
  // The component of a row: alpha (with alpha shown), red, green, blue.
  float& Component(std::int32_t row);
  void ShowComponent(std::int32_t row);
  void SpreadBaseColor(std::int32_t exceptRow);

  RadioButtonSet* units_ = nullptr;
  bool percent_ = true;
};

class HSVPicker : public FWSliderPicker {
 public:
  explicit HSVPicker(FWColorPickerManager* manager) : FWSliderPicker(manager, kHSVPickerId, 901) {}
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;
  void SetColor(const FWPickerColor& color) override;
  void GetSize(std::int16_t& width, std::int16_t& height) const override {
    width = 156;
    height = 58;
  }
  void GetName(FWString& name) const override { name = "HSV"; }

 protected:
  void CreateControls(std::int16_t h, std::int16_t v) override;

 private:
  void ShowValue(std::int32_t row, float value);
  void SetBaseColors();
};

class CMYKPicker : public FWSliderPicker {
 public:
  explicit CMYKPicker(FWColorPickerManager* manager) : FWSliderPicker(manager, kCMYKPickerId, 902) {}
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;
  void SetColor(const FWPickerColor& color) override;
  void GetSize(std::int16_t& width, std::int16_t& height) const override {
    width = 156;
    height = 78;
  }
  void GetName(FWString& name) const override { name = "CMYK"; }
  const float* Model() const { return cmyk_; }

 protected:
  void CreateControls(std::int16_t h, std::int16_t v) override;

 private:
  // The RGB colour from the model, the ramps repainted from it.
  void ApplyModel();

  float cmyk_[4] = {0, 0, 0, 0};
};

class MixerPicker;

// The hue x lightness field with a grey strip below it.
class ColorMixer : public FWView {
 public:
  explicit ColorMixer(MixerPicker* picker) : picker_(picker) {}
  bool DoMouseDown(FWEvent* event) override;
  void SetFrame(const FWRect& frame) override;
  void Draw(FWDrawContext* context) override;
  const ColorSlice* Slice() const { return slice_.get(); }

 private:
  MixerPicker* picker_;
  std::unique_ptr<ColorSlice> slice_;
  CHueLightnessGrayPainter painter_;
};

class MixerPicker : public FWColorPicker {
 public:
  explicit MixerPicker(FWColorPickerManager* manager) : FWColorPicker(manager, kMixerPickerId, 903) {}
  void SetColor(const FWPickerColor& color) override { color_ = color; }
  void GetSize(std::int16_t& width, std::int16_t& height) const override {
    width = 130;
    height = 90;
  }
  void GetName(FWString& name) const override { name = "Mixer"; }
  // Red, green and blue from the pixel, alpha kept, with the phase.
  void TakePixel(std::uint32_t argb, std::int32_t phase);
  ColorMixer* Mixer() const { return mixer_; }

 protected:
  void CreateControls(std::int16_t h, std::int16_t v) override;
  void ControlsRemoved() override { mixer_ = nullptr; }

 private:
  FWPickerColor color_;
  ColorMixer* mixer_ = nullptr;
};
