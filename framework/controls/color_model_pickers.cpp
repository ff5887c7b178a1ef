/*
 * Builds the panels that edit one colour through numbers, sliders, squares or a pixel field, and
 * keeps each panel's model in step with its controls. A slider drag arrives in DoControlTracking
 * and a typed number in DoControl; both change the panel's colour, update the controls that depend
 * on it and send it on through ColorChanged. Colours from outside come in through SetColor. The
 * rows and control pointers are borrowed: the base class owns the views, so ControlsRemoved drops
 * them before RemoveControls deletes the views.
 */
#include "framework/controls/color_model_pickers.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/color_slider.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

// The scale factors of typed numbers, rounded to single precision.
constexpr float kPercent = 0.01f;
constexpr float kPerByte = 1.0f / 255.0f;

// Cuts the fraction off instead of rounding: 0.5 gives 127.5 and so 127, and only 1.0 or more
// gives 255.
std::uint8_t Byte(float f) { return std::uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f); }

// A typed number, clamped to the component's range so bytes never wrap.
float TypedNumber(const EditText* text, float low, float high) {
  const double n = text->GetFloat();
  // Infinity and NaN give the low end; std::clamp would let a NaN through.
  if (!std::isfinite(n)) return low;
  return float(std::clamp(n, double(low), double(high)));
}

// A typed hue: degrees taken modulo 360.
float TypedHue(const EditText* text) {
  double n = text->GetFloat();
  if (!std::isfinite(n)) return 0;
  // fmod keeps the sign of its first operand, so a negative hue needs one more turn: 725 gives 5,
  // -30 gives 330, and 360 gives 0.
  n = std::fmod(n, 360.0);
  if (n < 0) n += 360;
  return float(n);
}

FWRect Rect(int left, int top, int right, int bottom) {
  return FWRect(std::int16_t(left), std::int16_t(top), std::int16_t(right), std::int16_t(bottom));
}

}  // namespace

// --- Before and after.

void BeforeAfterPicker::CreateControls(std::int16_t h, std::int16_t v) {
  // A second pair would replace the pointers to the first, which would then no longer be updated.
  if (IsPlaced()) return;
  after_ = new ColorSquare(this, false);
  after_->SetWindow(GetWindow());
  after_->SetFrame(Rect(h, v, h + 24, v + 24));
  AddControl(after_);
  before_ = new ColorSquare(this, true);
  before_->SetWindow(GetWindow());
  before_->SetFrame(Rect(h + 24, v, h + 48, v + 24));
  AddControl(before_);
}

void BeforeAfterPicker::SetColor(const FWPickerColor& color) {
  if (!IsPlaced()) return;
  for (ColorSquare* square : {after_, before_}) {
    square->SetColor(ColorFloatToBytes(color));
    FWRedrawView(square);
  }
}

void BeforeAfterPicker::UpdateColor(const FWPickerColor& color) {
  if (!IsPlaced()) return;
  after_->SetColor(ColorFloatToBytes(color));
  FWRedrawView(after_);
}

bool BeforeAfterPicker::ColorSquare::DoMouseDown(FWEvent*) {
  if (!before_) return true;
  const FWPickerColor start = ColorBytesToFloat(color_);
  // The manager leaves out the panel that a change comes from, so the after square must be set
  // here. The click counts as one finished change, with no first phase.
  owner_->UpdateColor(start);
  owner_->ColorChanged(start, kColorPhaseEnd);
  return true;
}

void BeforeAfterPicker::ColorSquare::Draw(FWDrawContext* c) {
  const FWRect frame = GetFrame();
  c->DrawSunkenFrame(frame, true);
  FWRect inside = frame;
  inside.Inflate(-2);
  // Painted opaque whatever the alpha byte, so colours that differ in alpha alone look the same
  // here.
  c->PaintRectWithColor(&inside, FWColor::FromWord(color_).WithAlpha(255));
}

// --- Slider rows.

void FWSliderPicker::FormatTenths(FWString& out, double value) { out.SetFloat(value, 0, 1, false); }

