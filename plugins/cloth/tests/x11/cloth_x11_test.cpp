// The settings dialog on the X11 backend, on the display the X11 tests use
// (SUITE_TEST_DISPLAY): the built module opens it from its resource file
// with its title and items, and its face is painted with the object list's
// panel in view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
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
    // For a look at the face: the path to write it to.
    if (const char* shot = std::getenv("CLOTH_DIALOG_SHOT")) plugin_test::SaveShownFace(*dialog, shot);
    TW_StopDialog(d, 0);
  }
  bool shown = false;
  int items = 0;
  std::string title;
  int drawn = 0;
};

TEST(ClothX11Test, TheSettingsDialogOpensAndDrawsOnX11) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set";
  for (const auto& entry : fs::directory_iterator(Home())) fs::remove_all(entry.path());
  fs::copy_file(VELTRIX_RESOURCES, Home() / "Veltrix.rsc");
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
  EXPECT_GE(host.Count(kHost_RSET), 1) << "the command ends by making the geometry again";
}

}  // namespace
