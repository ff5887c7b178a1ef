// The settings dialog on the X11 backend, on the display the X11 tests use
// (SUITE_TEST_DISPLAY): it opens from its layout with its items and is
// drawn; a screenshot of it stays with the test output.
#include <cstdlib>
#include <memory>
#include <string>

#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "plugins/kit/tests/program/plugin_test_program.h"
#include "plugins/vehicle/tests/vehicle_fixture.h"

namespace vehicle_test {
namespace {

class CloseWhenShown : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (!dialog || dialog->IsDone()) return;
    const TW_Dialog d = dialog->Handle();
    if (!TW_FindControlByID(d, 5)) {
      TW_StopDialog(d, 1);
      return;
    }
    shown = true;
    for (std::int32_t item : {5, 7, 8, 10, 11, 12, 13, 15, 16, 17, 18, 19, 21, 22, 23, 24, 27, 29, 31, 32, 33, 35, 36, 1, 2})
      items += TW_FindControlByID(d, item) != nullptr;
    title = dialog->GetTitle().CString();
    drawn = plugin_test::PaintedPixels(*dialog);
    saved = plugin_test::SaveShownFace(*dialog, std::string(VEHICLE_TEST_OUTPUT_DIR) + "/vehicle_dialog_x11.ppm");
    TW_StopDialog(d, 0);
  }
  bool shown = false;
  int items = 0;
  std::string title;
  int drawn = 0;
  bool saved = false;
};

using plugin_test::OnX11;

TEST_F(VehicleTest, TheDialogOpensAndIsDrawnOnX11) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set";
  host.FourWheelCar();
  ASSERT_EQ(host.SetModel(0), 0);
  ASSERT_EQ(host.Init(), 0);
  OnX11 x11(display);
  // The fresh record's explanation first, then the dialog.
  CloseWhenShown user;
  FWIdleTimer::Start(&user, 200);
  EXPECT_EQ(host.CallPlain(kPlugIn_INTF), 0);
  const std::vector<unsigned char> before = host.data;
  EXPECT_EQ(host.CallPlain(kPlugIn_INTF), 4);
  FWIdleTimer::Stop(&user);
  EXPECT_TRUE(user.shown);
  EXPECT_EQ(user.items, 25);
  EXPECT_EQ(user.title, "Vehicle 1.0");
  EXPECT_GT(user.drawn, 500) << "the dialog's face was never painted";
  EXPECT_TRUE(user.saved) << "the screenshot kept with the test output";
  EXPECT_EQ(host.data, before);
}

}  // namespace
}  // namespace vehicle_test
