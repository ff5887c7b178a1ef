/*
 * Edits a copy of the preferences in a modal dialog and puts it into effect on OK. Preferences_Run
 * builds the dialog and keeps it for later runs; LoadSettings fills edit_ from the current record,
 * with before_ as the copy to compare with. Number fields reach edit_ through HandleControl, the
 * other controls through DoControl, largely by lookup in the item tables. GetOKResult then has
 * ApplySettings copy edit_ into the shared record and post changes for what differs. The number of
 * decimals takes effect while the dialog is still open, so CancelSettings has to put it back.
 */
#include "animator/shell/preferences_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/dialog_settings.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/preferences_items.h"
#include "animator/shell/prefs_file.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/tw_dialog.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/small_settings.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"
#include "framework/draw/disk_image.h"
#include "framework/file_dialogs.h"
#include "framework/platform_utilities.h"
#include "framework/text_dialogs.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kQuestionList = 25103;
constexpr std::int16_t kDefaultsQuestion = 20;
constexpr std::int16_t kPromptList = 25126;
constexpr std::int16_t kImportFolderPrompt = 16;
constexpr std::int16_t kOutputFolderPrompt1 = 14;
constexpr std::int16_t kOutputFolderPrompt2 = 15;
// The location mode of the output folder popups that is a folder the user chose.
constexpr std::int16_t kOutputUserFolder = 4;
constexpr std::uint32_t kMaskDecimals = 0x7FFFF0FFu;
constexpr std::uint32_t kMaskViews = 0x7FFFFF00u;
constexpr std::uint32_t kMaskScene = 0x7FFFF000u;
constexpr std::int32_t kViewsKind = 4;
constexpr double kSmallestRate = 0.0001;
constexpr double kSmallestGridValue = 1e-10;
// In the order of the size popup's entries, so a position here is also a popup index. kFontOther
// must equal the number of sizes: index 6, just past the 18, is the entry that asks for a size.
constexpr std::int32_t kFontSizes[] = {9, 10, 12, 14, 16, 18};
constexpr std::int32_t kFontOther = 6;

// Owned here: Preferences_Run sets it and the destructor clears it, so after a deletion the next
// run builds a new dialog.
DFWModalPreference* gDialog = nullptr;
PreferencesFolderChooser gChooser;

void Post(std::int32_t code, std::intptr_t object, std::uint32_t mask) {
  Element_PostChange(code, ChangeNumber(object), mask);
}

bool Ask(std::int16_t list, std::int16_t item) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return false;
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return feedback->AskYesNo(text);
}

// A real with at most the program's decimals, without trailing zeros.
void ShowReal(FWWindow* window, std::int32_t id, double value) {
  const int decimals = std::clamp(FWGetDecimalPlaces(), 0, 12);
  // The largest double has 309 digits before the point; with a sign, the point, 12 decimals and
  // the closing null that makes 324 characters, so 400 are enough.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string shown(text);
  // Zeros may go only after a point: with 0 decimals 100 stays 100. With three, 2.500 becomes 2.5
  // and 3.000 becomes 3, while -0.0001 is printed as -0.000, shrinks to -0 and ends as 0.
  if (shown.find('.') != std::string::npos) {
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
  }
  if (shown == "-0") shown = "0";
  FWSetEditTextString(window, id, FWDynamicString(shown.c_str()), nullptr);
}

// Accepts the "other" text size: a whole number from 9 to 20.
class FontSizeValidator : public FWTextValidator {
 public:
  bool IsValid(const FWString& text) override {
    const std::string s(text.Data(), text.Length());
    // At most two digits keeps std::stoi from overflowing, and the empty text it would throw on is
    // refused first. "09" passes as 9.
    if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::stoi(s);
    return n >= 9 && n <= 20;
  }
};

}  // namespace

void Preferences_SetFolderChooser(PreferencesFolderChooser chooser) { gChooser = std::move(chooser); }

bool Preferences_ChooseFolder(const Atlas::FS_Locator& initial, const FWString& prompt, Atlas::FS_Locator& chosen) {
  if (gChooser) return gChooser(initial, prompt, chosen);
  return FD_ChooseFolder(initial, prompt.CString(), chosen);
}

