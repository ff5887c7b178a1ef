// The Edit menu's Cut, Copy, Paste and Clear routed along their chain: a
// floating window's text field first, then the layout window in front, then
// the document window's text field; and Undo inside the layout window's text
// field.
#include "animator/shell/edit_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "animator/files/project_state.h"
#include "animator/shell/layout_edit_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/tests/menu_test_support.h"
#include "framework/controls/edit_text.h"
#include "framework/program_clipboard.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

using shell_test::LayerWindow;

class LayoutDouble : public LayoutEditServices {
 public:
  FWWindow* LayoutEdit_Window() override { return window; }
  bool LayoutEdit_TextInUse() override { return textEdited; }
  void LayoutEdit_TextUndo() override { ++textUndos; }
  void LayoutEdit_ShowCurrentValue() override {}
  bool LayoutEdit_CanCopyValues() override { return valuesSelected; }
  // As the layout window does: the copied block goes on the clipboard as a
  // value table, which is what a paste into the window asks for.
  bool LayoutEdit_CopyValues() override {
    ++valueCopies;
    const std::uint8_t table[4] = {};
    PutClipboardData(kValueTableClipType, table, sizeof table);
    return true;
  }
  bool LayoutEdit_PasteValues() override {
    ++valuePastes;
    return true;
  }
  FWWindow* window = nullptr;
  bool textEdited = false;
  bool valuesSelected = false;
  int textUndos = 0;
  int valueCopies = 0;
  int valuePastes = 0;
};

class EditCommandsTest : public shell_test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ClearClipboard();
    PreferencesMenu_Install();
    LayoutEdit::Install(&layout);
    Project_State().open = true;
  }
  void TearDown() override {
    LayoutEdit::Install(nullptr);
    MenuTest::TearDown();
  }
  static std::string Text(EditText* field) {
    FWDynamicString text;
    field->GetText(text);
    return text.CString();
  }
  // Runs the item when enabled; false when it came out disabled.
  static bool Run(std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuEdit, item);
    if (!op) return false;
    App_RunMenuCommand(op);
    return true;
  }
  LayoutDouble layout;
};

TEST_F(EditCommandsTest, TheFloatingTextFieldTakesTheCommandBeforeTheLayoutWindow) {
  auto* document = new LayerWindow(0);
  layout.window = document;
  layout.valuesSelected = true;
  auto* palette = new LayerWindow(1);
  EditText* field = palette->FocusedField("12.5");

  ASSERT_TRUE(Run(kEditItemCopy));
  EXPECT_EQ(layout.valueCopies, 0) << "the floating field copies";
  ASSERT_TRUE(Run(kEditItemCut));
  EXPECT_EQ(Text(field), "");
  EXPECT_EQ(layout.valueCopies, 0);

  // With the field's selection gone the layout window in front copies its
  // values; cut, paste and clear have no layout target here.
  ASSERT_TRUE(Run(kEditItemCopy));
  EXPECT_EQ(layout.valueCopies, 1);
  EXPECT_FALSE(Run(kEditItemCut));
  EXPECT_FALSE(Run(kEditItemClear));
}

TEST_F(EditCommandsTest, CopyGoesToTheLayoutWindowOnlyInFrontAndWithValuesSelected) {
  auto* layoutWindow = new LayerWindow(0);
  layout.window = layoutWindow;
  EXPECT_FALSE(Run(kEditItemCopy)) << "nothing selected";
  EXPECT_FALSE(Run(kEditItemPaste));
  layout.valuesSelected = true;
  ASSERT_TRUE(Run(kEditItemCopy));
  EXPECT_EQ(layout.valueCopies, 1);
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_EQ(layout.valuePastes, 1);

  // Another document window in front takes the layout out of the chain; its
  // own focused field is the last target.
  auto* other = new LayerWindow(0);
  EXPECT_FALSE(Run(kEditItemCopy));
  EditText* field = other->FocusedField("abc");
  ASSERT_TRUE(Run(kEditItemClear));
  EXPECT_EQ(Text(field), "");
  EXPECT_EQ(layout.valueCopies, 1);

  // No layout window at all (not made yet): nothing is offered, nothing breaks.
  LayoutEdit::Install(nullptr);
  EXPECT_FALSE(Run(kEditItemCopy));
}

// The layout window's in-place field shows the anchor cell of a selected
// block: untyped it leaves copy, paste and undo to the block and the scene;
// typed in, it takes them.
TEST_F(EditCommandsTest, TheLayoutFieldTakesTheTextCommandsOnlyWhileTypedIn) {
  auto* layoutWindow = new LayerWindow(0);
  layout.window = layoutWindow;
  EditText* field = layoutWindow->FocusedField("12.5");
  layout.valuesSelected = true;
  ASSERT_TRUE(Run(kEditItemCopy));
  EXPECT_EQ(layout.valueCopies, 1);
  ASSERT_TRUE(Run(kEditItemPaste));
  EXPECT_EQ(layout.valuePastes, 1);
  EXPECT_EQ(layout.textUndos, 0);

  layout.textEdited = true;
  ASSERT_TRUE(Run(kEditItemCopy));
  EXPECT_EQ(layout.valueCopies, 1) << "the field copies its text";
  ASSERT_TRUE(Run(kEditItemUndo));
  EXPECT_EQ(layout.textUndos, 1);
  ASSERT_TRUE(Run(kEditItemCut));
  EXPECT_EQ(Text(field), "");
}

TEST_F(EditCommandsTest, UndoGoesToTheLayoutTextFieldWhileOneIsEdited) {
  // No undo ring: the scene has no step to undo.
  layout.window = new LayerWindow(0);
  EXPECT_FALSE(Run(kEditItemUndo)) << "no step and no field";
  layout.textEdited = true;
  ASSERT_TRUE(Run(kEditItemUndo));
  EXPECT_EQ(layout.textUndos, 1);

  Project_State().open = false;
  EXPECT_FALSE(Run(kEditItemUndo)) << "no project";
  EXPECT_TRUE(EditCommands_Run(kEditItemUndo)) << "a command from a stale item";
  EXPECT_EQ(layout.textUndos, 1) << "does nothing without a project";
}

}  // namespace
