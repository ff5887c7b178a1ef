// File > Open images in the started program: the chosen picture opens in an
// analysis window that the Window menu lists after its own items, and the
// item brings it back to the front.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/dialogs/open_file_dialogs.h"
#include "animator/palettes/tw_display.h"
#include "animator/palettes/tw_display_analyze.h"
#include "animator/program/tests/started_program.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/menu_dispatch.h"
#include "framework/clipboard.h"
#include "framework/draw/image_buffer.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/op_menu.h"
#include "framework/menu_manager.h"
#include "framework/tests/native_test_window.h"

namespace {

using started_program::StartedProgram;
namespace fs = std::filesystem;

// Painted while the open dialog runs, it types the path into it and
// presses Return.
class DialogAnswer : public NativeTestWindow {
 public:
  // Asks for a first paint at once, so Draw gets its turn as soon as events are handled; the
  // window has to exist before the command that opens the dialog is given.
  explicit DialogAnswer(std::string path) : NativeTestWindow({0, 0, 10, 10}), path_(std::move(path)) {
    FWGetWindowSystem().Invalidate(GetNativeWindow());
  }
  void Draw(FWEvent*, FWDrawContext*) override {
    // A repaint after the answer must not type the path a second time.
    if (answered_) return;
    FWWindow* front = FWGetFrontWindow();
    // Until the dialog runs and a window other than this one is in front, each paint only asks for
    // the next, so Draw works as a poll.
    if (!OpenFileDialogs_Running() || !front || front == this) {
      FWGetWindowSystem().Invalidate(GetNativeWindow());
      return;
    }
    // Set before any input is injected, so a paint arriving meanwhile returns at once.
    answered_ = true;
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.SetFocus(0);
    ws.InjectText(path_);
    ws.SetFocus(0);
    ws.InjectKeyDown(FWKey::kReturn);
    ws.InjectKeyUp(FWKey::kReturn);
  }
  bool answered_ = false;

 private:
  std::string path_;
};

class ImageDisplayProgram : public StartedProgram {
 protected:
  // Writes a PNG of one uniform colour into the scratch folder. Four bytes a pixel, so 100 by 100
  // takes 40000 bytes in rows of 400. A failed write is reported but the path is still returned.
  fs::path Picture(const char* name, int width, int height) {
    const std::vector<std::uint8_t> bgra(std::size_t(4 * width * height), 90);
    std::string message;
    const fs::path file = scratch_ / name;
    EXPECT_TRUE(FWWritePngBGRA(file, bgra.data(), width, height, 4 * width, message)) << message;
    return file;
  }
  // Null when there is no menu root, no such entry, or the entry is not itself a menu.
  static FWOpMenu* WindowMenu() {
    FWOpMenu* root = FWGetMenuRoot();
    FWUserOp* entry = root ? root->FindByCommand(MenuCommandNumber(kMenuBar, 13), nullptr) : nullptr;
    return dynamic_cast<FWOpMenu*>(entry);
  }
  // Searches by command number from the root, so null means the item is not in the menus at
  // present.
  static FWUserOp* WindowItem(std::int16_t n) {
    FWOpMenu* root = FWGetMenuRoot();
    return root ? root->FindByCommand(MenuCommandNumber(kMenuWindow, n), nullptr) : nullptr;
  }
};

TEST_F(ImageDisplayProgram, OpenImagesShowsThePictureAndTheWindowMenuNamesIt) {
  ASSERT_TRUE(Start()->Started());
  ASSERT_NE(WindowMenu(), nullptr);
  EXPECT_EQ(WindowItem(20), nullptr) << "no display, no item";
  const fs::path png = Picture("shown.png", 100, 100);
  DialogAnswer answer(png.string());
  Menu(7);
  EXPECT_TRUE(answer.answered_);
  ASSERT_EQ(DisplayWindowCount(), 1);
  auto* display = dynamic_cast<TWDisplayAnalyze*>(FindDisplayWindow(DisplayWindowIdAt(1)));
  ASSERT_NE(display, nullptr);
  // The title carries the scale after the file name; the menu item checked below has the name
  // alone.
  EXPECT_STREQ(display->GetTitle().CString(), "shown.png (1:1)");
  EXPECT_TRUE(display->IsVisible());

  // The menu is read only after the pending change messages are handled, here and again after the
  // display is deleted.
  App_ProcessAllChangeMessages();
  FWUserOp* item = WindowItem(20);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->Text().CString(), "shown.png");
  EXPECT_TRUE(WindowItem(19) == nullptr || (WindowItem(19)->flags & kOpSeparator)) << "after a separator";

  // Edit > Copy takes the picture while the display is in front.
  display->Select();
  // Emptied first, so an image found afterwards can only come from this copy.
  FWGetClipboard()->Clear();
  ASSERT_TRUE(EditCommands_Run(kEditItemCopy));
  const auto* copied = FWGetClipboard()->Get<FWClipboardImage>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetImage()->Width(), 100);

  // Out of sight, it comes back from the menu.
  display->Hide();
  App_MenuCommand(item);
  EXPECT_TRUE(display->IsVisible());
  delete display;
  App_ProcessAllChangeMessages();
  // Looked up afresh, as the earlier item pointer may no longer be valid once its display is gone.
  EXPECT_EQ(WindowItem(20), nullptr);
}

}  // namespace