DFWModalPreference::DFWModalPreference() {
  folderFound_ = DiskImage::Acquire(kFolderFoundIcon, Atlas::MakeFourCC("cicn"));
  folderMissing_ = DiskImage::Acquire(kFolderMissingIcon, Atlas::MakeFourCC("cicn"));
}

DFWModalPreference::~DFWModalPreference() {
  DiskImage::Release(folderFound_);
  DiskImage::Release(folderMissing_);
  if (gDialog == this) gDialog = nullptr;
}

bool DFWModalPreference::Build() {
  try {
    if (!Create(nullptr, kPreferencesLayout)) return false;
  } catch (const std::exception&) {
    return false;
  }
  FWDynamicString title("Preferences");
  SetTitle(title, true);
  // The layout gives the buttons their titles, not where the titles go.
  PreorderTraversal<FWView> walk(ViewMngr().GetViewTree());
  for (FWView* v = walk.First(); v; v = walk.Next())
    if (auto* button = dynamic_cast<PushButton*>(v)) button->Layout();
  return true;
}

void DFWModalPreference::FieldName(std::int32_t id, FWString& out) {
  const PreferencesNumberField* field = Preferences_NumberField(id);
  GetIndStringToFWString(out, kPreferencesFieldNames, field ? kPreferencesFieldNamesBefore + field->name : 0);
}

// Starts an edit from the program's present state, so what an earlier, cancelled run left in the
// members is dropped. Defaults calls it too, which makes the reset values the ones to compare
// with.
void DFWModalPreference::LoadSettings() {
  Prefs_GatherRecord();
  edit_ = Prefs_Record();
  const ProjectState& project = Project_State();
  edit_.searchPaths.SetProjectFolderFromFile(project.open ? &project.locator : nullptr);
  before_ = edit_;
  framesPerSecond_ = framesBefore_ = gProjectTime.framesPerSecond;
  decimalsBefore_ = edit_.numbers.decimals;
  LoadMinimumFontSize(fontOff_, fontSize_);
  // A size of 14 is found at index 3; 11 is not in the list and stays at the "other" entry.
  fontChoice_ = kFontOther;
  for (std::int32_t i = 0; i < kFontOther; ++i)
    if (kFontSizes[i] == fontSize_) fontChoice_ = i;
  otherFontSize_ = fontSize_;
  ShowValues();
  FillPathList();
}

void DFWModalPreference::ShowNumberFields() {
  for (const PreferencesNumberField& f : Preferences_NumberFields()) {
    const double value = f.get(edit_);
    if (f.integer)
      FWSetEditTextLong(this, f.id, Preferences_Whole(value), nullptr);
    else
      ShowReal(this, f.id, value);
  }
  // The window size shows 0 as 12.
  if (edit_.framework.sizeValue == 0) FWSetEditTextLong(this, kItemFrameworkSize, 12, nullptr);
  ShowReal(this, kItemFramesPerSecond, framesPerSecond_);
}

// Puts the members into the controls, for LoadSettings and again for ApplyPreset, so a value must
// be in its member before this runs. The path list is not filled here; LoadSettings does that
// afterwards.
void DFWModalPreference::ShowValues() {
  ShowNumberFields();
  for (const PreferencesCheckBox& c : Preferences_CheckBoxes()) FWSetCheckBoxValue(this, c.id, c.get(edit_), nullptr);
  for (const PreferencesPopup& p : Preferences_Popups()) FWSetPopupValue(this, p.id, p.get(edit_), nullptr);
  FWSetRadioButtonSetValue(this, kItemSolver, edit_.ik.solver, nullptr);
  FWSetCheckBoxValue(this, kItemFontOff, fontOff_, nullptr);
  FWSetPopupValue(this, kItemFontSize, fontChoice_, nullptr);
  Dialog_SetControlActive(this, kItemFontSize, !fontOff_);
  FWDynamicString folder(edit_.sceneImport.contentFolder.PathString().c_str());
  FWSetStaticTextString(this, kItemImportFolder, folder, nullptr);
  ShowKeyChoice3();
  ShowPresetMatch();
  FWSetPopupValue(this, kItemPathKind, Paths().CurrentKind(), nullptr);
  FWSetPopupValue(this, kItemOutputFolder1, edit_.outputFolders.mode1 - 1, nullptr);
  FWSetPopupValue(this, kItemOutputFolder2, edit_.outputFolders.mode2 - 1, nullptr);
}

