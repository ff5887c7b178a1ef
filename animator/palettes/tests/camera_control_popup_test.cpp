#include "animator/palettes/camera_control_popup.h"

#include <gtest/gtest.h>

#include "animator/palettes/palette_slots.h"
#include "animator/shell/tool_cursor_services.h"

namespace {

class CameraControl : public ::testing::Test {
 protected:
  void SetUp() override { SetCameraControlMode(0); }
  void TearDown() override {
    SetCameraControlMode(0);
    ToolCursor::Install(nullptr);
  }
};

// The menu's entry n is mode n - 1: the current mode's entry is checked,
// and a command the menu does not hold changes nothing.
TEST_F(CameraControl, TheMenuChecksTheModesEntryAndItsCommandsSetTheMode) {
  SetCameraControlMode(3);
  EXPECT_EQ(CameraControlMenuEntry(), 4);
  EXPECT_TRUE(CameraControlChoose(1));
  EXPECT_EQ(CameraControlMode(), 0);
  EXPECT_EQ(CameraControlMenuEntry(), 1);
  struct Case {
    std::int32_t command;
    bool taken;
    std::int32_t mode;
  } cases[] = {{7, true, 6}, {0, false, 6}, {8, false, 6}, {-1, false, 6}, {2, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(CameraControlChoose(c.command), c.taken);
    EXPECT_EQ(CameraControlMode(), c.mode);
  }
  SetCameraControlMode(7);
  EXPECT_EQ(CameraControlMode(), 1) << "no mode 7";
}

// The camera window's drags and cursors read the mode chosen.
TEST_F(CameraControl, TheCameraDragsReadTheChosenMode) {
  PaletteSlots_Install();
  ASSERT_NE(ToolCursor::Get(), nullptr);
  EXPECT_EQ(ToolCursor::Get()->CameraDragMode(), 0);
  CameraControlChoose(5);
  EXPECT_EQ(ToolCursor::Get()->CameraDragMode(), 4);
}

}  // namespace
