// Dialogs of the framework's resources on the test display: the texts of
// their controls (an alert's OK button, the file dialog's name field,
// folder and filter popups and buttons) reach the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fs_file_types.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/tests/scratch_folder.h"
#include "framework/alerts.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/application.h"
#include "framework/event_manager.h"
#include "framework/file_dialogs.h"
#include "framework/tests/x11/x11_test_display.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

class TextApp : public FWApp {
 public:
  void OpenFile(const std::string&) override {}
};

class X11DialogText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("SUITE_TEST_DISPLAY"), nullptr)
        << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that scripts/test.sh starts (Xvfb)";
    std::unique_ptr<FWX11WindowSystem> system = x11_test::ConnectToTestDisplay();
    x11 = system.get();
    FWSetWindowSystem(std::move(system));
    app = new TextApp;
    resources = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/framework_x11_tests.rsrc");
    ASSERT_NE(resources, 0) << "the tests' resource file is missing";
    x11->ShowWindow(x11->MainWindow(), true);
  }
  void TearDown() override {
    if (resources) CloseResourceFile(resources);
    if (!x11) return;
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWSetWindowSystem(nullptr);
  }

  // Shows a dialog and paints it whole.
  static void ShowPainted(FWWindow* dialog) {
    dialog->Show();
    FWUpdateWindowNow(dialog->GetNativeWindow());
  }

  // The dark (text-coloured) pixels the display shows inside a view: its
  // frame `inset` pixels in, of its left `share` only.
  int DarkPixels(FWWindow* window, std::int32_t item, int inset, double share = 1.0) {
    FWView* view = window->ViewMngr().FindViewById(item);
    EXPECT_NE(view, nullptr) << "no item " << item;
    if (!view) return 0;
    FWRect f = view->GetFrame();
    const FWPoint origin = view->GetContentOrigin();
    f.Offset(std::int16_t(origin.h + window->GetOriginH()), std::int16_t(origin.v + window->GetOriginV()));
    const int right = f.left + int(double(f.Width()) * share);
    const FWPixelRect area{f.left + inset, f.top + inset, std::min<int>(right, f.right - inset), f.bottom - inset};
    int dark = 0;
    for (std::uint32_t p : x11_test::ShownPixels(*x11, window->GetNativeWindow(), area))
      if ((p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++dark;
    return dark;
  }

  FWX11WindowSystem* x11 = nullptr;
  FWApp* app = nullptr;
  int resources = 0;
};

// The warning's OK button (item 2) comes from its layout, which names its
// frame and title only: the button places title and picture itself.
TEST_F(X11DialogText, AnAlertsOKButtonShowsItsTitle) {
  FWModalWarning alert(nullptr, FWStr<63>("Something to read"));
  ShowPainted(&alert);
  EXPECT_GT(DarkPixels(&alert, 2, 5), 20) << "the OK button shows no title";
  alert.Hide();
}

// A text of several letters, not the caret alone: more than a caret's
// column of dark pixels.
constexpr int kTextPixels = 30;

TEST_F(X11DialogText, TheFileDialogShowsItsFolderNameFilterAndButtonTexts) {
  ScratchFolder scratch;
  scratch.WriteFile("chosen.prj", "x");
  const Atlas::FourCC project = Atlas::MakeFourCC("tsPJ");
  Atlas::FS_CreateFileTypeRegistry();
  Atlas::FS_RegisterFileType(project, "prj", 0);
  FD_DialogSession session(FD_Mode::kOpen, {{"Projects", {project}}}, nullptr);
  ASSERT_TRUE(session.SetFolder(scratch.Path()));
  session.SetNameText("scene.prj");
  {
    FD_FileDialogWindow dialog(session, "Open", "Open", "", nullptr);
    dialog.PrepareModal();
    ShowPainted(&dialog);
    EXPECT_GT(DarkPixels(&dialog, FD_FileDialogWindow::kNameItem, 4), kTextPixels) << "the name field is blank";
    EXPECT_GT(DarkPixels(&dialog, FD_FileDialogWindow::kFolderItem, 4, 0.5), kTextPixels) << "the folder is blank";
    EXPECT_GT(DarkPixels(&dialog, FD_FileDialogWindow::kFilterItem, 4, 0.5), kTextPixels) << "the filter is blank";
    EXPECT_GT(DarkPixels(&dialog, FD_FileDialogWindow::kOKItem, 5), kTextPixels) << "OK has no title";
    EXPECT_GT(DarkPixels(&dialog, FD_FileDialogWindow::kCancelItem, 5), kTextPixels) << "Cancel has no title";

    // A name chosen in the list shows in the emptied name field, which has
    // not the focus.
    session.SetNameText("");
    FWSetEditTextString(&dialog, FD_FileDialogWindow::kNameItem, FWStr<31>(""), nullptr);
    FWUpdateWindowNow(dialog.GetNativeWindow());
    auto* list = dynamic_cast<ListBox*>(dialog.ViewMngr().FindViewById(FD_FileDialogWindow::kListItem));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetItem(0), nullptr) << "the folder's file is not listed";
    dialog.ViewMngr().SetFocusView(list);  // as a click on the list leaves it
    list->GetItem(0)->SetSelected(true);
    dialog.DoControl(list);
    FWUpdateWindowNow(dialog.GetNativeWindow());
    EXPECT_GT(DarkPixels(&dialog, FD_FileDialogWindow::kNameItem, 4), kTextPixels) << "the chosen name does not show";
    dialog.Hide();
  }
  Atlas::FS_UnregisterFileType(project);
}

}  // namespace
