// The settings dialog built from its layout, headless.
#include "front_end/settings_dialog.h"

#include <gtest/gtest.h>

#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

using namespace Radeda;

// Each test gets its own window system, application object and open resource file, so nothing
// carries over from one test to the next.
class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
    new FWApp;
    resources_ = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/front_end_tests.rsrc");
    ASSERT_NE(resources_, 0) << "the tests' resource file is missing";
    ReadRendererSettingsFrom(Atlas::FS_Locator("/nonexistent/settings"));  // defaults
  }
  // Undoes SetUp in reverse, so the application goes while its window system is still installed.
  void TearDown() override {
    FWDeleteApp();
    FWSetWindowSystem(nullptr);
    if (resources_) CloseResourceFile(resources_);
  }
  // Zero means nothing is open. TearDown also runs after the assertion in SetUp has failed, and
  // the test for zero keeps it from closing a file that was never opened.
  int resources_ = 0;
};

TEST_F(SettingsDialogTest, ShowsTheValuesAndTheDefaultsButtonFollowsThem) {
  auto* dialog = new CSettingsDialog;
  ASSERT_TRUE(dialog->Build());
  // The expected values are computed from the machine the test runs on, so no fixed numbers
  // appear.
  const std::int32_t physical = PhysicalMemoryMB(), processors = ProcessorCount();
  EXPECT_EQ(FWGetEditTextLong(dialog, 7), AutomaticMemoryLimit(physical, false));
  EXPECT_EQ(FWGetEditTextLong(dialog, 8), processors);
  EXPECT_FALSE(FWGetCheckBoxValue(dialog, 6));
  FWView* defaults = dialog->ViewMngr().FindViewById(14);
  ASSERT_NE(defaults, nullptr);
  EXPECT_TRUE(defaults->IsDisabled());
  // Another thread count makes the defaults usable; using them restores both.
  FWSetEditTextLong(dialog, 8, processors + 3, nullptr);
  // No user types here, so the test itself reports the changed field to the dialog.
  dialog->HandleControl(dialog->ViewMngr().FindViewById(8));
  EXPECT_FALSE(defaults->IsDisabled());
  dialog->HandleControl(defaults);
  EXPECT_EQ(FWGetEditTextLong(dialog, 8), processors);
  EXPECT_EQ(dialog->Entry().memory, AutomaticMemoryLimit(physical, false));
  EXPECT_TRUE(defaults->IsDisabled());
  delete dialog;
}

}  // namespace