// Entries 0 to 2 just set modes 1 to 3 and leave the stored folder as it is. Entry 3, mode 4, asks
// for a folder first, and neither mode nor folder changes unless one is chosen.
void DFWModalPreference::ChooseOutputFolder(std::int32_t id, std::int32_t index) {
  const bool first = id == kItemOutputFolder1;
  std::int16_t& mode = first ? edit_.outputFolders.mode1 : edit_.outputFolders.mode2;
  Atlas::FS_Locator& folder = first ? edit_.outputFolders.folder1 : edit_.outputFolders.folder2;
  if (index < 0 || index >= kOutputUserFolder) return;
  if (index + 1 == kOutputUserFolder) {
    FWDynamicString prompt;
    GetIndStringToFWString(prompt, kPromptList, first ? kOutputFolderPrompt1 : kOutputFolderPrompt2);
    Atlas::FS_Locator chosen;
    if (!Preferences_ChooseFolder(folder, prompt, chosen)) {
      FWSetPopupValue(this, id, mode - 1, nullptr);  // the previous entry
      return;
    }
    chosen.SetKind(0);
    folder = chosen;
  }
  mode = std::int16_t(index + 1);
}

void DFWModalPreference::ShowKeyChoice3() {
  if (auto* box = FWFindControl<PictureBox>(this, kItemKeyChoice3Picture))
    box->SetPicture(edit_.keys.keyChoice3 != 0 ? kPictureUnlocked : kPictureLocked);
}

// Works back from the settings to the preset popup: 1 or 2 when they fit, else 0. It has to run
// after a change to a setting tested here; the item tables mark theirs with affectsPreset.
void DFWModalPreference::ShowPresetMatch() {
  const PrefsViewDisplay& d = edit_.viewDisplay;
  const double limit = edit_.redraw.redrawLimit, interrupt = edit_.redraw.interruptTime;
  std::int32_t preset = 0;
  // Preset 1 is recognised with the interrupt time above 0.01, so its own
  // value of 0.5 counts.
  if (d.optionB && d.optionD && d.displayMode == 3 && d.displayQuality == 2 && !d.optionE && limit > 0 &&
      interrupt > 0.01)
    preset = 1;
  else if (!d.optionB && !d.optionD && d.displayQuality == 2 && d.optionE && limit == 0 && interrupt > 0.01)
    preset = 2;
  FWSetPopupValue(this, kItemPreset, preset, nullptr);
}

// Writes the preset's values into edit_, then ShowValues brings the controls in line and its
// ShowPresetMatch finds the same preset again: preset 2 sets a limit of 0 and an interrupt time of
// 1.0, which pass its test. Entry 0 changes nothing.
void DFWModalPreference::ApplyPreset(std::int32_t preset) {
  PrefsViewDisplay& d = edit_.viewDisplay;
  if (preset != 1 && preset != 2) return;
  const bool first = preset == 1;
  d.optionB = d.optionD = first;
  d.displayMode = first ? 3 : 9;
  d.displayQuality = 2;
  d.optionE = !first;  // popup 151 shows index 0 when on
  edit_.redraw.redrawLimit = first ? 1.0 : 0.0;
  edit_.redraw.interruptTime = first ? 0.5 : 1.0;
  ShowValues();
}