void FWSliderPicker::AddRow(std::int16_t h, std::int16_t v, const char* label, std::int32_t type, float maximum,
                            std::int16_t textWidth) {
  // The third row, i = 2, starts at v + 40. Slider and field start 6 and 116 right of h, which
  // gives the panel widths: 116 + 37 = 153 for RGB, 116 + 40 = 156 for HSV and CMYK.
  const int y = v + 20 * int(rows_.size());
  auto* name = new StaticText;
  const FWStr<7> text(label);
  name->Create(GetWindow(), Rect(h, y, h + 6, y + 13), &text, 0);
  AddControl(name);
  FWColorRow row;
  row.slider = new ColorSlider;
  row.slider->Create(GetWindow(), Rect(h + 6, y, h + 116, y + 18), type);
  row.slider->SetRange(0, maximum, 0, 0);
  AddControl(row.slider);
  row.text = new EditText;
  row.text->Create(GetWindow(), Rect(h + 116, y, h + 116 + textWidth, y + 13), nullptr);
  AddControl(row.text);
  rows_.push_back(row);
}

std::int32_t FWSliderPicker::RowOf(const FWEventHandler* control, bool slider) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const FWEventHandler* c = slider ? static_cast<const FWEventHandler*>(rows_[i].slider)
                                     : static_cast<const FWEventHandler*>(rows_[i].text);
    if (c == control) return std::int32_t(i);
  }
  return -1;
}

std::int32_t FWSliderPicker::EditedRow(const FWEventHandler* control) const {
  const std::int32_t row = RowOf(control, false);
  if (row < 0) return -1;
  const FWColorRow& r = rows_[std::size_t(row)];
  // A hue of 33.33 is written as "33.3"; while the field still holds that text, the colour keeps
  // its finer digits.
  return r.text->TextBytes() == r.shown ? -1 : row;
}

void FWSliderPicker::ShowText(std::int32_t row, const FWString& text) {
  FWColorRow& r = rows_[std::size_t(row)];
  r.text->SetText(text);
  // Has to follow each write by the panel, or EditedRow would take the panel's own text for
  // typing.
  r.shown.assign(text.Data(), text.Length());
  FWRedrawView(r.text);
}

// --- RGB.

bool ARGBPicker::HasAlpha() const { return GetManager()->ShowsAlpha(); }

float& ARGBPicker::Component(std::int32_t row) {
  // Without alpha the rows start at red, so row 0 maps to 1. The result refers into color_:
  // assigning to it is how sliders and fields change the colour.
  const std::int32_t c = HasAlpha() ? row : row + 1;
  switch (c) {
    case 0: return color_.alpha;
    case 1: return color_.red;
    case 2: return color_.green;
    default: return color_.blue;
  }
}

void ARGBPicker::GetSize(std::int16_t& width, std::int16_t& height) const {
  width = 153;
  // Rows are 20 apart and a slider is 18 high: 3 * 20 + 18 = 78 for four rows, 2 * 20 + 18 = 58
  // for three.
  height = HasAlpha() ? 78 : 58;
}

// The buttons hold the mode while they exist; percent_ carries it while the panel has no controls.
bool ARGBPicker::IsPercentMode() const { return units_ ? units_->GetValue() == 0 : percent_; }

void ARGBPicker::SetPercentMode(bool on) {
  if (units_) {
    units_->SetValue(on ? 0 : 1);
    units_->Invalidate();
  } else {
    percent_ = on;
  }
}

void ARGBPicker::ControlsRemoved() {
  // Read before units_ is cleared, while the buttons still exist, so the chosen unit returns when
  // the panel is placed again.
  percent_ = IsPercentMode();
  units_ = nullptr;
  FWSliderPicker::ControlsRemoved();
}

