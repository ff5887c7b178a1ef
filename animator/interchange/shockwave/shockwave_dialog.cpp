/*
 * Ties the controls of the export options dialog to the settings record gShockWaveSettings.
 * Refresh carries the record to the controls. In the other direction HandleControl takes typed
 * fields and DoControl takes buttons, boxes and sliders: each edits a copy of the record and
 * passes it to Store, which records the undo step before replacing the record. The install
 * function at the end registers creation, reset and teardown with the application, so the rest of
 * the program only has to show or hide the one dialog.
 */
#include "animator/interchange/shockwave/shockwave_dialog.h"

#include <cmath>
#include <cstring>
#include <new>

#include "animator/files/shockwave_settings.h"
#include "animator/interchange/shockwave/shockwave_export.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/shockwave_dialog_services.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kDialogId = kDialogShockWave;
constexpr int kTitleList = 25521;
constexpr std::uint32_t kTitleLimit = 30;
constexpr int kRangeLabels = 25105, kCreaseLabel = 18, kSizeLabel = 26, kQualityLabel = 58;
constexpr std::int32_t kExportButton = 3, kDefaultsButton = 4;
constexpr std::int32_t kNormalsSet = 8, kCreaseField = 9, kSizeSet = 24, kCustomSizeField = 25;
constexpr std::int32_t kCustomSizeChoice = 4;
// Sign rule of the ranged readers: a negative entry becomes 0.
constexpr std::int32_t kRuleNotNegative = 1;

// One dialog serves the whole program: closing hides it, and only teardown destroys it.
ModelessDialogHolder<DFWDialogShockWave> theDialog;

// A quality: its slider, its field (value / 1000) and its field of the record.
struct Quality {
  std::int32_t slider, field;
  // A pointer to the member lets one piece of code read and write whichever quality a control
  // belongs to.
  std::int32_t ShockWaveSettings::*value;
};
constexpr Quality kQualities[] = {
    {11, 12, &ShockWaveSettings::quality2},
    {13, 14, &ShockWaveSettings::textureQuality},
    {15, 16, &ShockWaveSettings::quality1},
};

struct Flag {
  std::int32_t box;
  bool ShockWaveSettings::*value;
};
constexpr Flag kFlags[] = {
    {18, &ShockWaveSettings::exportActiveCamera}, {19, &ShockWaveSettings::exportLights},
    {22, &ShockWaveSettings::exportAttachedGroups}, {20, &ShockWaveSettings::exportTextures},
    {21, &ShockWaveSettings::exportAnimation},     {36, &ShockWaveSettings::writeNameList},
    {35, &ShockWaveSettings::useCustomNames},
};

// The pattern fields in the record's pattern order.
constexpr std::int32_t kPatternFields[kShockWavePatternCount] = {27, 34, 28, 29, 30, 31, 32, 33};

// The slider and the field of a quality have different ids, so the caller says which it means: 11
// finds an entry as a slider and null as a field.
const Quality* QualityOf(std::int32_t id, bool slider) {
  for (const Quality& q : kQualities)
    if ((slider ? q.slider : q.field) == id) return &q;
  return nullptr;
}

const Flag* FlagOf(std::int32_t id) {
  for (const Flag& f : kFlags)
    if (f.box == id) return &f;
  return nullptr;
}

// Returns -1 for other controls because 0 is a valid pattern; field 34, for example, is pattern 1.
int PatternOf(std::int32_t id) {
  for (int i = 0; i < kShockWavePatternCount; ++i)
    if (kPatternFields[i] == id) return i;
  return -1;
}

// 0.12f times 1000 is about 119.999997, which floor alone would turn into 119; the small addition
// gives 120.
std::int32_t Thousandths(double value) {
  // Fields and sliders hold floats: 0.12f is a hair below 0.12, and the
  // integer part is taken of the value as shown.
  return std::int32_t(std::floor(value * 1000 + 1e-4));
}

FWDynamicString Label(int item) {
  FWDynamicString label;
  GetIndStringToFWString(label, kRangeLabels, item);
  return label;
}

