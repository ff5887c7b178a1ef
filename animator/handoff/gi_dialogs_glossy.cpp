/*
 * Runs a modal dialog that edits five channels of one material, and writes them only when it is
 * accepted. RunGIGlossyDialog builds the window, has Setup load the controls, runs it, and calls
 * Store after a non-zero result. While it is open, edits only move a slider and its text field
 * together or update the warning line. The table kRows drives loading, slider handling and storing
 * alike.
 */
#include "animator/handoff/gi_dialogs_glossy.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "animator/handoff/dialog_channel_values.h"
#include "animator/handoff/frame_values.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/dialog_helpers.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/popup.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int32_t kModePopup = 12;
constexpr std::int32_t kWarningLine = 15;

// The row for channel 2650 has field 7 and slider 5, covers 10 to 90 and suggests 15. Its last
// flag, clamp, is false in all five rows, so typed values are not held to the range.
constexpr GIGlossyRow kRows[] = {
    {GIGlossyValue::kInteger, GIGlossyControl::kPopup, 2580, kModePopup, 0, 0, 0, 0, false},
    {GIGlossyValue::kReal, GIGlossyControl::kField, 2590, 4, 6, 0, 2, 1.0f, false},
    {GIGlossyValue::kReal, GIGlossyControl::kField, 2650, 7, 5, 10, 90, 15.0f, false},
    {GIGlossyValue::kReal, GIGlossyControl::kField, 2660, 8, 9, 0, 2, 0.5f, false},
    {GIGlossyValue::kReal, GIGlossyControl::kField, 2670, 10, 11, 0, 2, 1.0f, false},
};

bool WorldSwitch(std::int32_t channel) {
  // Reads the first world element; without one, every switch counts as off.
  const Element* world = Element_FirstOfKind(kKindWorld);
  return world && DialogChannelValue(world, channel) != 0;
}

}  // namespace

const GIGlossyRow* GIGlossyFindControl(std::int32_t id, bool* isSlider) {
  for (const GIGlossyRow& row : kRows) {
    // A slider id of 0 means the row has none and must not match. `isSlider` is written only on a
    // match, so callers set it to false beforehand.
    if (row.item != id && (row.slider == 0 || row.slider != id)) continue;
    if (isSlider) *isSlider = row.item != id;
    return &row;
  }
  return nullptr;
}

