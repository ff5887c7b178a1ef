/*
 * Asks up to three questions during a motion import, and a false answer from any of them stops it.
 * AskUnmatchedMotion lists the named tracks that found no element; the other two first sort by the
 * file kind, then run their dialog through RunModalAsk, which writes to the state only on OK. In
 * the options dialog, controls that do not apply are dimmed, and Take leaves their option bits
 * alone under the same conditions, so the tests in SetValues and Take must stay in step.
 */
#include "animator/dialogs/motion_import_dialogs.h"

#include <algorithm>
#include <iterator>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/modal_ask.h"
#include "animator/interchange/motion_import_state.h"
#include "animator/shell/dialog_helpers.h"
#include "base/fw_exception.h"
#include "base/fw_report.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kNotNegative = 1;
constexpr std::uint32_t kListOptions = 0x2187f;

std::uint32_t WithBit(std::uint32_t word, std::uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }

// Kinds 1000 reads like the suite's own format.
bool HasDialogs(std::int16_t kind) {
  // A kind found neither here nor in SkipsDialogs makes both AskForMotionObject and
  // AskForMotionImportOptions answer false.
  return kind == kMotionBVA || kind == kMotionBVH || kind == kMotionTWA || kind == kMotionUnread;
}
bool SkipsDialogs(std::int16_t kind) { return kind == kMotionCameraTrack || kind == kMotionBoujou; }

std::int16_t TitleEntry(std::int16_t kind) {
  switch (kind) {
    case kMotionBVA: return 3;
    case kMotionBVH: return 2;
    case kMotionTWA:
    case kMotionUnread: return 4;
    case kMotionDisabled: return 5;
    default: return 1;
  }
}

// The tracks the matching looked for: an "End Site" leaf is skipped and never
// matched, and is no track of the user's.
bool Unmatched(const MotionImportObject& o) {
  // Either flag is enough to drop a track, and so is an empty name, which would give a blank line
  // in the list.
  return !(o.flags & (kMotionObjectMatched | kMotionObjectSkipped)) && o.name.Length() != 0;
}

class DFWModalMotionImport : public DFWModalBase {
 public:
  DFWModalMotionImport() : DFWModalBase(kMotionImportLayout) {}

  void SetValues(const MotionImportState& s, bool elementProduced) {
    for (int i = 0; i < kMotionExpressionCount; ++i) {
      names_[i] = s.expressions[i];
      FWSetEditTextString(this, kMotionImportNames[i], names_[i], nullptr);
    }
    FWSetEditTextLong(this, kMotionImportStart, s.firstFrame + gProjectTime.frameNumberOffset, nullptr);
    FWDynamicString text;
    text.SetFloat(s.frameTime, 0, std::int16_t(FWGetDecimalPlaces()), true);
    Dialog_SetControlText(this, kMotionImportFrameTime, text, nullptr);
    text.SetNumber(s.frameCount);
    Dialog_SetControlText(this, kMotionImportFrameCount, text, nullptr);
    FWSetCheckBoxValue(this, kMotionImportOrders, (s.options & kMotionApplyOrders) != 0, nullptr);
    FWSetCheckBoxValue(this, kMotionImportAdjust, (s.options & kMotionMirrorRoot) != 0, nullptr);
    FWSetRadioButtonSetValue(this, kMotionImportConvert, (s.options & kMotionConvertRotations) ? 1 : 0, nullptr);
    // The rotation choices matter only when some element turns in another
    // order than its track.
    if (!(s.options & kMotionOrdersDiffer)) {
      Dialog_SetControlActive(this, kMotionImportOrders, false);
      Dialog_SetControlActive(this, kMotionImportConvert, false);
    }
    if (!elementProduced) Dialog_SetControlActive(this, kMotionImportAdjust, false);
    text.SetFromStringList(kMotionImportTexts, TitleEntry(s.kind));
    Dialog_SetControlText(this, kMotionImportTitle, text, nullptr);
  }

  void Take(MotionImportState& s, bool elementProduced) const {
    for (int i = 0; i < kMotionExpressionCount; ++i) s.expressions[i] = names_[i];
    s.firstFrame = start_ - gProjectTime.frameNumberOffset;
    if (s.options & kMotionOrdersDiffer) {
      s.options = WithBit(s.options, kMotionApplyOrders, applyOrders_);
      // Button 1 sets convert and clears take-file-orders, and button 0 does the reverse, so these
      // lines never leave both bits set.
      s.options = WithBit(s.options, kMotionConvertRotations, convert_ == 1);
      s.options = WithBit(s.options, kMotionTakeFileOrders, convert_ == 0);
    }
    if (elementProduced) s.options = WithBit(s.options, kMotionMirrorRoot, adjust_);
  }

  // A name field left empty gets its name back.
  void HandleControl(FWView* view) override {
    // A null view or any other control gives -1 and goes to the base class; a name field is
    // handled here alone.
    const int slot = view ? NameSlot(view->GetItemId()) : -1;
    if (slot < 0) {
      DFWModalBase::HandleControl(view);
      return;
    }
    TakeName(slot);
  }