// Reads one number field into edit_, or into framesPerSecond_ for the rate, and corrects the field
// when another value is kept. True does not prove a difference: the rate gives true even when it
// is the same as before.
bool DFWModalPreference::ReadNumberField(std::int32_t id) {
  if (id == kItemFramesPerSecond) {
    double rate = framesPerSecond_;
    Dialog_GetFloatField(this, id, 1, rate, nullptr);
    // A frame lasts 1/rate seconds, which a rate of 0 cannot give, so 0.0001 is kept instead.
    if (rate == 0) {
      rate = kSmallestRate;
      ShowReal(this, id, rate);
    }
    framesPerSecond_ = rate;
    return true;
  }
  const PreferencesNumberField* f = Preferences_NumberField(id);
  if (!f) return false;
  FWDynamicString name;
  FieldName(id, name);
  double value = f->get(edit_);
  if (id == kItemFrameworkSize && value == 0) value = 12;  // what the field shows
  bool stored;
  if (f->integer) {
    std::int32_t whole = Preferences_Whole(value);
    stored = f->ranged ? Dialog_GetRangedIntField(this, id, f->rule, whole, std::int32_t(f->minimum),
                                                  std::int32_t(f->maximum), whole, name, nullptr)
                       : Dialog_GetIntField(this, id, f->rule, whole, nullptr);
    value = whole;
  } else {
    stored = f->ranged ? Dialog_GetRangedFloatField(this, id, f->rule, value, f->minimum, f->maximum, value, name,
                                                    nullptr)
                       : Dialog_GetFloatField(this, id, f->rule, value, nullptr);
  }
  // Leaving the shown 12 alone keeps the stored 0; without this test, just passing through the
  // field would turn the 0 into 12.
  if (id == kItemFrameworkSize && value == 12 && f->get(edit_) == 0) return false;
  // A typed 2.5 becomes 1 in the field and in the setting; stored is set so that the cut value
  // counts as an entry below.
  if (id == kItemHueStep && value > 1) {
    value = 1;
    ShowReal(this, id, value);
    stored = true;
  }
  if (!stored && value == f->get(edit_)) return false;
  f->set(edit_, value);
  // A number the setting's type cannot hold was held to its range: show what is kept.
  // (A single-precision setting's rounding is not a change.)
  const double kept = f->get(edit_);
  // A float setting given 0.1 keeps about 0.1000000015, off by 1.5e-9 where 1e-7 is allowed, so
  // the field stays as typed.
  if (f->integer ? kept != value : std::abs(kept - value) > std::abs(value) * 1e-6) {
    if (f->integer)
      FWSetEditTextLong(this, id, Preferences_Whole(kept), nullptr);
    else
      ShowReal(this, id, kept);
  }
  return true;
}

// Number fields are read here and the rest goes to DoControl. The rate is named apart because it
// is kept in framesPerSecond_, not in edit_.
void DFWModalPreference::HandleControl(FWView* view) {
  auto* field = dynamic_cast<EditText*>(view);
  const std::int32_t id = view ? view->GetItemId() : 0;
  if (!field || (id != kItemFramesPerSecond && !Preferences_NumberField(id))) {
    DoControl(view);
    return;
  }
  const bool changed = ReadNumberField(id);
  if (id == kItemRedrawLimit || id == kItemInterruptTime) ShowPresetMatch();
  // Applied at once, since ShowReal formats with the program's number of decimals. The fields are
  // then written again from edit_: 0.126, shown as 0.13 with two decimals, reads 0.126 with three.
  if (changed && id == kItemDecimals) {
    Dialog_SetDecimals(edit_.numbers.decimals);
    ShowNumberFields();
    Post(kChangeShowInEditor, 0, kMaskDecimals);
  }
}

