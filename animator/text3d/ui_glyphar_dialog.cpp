/*
 * Lets the user edit a copy of the tool's settings. Tables tie a control's item number to a
 * settings member, so the same rows fill the fields and read them back. The text and font entry
 * comes first and writes into the dialog's copy; the fields are then loaded from that copy, and on
 * OK they are read into a result which replaces the caller's settings. Since the fields are not
 * written to the copy, it also serves as the source for the restore button.
 */
#include "animator/text3d/ui_glyphar_dialog.h"

#include "animator/text3d/mod_part.h"
#include "animator/text3d/ui_text_and_font.h"
#include "base/fw_string.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/radio_button_set.h"
#include "framework/user_msg.h"
#include "framework/view_manager.h"

namespace Glyphar {

namespace {

constexpr std::int32_t kGroupingItem = 10;
constexpr std::int32_t kDecimalKind = 0, kIntegerKind = 2;

// A number field, its setting and the range the layout gives it.
struct NumberField {
  std::int32_t item;
  float TextToolSettings::*value;
  double low, high;
  const char* label;
};

constexpr NumberField kNumberFields[] = {
    {33, &TextToolSettings::bevelSize, -100000, 100000, "Bevel size"},
    {34, &TextToolSettings::bevelAngle, -89.9, 89.9, "Bevel angle"},
    {17, &TextToolSettings::depth, -100000, 100000, "Depth"},
    {16, &TextToolSettings::smoothingAngle, 0, 180, "Smoothing angle"},
    {14, &TextToolSettings::curveAngle, 0.1, 179.9, "Curve angle"},
    {15, &TextToolSettings::maxSegmentLength, 0.01, 100000, "Longest segment"},
};
constexpr std::int32_t kStepsItem = 35;
constexpr double kMaxSteps = 100;

struct Flag {
  std::int32_t item;
  bool TextToolSettings::*value;
};
constexpr Flag kFlags[] = {{12, &TextToolSettings::smooth},
                           {36, &TextToolSettings::backBevel},
                           {37, &TextToolSettings::backBevelContinues}};

struct Colour {
  std::int32_t item;
  RGBColor TextToolSettings::*value;
};
constexpr Colour kColours[] = {{20, &TextToolSettings::frontFaceColor},
                               {21, &TextToolSettings::backFaceColor},
                               {30, &TextToolSettings::extrusionColor},
                               {25, &TextToolSettings::frontBevelColor},
                               {26, &TextToolSettings::backBevelColor}};

// The typed value when it lies in the range or the user corrects it in the
// out-of-range alert; otherwise the value kept.
double Checked(const char* label, double low, double high, double kept, double typed, std::int32_t kind) {
  // When the check answers false, whatever it left in value is dropped for the kept setting.
  double value = typed;
  return FWCheckRange(FWDynamicString(label), low, high, kept, typed, kind, value) ? value : kept;
}

}  // namespace

std::uint32_t ColorValueOf(const RGBColor& c) {
  // Each component must lie in 0..1, as a larger product would not fit the byte. 0.5 gives 127.5
  // and so 7F; pure red gives FFFF0000.
  auto byte = [](float v) { return std::uint32_t(std::uint8_t(v * 255)); };
  return 0xFF000000u | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

UI_GlypharDialog::UI_GlypharDialog() {
  bool made = false;
  try {
    made = Create(nullptr, kSettingsLayout);
  } catch (...) {
  }
  // A false result and an exception of any kind both leave as the same integer.
  if (!made) throw std::int32_t(-1);
  FWView* place = ViewMngr().FindViewById(kPreviewPlaceItem);
  if (!place) throw std::int32_t(-1);
  preview_ = new UI_InputTextView(this, place->GetFrame());
  place->AddLastChild(preview_);
  preview_->SetItemId(kPreviewItem);
}

void UI_GlypharDialog::LoadControls() {
  const TextToolSettings& s = settings_;
  for (const NumberField& f : kNumberFields) FWSetEditTextFloat(this, f.item, s.*f.value, nullptr);
  FWSetEditTextLong(this, kStepsItem, s.bevelSteps, nullptr);
  for (const Flag& f : kFlags) FWSetCheckBoxValue(this, f.item, s.*f.value, nullptr);
  FWSetRadioButtonSetValue(this, kGroupingItem, s.grouping, nullptr);
  for (const Colour& c : kColours) FWSetColorButtonColor(this, c.item, ColorValueOf(s.*c.value), nullptr);
  InvalidateRect(nullptr);
}

void UI_GlypharDialog::ReadControls(TextToolSettings& out) {
  // The check falls back on settings_, the value loaded when the dialog opened. With a depth of 30
  // on opening, typing 200000 and not correcting it in the alert leaves 30.
  for (const NumberField& f : kNumberFields)
    out.*f.value = float(Checked(f.label, f.low, f.high, settings_.*f.value, FWGetEditTextFloat(this, f.item), kDecimalKind));
  out.bevelSteps = std::int32_t(
      Checked("Bevel steps", 0, kMaxSteps, settings_.bevelSteps, FWGetEditTextLong(this, kStepsItem), kIntegerKind));
  for (const Flag& f : kFlags) out.*f.value = FWGetCheckBoxValue(this, f.item);
  const std::int32_t grouping = FWGetRadioButtonSetValue(this, kGroupingItem);
  // A number outside the three groupings leaves the value Run copied in.
  if (grouping >= 0 && grouping <= 2) out.grouping = grouping;
  for (const Colour& c : kColours) {
    std::uint32_t value = 0;
    FWGetColorButtonColor(&value, this, c.item);
    out.*c.value = PartColorFromControl(value);
  }
}

bool UI_GlypharDialog::Run(TextToolSettings& settings) {
  settings_ = settings;
  if (!RunTextAndFontDialog(settings_.font, settings_.text)) return false;
  LoadControls();
  preview_->SetText(settings_.text, settings_.font);
  if (RunModal() == 0) return false;
  // Starting from the caller's values keeps whatever ReadControls leaves unset.
  TextToolSettings result = settings;
  ReadControls(result);
  result.text = settings_.text;
  result.font = settings_.font;
  settings = result;
  return true;
}

bool UI_GlypharDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  // A control that is not a view gets item 0, which matches neither button and goes to the base
  // class.
  const std::int32_t item = view ? view->GetItemId() : 0;
  if (item == kRestoreItem) {
    // Puts back the values the run began with; the text and font stay as last entered.
    LoadControls();
    return true;
  }
  if (item == kTextAndFontItem) {
    // The result can be ignored: a cancel leaves both values as they were, and the preview is set
    // to the same text again.
    RunTextAndFontDialog(settings_.font, settings_.text);
    preview_->SetText(settings_.text, settings_.font);
    return true;
  }
  FWModalDialog::DoControl(control);
  return true;
}

}  // namespace Glyphar
