// The settings dialog on the X11 backend, on the display the X11 tests use
// (SUITE_TEST_DISPLAY): it opens from its layout, shows its title and
// items, and Cancel leaves the record as it was.
#include <cstdlib>
#include <memory>
#include <string>

#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "plugins/grains/tests/grains_fixture.h"
#include "plugins/kit/tests/program/plugin_test_program.h"

namespace grains_test {
namespace {

class CloseWhenShown : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (!dialog) return;
    shown = true;
    const TW_Dialog d = dialog->Handle();
    for (std::int32_t item : {1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1013, 1014, 1015, 1, 2})
      items += TW_FindControlByID(d, item) != nullptr;
    title = dialog->GetTitle().CString();
    // What the display shows of its lower half (below the first field, which
    // draws itself when it takes the focus): labels, fields and buttons, not
    // an empty face.
    drawn = plugin_test::PaintedPixels(*dialog);
    TW_StopDialog(d, 0);
  }
  bool shown = false;
  int items = 0;
  std::string title;
  int drawn = 0;
};

using plugin_test::OnX11;

TEST_F(GrainsTest, TheDialogOpensOnX11) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set";
  fs::copy_file(TIDWELL_RESOURCES, Home() / "Tidwell.rsc");
  OnX11 x11(display);
  const std::vector<unsigned char> before = host.data;
  CloseWhenShown user;
  FWIdleTimer::StartOnce(&user, 200);
  PlugInPlainRecord intf{};
  EXPECT_EQ(host.Call(kPlugIn_INTF, intf), 4);
  EXPECT_TRUE(user.shown);
  EXPECT_EQ(user.items, 13);
  EXPECT_EQ(user.title, "Tidwell 1.0.1");
  EXPECT_GT(user.drawn, 500) << "the dialog's face was never painted";
  EXPECT_EQ(host.data, before);
}

}  // namespace
}  // namespace grains_test