bool DFWModalPreference::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t id = view ? view->GetItemId() : 0;
  if (!view || FWIsOKButton(control) || FWIsCancelButton(control)) return FWModalDialog::DoControl(control);
  if (const PreferencesCheckBox* c = Preferences_CheckBox(id)) {
    c->set(edit_, FWGetCheckBoxValue(this, id, view));
    if (c->affectsPreset) ShowPresetMatch();
    return true;
  }
  if (const PreferencesPopup* p = Preferences_Popup(id)) {
    const std::int32_t index = FWGetPopupValue(this, id, view);
    if (index < 0) return true;
    p->set(edit_, index);
    // This key code goes with a keyInt4 of 0, which the box shows as ticked. It works one way:
    // choosing another code later leaves the box as it is.
    if (id == kItemKeyCode && edit_.keys.keyCode == kKeyCodeNoSpeed) {
      edit_.keys.keyInt4 = 0;
      FWSetCheckBoxValue(this, kItemNoSpeedCurves, true, nullptr);
    }
    if (id == kItemKeyChoice3) ShowKeyChoice3();
    if (p->affectsPreset) ShowPresetMatch();
    return true;
  }
  switch (id) {
    case kItemPreset: ApplyPreset(FWGetPopupValue(this, id, view)); return true;
    case kItemCurrentRate:
      framesPerSecond_ = gProjectTime.framesPerSecond;
      ShowReal(this, kItemFramesPerSecond, framesPerSecond_);
      return true;
    // The picture and the popup show one value: a click here flips it and moves the popup, and a
    // choice in the popup changes the picture.
    case kItemKeyChoice3Picture:
      edit_.keys.keyChoice3 = edit_.keys.keyChoice3 != 0 ? 0 : 1;
      FWSetPopupValue(this, kItemKeyChoice3, edit_.keys.keyChoice3, nullptr);
      ShowKeyChoice3();
      return true;
    case kItemSolver: edit_.ik.solver = FWGetRadioButtonSetValue(this, id, view); return true;
    case kItemFontOff:
      fontOff_ = FWGetCheckBoxValue(this, id, view);
      Dialog_SetControlActive(this, kItemFontSize, !fontOff_);
      return true;
    case kItemFontSize: ChooseFontSize(FWGetPopupValue(this, id, view)); return true;
    case kItemImportFolderButton: {
      FWDynamicString prompt;
      GetIndStringToFWString(prompt, kPromptList, kImportFolderPrompt);
      Atlas::FS_Locator chosen;
      if (Preferences_ChooseFolder(edit_.sceneImport.contentFolder, prompt, chosen)) {
        chosen.SetKind(0);
        edit_.sceneImport.contentFolder = chosen;
        FWDynamicString folder(chosen.PathString().c_str());
        FWSetStaticTextString(this, kItemImportFolder, folder, nullptr);
        Dialog_InvalidateControl(this, kItemImportFolder);
      }
      return true;
    }
    case kItemDefaults: Defaults(); return true;
    case kItemOutputFolder1:
    case kItemOutputFolder2: ChooseOutputFolder(id, FWGetPopupValue(this, id, view)); return true;
    case kItemPathKind:
      Paths().SetCurrentKind(FWGetPopupValue(this, id, view));
      FillPathList();
      return true;
    case kItemPathList: PathListNotice(PathList()); return true;
    case kItemPathRecursive: SetSelectedRecursive(FWGetCheckBoxValue(this, id, view)); return true;
    case kItemPathBase: ChangeSelectedBase(FWGetPopupValue(this, id, view)); return true;
    case kItemPathAdd: AddPath(); return true;
    case kItemPathEdit: EditPath(); return true;
    case kItemPathRemove: RemovePaths(); return true;
    default: return FWModalDialog::DoControl(control);
  }
}

// Takes a listed size directly or asks for another. fontChoice_ changes only once there is an
// answer, so after a cancel it still names the entry to go back to.
void DFWModalPreference::ChooseFontSize(std::int32_t index) {
  if (index >= 0 && index < kFontOther) {
    fontChoice_ = index;
    fontSize_ = std::uint8_t(kFontSizes[index]);
    return;
  }
  FWDynamicString text(std::to_string(otherFontSize_).c_str());
  FontSizeValidator validator;
  FWGetTextDlog ask("Text Size:", text, &validator);
  if (ask.RunModal() == 0) {
    FWSetPopupValue(this, kItemFontSize, fontChoice_, nullptr);  // the previous choice
    return;
  }
  fontChoice_ = kFontOther;
  otherFontSize_ = std::stoi(std::string(text.Data(), text.Length()));
  fontSize_ = std::uint8_t(otherFontSize_);
}

// The reset reaches the program at once rather than on OK, and LoadSettings makes it the new
// starting point, so a later Cancel does not bring the old values back.
void DFWModalPreference::Defaults() {
  if (!Ask(kQuestionList, kDefaultsQuestion)) return;
  Preferences_ResetAll(FWIsKeyDown(FWKey::kF1) != 0);
  LoadSettings();
}

std::uint8_t DFWModalPreference::GetOKResult(FWView*) {
  // Has to come before ApplySettings, which copies edit_ as it stands; an entry delivered later
  // would miss the copy.
  FlushPendingControl();
  return ApplySettings() ? 1 : 0;
}

