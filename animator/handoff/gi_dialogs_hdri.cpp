/*
 * Shows one map's HDR settings in a modal dialog and writes changes straight into the map, so the
 * record is already edited while the dialog runs. Setup copies the settings aside and fills the
 * controls; after that, sliders reach SliderMoved through DoControl and DoControlTracking, and
 * typed values reach FieldChanged through HandleControl. Both update the record and the partner
 * control, then have the curve redrawn, whose callback reads the settings back from the dialog.
 * RunHDRIDialog calls Build, Setup and the modal loop in that order, and puts the old settings
 * back when the run ends without OK.
 */
#include "animator/handoff/gi_dialogs_hdri.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "animator/handoff/dialog_channel_values.h"
#include "animator/handoff/gi_dialogs_glossy.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/user_control.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"

namespace {

// Related items do not have neighbouring numbers: the low level's field 4 goes with slider 7 and
// colour 8, the high level's field 10 with slider 5 and colour 6.
constexpr std::int32_t kLowLevel = 4, kHighSlider = 5, kHighColour = 6, kLowSlider = 7, kLowColour = 8;
constexpr std::int32_t kGIOption = 9, kHighLevel = 10, kCurve = 12, kExponent = 13, kExponentSlider = 14;
constexpr std::int32_t kOtherOption = 15, kScale = 16, kWidthSlider = 17, kWidth = 18, kCurveEnd = 19;
constexpr std::int16_t kGITextureType = 18;
// A limit below 0: the image's levels are not known yet.
constexpr float kUnknownLimitEnd = 1000000.0f;
constexpr std::int32_t kAny = 0;

MapHDRRange& Low(MapHDRSettings& h) { return h.low; }
MapHDRRange& High(MapHDRSettings& h) { return h.high; }
// The tone curve's parameters share one array: 0 is the scale, 1 the exponent, 2 the width. These
// accessors return references, so assigning to them edits the map's record.
float& Scale(MapHDRSettings& h) { return h.tone.values[0]; }
float& Exponent(MapHDRSettings& h) { return h.tone.values[1]; }
float& Width(MapHDRSettings& h) { return h.tone.values[2]; }
float Limit(const MapHDRSettings& h) { return h.high.measured; }

// Plots the curve in a unit square: the scale is left out and the width appears only in the
// labels, so the line's shape depends on the exponent alone.
void DrawCurve(FWUserControl* control, FWDrawContext* context) {
  auto* d = dynamic_cast<DFWDialogHDRI*>(control->GetWindow());
  if (!d || !context) return;
  const MapHDRSettings& h = d->Settings();
  const FWRect r = control->GetFrame();
  const int labelHeight = 14;
  const int n = std::max(1, r.Width());
  const int height = std::max(1, r.Height() - labelHeight);
  const double e = h.tone.values[1];
  context->SetForeColorRGB(0, 0, 0);
  for (int i = 0; i <= n; ++i) {
    const double x = double(i) / n;
    const double y = 1 - std::pow(1 - x, e + 1);
    // Rows grow downwards, so y is taken from the plot's bottom. The clamp keeps the line in the
    // frame when an exponent below -1 makes y negative.
    const int v = r.top + height - int(std::lround(std::clamp(y, 0.0, 1.0) * height));
    if (i == 0) context->MoveTo(r.left, v);
    else context->LineTo(r.left + i, v);
  }
  const double span = d->IsGITexture() ? 1.0 : double(HDRICurveWidth(h));
  // Five labels split the span evenly: a width of 20 gives 0.00, 5.00, 10.0, 15.0 and 20.0. The
  // last is held 28 left of the right edge so that it fits.
  for (int k = 0; k <= 4; ++k) {
    const double label = span * k / 4;
    char text[32];
    std::snprintf(text, sizeof text, label >= 10 ? "%.1f" : "%.2f", label);
    const int hPos = std::min(r.left + n * k / 4, r.right - 28);
    context->DrawStringAt(hPos, r.bottom - 2, text, 28);
  }
}

class Openers : public GIDialogOpenerServices {
 public:
  // The leading :: is needed: without it the call would find this member again and recurse.
  bool RunGIGlossyDialog(Element* material) override { return ::RunGIGlossyDialog(material); }
  bool RunHDRIDialog(MapRecord* map, HDRIDialogOwner* owner) override { return ::RunHDRIDialog(map, owner); }
};

}  // namespace

// The lower bound keeps HDRICurveValue from dividing by zero; the stored width stays as it is.
float HDRICurveWidth(const MapHDRSettings& h) { return h.tone.values[2] > 0.01f ? h.tone.values[2] : 0.01f; }

// With scale 2, exponent 1 and width 2, x = 1 gives 2 * (1 - 0.5^2) = 1.5, which HDRICurveEndText
// shows as "Y(1) = 1.50".
double HDRICurveValue(const MapHDRSettings& h, double x) {
  return h.tone.values[0] * (1 - std::pow(1 - x / HDRICurveWidth(h), double(h.tone.values[1]) + 1));
}