// A changed copy is recorded as one undo step of the previous record, then
// becomes the record; an equal one changes nothing.
void Store(const ShockWaveSettings& copy) {
  // Leaving here keeps a control that was touched but not changed from adding an empty undo step.
  if (copy == gShockWaveSettings) return;
  {
    // The braces end the step before the assignment, while the record still holds the old values.
    SceneUndoStep step;
    Undo_RecordShockwaveSettings();
  }
  gShockWaveSettings = copy;
}

// Anything that is not a view gives 0, which no control in the tables uses, so such a control
// falls through to the base class.
std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

class DialogSlot final : public ShockWaveDialogServices {
 public:
  void ShockWaveDialog_Show() override { ShockWaveDialogUpdate(); }
};

}  // namespace

DFWDialogShockWave::DFWDialogShockWave() : TWDialog(kDialogId, 0) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  if (title.Length() > kTitleLimit) title.SetLength(kTitleLimit);
  SetTitle(title, true);
  SaveBounds();
}

void DFWDialogShockWave::Refresh() {
  const ShockWaveSettings s = gShockWaveSettings;
  FWSetRadioButtonSetValue(this, kNormalsSet, s.normalsMode, nullptr);
  FWSetEditTextFloat(this, kCreaseField, s.creaseAngle, nullptr);
  Dialog_SetControlVisible(this, kCreaseField, s.normalsMode == 1);
  FWSetRadioButtonSetValue(this, kSizeSet, s.textureSizeChoice, nullptr);
  FWSetEditTextLong(this, kCustomSizeField, s.customTextureSize, nullptr);
  Dialog_SetControlVisible(this, kCustomSizeField, s.textureSizeChoice == kCustomSizeChoice);
  for (const Quality& q : kQualities) {
    // The record holds whole thousandths and the controls show fractions, so 500 appears as 0.5.
    const double value = (s.*q.value) / 1000.0;
    FWSetEditTextFloat(this, q.field, value, nullptr);
    // The layout's range 0 to 1 in hundredths (the shared range setter
    // would give it 100 steps, which miss 0.5).
    Dialog_SetSliderValue(this, q.slider, float(value), false);
  }
  for (const Flag& f : kFlags) FWSetCheckBoxValue(this, f.box, s.*f.value, nullptr);
  for (int i = 0; i < kShockWavePatternCount; ++i)
    FWSetEditTextString(this, kPatternFields[i], s.patterns[i], nullptr);
  InvalidateRect(nullptr);
}

void DFWDialogShockWave::HandleControl(FWView* view) {
  const std::int32_t item = view ? view->GetItemId() : 0;
  // Starting from the whole record means that the edited field is the only difference Store can
  // see.
  ShockWaveSettings copy = gShockWaveSettings;
  if (item == kCreaseField) {
    double angle = copy.creaseAngle;
    // A failed read leaves before Store, so neither the record nor the undo list changes.
    if (!Dialog_GetRangedFloatField(this, item, kRuleNotNegative, angle, 0, 179, 75, Label(kCreaseLabel), nullptr))
      return;
    copy.creaseAngle = angle;
  } else if (const Quality* q = QualityOf(item, false)) {
    double value = (copy.*q->value) / 1000.0;
    if (!Dialog_GetRangedFloatField(this, item, kRuleNotNegative, value, 0, 1, 1, Label(kQualityLabel), nullptr))
      return;
    copy.*q->value = Thousandths(value);
    // The slider follows the typed value, so both controls of a quality keep showing the same
    // number.
    Dialog_SetSliderValue(this, q->slider, float(value), true);
  } else if (item == kCustomSizeField) {
    std::int32_t size = copy.customTextureSize;
    if (!Dialog_GetRangedIntField(this, item, kRuleNotNegative, size, 2, 32768, 256, Label(kSizeLabel), nullptr))
      return;
    copy.customTextureSize = size;
  } else if (const int pattern = PatternOf(item); pattern >= 0) {
    FWDynamicString text;
    FWGetEditTextString(this, item, text);
    // The same text again needs no work, so the pattern is not set anew.
    if (text == copy.patterns[pattern]) return;
    ShockWaveSetPattern(copy, pattern, text);
    // The field shows what the record keeps.
    if (copy.patterns[pattern] != text) FWSetEditTextString(this, item, copy.patterns[pattern], nullptr);
  } else {
    // Controls unknown to this dialog go to the base class and return without reaching Store.
    TWDialog::HandleControl(view);
    return;
  }
  Store(copy);
}