bool DFWGIGlossyDialog::Build() {
  try {
    if (!Create(nullptr, kGIGlossyDialogId)) return false;
    for (const GIGlossyRow& row : kRows)
      if (row.slider && !DialogPlaceSlider(this, 1000 + row.slider, row.slider)) return false;
    SetTitle(FWDynamicString("GI Glossy Options"), true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void DFWGIGlossyDialog::Setup(Element* material) {
  material_ = material;
  for (const GIGlossyRow& row : kRows) {
    const double v = DialogChannelValue(material, row.channel);
    switch (row.control) {
      case GIGlossyControl::kPopup: FWSetPopupValue(this, row.item, ClampToInt(v), nullptr); break;
      case GIGlossyControl::kCheckBox: FWSetCheckBoxValue(this, row.item, v != 0, nullptr); break;
      case GIGlossyControl::kField:
        Dialog_SetFloatText(this, row.item, float(v), row.value == GIGlossyValue::kInteger ? 0 : 3, nullptr);
        break;
    }
    // Sliders start at 0, so the minimum is taken off: for 10 to 90 the slider runs to 80 and a
    // stored 15 sits at 5. SliderMoved and FieldChanged add it back.
    if (row.slider) DialogSetSlider(this, row.slider, 0, row.maximum - row.minimum, v - row.minimum);
  }
  // Has to follow the loop, because it reads the mode popup set there.
  UpdateWarning();
}

void DFWGIGlossyDialog::UpdateWarning() {
  warning_ = 0;
  // The first condition that holds wins, so at most one warning shows. Popup entry 2 also needs
  // world channel 2600 on; with any other entry that test is passed over and 2740 is looked at
  // next.
  if (!WorldSwitch(2510)) warning_ = 215;
  else if (FWGetPopupValue(this, kModePopup) == 2 && !WorldSwitch(2600)) warning_ = 216;
  else if (!WorldSwitch(2740)) warning_ = 217;
  if (warning_) {
    FWDynamicString text;
    GetIndStringToFWString(text, kAlerts, warning_);
    Dialog_SetControlText(this, kWarningLine, text, nullptr);
  }
  Dialog_SetControlVisible(this, kWarningLine, warning_ != 0);
}

bool DFWGIGlossyDialog::DoControl(FWEventHandler* control) {
  if (FWModalDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  if (!view) return false;
  bool isSlider = false;
  const GIGlossyRow* row = GIGlossyFindControl(view->GetItemId(), &isSlider);
  if (!row) return false;
  // A text field in the table counts as handled but does nothing here; its change arrives through
  // HandleControl.
  if (isSlider) SliderMoved(*row);
  else if (row->item == kModePopup) UpdateWarning();
  return true;
}

bool DFWGIGlossyDialog::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  auto* view = dynamic_cast<FWView*>(control);
  bool isSlider = false;
  const GIGlossyRow* row = view ? GIGlossyFindControl(view->GetItemId(), &isSlider) : nullptr;
  if (!row || !isSlider) return FWModalDialog::DoControlTracking(control, phase);
  SliderMoved(*row);
  return true;
}

void DFWGIGlossyDialog::SliderMoved(const GIGlossyRow& row) {
  const double v = Dialog_GetSliderValue(this, row.slider) + row.minimum;
  const bool integer = row.value == GIGlossyValue::kInteger;
  // Only the text changes; the channel waits for Store.
  Dialog_SetFloatText(this, row.item, float(integer ? std::round(v) : v), integer ? 0 : 3, nullptr);
}

void DFWGIGlossyDialog::HandleControl(FWView* view) {
  FWModalDialog::HandleControl(view);
  bool isSlider = false;
  const GIGlossyRow* row = view ? GIGlossyFindControl(view->GetItemId(), &isSlider) : nullptr;
  if (row && !isSlider && row->control == GIGlossyControl::kField) FieldChanged(*row);
}

void DFWGIGlossyDialog::FieldChanged(const GIGlossyRow& row) {
  if (!row.slider) return;
  // The slider's position seeds the value, so if the read leaves it alone the slider returns to
  // where it was. A typed 25 in the 10 to 90 row puts the slider at 15.
  double v = Dialog_GetSliderValue(this, row.slider) + row.minimum;
  if (row.clamp) {
    Dialog_GetRangedFloatField(this, row.item, 0, v, row.minimum, row.maximum, row.suggested,
                               FWDynamicString("Value"), nullptr);
  } else {
    Dialog_GetFloatField(this, row.item, 0, v, nullptr);
  }
  Dialog_SetSliderValueFloat(this, row.slider, float(v - row.minimum));
}

void DFWGIGlossyDialog::Store() {
  if (!material_) return;
  // One undo step covers all five rows.
  DialogUndoStep step;
  for (const GIGlossyRow& row : kRows) {
    double v = 0;
    switch (row.control) {
      case GIGlossyControl::kPopup: v = FWGetPopupValue(this, row.item); break;
      case GIGlossyControl::kCheckBox: v = FWGetCheckBoxValue(this, row.item) ? 1 : 0; break;
      case GIGlossyControl::kField:
        // Starts from the stored channel value, which stays if the read does not replace it. The
        // number comes from the text and not the slider, so a value beyond the slider's range is
        // kept.
        v = DialogChannelValue(material_, row.channel);
        Dialog_GetFloatField(this, row.item, 0, v, nullptr);
        if (row.value == GIGlossyValue::kInteger) v = std::round(v);
        // Clamping follows rounding, so the limits have the last word.
        if (row.clamp) v = std::clamp(v, double(row.minimum), double(row.maximum));
        break;
    }
    DialogStoreChannel(material_, row.channel, v);
  }
}

std::uint8_t DFWGIGlossyDialog::GetOKResult(FWView* button) {
  // Pending edits are committed before the base class settles the result, so they are dealt with
  // while the dialog is still open.
  Dialog_CommitPendingEdits();
  return FWModalDialog::GetOKResult(button);
}

bool RunGIGlossyDialog(Element* material) {
  if (!material) return false;
  try {
    DFWGIGlossyDialog dialog;
    if (!dialog.Build()) return false;
    dialog.Setup(material);
    // A result of 0 leaves the material unchanged. The caller gets the same false for a null
    // material, a failed build or an exception.
    if (dialog.RunModal() == 0) return false;
    dialog.Store();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