 private:
  static int NameSlot(std::int32_t id) {
    // The ids have gaps, so the slot is the position in the table: id 10 gives slot 3, and id 9
    // gives -1.
    const auto* at = std::find(std::begin(kMotionImportNames), std::end(kMotionImportNames), id);
    return at == std::end(kMotionImportNames) ? -1 : int(at - std::begin(kMotionImportNames));
  }
  void TakeName(int slot) {
    FWDynamicString typed;
    FWGetEditTextString(this, kMotionImportNames[slot], typed);
    // An empty field never overwrites names_; it is refilled from it instead.
    if (typed.Length() != 0) names_[slot] = typed;
    else FWSetEditTextString(this, kMotionImportNames[slot], names_[slot], nullptr);
  }
  bool AcceptOK(FWView*) override {
    // OK reads every name field again; one that is empty keeps the name in names_, without the
    // field being refilled.
    for (int i = 0; i < kMotionExpressionCount; ++i) {
      FWDynamicString typed;
      FWGetEditTextString(this, kMotionImportNames[i], typed);
      if (typed.Length() != 0) names_[i] = typed;
    }
    std::int32_t shown = 0;
    Dialog_GetIntField(this, kMotionImportStart, kNotNegative, shown, nullptr);
    // Still the shown number; Take removes the frame offset, so an offset of 1 turns 1 back into
    // 0.
    start_ = shown;
    applyOrders_ = FWGetCheckBoxValue(this, kMotionImportOrders);
    adjust_ = FWGetCheckBoxValue(this, kMotionImportAdjust);
    convert_ = FWGetRadioButtonSetValue(this, kMotionImportConvert);
    return true;
  }

  FWStr<255> names_[kMotionExpressionCount];
  std::int32_t start_ = 1, convert_ = 0;
  bool applyOrders_ = false, adjust_ = false;
};

class DFWModalUnmatchedMotion : public DFWModalBase {
 public:
  DFWModalUnmatchedMotion() : DFWModalBase(kUnmatchedMotionLayout) {
    list_ = FWFindControl<ListBox>(this, kUnmatchedMotionList);
    // Throwing here means a constructed dialog has its list, so FillList needs no test.
    // AskUnmatchedMotion catches the exception and reports it.
    if (!list_) throw FWException("the track list is missing");
    list_->SetFlags(list_->GetFlags() | kListOptions);
  }
  void FillList(const MotionImportState& s) {
    list_->RemoveAllItems();
    for (const MotionImportObject& o : s.objects)
      if (Unmatched(o)) list_->AddItem(o.name, 0, nullptr);
  }

 private:
  ListBox* list_ = nullptr;
};

class DFWModalMotionObject : public DFWModalBase {
 public:
  DFWModalMotionObject() : DFWModalBase(kMotionObjectLayout) {}
  void SetChoice(std::int32_t choice) {
    // Choice answers this value until OK replaces it with the selected button.
    choice_ = choice;
    FWSetRadioButtonSetValue(this, kMotionObjectChoice, choice, nullptr);
  }
  std::int32_t Choice() const { return choice_; }

 private:
  bool AcceptOK(FWView*) override {
    choice_ = FWGetRadioButtonSetValue(this, kMotionObjectChoice);
    return true;
  }
  std::int32_t choice_ = 0;
};

}  // namespace

bool AskUnmatchedMotion(const MotionImportState* state) {
  if (!state || std::none_of(state->objects.begin(), state->objects.end(), Unmatched)) return true;
  // Declared outside the try so that the arrow cursor is still in force while a failure is
  // reported.
  UserCursorScope arrow(1);
  try {
    DFWModalUnmatchedMotion dialog;
    dialog.FillList(*state);
    const bool ok = dialog.RunModal() != 0;
    // The closing notice must go out while the dialog still exists, before the end of the try
    // block destroys it.
    Dependable::Changed(&dialog, kClosingMessage);
    return ok;
  } catch (FWException& e) {
    FWReportException(e);
  } catch (...) {
  }
  return false;
}

bool AskForMotionObject(MotionImportState& state) {
  // The skip test comes first because these kinds are not in HasDialogs and would otherwise get
  // false.
  if (SkipsDialogs(state.kind)) return true;
  if (!HasDialogs(state.kind)) return false;
  // boneMode doubles as the button number, with no shift in either direction.
  return RunModalAsk<DFWModalMotionObject>([&](DFWModalMotionObject& d) { d.SetChoice(state.boneMode); },
                                           [&](DFWModalMotionObject& d) { state.boneMode = d.Choice(); });
}

bool AskForMotionImportOptions(MotionImportState& state, bool elementProduced) {
  if (SkipsDialogs(state.kind)) return true;
  if (!HasDialogs(state.kind)) return false;
  // Both steps must get the same elementProduced: when it is false, SetValues dims the mirror box
  // and Take keeps the mirror bit as it was.
  return RunModalAsk<DFWModalMotionImport>(
      [&](DFWModalMotionImport& d) { d.SetValues(state, elementProduced); },
      [&](DFWModalMotionImport& d) { d.Take(state, elementProduced); });
}
