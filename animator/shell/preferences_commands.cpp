/*
 * Runs the preferences dialog or the reset from the Edit menu, then writes the preferences and
 * reports a failed write. The menu's rules wrap the other edit commands: those get a chosen item
 * first, and what they do not take comes to PreferencesMenu_Command. The running program is
 * changed before the file is, so a failed write leaves the new settings in effect.
 */
#include "animator/shell/preferences_commands.h"

#include <string>

#include "animator/scene/change_queue.h"
#include "animator/shell/app_services.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/preferences_dialog.h"
#include "animator/shell/prefs_file.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/tw_dialog.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/small_settings.h"
#include "base/string_lists.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kAlertNotSaved = 235;
constexpr std::int16_t kQuestionList = 25103;
constexpr std::int16_t kDefaultsQuestion = 20;
constexpr std::int32_t kViewsKind = 4;

std::int16_t ItemOf(const FWUserOp* item) { return std::int16_t(item->command & 0xFFFF); }

}  // namespace

void Prefs_WriteAndReport() {
  std::string reason;
  if (Prefs_Write(&reason)) return;
  Atlas::FS_Locator file;
  Prefs_CurrentLocator(file);
  FWDynamicString text;
  GetIndStringToFWString(text, kAlertList, kAlertNotSaved);
  text.SubstituteParam(FWDynamicString(file.PathString().c_str()), 0);
  text.SubstituteParam(FWDynamicString(reason.c_str()), 1);
  ShowAlert(kAlertStop, text);
}

namespace {

void EditMenu_Update(FWUserOp* item) {
  const std::int16_t n = ItemOf(item);
  // These two need no open project, so they are enabled before the item goes on to the edit
  // commands' own rule.
  if (n == kEditItemPreferences || n == kEditItemResetPreferences) App_EnableMenuItem(item, true);
  EditCommands_Update(item);
}

void EditMenu_Command(std::int16_t, std::int16_t item) {
  if (EditCommands_Run(item)) return;
  PreferencesMenu_Command(item);
}

}  // namespace

void PreferencesMenu_Install() { App_SetMenuRules(kMenuEdit, EditMenu_Update, EditMenu_Command); }

void PreferencesMenu_Command(std::int16_t item) {
  if (item == kEditItemPreferences) {
    if (!Preferences_Run()) return;
    Prefs_WriteAndReport();
    Element_PostChange(kChangeUndoStepClosed, nullptr, ChangeCode_DefaultMask(kChangeUndoStepClosed));
  } else if (item == kEditItemResetPreferences) {
    UserFeedbackServices* feedback = UserFeedback::Get();
    FWDynamicString question;
    GetIndStringToFWString(question, kQuestionList, kDefaultsQuestion);
    // With no feedback service the question cannot be asked, which counts as No.
    if (!feedback || !feedback->AskYesNo(question)) return;
    Preferences_ResetAll(FWIsKeyDown(FWKey::kF1) != 0);
    // No change is posted here, unlike after the dialog, because Preferences_ResetAll posts the
    // same code itself.
    Prefs_WriteAndReport();
  }
}

void Preferences_ResetAll(bool keepValues) {
  if (!keepValues) Prefs_ResetToDefaults();
  ResetMinimumFontSize();
  // Read after the reset, so the previews below get the default values, or the current ones when
  // the values are kept.
  const PrefsViewDisplay& display = Prefs_Record().viewDisplay;
  TWDialog_RestoreAllBounds();
  TWDialog_SetAllPreviewFlag(display.optionB ? 1 : 0);
  TWDialog_SetAllPreviewMode(display.displayMode);
  TWDialog_SetAllPreviewAction(display.displayQuality);
  // The icons go back even when the values are kept, and before their sizes are applied from the
  // record.
  Prefs_Record().icons = PrefsIcons{};
  Prefs_ApplyIconSizes(Prefs_Record().icons);
  Element_PostChange(kChangeRedrawViews, ChangeNumber(kViewsKind), ChangeCode_DefaultMask(kChangeRedrawViews));
  Element_PostChange(kChangeUndoStepClosed, nullptr, ChangeCode_DefaultMask(kChangeUndoStepClosed));
}
