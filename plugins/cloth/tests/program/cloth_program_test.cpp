// The settings dialog through the program's own host API: on the headless
// backend its data panel reads the data folder the renderer shares; on the
// X11 backend, on the display the X11 tests use (SUITE_TEST_DISPLAY), the
// built module opens it from its resource file with its title and items,
// and its face is painted with the object list's panel in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "animator/plugin_host/api/dialog_access.h"
#include "framework/view.h"
#include "framework/window.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/idle.h"
#include "base/files/fs_folders.h"
#include "framework/modal_stack.h"
#include "framework/tests/x11/x11_test_display.h"
#include "framework/x11/x11_window_system.h"
#include "plugins/cloth/tests/frames_only_file.h"
#include "plugins/kit/tests/host/plugin_test_host.h"
#include "plugins/kit/tests/program/plugin_test_program.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Home() {
  static const fs::path home = plugin_test::MakePlugInHome("cloth-home");
  return home;
}

[[maybe_unused]] ::testing::Environment* const gProgram =
    ::testing::AddGlobalTestEnvironment(new plugin_test::HostProgram(&Home));

class CloseWhenShown : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (!dialog) return;
    const TW_Dialog d = dialog->Handle();
    // First the objects panel, whose list draws itself; its face the next time.
    if (!shown) {
      shown = true;
      TW_SetCurrentTabPanel(TW_FindControlByID(d, 7), 1);
      return;
    }
    FWIdleTimer::Stop(this);
    for (std::int32_t item : {1, 2, 3, 4, 7, 10, 11, 12, 13, 14, 15, 17, 18, 19, 21, 22, 24, 25, 26, 27, 29, 30, 31,
                              33, 34, 35, 36, 37, 42, 43, 44, 45, 48, 51})
      items += TW_FindControlByID(d, item) != nullptr;
    title = dialog->GetTitle().CString();
    drawn = plugin_test::PaintedPixels(*dialog);
    strayPixels = StrayPixels(*dialog);
    // For a look at the face: the path to write it to.
    if (const char* shot = std::getenv("CLOTH_DIALOG_SHOT")) plugin_test::SaveShownFace(*dialog, shot);
    TW_StopDialog(d, 0);
  }
  // Pixels unlike the panel's face where the world panel's first field
  // stood, right of the object list: that field drawn over the objects
  // panel.  -1 when the display cannot be read.
  static int StrayPixels(TW_ModalDialog& dialog) {
    const TW_Dialog d = dialog.Handle();
    FWView* field = HostApi::ControlOf(TW_FindControlByID(d, 10));
    FWView* list = HostApi::ControlOf(TW_FindControlByID(d, 3));
    auto* x11 = dynamic_cast<FWX11WindowSystem*>(&FWGetWindowSystem());
    if (!field || !list || !x11) return -1;
    // Window pixels, as the window invalidates a view's frame.
    const auto inWindow = [](FWView* v) {
      FWRect r = v->GetFrame();
      const FWPoint origin = v->GetContentOrigin();
      r.Offset(origin.h + v->GetWindow()->GetOriginH(), origin.v + v->GetWindow()->GetOriginV());
      return r;
    };
    const FWRect f = inWindow(field), l = inWindow(list);
    const FWPixelRect area{std::max<int>(f.left, l.right + 2), f.top, f.right, f.bottom};
    if (area.Width() <= 0 || area.Height() <= 0) return -1;
    const std::vector<std::uint32_t> pixels = x11_test::ShownPixels(*x11, dialog.GetNativeWindow(), area);
    if (pixels.empty()) return -1;
    int stray = 0;
    for (std::uint32_t p : pixels) stray += p != pixels.front();
    return stray;
  }
  bool shown = false;
  int strayPixels = -1;
  int items = 0;
  std::string title;
  int drawn = 0;
};

void FreshHome() {
  for (const auto& entry : fs::directory_iterator(Home())) fs::remove_all(entry.path());
  fs::copy_file(VELTRIX_RESOURCES, Home() / "Veltrix.rsc");
}

// The tag's data-folder name in its stored form: after the live serial,
// the signature, the version and the flags, a big-endian count and the
// characters.
std::string StoredFolderName(const std::vector<unsigned char>& data) {
  if (data.size() < 20) return "";
  const std::size_t n = (std::size_t(data[16]) << 24) | (std::size_t(data[17]) << 16) | (std::size_t(data[18]) << 8) | data[19];
  return n <= data.size() - 20 ? std::string(data.begin() + 20, data.begin() + 20 + std::ptrdiff_t(n)) : "";
}