void ARGBPicker::CreateControls(std::int16_t h, std::int16_t v) {
  const bool alpha = HasAlpha();
  const char* labels[] = {"A", "R", "G", "B"};
  for (int c = alpha ? 0 : 1; c < 4; ++c) AddRow(h, v, labels[c], c, 1, 37);
  const FWStr<15> percent("Percent"), byte("Byte");
  const FWString* unitLabels[] = {&percent, &byte};
  const int iconWidth = GetIcon() ? GetIcon()->Width() : 0;
  units_ = new RadioButtonSet;
  // FWPoint takes v first. The handle is 24 high and ends 4 above the panel, so v - 30 is 2 above
  // the handle's top: the buttons stand beside the handle, not among the rows.
  units_->Create(GetWindow(), FWPoint(std::int16_t(v - 30), std::int16_t(h + iconWidth + 48)), 2, unitLabels);
  units_->SetValue(percent_ ? 0 : 1);
  AddControl(units_);
}

void ARGBPicker::ShowComponent(std::int32_t row) {
  const float value = Component(row);
  FWStr<31> text;
  // 0.5 shows as "50.0" in percent and as 127 in bytes, the fraction of 127.5 being cut.
  if (IsPercentMode()) FormatTenths(text, double(value) * 100);
  else text.SetNumber(std::int32_t(value * 255.0f));
  ShowText(row, text);
}

// The colour sliders' ramps follow the colour; the alpha ramp does not.
void ARGBPicker::SpreadBaseColor(std::int32_t exceptRow) {
  const std::uint32_t bytes = ColorFloatToBytes(color_);
  // With alpha shown, row 0 is the alpha slider and is passed over. An exceptRow of -1 leaves out
  // no row.
  for (std::int32_t row = HasAlpha() ? 1 : 0; row < RowCount(); ++row)
    if (row != exceptRow) rows_[std::size_t(row)].slider->SetColor(bytes);
}

void ARGBPicker::SetColor(const FWPickerColor& color) {
  color_ = color;
  if (!IsPlaced()) return;
  for (std::int32_t row = 0; row < RowCount(); ++row) {
    rows_[std::size_t(row)].slider->SetValue(Component(row));
    rows_[std::size_t(row)].slider->Invalidate();
    ShowComponent(row);
  }
  SpreadBaseColor(-1);
}

bool ARGBPicker::DoControlTracking(FWEventHandler* control, FWEvent* event) {
  const std::int32_t row = RowOf(control, true);
  if (row >= 0) {
    Component(row) = rows_[std::size_t(row)].slider->GetValue();
    ShowComponent(row);
    if (!HasAlpha() || row > 0) SpreadBaseColor(row);
  }
  ColorChanged(color_, FWTrackingPhaseOf(event));
  return true;
}

bool ARGBPicker::DoControl(FWEventHandler* control) {
  if (control == units_) {
    // New units only rewrite the fields; the colour stays the same, so no change is sent.
    for (std::int32_t row = 0; row < RowCount(); ++row) ShowComponent(row);
    return true;
  }
  const std::int32_t row = EditedRow(control);
  // True for one of the panel's fields with unchanged text, false for a control that is not one of
  // its fields.
  if (row < 0) return RowOf(control, false) >= 0;
  const bool percent = IsPercentMode();
  const float n = TypedNumber(rows_[std::size_t(row)].text, 0, percent ? 100 : 255);
  // A typed 50 becomes 0.5 in percent mode, a typed 51 becomes 0.2 in byte mode. The min stops a
  // product rounded upwards from passing 1.
  Component(row) = std::min(1.0f, n * (percent ? kPercent : kPerByte));
  ColorSlider* slider = rows_[std::size_t(row)].slider;
  slider->SetValue(Component(row));
  if (!HasAlpha() || row > 0) SpreadBaseColor(-1);
  FWRedrawView(slider);
  ColorChanged(color_, kColorPhaseFirst);
  return true;
}

// --- HSV.

void HSVPicker::CreateControls(std::int16_t h, std::int16_t v) {
  AddRow(h, v, "H", 4, 360, 40);
  AddRow(h, v, "S", 5, 1, 40);
  AddRow(h, v, "V", 6, 1, 40);
}

void HSVPicker::ShowValue(std::int32_t row, float value) {
  FWStr<31> text;
  FormatTenths(text, row == 0 ? double(value) : double(value) * 100);
  ShowText(row, text);
}