// Makes edit_ the program's record and posts what changed. The comparisons read before_, so it is
// replaced only at the end. The preferences file is written later, by PreferencesMenu_Command,
// once Preferences_Run has returned true.
bool DFWModalPreference::ApplySettings() {
  PreferencesRecord& r = edit_;
  // A grid distance of exactly 0 becomes 1e-10 before the record is replaced, so no zero spacing
  // or extent is passed on.
  for (PrefsVector* v : {&r.grid.spacing, &r.grid.majorSpacing, &r.grid.snapSpacing})
    for (double& d : *v)
      if (d == 0) d = kSmallestGridValue;
  if (r.grid.extent == 0) r.grid.extent = kSmallestGridValue;
  for (PrefsColor* c : {&r.grid.colour1, &r.grid.colour2, &r.grid.colour3, &r.colours[3], &r.colours[9]}) c->a = 0;

  const PrefsViewDisplay &was = before_.viewDisplay, &now = r.viewDisplay;
  const bool displayChanged = was.optionA != now.optionA || was.displayMode != now.displayMode ||
                              was.displayQuality != now.displayQuality || was.optionB != now.optionB ||
                              was.optionD != now.optionD || was.optionE != now.optionE ||
                              before_.interfaceOptions.flagC != r.interfaceOptions.flagC;
  const bool frameworkChanged = before_.framework != r.framework || before_.colours[2] != r.colours[2];

  Prefs_Record() = r;
  Prefs_ApplyRecord();
  SaveMinimumFontSize(fontOff_, fontSize_);

  // The rate belongs to the project's time and not to the record, so it is carried over by itself,
  // and only when it was changed.
  if (framesPerSecond_ != framesBefore_) {
    gProjectTime.framesPerSecond = framesPerSecond_;
    Post(kChangeSnapTime, 0, 0xFFFFFu);
    Post(kChangeLayoutSelection, 3, kMaskScene);
  }
  if (r.keys.keyInt1 != before_.keys.keyInt1) {
    Post(kChangeRedrawViews, kViewsKind, kMaskViews);
    Post(kChangeTimingPalette, 0, kMaskScene);
  }
  if (r.render.real != before_.render.real) Post(kChangeRefreshDialog, 408, kMaskDecimals);
  if (displayChanged) {
    TWDialog_SetAllPreviewFlag(now.optionB ? 1 : 0);
    TWDialog_SetAllPreviewMode(now.displayMode);
    TWDialog_SetAllPreviewAction(now.displayQuality);
    Post(kChangeRedrawViews, 0, kMaskViews);
    Post(kChangeRebuildDialogs, 3, ChangeCode_DefaultMask(kChangeRebuildDialogs));
    Post(kChangeRebuildDialogs, 5, ChangeCode_DefaultMask(kChangeRebuildDialogs));
  }
  if (frameworkChanged) Post(kChangeRedrawViews, kViewsKind, kMaskViews);
  before_ = r;
  framesBefore_ = framesPerSecond_;
  decimalsBefore_ = r.numbers.decimals;
  return true;
}

// Of the values edited in the controls, the decimals are the one HandleControl applies early, so
// they are put back here and the change is posted again.
void DFWModalPreference::CancelSettings() {
  if (FWGetDecimalPlaces() == decimalsBefore_) return;
  Dialog_SetDecimals(decimalsBefore_);
  Post(kChangeShowInEditor, 0, kMaskDecimals);
}

DFWModalPreference* Preferences_Dialog() { return gDialog; }

void Preferences_Destroy() { delete gDialog; }

// True only on OK; Cancel, a failed build and an exception give false, and the caller then writes
// nothing.
bool Preferences_Run() {
  try {
    DFWModalPreference* dialog = gDialog;
    {
      BusyCursorScope busy;
      if (!dialog) {
        // The unique_ptr frees a dialog whose Build failed; gDialog is set only after success, so
        // the next run tries again.
        auto made = std::make_unique<DFWModalPreference>();
        if (!made->Build()) return false;
        dialog = gDialog = made.release();
      }
      dialog->LoadSettings();
    }
    const bool ok = dialog->RunModal() != 0;
    if (!ok) dialog->CancelSettings();
    return ok;
  } catch (...) {
    // The dialog may have stopped halfway through an edit, so it is dropped rather than reused;
    // deleting null is harmless when none was kept.
    delete gDialog;
    return false;
  }
}
