// The monitor picker on the headless backend: the map of the screens, the
// click that chooses one, set and get by item id, and what it draws.
#include <gtest/gtest.h>

#include "framework/controls/monitor_picker.h"
#include "framework/platform_utilities.h"
#include "framework/tests/controls_test_support.h"
#include "framework/view_manager.h"

namespace {

class MonitorPickerTest : public ControlsTest {};

struct Screens {
  FWScreen first, second;
  Screens(const FWRect& a, const FWRect& b, bool secondHasMenuBar) {
    first.rect = first.bounds = a;
    second.rect = second.bounds = b;
    first.next = &second;
    (secondHasMenuBar ? second : first).hasMenuBar = 1;
  }
};

TEST_F(MonitorPickerTest, TheScreensAreScaledIntoTheFrameAndCentred) {
  MonitorPickerLayout layout;
  // Wider than the box: the width decides the scale (20 screen units each).
  Screens wide(FWRect(0, 0, 1000, 800), FWRect(1000, 0, 2000, 800), false);
  ASSERT_TRUE(LayoutMonitorPicker(FWRect(0, 0, 110, 70), &wide.first, &layout));
  EXPECT_EQ(layout.area, FWRect(5, 15, 105, 55));
  ASSERT_EQ(layout.screens.size(), 2u);
  EXPECT_EQ(layout.screens[0], FWRect(5, 15, 55, 55));
  EXPECT_EQ(layout.screens[1], FWRect(55, 15, 105, 55));
  EXPECT_EQ(layout.mainScreen, 1);
  // Taller than the box: the height decides, the area centred across.
  Screens tall(FWRect(0, 0, 400, 1200), FWRect(400, 0, 800, 1200), true);
  ASSERT_TRUE(LayoutMonitorPicker(FWRect(0, 0, 110, 70), &tall.first, &layout));
  EXPECT_EQ(layout.area, FWRect(35, 5, 75, 65));
  EXPECT_EQ(layout.screens[1], FWRect(55, 5, 75, 65));
  EXPECT_EQ(layout.mainScreen, 2) << "the screen with the menu bar";

  struct Hit {
    FWPoint at;  // vertical first
    std::int32_t screen;
  };
  ASSERT_TRUE(LayoutMonitorPicker(FWRect(0, 0, 110, 70), &wide.first, &layout));
  for (const Hit& h : {Hit{FWPoint(30, 20), 1}, Hit{FWPoint(30, 80), 2}, Hit{FWPoint(30, 55), 0},
                       Hit{FWPoint(15, 20), 0}, Hit{FWPoint(60, 20), 0}})
    EXPECT_EQ(MonitorPickerScreenAt(layout, h.at), h.screen) << h.at.v << ", " << h.at.h;
}

// A frame no wider than its margins, or screens without extent, would
// divide by zero: no layout, nothing drawn or hit.
TEST_F(MonitorPickerTest, NoRoomOrNoScreensGiveNoLayout) {
  MonitorPickerLayout layout;
  Screens screens(FWRect(0, 0, 1000, 800), FWRect(1000, 0, 2000, 800), false);
  EXPECT_FALSE(LayoutMonitorPicker(FWRect(0, 0, 110, 70), nullptr, &layout));
  EXPECT_FALSE(LayoutMonitorPicker(FWRect(0, 0, 10, 70), &screens.first, &layout));
  EXPECT_FALSE(LayoutMonitorPicker(FWRect(0, 0, 110, 8), &screens.first, &layout));
  EXPECT_TRUE(layout.screens.empty());
  Screens flat(FWRect(0, 0, 1000, 0), FWRect(1000, 0, 2000, 0), false);
  EXPECT_FALSE(LayoutMonitorPicker(FWRect(0, 0, 110, 70), &flat.first, &layout));
  auto* tiny = Add(new FWMonitorPicker(control, FWRect(20, 20, 28, 28)));
  FWDrawContext context(control);
  tiny->Draw(&context);
  EXPECT_EQ(Pixel(24, 24), 0xFFFFFFFFu) << "nothing drawn";
  EXPECT_TRUE(Click(tiny, 24, 24, {}));
  EXPECT_EQ(tiny->GetSelected(), 0);
}

TEST_F(MonitorPickerTest, AClickOnAScreenChoosesItAndEveryClickInsideNotifies) {
  auto* picker = Add(new FWMonitorPicker(control, FWRect(20, 20, 140, 100)));
  picker->SetItemId(9);
  MonitorPickerLayout layout;
  ASSERT_TRUE(LayoutMonitorPicker(picker->GetFrame(), FWGetMainScreen(), &layout));
  const FWRect screen = layout.screens[0];
  EXPECT_TRUE(Click(picker, (screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2, {}));
  EXPECT_EQ(picker->GetSelected(), 1);
  picker->SetSelected(0);
  // Inside the frame but beside the screens: the value stays, the notice goes.
  EXPECT_TRUE(Click(picker, 21, 21, {}));
  EXPECT_EQ(picker->GetSelected(), 0);
  EXPECT_FALSE(Click(picker, 20, 50, {})) << "on the frame's edge";
  EXPECT_FALSE(Click(picker, 200, 50, {}));
  control->FlushPendingControl();
  EXPECT_EQ(control->notices, (std::vector<std::int32_t>{9, 9}));
}

TEST_F(MonitorPickerTest, TheValueIsSetAndReadByItemIdOnlyOnAPicker) {
  auto* holder = Add(new FWView());
  holder->SetFrame(FWRect(10, 10, 130, 90));
  holder->SetItemId(5);
  FWMonitorPicker* picker = MakeMonitorPicker(control, 5, 9);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->GetFrame(), holder->GetFrame());
  EXPECT_EQ(FWGetMonitorPickerValue(control, 9), 0) << "the main screen to begin with";
  FWSetMonitorPickerValue(control, 9, 2);
  EXPECT_EQ(FWGetMonitorPickerValue(control, 9), 2);
  FWSetMonitorPickerValue(control, 5, 3);  // another class: nothing
  EXPECT_EQ(FWGetMonitorPickerValue(control, 5), 0);
  EXPECT_EQ(FWGetMonitorPickerValue(control, 77), 0);
  EXPECT_EQ(MakeMonitorPicker(control, 77, 10), nullptr) << "no placeholder";
}

TEST_F(MonitorPickerTest, ItDrawsTheScreensOnLavenderWithTheChosenLabelInYellow) {
  auto* picker = Add(new FWMonitorPicker(control, FWRect(20, 20, 180, 130)));
  MonitorPickerLayout layout;
  ASSERT_TRUE(LayoutMonitorPicker(picker->GetFrame(), FWGetMainScreen(), &layout));
  FWDrawContext context(control);
  picker->Draw(&context);
  const FWRect screen = layout.screens[0];
  auto rgb = [&](int h, int v) { return Pixel(h, v) & 0xFFFFFFu; };
  EXPECT_EQ(rgb(20, 20), 0x000000u) << "the frame";
  EXPECT_EQ(rgb(22, 22), 0xD2C8FFu) << "lavender around the screens";
  EXPECT_EQ(rgb(screen.left, screen.bottom - 1), 0x000000u) << "each screen framed";
  EXPECT_EQ(rgb(screen.left + 1, screen.bottom - 1), 0x000000u) << "the chosen one twice";
  EXPECT_EQ(rgb(screen.left + 2, screen.bottom - 3), 0xA096C8u) << "filled in grey-violet";
  EXPECT_EQ(rgb(screen.left + 2, screen.top + 5), 0xFFFFFFu) << "the main screen's menu bar";
  // The label box turns yellow around its number.
  int yellow = 0;
  for (int v = screen.top + 10; v < screen.bottom; ++v)
    for (int h = screen.left; h < screen.right; ++h) yellow += rgb(h, v) == 0xFFFF00u;
  EXPECT_GT(yellow, 0);
}

}  // namespace