void HSVPicker::SetBaseColors() {
  const std::uint32_t bytes = ColorFloatToBytes(color_);
  for (std::int32_t row = 1; row < 3; ++row) rows_[std::size_t(row)].slider->SetColor(bytes);
}

void HSVPicker::SetColor(const FWPickerColor& color) {
  color_ = color;
  if (!IsPlaced()) return;
  float hsv[3];
  RGBToHSVFloat(color.red, color.green, color.blue, &hsv[0], &hsv[1], &hsv[2]);
  for (std::int32_t row = 0; row < 3; ++row) {
    rows_[std::size_t(row)].slider->SetValue(hsv[row]);
    rows_[std::size_t(row)].slider->Invalidate();
    ShowValue(row, hsv[row]);
  }
  SetBaseColors();
}

bool HSVPicker::DoControlTracking(FWEventHandler* control, FWEvent* event) {
  if (!IsPlaced()) return false;
  // Read from the sliders, not derived from color_: at saturation 0 the RGB colour is grey and no
  // longer tells the hue, but the hue slider still does.
  const float h = rows_[0].slider->GetValue(), s = rows_[1].slider->GetValue(), v = rows_[2].slider->GetValue();
  HSVToRGBFloat(h, s, v, &color_.red, &color_.green, &color_.blue);
  if (const std::int32_t row = RowOf(control, true); row >= 0) ShowValue(row, rows_[std::size_t(row)].slider->GetValue());
  SetBaseColors();
  ColorChanged(color_, FWTrackingPhaseOf(event));
  return true;
}

bool HSVPicker::DoControl(FWEventHandler* control) {
  if (EditedRow(control) < 0) return RowOf(control, false) >= 0;
  // The colour is made from all three fields, the two unedited ones as they are shown. A typed hue
  // of 400 puts the slider at 40.
  const float h = TypedHue(rows_[0].text);
  const float s = TypedNumber(rows_[1].text, 0, 100) * kPercent, v = TypedNumber(rows_[2].text, 0, 100) * kPercent;
  HSVToRGBFloat(h, s, v, &color_.red, &color_.green, &color_.blue);
  const float values[3] = {h, s, v};
  for (std::int32_t row = 0; row < 3; ++row) {
    rows_[std::size_t(row)].slider->SetValue(values[row]);
    FWRedrawView(rows_[std::size_t(row)].slider);
  }
  SetBaseColors();
  ColorChanged(color_, kColorPhaseFirst);
  return true;
}

// --- CMYK.

void CMYKPicker::CreateControls(std::int16_t h, std::int16_t v) {
  const char* labels[] = {"C", "M", "Y", "K"};
  for (int i = 0; i < 4; ++i) AddRow(h, v, labels[i], 7 + i, 1, 40);
}

void CMYKPicker::ApplyModel() {
  std::uint32_t packed = 0;
  // C goes into the low byte and K into the top one: C = 1 and K = 0.5 without M and Y pack to
  // 0x7F0000FF. color_ is not touched here; the callers convert between the models themselves.
  for (int i = 0; i < 4; ++i) packed |= std::uint32_t(Byte(cmyk_[i])) << (8 * i);
  for (FWColorRow& row : rows_) {
    row.slider->SetModelColor(packed);
    FWRedrawView(row.slider);
  }
}

void CMYKPicker::SetColor(const FWPickerColor& color) {
  color_ = color;
  RGBToCMYKFloat(color.red, color.green, color.blue, &cmyk_[0], &cmyk_[1], &cmyk_[2], &cmyk_[3]);
  if (!IsPlaced()) return;
  for (std::int32_t i = 0; i < 4; ++i) {
    rows_[std::size_t(i)].slider->SetValue(cmyk_[i]);
    FWStr<31> text;
    FormatTenths(text, double(cmyk_[i]) * 100);
    ShowText(i, text);
  }
  ApplyModel();
}