bool DFWDialogShockWave::DoControl(FWEventHandler* control) {
  const std::int32_t item = ItemOf(control);
  auto* view = dynamic_cast<FWView*>(control);
  ShockWaveSettings copy = gShockWaveSettings;
  if (item == kExportButton) {
    // Completes a field edit that is still pending, so the settings must be read after it; the
    // copy made at the top of this method could already be out of date.
    FlushPendingControl();
    // A copy: the run never changes the record.
    const ShockWaveSettings settings = gShockWaveSettings;
    ShockWaveExportButton(settings);
    return true;
  }
  if (item == kDefaultsButton) {
    // Going through Store makes the return to defaults undoable, and does nothing to the record
    // when it already holds them. Refresh is needed because Store does not touch the controls.
    Store(ShockWaveDefaults());
    Refresh();
    return true;
  }
  if (item == kNormalsSet) {
    copy.normalsMode = FWGetRadioButtonSetValue(this, item, view);
    // The crease field is shown only while its mode is chosen; Refresh applies the same condition
    // when the dialog is shown again.
    Dialog_SetControlVisible(this, kCreaseField, copy.normalsMode == 1);
  } else if (item == kSizeSet) {
    copy.textureSizeChoice = FWGetRadioButtonSetValue(this, item, view);
    Dialog_SetControlVisible(this, kCustomSizeField, copy.textureSizeChoice == kCustomSizeChoice);
  } else if (const Quality* q = QualityOf(item, true)) {
    const double value = Dialog_GetSliderValue(this, item);
    // Stored in thousandths, while the field beside the slider gets the fraction itself.
    copy.*q->value = Thousandths(value);
    FWSetEditTextFloat(this, q->field, value, nullptr);
  } else if (const Flag* f = FlagOf(item)) {
    copy.*f->value = FWGetCheckBoxValue(this, item, view);
  } else {
    return TWDialog::DoControl(control);
  }
  Store(copy);
  return true;
}

bool DFWDialogShockWave::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  const Quality* q = QualityOf(ItemOf(control), true);
  // Without a phase, or for a control that is not a quality slider, tracking is left to the base
  // class.
  if (!phase || !q) return TWDialog::DoControlTracking(control, phase);
  // The framework passes the phase (0 press, 1 moving, 2 release) in place
  // of an event; the record changes only at the release, through DoControl.
  std::int32_t now = 0;
  std::memcpy(&now, phase, sizeof now);
  // Only the text follows the slider during the drag, so a whole drag costs one undo step and not
  // one for each movement.
  if (now == 1) FWSetEditTextFloat(this, q->field, Dialog_GetSliderValue(this, q->slider), nullptr);
  return true;
}

bool ShockWaveDialogCreate() { return theDialog.Create(); }

void ShockWaveDialogUpdate() {
  // There is nothing to show before start-up has created the dialog or after teardown has
  // destroyed it.
  if (!theDialog) return;
  theDialog->Refresh();
  theDialog->BringToFront();
}

void ShockWaveDialogClose() { theDialog.Hide(); }

void ShockWaveDialogDestroy() { theDialog.Destroy(); }

DFWDialogShockWave* ShockWaveDialog() { return theDialog.Get(); }

void ShockWaveDocumentReset() {
  // The controls are not refreshed here; the dialog is hidden, and showing it again runs Refresh
  // on the new record.
  ShockWaveSettingsReset();
  ShockWaveDialogClose();
}

void ShockWaveDialog_Install() {
  // Static, so the installed pointer stays valid after this function returns.
  static DialogSlot slot;
  ShockWaveDialogs::Install(&slot);
  App_AddStartUpWork(11, ShockWaveDialogCreate);
  // A new document starts with the default options, which its project
  // file may then replace.
  App_AddResetWork(ShockWaveDocumentReset);
  App_AddTeardownWork(ShockWaveDialogDestroy);
}
