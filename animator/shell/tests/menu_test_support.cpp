/*
 * Sets up and removes the program's menus for tests and gives them short ways to update, query and
 * run an item. An item is found by its command number and updated before its flags are read, since
 * stale flags would show an earlier state. LayerWindow supplies a shown window in a chosen layer
 * for tests that need a focused text field.
 */
#include "animator/shell/tests/menu_test_support.h"

#include "animator/files/project_state.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "framework/controls/edit_text.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"

namespace shell_test {

void ProgramMenus_Install(MenuStateDouble* state) {
  new FWApp;
  MenuState::Install(state);
  FileMenu_Install();
  // A failed ASSERT_TRUE returns only from this function; the calling SetUp carries on.
  ASSERT_TRUE(App_InstallMenus());
}

void ProgramMenus_Remove() {
  MenuState::Install(nullptr);
  App_ResetMenuDispatch();
}

void MenuTest::SetUp() {
  ShellTest::SetUp();
  Project_State() = ProjectState();
  ProgramMenus_Install(&state);
}

void MenuTest::TearDown() {
  ProgramMenus_Remove();
  Project_State() = ProjectState();
  ShellTest::TearDown();
}

bool RunIfEnabled(std::int16_t menu, std::int16_t item) {
  // Null means disabled or not found, so both give false and nothing runs.
  FWUserOp* op = App_FindEnabledCommand(menu, item);
  if (!op) return false;
  App_RunMenuCommand(op);
  return true;
}

LayerWindow::LayerWindow(std::int32_t layer) : FWWindow(layer) {
  CreateInRect(nullptr, FWRect(20, 20, 420, 320));
  ViewMngr().NewViewTree();
  ViewMngr().ShowTree();
  Show();
}

EditText* LayerWindow::FocusedField(const char* text) {
  auto* field = new EditText;
  field->SetWindow(this);
  field->SetItemId(1);
  field->SetFrame(FWRect(10, 10, 200, 26));
  ViewMngr().GetViewTree()->AddLastChild(field);
  field->SetTextC(text);
  // Selects the whole text: "abc" gives 0 to 3.
  field->SetSelection(0, std::int32_t(std::string(text).size()));
  ViewMngr().SetFocusView(field);
  return field;
}

FWUserOp* UpdatedItem(std::int16_t menu, std::int16_t item) {
  FWOpMenu* root = FWGetMenuRoot();
  FWUserOp* op = root ? root->FindByCommand(MenuCommandNumber(menu, item), nullptr) : nullptr;
  if (op) App_MenuUpdate(op);
  return op;
}

bool ItemEnabled(std::int16_t menu, std::int16_t item) {
  FWUserOp* op = UpdatedItem(menu, item);
  // An item the bar lacks counts as disabled.
  return op && !(op->flags & kOpDisabled);
}

FWUserOp* MenuTest::Updated(std::int16_t menu, std::int16_t item) { return UpdatedItem(menu, item); }

bool MenuTest::Enabled(std::int16_t menu, std::int16_t item) { return ItemEnabled(menu, item); }

}  // namespace shell_test
