/*
 * Runs the message palette inside the test shell and checks when it appears, what it says and how
 * it goes away. The fixture installs the palette slots and then creates the palette. The tests
 * either switch the app's tool mode or call the palette directly, and read the result from its
 * visibility, its text and the current tool.
 */
#include "animator/palettes/message_palette.h"

#include <gtest/gtest.h>

#include <string>

#include "animator/palettes/palette_slots.h"
#include "animator/palettes/tools_palette_command_services.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/palette_key_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tool_palette_services.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

class MessagePalette : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    App_ResetToolState();
    PaletteSlots_Install();
    palette = MessagePaletteCreate();
    // A fatal failure in SetUp keeps the test body from running, so the tests use palette without
    // a null check.
    ASSERT_NE(palette, nullptr);
  }
  void TearDown() override {
    ToolPalettes::Install(nullptr);
    PaletteKeys::Install(nullptr);
    ToolsPaletteCommands::Install(nullptr);
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  std::string Text() const { return palette->Text().CString(); }
  TWPaletteMessage* palette = nullptr;
};

TEST_F(MessagePalette, AToolModeShowsItsTextAndTheButtonOrCloseBoxEndsIt) {
  EXPECT_TRUE(ws->GetStyle(palette->GetNativeWindow()).utility);
  ASSERT_NE(palette->ViewMngr().FindViewById(4), nullptr) << "the layout's end button";
  EXPECT_FALSE(palette->IsVisible());
  // Tool 0 is the known starting point: both ways of ending a mode must bring current back to it.
  App_ToolState().current = 0;
  App_SetToolMode(kToolConstraintTarget);
  EXPECT_TRUE(palette->IsVisible());
  EXPECT_EQ(Text(), "Click the target of the constraint.");
  palette->DoControl(dynamic_cast<FWEventHandler*>(palette->ViewMngr().FindViewById(4)));
  EXPECT_FALSE(palette->IsVisible());
  EXPECT_EQ(App_ToolState().current, 0) << "the mode ended, back to the previous tool";

  App_SetToolMode(kToolCameraPick);
  EXPECT_TRUE(palette->IsVisible());
  // CanClose answers no but has effects of its own: it hides the palette and ends the mode, so the
  // checks below depend on this call.
  EXPECT_FALSE(palette->CanClose());
  EXPECT_FALSE(palette->IsVisible());
  EXPECT_EQ(App_ToolState().current, 0);
  EXPECT_EQ(FindPaletteOfKind(kMessagePaletteKind), palette) << "closing only hid it";
}

TEST_F(MessagePalette, ATextSetWhileHiddenShowsNextTimeAndALongOneIsCut) {
  MessagePaletteHide();
  palette->SetText(FWDynamicString("Set while hidden"));
  EXPECT_FALSE(palette->IsVisible());
  palette->Show();
  EXPECT_EQ(Text(), "Set while hidden");
  palette->SetText(FWDynamicString(std::string(300, 'x').c_str()));
  EXPECT_EQ(palette->Text().Length(), 255);
}

}  // namespace