FWDynamicString HDRICurveEndText(const MapHDRSettings& h) {
  char text[64];
  std::snprintf(text, sizeof text, "Y(1) = %.2f", HDRICurveValue(h, 1));
  return FWDynamicString(text);
}

bool DFWDialogHDRI::Build() {
  try {
    if (!Create(nullptr, kHDRIDialogId)) return false;
    for (auto [place, id] : {std::pair{1005, kHighSlider}, {1007, kLowSlider}, {1014, kExponentSlider},
                             {1017, kWidthSlider}})
      if (!DialogPlaceSlider(this, place, id)) return false;
    if (auto* curve = FWFindControl<FWUserControl>(this, kCurve)) curve->SetDrawCallback(DrawCurve);
    SetTitle(FWDynamicString("HDRI Options"), true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Typed levels may go one above the image's limit: a limit of 4 admits 5. The sliders stop at the
// limit itself.
float DFWDialogHDRI::LevelMaximum() const {
  const float limit = Limit(map_->hdr);
  return (limit >= 0 ? limit : kUnknownLimitEnd) + 1;
}

void DFWDialogHDRI::Setup(MapRecord& map) {
  map_ = &map;
  MapHDRSettings& h = map.hdr;
  saved_ = h;
  levelsChanged_ = false;
  giTexture_ = map.mapType == kGITextureType;
  const float limit = Limit(h);
  const float sliderEnd = limit >= 0 ? limit : kUnknownLimitEnd;
  // The levels are brought inside the measured range for display; Setup does not write them back
  // to the record.
  const float low = std::max(Low(h).value, Low(h).measured);
  const float high = limit >= 0 ? std::min(High(h).value, limit) : High(h).value;
  Dialog_SetFloatText(this, kLowLevel, low, 3, nullptr);
  // The low slider covers 0 to 2 at most, or less for a smaller limit, while the field beside it
  // accepts higher values.
  DialogSetSlider(this, kLowSlider, 0, std::min(sliderEnd, 2.0f), low);
  Dialog_SetFloatText(this, kHighLevel, high, 3, nullptr);
  DialogSetSlider(this, kHighSlider, 0, sliderEnd, high);
  Dialog_SetColorButtonValue(this, kLowColour, Low(h).colour);
  Dialog_SetColorButtonValue(this, kHighColour, High(h).colour);
  Dialog_SetFloatText(this, kScale, Scale(h), 3, nullptr);
  Dialog_SetFloatText(this, kExponent, Exponent(h), 3, nullptr);
  DialogSetSlider(this, kExponentSlider, 0, 10, Exponent(h));
  // A GI texture has its width shown as 1 and the option ticked, both locked. The record's own
  // width and switch are left untouched.
  if (giTexture_) {
    FWSetCheckBoxValue(this, kOtherOption, true, nullptr);
    FWSetCheckBoxValue(this, kGIOption, Low(h).mode & 1, nullptr);
    Dialog_SetFloatText(this, kWidth, 1.0f, 3, nullptr);
    DialogSetSlider(this, kWidthSlider, 0, 1, 1);
    for (std::int32_t id : {kOtherOption, kWidth, kWidthSlider}) Dialog_SetControlActive(this, id, false);
    Dialog_SetControlVisible(this, kCurveEnd, false);
  } else {
    FWSetCheckBoxValue(this, kOtherOption, h.tone.enabled != 0, nullptr);
    FWSetCheckBoxValue(this, kGIOption, false, nullptr);
    Dialog_SetControlActive(this, kGIOption, false);
    Dialog_SetFloatText(this, kWidth, Width(h), 3, nullptr);
    // The range has to hold both the width and the high level: width 0.5 with high level 3 gives a
    // slider from 0 to 3.
    DialogSetSlider(this, kWidthSlider, 0, std::max({Width(h), High(h).value, 1.0f}), Width(h));
    ShowCurveEnd();
  }
}

void DFWDialogHDRI::ShowCurveEnd() {
  if (!giTexture_) Dialog_SetControlText(this, kCurveEnd, HDRICurveEndText(map_->hdr), nullptr);
  Dialog_InvalidateControl(this, kCurve);
}

bool DFWDialogHDRI::DoControl(FWEventHandler* control) {
  if (FWModalDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !map_) return false;
  MapHDRSettings& h = map_->hdr;
  const std::int32_t item = view->GetItemId();
  switch (item) {
    case kHighSlider:
    case kLowSlider:
    case kExponentSlider:
    case kWidthSlider: SliderMoved(item); return true;
    case kLowColour:
    case kHighColour:
      if (Dialog_GetColorButtonValue(this, item, item == kLowColour ? Low(h).colour : High(h).colour))
        levelsChanged_ = true;
      return true;
    case kGIOption:
      // Only bit 0 of the mode belongs to this check box; the other bits are kept.
      Low(h).mode = FWGetCheckBoxValue(this, kGIOption) ? Low(h).mode | 1 : Low(h).mode & ~1;
      return true;
    case kOtherOption:
      if (!giTexture_) h.tone.enabled = FWGetCheckBoxValue(this, kOtherOption) ? 1 : 0;
      return true;
    default: return false;
  }
}

// Handles a slider while it is being dragged exactly as DoControl does at the end, so field and
// curve follow the drag.
bool DFWDialogHDRI::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  if (!map_ || (item != kHighSlider && item != kLowSlider && item != kExponentSlider && item != kWidthSlider))
    return FWModalDialog::DoControlTracking(control, phase);
  SliderMoved(item);
  return true;
}

void DFWDialogHDRI::SliderMoved(std::int32_t slider) {
  MapHDRSettings& h = map_->hdr;
  const float v = Dialog_GetSliderValue(this, slider);
  switch (slider) {
    case kHighSlider:
      High(h).value = v;
      Dialog_SetFloatText(this, kHighLevel, v, 3, nullptr);
      levelsChanged_ = true;
      // The width may not fall behind a raised high level: with the width slider at 2, dragging
      // the level to 3 makes the width 3 and rescales its slider. Lowering the level leaves the
      // width alone.
      if (!giTexture_ && Dialog_GetSliderValue(this, kWidthSlider) < v) {
        Width(h) = v;
        DialogSetSlider(this, kWidthSlider, 0, std::max(v, 1.0f), v);
        Dialog_SetFloatText(this, kWidth, v, 3, nullptr);
        ShowCurveEnd();
      }
      break;
    case kLowSlider:
      Low(h).value = v;
      Dialog_SetFloatText(this, kLowLevel, v, 3, nullptr);
      levelsChanged_ = true;
      break;
    case kExponentSlider:
      Exponent(h) = v;
      Dialog_SetFloatText(this, kExponent, v, 3, nullptr);
      ShowCurveEnd();
      break;
    case kWidthSlider:
      if (giTexture_) return;
      Width(h) = v;
      Dialog_SetFloatText(this, kWidth, v, 3, nullptr);
      ShowCurveEnd();
      break;
    default: break;
  }
}

void DFWDialogHDRI::HandleControl(FWView* view) {
  FWModalDialog::HandleControl(view);
  if (view && map_) FieldChanged(view->GetItemId());
}

void DFWDialogHDRI::FieldChanged(std::int32_t item) {
  MapHDRSettings& h = map_->hdr;
  const FWDynamicString name("Value");
  switch (item) {
    case kLowLevel:
    case kHighLevel: {
      float& level = item == kLowLevel ? Low(h).value : High(h).value;
      float v = level;
      // The value is read into a copy, so a refused entry leaves the level alone and an unchanged
      // one does not count as a change.
      if (Dialog_GetRangedFloat32Field(this, item, 1, v, 0, LevelMaximum(), level, name, nullptr) && v != level) {
        level = v;
        levelsChanged_ = true;
        Dialog_SetSliderValueFloat(this, item == kLowLevel ? kLowSlider : kHighSlider, v);
      }
      // Written back in either case, so refused text is replaced by the stored level.
      Dialog_SetFloatText(this, item, level, 3, nullptr);
      return;
    }
    case kExponent:
      if (Dialog_GetFloat32Field(this, item, kAny, Exponent(h), nullptr)) {
        Dialog_SetSliderValueFloat(this, kExponentSlider, Exponent(h));
        ShowCurveEnd();
      }
      Dialog_SetFloatText(this, item, Exponent(h), 3, nullptr);
      return;
    case kScale:
      if (Dialog_GetFloat32Field(this, item, kAny, Scale(h), nullptr)) ShowCurveEnd();
      Dialog_SetFloatText(this, item, Scale(h), 3, nullptr);
      return;
    case kWidth:
      if (giTexture_) return;
      if (Dialog_GetFloat32Field(this, item, kAny, Width(h), nullptr)) {
        Dialog_SetSliderValueFloat(this, kWidthSlider, Width(h));
        ShowCurveEnd();
      }
      Dialog_SetFloatText(this, item, Width(h), 3, nullptr);
      return;
    default: return;
  }
}

// Pending edits are committed first, so that a value still being typed is taken before the dialog
// closes.
std::uint8_t DFWDialogHDRI::GetOKResult(FWView* button) {
  Dialog_CommitPendingEdits();
  return FWModalDialog::GetOKResult(button);
}

void DFWDialogHDRI::Restore() {
  if (map_) map_->hdr = saved_;
}

bool RunHDRIDialog(MapRecord* map, HDRIDialogOwner* owner) {
  if (!map) return false;
  // The dialog's own copy is destroyed before the handler below runs, so the handler needs one
  // that outlives it.
  const MapHDRSettings before = map->hdr;
  try {
    DFWDialogHDRI dialog;
    if (!dialog.Build()) return false;
    dialog.Setup(*map);
    if (dialog.RunModal() == 0) {
      dialog.Restore();
      if (owner) owner->HDRIOptionsChanged();
      return false;
    }
    if (dialog.LevelsChanged() && owner) owner->HDRIOptionsChanged();
    return true;
  } catch (const std::exception&) {
    // A dialog that fails while it runs changes nothing.
    map->hdr = before;
    return false;
  }
}

void GIDialogs_Install() {
  // Static, because the installed pointer must stay valid after this function returns.
  static Openers openers;
  GIDialogOpeners::Install(&openers);
}
