/*
 * Answers what the scene, the key handling and the rest of the program ask of the shell:
 * preferences, alerts, the beep, error texts and control titles. ShellServices_Install puts two
 * adapter objects into their service slots, through which callers reach this code. Alerts go on to
 * the installed user feedback service and answer 0 when there is none.
 */
#include "animator/shell/app_services.h"

#include "animator/shell/app_command_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "animator/scene/shell_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/error_messages.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"
#include "framework/platform_utilities.h"

namespace {

// The hierarchy bits of new elements are the preferences' ('hier', items 106
// to 110); the other answers wait for their preferences' owners.
class SceneShell : public ShellServices {
 public:
  bool NewElementsAnimated() override { return false; }
  void ShowAlert(int16_t list, int16_t item) override { ShowAlertFromList(kAlertStop, list, item); }
  NewGroupPreferences NewGroupDefaults() override {
    NewGroupPreferences prefs;
    // Read from the preferences record on each call, so a changed setting takes effect with the
    // next group.
    prefs.hierarchyWord = Prefs_Record().hierarchyBits;
    return prefs;
  }
  bool DeformNormals() override { return false; }
  bool ViewsShowOnlySelectedGroups() override { return false; }
  // The camera-view tracking preference: the last 'entr' value.
  bool DragRedrawsCameraView() override { return Prefs_Record().redraw.interactiveRedraw != 0; }
};

// What the application object's keys run.
class KeyCommands : public AppCommandServices {
 public:
  // The leading :: picks the free function; without it this member would call itself without end.
  void App_CancelToolMode(bool restore) override { ::App_CancelToolMode(restore); }
  void App_ClearOneShotTool() override { App_ToolState().oneShot = 0; }
  void App_RunEnabledCommand(std::int16_t menu, std::int16_t item) override {
    App_RunMenuCommand(App_FindEnabledCommand(menu, item));
  }
  // The manual comes with the Help menu.
  void Help_OpenManual() override {}
};

bool gToolTipsEnabled = true;

}  // namespace

bool App_ToolTipsEnabled() { return gToolTipsEnabled; }
void App_SetToolTipsEnabled(bool on) { gToolTipsEnabled = on; }

std::int16_t ShowAlert(std::int16_t kind, const FWString& text) {
  if (kind < kAlertNote || kind > kAlertCaution) return 0;
  UserFeedbackServices* feedback = UserFeedback::Get();
  return feedback ? feedback->ShowAlert(kind, text) : 0;
}

std::int16_t ShowAlertFromList(std::int16_t kind, std::int16_t list, std::int16_t item) {
  // Tested here as well as in ShowAlert, so a bad kind returns before any string is looked up.
  if (kind < kAlertNote || kind > kAlertCaution) return 0;
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return ShowAlert(kind, text);
}

void App_Beep(std::int16_t) { FWBeep(); }

bool App_ErrorText(FWString& text, std::int16_t code) { return Atlas::ErrorMessageForCode(text, code); }

bool App_LocateCompanionByCreator(std::uint32_t) { return false; }
bool App_LocateCompanionsByCreator(std::uint32_t) { return false; }

void ShellServices_Install() {
  // Static, because the slots are handed pointers that must outlive this call; a second call
  // installs the same two objects again.
  static SceneShell shell;
  Shell::Install(&shell);
  static KeyCommands keys;
  AppCommands::Install(&keys);
  Prefs_InstallRenderPreferences();
}

void Control_SetTitle(FWView* control, const FWString& text) {
  // A null control fails every cast and ends in the plain return, so nothing is invalidated. Of
  // the four kinds only the push button gets a Layout call here; the others are just redrawn.
  if (auto* button = dynamic_cast<PushButton*>(control)) {
    button->SetTitle(text);
    button->Layout();
  } else if (auto* box = dynamic_cast<CheckBox*>(control)) {
    box->SetTitle(text);
  } else if (auto* popup = dynamic_cast<Popup*>(control)) {
    popup->SetTitle(text);
  } else if (auto* group = dynamic_cast<Group*>(control)) {
    group->SetTitle(text);
  } else {
    return;
  }
  control->Invalidate();
}