bool CMYKPicker::DoControlTracking(FWEventHandler* control, FWEvent* event) {
  if (const std::int32_t row = RowOf(control, true); row >= 0) {
    cmyk_[row] = rows_[std::size_t(row)].slider->GetValue();
    FWStr<31> text;
    FormatTenths(text, double(cmyk_[row]) * 100);
    ShowText(row, text);
  }
  CMYKToRGBFloat(cmyk_[0], cmyk_[1], cmyk_[2], cmyk_[3], &color_.red, &color_.green, &color_.blue);
  ApplyModel();
  ColorChanged(color_, FWTrackingPhaseOf(event));
  return true;
}

bool CMYKPicker::DoControl(FWEventHandler* control) {
  const std::int32_t row = EditedRow(control);
  if (row < 0) return RowOf(control, false) >= 0;
  // Just the edited component changes. Many CMYK mixes give the same RGB colour, so deriving the
  // others from color_ could shift them.
  cmyk_[row] = TypedNumber(rows_[std::size_t(row)].text, 0, 100) * kPercent;
  rows_[std::size_t(row)].slider->SetValue(cmyk_[row]);
  CMYKToRGBFloat(cmyk_[0], cmyk_[1], cmyk_[2], cmyk_[3], &color_.red, &color_.green, &color_.blue);
  ApplyModel();
  ColorChanged(color_, kColorPhaseFirst);
  return true;
}

// --- The mixer.

void MixerPicker::CreateControls(std::int16_t h, std::int16_t v) {
  mixer_ = new ColorMixer(this);
  mixer_->SetWindow(GetWindow());
  mixer_->SetFrame(Rect(h, v, h + 130, v + 90));
  AddControl(mixer_);
}

void MixerPicker::TakePixel(std::uint32_t argb, std::int32_t phase) {
  const FWPickerColor c = ColorBytesToFloat(argb);
  color_.red = c.red;
  color_.green = c.green;
  color_.blue = c.blue;
  ColorChanged(color_, phase);
}

void ColorMixer::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  FWRect inside = frame;
  inside.Inflate(-2);
  // Dropped before the size test, so a frame with no room inside leaves Draw no old picture. Moves
  // go through SetFrame too and render the field again.
  slice_.reset();
  if (inside.Width() <= 0 || inside.Height() <= 0) return;
  slice_ = std::make_unique<ColorSlice>(FWRect(0, 0, inside.Width(), inside.Height()), &painter_);
  slice_->Render();
}

void ColorMixer::Draw(FWDrawContext* c) {
  const FWRect frame = GetFrame();
  c->DrawSunkenFrame(frame, true);
  if (!slice_ || !slice_->GetPixels()) return;
  FWRect inside = frame;
  inside.Inflate(-2);
  c->DrawImage(slice_.get(), inside);
}

bool ColorMixer::DoMouseDown(FWEvent* event) {
  FWRect a = GetFrame();
  a.Inflate(-2);
  // The press must lie strictly inside, so it cannot hit column 0 or row 0; the drag below is
  // clamped to left..right - 1 and top..bottom - 1 and can reach them. Either way the pixel index
  // stays within the slice.
  if (!slice_ || !(event->where.h > a.left && event->where.h < a.right && event->where.v > a.top &&
                   event->where.v < a.bottom))
    return true;
  FWPoint at = event->where;
  std::uint32_t pixel = slice_->GetPixel(at.h - a.left, at.v - a.top);
  picker_->TakePixel(pixel, kColorPhaseFirst);
  std::int16_t h = at.h, v = at.v;
  FWResetMouseWait();
  while (FWWaitMouseMove(GetWindow(), h, v)) {
    // Outside the field the pick stays on the nearest edge pixel, and a move that ends on the same
    // pixel sends nothing.
    const FWPoint clamped(std::int16_t(std::clamp<int>(v, a.top, a.bottom - 1)),
                          std::int16_t(std::clamp<int>(h, a.left, a.right - 1)));
    if (clamped == at) continue;
    at = clamped;
    pixel = slice_->GetPixel(at.h - a.left, at.v - a.top);
    picker_->TakePixel(pixel, kColorPhaseMore);
  }
  // Sent after a press without a move too, so each first phase gets its end.
  picker_->TakePixel(pixel, kColorPhaseEnd);
  return true;
}
