/*
 * Shows the effect settings in a modal dialog and stores them back on OK. One dialog is built on
 * first use, kept hidden in a static holder and reused. EffectDialogShowFor refreshes it from the
 * settings, runs it, and on OK calls StoreSettings inside EditRenderSettings. Refresh also
 * remembers which popup entries it showed, and StoreSettings compares against them, so Refresh has
 * to run before each showing.
 */
#include "animator/handoff/effect_dialog.h"

#include <charconv>
#include <cstdio>
#include <exception>

#include "animator/handoff/effect_settings.h"
#include "animator/handoff/render_settings_undo.h"
#include "animator/interchange/effect_type_maps.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/controls/check_box.h"
#include "framework/controls/popup.h"
#include "framework/view_manager.h"

namespace {

// The types whose option popup means something.
bool TypeHasOption(std::uint32_t type) { return type == 3 || type == 8 || type == 9 || type == 11; }

// The shortest text that reads back as the same float: OK on an untouched
// field keeps the value.
void SetFloat(FWWindow* w, std::int32_t id, float value) {
  char text[64];
  // to_chars writes no terminator, so one byte is held back for the zero stored below; 0.0625
  // becomes "0.0625" with no padding digits.
  const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = 0;
  Dialog_SetEditText(w, id, FWDynamicString(text), nullptr);
}

void SetInteger(FWWindow* w, std::int32_t id, std::int32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  Dialog_SetEditText(w, id, FWDynamicString(text), nullptr);
}

EffectDialogHolder& Holder() {
  static EffectDialogHolder holder;
  return holder;
}

}  // namespace

TWA_VelmoorFXDialogImp::~TWA_VelmoorFXDialogImp() {
  // The comparison matters because GetEffectDialog also deletes a dialog whose Build failed and
  // which never reached the holder.
  if (Holder().dialog == this) Holder().dialog = nullptr;
}

bool TWA_VelmoorFXDialogImp::Build() {
  try {
    if (!Create(nullptr, kEffectDialogId)) return false;
    SetTitle(FWDynamicString("Effect Settings"), true);
    Refresh();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TWA_VelmoorFXDialogImp::Refresh() {
  const EffectSettings& e = GetEffectSettings();
  const std::uint32_t type = std::uint32_t(e.EffectType());
  shownTypeEntry_ = EffectTypePopupEntry(type);
  FWSetPopupValue(this, kType, shownTypeEntry_, nullptr);
  FWSetPopupValue(this, kOption, e.TypeOption(), nullptr);
  // Read back from the popup instead of copied from TypeOption, since StoreSettings compares with
  // what the popup reports, which may differ for an option it has no entry for.
  shownOptionEntry_ = FWGetPopupValue(this, kOption);
  Dialog_SetControlActive(this, kOption, TypeHasOption(type));
  SetFloat(this, kValue, e.EffectValue());
  FWSetCheckBoxValue(this, kOptionFlag, e.OptionFlag(), nullptr);
  FWSetCheckBoxValue(this, kLineL, e.LineLOn(), nullptr);
  SetInteger(this, kLineLFirst, e.LineLFirst());
  SetInteger(this, kLineLSecond, e.LineLSecond());
  Dialog_SetControlActive(this, kLineLFirst, e.LineLOn());
  Dialog_SetControlActive(this, kLineLSecond, e.LineLOn());
  FWSetCheckBoxValue(this, kLineP, e.LinePOn(), nullptr);
  SetInteger(this, kLinePValue, e.LinePValue());
  Dialog_SetControlActive(this, kLinePValue, e.LinePOn());
}

bool TWA_VelmoorFXDialogImp::DoControl(FWEventHandler* control) {
  // The base class goes first, and a control it has handled never reaches the switch.
  if (FWModalDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  // A handler that is not a view counts as item 0, which matches no case and falls to the default.
  switch (view ? view->GetItemId() : 0) {
    case kType:
      Dialog_SetControlActive(this, kOption, TypeHasOption(EffectTypeMap(FWGetPopupValue(this, kType))));
      return true;
    case kLineL: {
      const bool on = FWGetCheckBoxValue(this, kLineL);
      Dialog_SetControlActive(this, kLineLFirst, on);
      Dialog_SetControlActive(this, kLineLSecond, on);
      return true;
    }
    case kLineP: Dialog_SetControlActive(this, kLinePValue, FWGetCheckBoxValue(this, kLineP)); return true;
    default: return false;
  }
}

std::uint8_t TWA_VelmoorFXDialogImp::GetOKResult(FWView* button) {
  // Has to come before the base class ends the dialog, so that StoreSettings reads the fields with
  // the last typing in them.
  Dialog_CommitPendingEdits();
  return FWModalDialog::GetOKResult(button);
}

void TWA_VelmoorFXDialogImp::StoreSettings() {
  EffectSettings& e = GetEffectSettings();
  const std::int32_t entry = FWGetPopupValue(this, kType);
  e.SetEffectType(std::int32_t(EffectTypeAfterOK(std::uint32_t(e.EffectType()), entry, entry != shownTypeEntry_)));
  // An option the popup has no entry for stays unless another is chosen.
  const std::int32_t option = FWGetPopupValue(this, kOption);
  if (option != shownOptionEntry_) e.SetTypeOption(option);
  // Each number starts from its stored value, so a field read that leaves the variable alone
  // writes the old number back.
  float value = e.EffectValue();
  Dialog_GetFloat32Field(this, kValue, 0, value, nullptr);
  e.SetEffectValue(value);
  e.SetOptionFlag(FWGetCheckBoxValue(this, kOptionFlag));
  e.SetLineLOn(FWGetCheckBoxValue(this, kLineL));
  std::int32_t n = e.LineLSecond();
  Dialog_GetIntField(this, kLineLSecond, 0, n, nullptr);
  e.SetLineLSecond(n);
  n = e.LineLFirst();
  Dialog_GetIntField(this, kLineLFirst, 0, n, nullptr);
  e.SetLineLFirst(n);
  e.SetLinePOn(FWGetCheckBoxValue(this, kLineP));
  n = e.LinePValue();
  Dialog_GetIntField(this, kLinePValue, 0, n, nullptr);
  e.SetLinePValue(n);
}

EffectDialogHolder* GetEffectDialog() {
  EffectDialogHolder& holder = Holder();
  if (!holder.dialog) {
    auto* dialog = new TWA_VelmoorFXDialogImp;
    if (!dialog->Build()) {
      delete dialog;
      return nullptr;
    }
    dialog->Hide();
    // Stored only once Build has succeeded, so a holder with a dialog always has a fully loaded
    // one, and a failed load is tried again on the next call.
    holder.dialog = dialog;
  }
  return &holder;
}

bool EffectDialogShowFor() {
  EffectDialogHolder* holder = GetEffectDialog();
  if (!holder) return false;
  TWA_VelmoorFXDialogImp& dialog = *holder->dialog;
  dialog.Refresh();
  const bool ok = dialog.RunModal() != 0;
  dialog.Hide();
  // The items are read after the dialog has closed; that works because hiding it does not destroy
  // its controls.
  if (ok) EditRenderSettings([&] { dialog.StoreSettings(); });
  return ok;
}

void EffectDialogShow() {
  // Asks the holder directly, as GetEffectDialog would build a dialog just to refresh it.
  if (TWA_VelmoorFXDialogImp* dialog = Holder().dialog) dialog->Refresh();
}

// The destructor clears the holder, so a second call deletes null, which does nothing, and a later
// use builds a new dialog.
void EffectDialogDestroy() { delete Holder().dialog; }
