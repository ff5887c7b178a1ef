/*
 * Builds the File menu and keeps the application pointer that its callbacks work through. The
 * update callbacks rewrite a label from the state at that moment; the action callbacks pass the
 * choice to the application, the settings dialog or the event dispatcher. InstallFrontEndMenu has
 * to run before FrontEndFileMenu has a menu to return.
 */
#include "front_end/front_end_menu.h"

#include "framework/event_dispatcher.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "front_end/cam_app.h"
#include "front_end/render_run.h"
#include "front_end/settings_dialog.h"

namespace Radeda {

namespace {

Cam_App* gApp = nullptr;
FWOpMenu* gFile = nullptr;

enum Command : std::int32_t { kPause = 1, kHide, kSeparator1, kSettings, kSeparator2, kQuit };
constexpr std::uint16_t kControlModifier = 0x0100;
constexpr const char* kSeparatorText = "-----------";

std::int32_t UpdatePause(FWUserOp* item) {
  item->SetText(IsPaused() ? "Resume" : "Pause");
  return 0;
}
std::int32_t DoPause(FWUserOp*) {
  if (gApp) gApp->TogglePause();
  return 0;
}
std::int32_t UpdateHide(FWUserOp* item) {
  // Without an application or a main window this is false, so the item reads "Show Window".
  const bool shown = gApp && gApp->MainWindow() && gApp->MainWindow()->IsVisible();
  item->SetText(shown ? "Hide Window" : "Show Window");
  return 0;
}
std::int32_t DoHide(FWUserOp*) {
  if (gApp) gApp->ToggleWindow();
  return 0;
}
std::int32_t DoSettings(FWUserOp*) {
  RunSettingsDialog();
  return 0;
}
std::int32_t DoQuit(FWUserOp*) {
  FWGetEventDispatcher()->Quit();
  return 0;
}

}  // namespace

void InstallFrontEndMenu(Cam_App* app) {
  gApp = app;
  auto* root = new FWOpMenu("Root", 0, kOpSubMenu);
  gFile = new FWOpMenu("File", 128, 0);
  // The last two arguments are the update and the action callback; an item with a fixed label
  // passes nullptr for the update.
  gFile->AppendItem(new FWOpItem("Pause", kPause, 0, 0, 0, UpdatePause, DoPause));
  gFile->AppendItem(new FWOpItem("Hide Window", kHide, 0, 0, 0, UpdateHide, DoHide));
  gFile->AppendItem(new FWOpItem(kSeparatorText, kSeparator1, kOpSeparator));
  gFile->AppendItem(new FWOpItem("Settings...", kSettings, 0, 0, 0, nullptr, DoSettings));
  gFile->AppendItem(new FWOpItem(kSeparatorText, kSeparator2, kOpSeparator));
  gFile->AppendItem(new FWOpItem("Quit", kQuit, 0, 0, 0, nullptr, DoQuit, nullptr, 'Q', kControlModifier));
  root->AppendItem(gFile);
  FWGetMenuMgr()->SetRoot(root);
}

FWOpMenu* FrontEndFileMenu() { return gFile; }

}  // namespace Radeda