// Works in the running dialog from the event loop, then ends it.
class UserAtTheDialog : public FWIdleTimer {
 public:
  explicit UserAtTheDialog(std::function<void(TW_Dialog)> work, bool ok = false) : work_(std::move(work)), ok_(ok) {}
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (!dialog) return;
    ran = true;
    work_(dialog->Handle());
    TW_StopDialog(dialog->Handle(), ok_ ? 1 : 0);
  }
  bool ran = false;

 private:
  std::function<void(TW_Dialog)> work_;
  bool ok_;
};

// The settings command with the user at its dialog.
void RunSettings(plugin_test::PlugInTestHost& host, FWIdleTimer& user) {
  FWIdleTimer::StartOnce(&user, 50);
  PlugInPlainRecord intf{};
  host.Call(kPlugIn_INTF, intf);
}

std::string EditText(TW_Dialog d, std::int32_t item) {
  char text[256] = {};
  std::int32_t length = sizeof text;
  TW_GetEditTextString(TW_FindControlByID(d, item), text, &length);
  return text;
}

std::string Title(TW_Dialog d, std::int32_t item) {
  char text[256] = {};
  std::int32_t length = sizeof text;
  TW_GetControlTitle(TW_FindControlByID(d, item), text, &length);
  return text;
}

TEST(ClothProgramTest, TheDataPanelReadsTheDataFolderTheRendererShares) {
  FreshHome();
  plugin_test::PlugInTestHost host(VELTRIX_PLUGIN);
  ASSERT_EQ(host.Init(), 0);
  const std::string name = StoredFolderName(host.data);
  ASSERT_FALSE(name.empty());
  Atlas::FS_Locator root;
  Atlas::FS_RendererFolder(root);
  const fs::path folder = fs::path(root.PathString(false)) / "TW Sockets" / "Veltrix Files" / name;
  fs::create_directories(folder);
  const std::vector<std::uint8_t> bytes = FramesOnlyFile({2, 3, 5});
  std::ofstream(folder / "1.gnm", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
  std::string shownName, files, range;
  UserAtTheDialog user([&](TW_Dialog d) {
    shownName = Title(d, 48);
    files = Title(d, 42);
    range = Title(d, 43);
  });
  RunSettings(host, user);
  EXPECT_TRUE(user.ran);
  EXPECT_EQ(shownName, name);
  EXPECT_EQ(files, "1");
  EXPECT_EQ(range, "2 - 5");
  fs::remove_all(folder);
}

// What OK reads back is stored with the instance and shown again by the
// instance a reopened project makes from it.
TEST(ClothProgramTest, OkStoresTheSettingsAndAReopenedInstanceShowsThem) {
  FreshHome();
  std::vector<unsigned char> stored;
  {
    plugin_test::PlugInTestHost host(VELTRIX_PLUGIN);
    ASSERT_EQ(host.Init(), 0);
    UserAtTheDialog user(
        [](TW_Dialog d) {
          TW_SetEditTextString(TW_FindControlByID(d, 10), "25");
          TW_SetEditTextString(TW_FindControlByID(d, 11), "9.5");
        },
        true);
    RunSettings(host, user);
    ASSERT_TRUE(user.ran);
    stored = host.data;
    PlugInPlainRecord fini{};
    host.Call(kPlugIn_FINI, fini);
  }
  plugin_test::PlugInTestHost reopened(VELTRIX_PLUGIN);
  reopened.data = stored;
  reopened.dataPresent = true;
  ASSERT_EQ(reopened.Init(), 0);
  std::string substeps, gravity;
  UserAtTheDialog user([&](TW_Dialog d) {
    substeps = EditText(d, 10);
    gravity = EditText(d, 11);
  });
  RunSettings(reopened, user);
  EXPECT_TRUE(user.ran);
  EXPECT_EQ(substeps, "25");
  EXPECT_EQ(gravity, "9.5");
}

TEST(ClothX11Test, TheSettingsDialogOpensAndDrawsOnX11) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set";
  FreshHome();
  plugin_test::PlugInTestHost host(VELTRIX_PLUGIN);
  ASSERT_EQ(host.Init(), 0);
  plugin_test::OnX11 x11(display);
  CloseWhenShown user;
  FWIdleTimer::Start(&user, 200);
  PlugInPlainRecord intf{};
  host.Call(kPlugIn_INTF, intf);
  FWIdleTimer::Stop(&user);
  EXPECT_TRUE(user.shown);
  EXPECT_EQ(user.items, 34);
  EXPECT_EQ(user.title, "Veltrix 1.0");
  EXPECT_GT(user.drawn, 500) << "the dialog's face was never painted";
  EXPECT_EQ(user.strayPixels, 0) << "the world panel's field stays in the objects panel's picture";
  EXPECT_GE(host.Count(kHost_RSET), 1) << "the command ends by making the geometry again";
}

}  // namespace
