// Windows over the test host's dialog: keys, runs that end with OK or
// cancel, placement, grip tracking and the modal boxes.
#include "plugins/kit/ui/window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plugins/kit/ui/bindings.h"
#include "ui_test_host.h"

namespace {

// Binds items 5 and 6 to plain variables and records the callbacks. A TestHost must exist first,
// because the base constructor already makes the dialog.
class TestWindow : public CTWU_Window {
 public:
  TestWindow() : CTWU_Window(100, "Settings") {}
  std::vector<int> hits;
  std::vector<std::pair<int, int>> resized;
  std::int32_t a = 1, b = 2;
  // Answering false makes the window pass the item over when it writes, reads or installs filters.
  bool GetItemBinding(std::int16_t id, ItemBinding& binding) override {
    if (id == 5) binding.BindLong(&a, 0, 50);
    else if (id == 6) binding.BindLong(&b, kNoLimit, kNoLimit);
    else return false;
    return true;
  }
  // Recorded and then passed on: the base version is what stops the dialog for 1 and 2.
  void ItemHit(std::int16_t id) override {
    hits.push_back(id);
    CTWU_Window::ItemHit(id);
  }
  void Resized(std::int16_t dh, std::int16_t dv) override { resized.emplace_back(dh, dv); }
};

TEST(KitWindowTest, ANewWindowIsTheDialogsAndGoesWithIt) {
  {
    // The host's scope encloses the window's: the window's destructor needs a live host, and its
    // effects are checked while that host still exists.
    TestHost host;
    {
      TestWindow window;
      EXPECT_EQ(host.madeLayout, 100);
      EXPECT_EQ(host.title, "Settings");
      EXPECT_EQ(reinterpret_cast<CTWU_Window*>(host.dialogExtra), &window);
      EXPECT_NE(host.keyFilter, nullptr);
      // 400 x 300 in the middle of 1920 x 1080.
      EXPECT_EQ(host.dialogH, 760);
      EXPECT_EQ(host.dialogV, 390);
    }
    EXPECT_FALSE(host.dialogLive);
    EXPECT_EQ(host.dialogExtra, 0);
  }
  TestHost host;
  // Has to be set before the window is built, since the constructor makes the dialog.
  host.makeDialogFails = true;
  TestWindow window;
  EXPECT_EQ(window.Dialog(), nullptr);
  // With no dialog Run gives up before it reaches the host, so the count below stays 0.
  EXPECT_FALSE(window.Run());
  EXPECT_EQ(host.calls["ExecuteDialog"], 0);
}

TEST(KitWindowTest, PlacementAndContentSize) {
  TestHost host;
  TestWindow window;
  host.dialogWidth = 4000;  // wider than the screen: kept at the left edge
  // The left edge comes to 960 - 2000 = -1040 and is raised to 0.
  window.CenterOnMonitor(0.5f, 0.5f);
  EXPECT_EQ(host.dialogH, 0);
  host.dialogWidth = 400;
  // Across: 1920 * 0.25 - 200 = 280. Down: 1080 - 1080 * 0.75 - 150 = 120.
  window.CenterOnMonitor(0.25f, 0.75f);  // fy counts from the bottom
  EXPECT_EQ(host.dialogH, 280);
  EXPECT_EQ(host.dialogV, 120);
  // Fractions past any screen, or none, stay in the kit's 16 bits; no
  // fraction puts the dialog above or left of the screen.
  struct Far {
    float fx, fy;
    std::int32_t h, v;
  };
  // A huge value is held at 32767 before half the dialog's size comes off. A negative fy pushes
  // the dialog down, since fy counts upwards. NaN turns into -32768 and is then raised to the
  // screen's edge, 0.
  for (const Far& f : {Far{1e10f, -1e10f, INT16_MAX - 200, INT16_MAX - 150}, Far{-1e10f, 1e10f, 0, 0},
                       Far{NAN, NAN, 0, 0}}) {
    window.CenterOnMonitor(f.fx, f.fy);
    EXPECT_EQ(host.dialogH, f.h) << f.fx;
    EXPECT_EQ(host.dialogV, f.v) << f.fy;
  }

  host.frameH = 3;
  host.frameV = 20;
  // Point16 takes v first, so 123 is the height and 456 the width. The frame offset set above
  // changes neither.
  window.SetContentSize(Point16{123, 456});
  EXPECT_EQ(window.GetContentSize().v, 123);
  EXPECT_EQ(window.GetContentSize().h, 456);
  EXPECT_EQ(window.GetFrameOffset().v, 20);
}

TEST(KitWindowTest, KeysHitOkAndCancelWhenEnabled) {
  TestHost host;
  const TW_Control ok = host.Add(1, kControlPushButton);
  host.Add(2, kControlPushButton);
  TestWindow window;
  // A disabled OK gets no hit, yet keys 3 and 13 are still answered with 1, while 'x' gets 0.
  host.Of(ok).enabled = 0;
  EXPECT_EQ(host.keyFilter(host.Dialog(), 3, 0), 1);
  EXPECT_EQ(host.keyFilter(host.Dialog(), 13, 0), 1);
  EXPECT_TRUE(window.hits.empty());
  EXPECT_EQ(host.keyFilter(host.Dialog(), 'x', 0), 0);
  host.Of(ok).enabled = 1;
  EXPECT_EQ(host.keyFilter(host.Dialog(), 13, 0), 1);
  // No run is going on here: key 13 leaves 1 in host.stopped and key 27 then overwrites it with 0.
  EXPECT_EQ(host.keyFilter(host.Dialog(), 27, 0), 1);
  EXPECT_EQ(window.hits, (std::vector<int>{1, 2}));
  EXPECT_EQ(host.stopped, 0);  // Escape: cancel
  // Without extra data the filter finds no window, the state a window's destructor leaves.
  host.dialogExtra = 0;
  EXPECT_EQ(DialogKeyFilter(host.Dialog(), 13, 0), 0);
}

TEST(KitWindowTest, ACancelledRunKeepsTheVariablesAndOkReadsEveryItem) {
  TestHost host;
  const TW_Control first = host.Add(5, kControlEditText);
  const TW_Control second = host.Add(6, kControlEditText);
  const TW_Control ok = host.Add(1, kControlPushButton);
  TestWindow window;
  // Called inside TW_ExecuteDialog, when Run has already written the items and installed the hit
  // functions used here.
  host.user = [&] {
    EXPECT_EQ(host.Of(first).text, "1");  // written before the run
    EXPECT_EQ(host.Of(second).text, "2");
    host.Of(first).text = "40";
    host.Of(ok).hit(ok, nullptr);  // the user presses OK through the hit function
  };
  // Blanked so that the "1" seen during the run can only come from Run's own writing.
  host.Of(first).text = "";
  EXPECT_TRUE(window.Run());
  EXPECT_EQ(window.a, 40);
  EXPECT_EQ(window.b, 2);  // untouched, still read back
  EXPECT_NE(host.Of(first).filter, nullptr);
  EXPECT_EQ(host.Of(second).filter, nullptr);  // no limits: no filter

  host.user = [&] {
    host.Of(first).text = "7";
    host.Of(second).text = "8";
    // Stopped with 0, Run returns before it reads, and 7 and 8 stay in the controls only.
    TW_StopDialog(host.Dialog(), 0);
  };
  EXPECT_FALSE(window.Run());
  EXPECT_EQ(window.a, 40);
  EXPECT_EQ(window.b, 2);
}

TEST(KitWindowTest, TrackingTheGrip) {
  struct Case {
    std::vector<TestMouse> mouse;
    bool withLimits;
    // Height first here too. In the third case the mouse asks for 310 by 210, minSize raises that
    // to 350 by 250, and maxSize, applied last, brings it down to 300 by 200.
    Point16 minSize, maxSize;
    std::vector<std::pair<int, int>> resized;
    std::int32_t width, height;
  };
  // The grip's centre is (390, 290).
  const Case cases[] = {
      {{{false, 0, 0}}, false, {}, {}, {}, 400, 300},                             // already up
      {{{true, 390, 290}, {true, 395, 290}, {false, 395, 290}}, false, {}, {}, {{4, 0}}, 404, 300},
      {{{true, 390, 290}, {true, 300, 200}, {false, 300, 200}}, true, {250, 350}, {200, 300}, {{-100, -100}}, 300, 200},
      {{{true, 390, 290}, {true, 391, 291}, {false, 391, 291}}, false, {}, {}, {}, 400, 300},  // 1 rounds to 0
  };
  // Steps are cut to even numbers: the second case moves 5 to the right, 2 * (5 / 2) = 4, and the
  // width becomes 404.
  for (const Case& c : cases) {
    TestHost host;
    const TW_Control grip = host.Add(20, kControlUserView);
    host.Of(grip).bounds = TW_Rect{380, 280, 400, 300};
    TestWindow window;
    host.mouse = c.mouse;
    window.TrackItem(20, c.withLimits ? &c.minSize : nullptr, c.withLimits ? &c.maxSize : nullptr, false);
    EXPECT_EQ(window.resized, c.resized);
    EXPECT_EQ(host.dialogWidth, c.width);
    EXPECT_EQ(host.dialogHeight, c.height);
    EXPECT_EQ(host.Of(grip).bounds.left, 380 + c.width - 400);  // the grip moves with the corner
    // Off at the end, since tracking turns it on just around each redraw.
    EXPECT_EQ(host.Of(grip).drawImmediate, 0);
  }
}

TEST(KitWindowTest, ClickModifiersKeepTheStoredSpaceBit) {
  TestHost host;
  TestWindow window;
  window.SetModifiers(0x100 | kTW_ShiftKey);  // the space bit stays as it was: clear
  EXPECT_EQ(window.Modifiers(), kTW_ShiftKey);
  const TW_Control grip = host.Add(20, kControlUserView);
  host.Of(grip).bounds = TW_Rect{380, 280, 400, 300};
  // Keep-square tracking follows the diagonal unless Shift is held.
  host.mouse = {{true, 390, 290}, {true, 400, 294}, {false, 400, 294}};
  window.TrackItem(20, nullptr, nullptr, true);
  EXPECT_EQ(window.resized, (std::vector<std::pair<int, int>>{{10, 4}}));  // Shift held: free
  window.SetModifiers(0);
  window.resized.clear();
  // The first tracking moved the grip and widened the dialog, so both are put back. Without
  // mouseAt at 0 the new script would count as used up and tracking would end at once.
  host.Of(grip).bounds = TW_Rect{380, 280, 400, 300};
  host.dialogWidth = 400, host.dialogHeight = 300;
  host.mouse = {{true, 390, 290}, {true, 400, 294}, {false, 400, 294}};
  host.mouseAt = 0;
  // Without Shift the smaller offset serves both directions: min(10, 4) = 4.
  window.TrackItem(20, nullptr, nullptr, true);
  EXPECT_EQ(window.resized, (std::vector<std::pair<int, int>>{{4, 4}}));
}

PStr255 P(const char* s) { return PStrFrom(s); }

TEST(KitWindowTest, ModalBoxesFillTheirMarkersAndCloseOnButtons) {
  struct Case {
    const char* text0;
    std::int16_t pressed;
    std::int32_t answer;
    const char* shown;
  };
  const Case cases[] = {
      {"Delete the cache?", 1, 1, "Delete the cache?"},
      {"Delete the cache?", 2, 2, "Delete the cache?"},
      {"", 1, 1, "^0"},           // an empty text keeps the marker
      {"50% ^1 done", 1, 1, "50% ^1 done"},  // set as it is
      {"^1", 1, 1, "^1"},                    // a marker as text0 keeps it, text1 goes to its own item
  };
  for (const Case& c : cases) {
    TestHost host;
    // Comes first in the walk and begins with the marker, so a search by prefix would wrongly take
    // it.
    const TW_Control near = host.Add(7, kControlStaticText, 0, "^0x");
    const TW_Control marked = host.Add(3, kControlStaticText, 0, "^0");
    const TW_Control second = host.Add(4, kControlStaticText, 0, "^1");
    host.Add(1, kControlPushButton);
    host.Add(2, kControlPushButton);
    // Its hit reaches ItemHit as well, but a modal box stops only for push buttons.
    const TW_Control check = host.Add(9, 2);
    host.user = [&] {
      // A check box does not close the box.
      host.Of(check).hit(check, nullptr);
      EXPECT_EQ(host.stopped, -1);
      // Button 1 stops the dialog with 1 and the answer is 1; button 2 stops it with 0 and the
      // answer is 2.
      const TW_Control button = TW_FindControlByID(host.Dialog(), c.pressed);
      host.Of(button).hit(button, nullptr);
    };
    EXPECT_EQ(AskQuestion(P(c.text0), P("Cannot be undone.")), c.answer) << c.text0;
    EXPECT_EQ(host.madeLayout, kQuestionLayout);
    EXPECT_EQ(host.title, "");
    // The box is gone by now, but the controls are the host's and keep their texts.
    EXPECT_EQ(host.Of(marked).text, c.shown);
    EXPECT_EQ(host.Of(near).text, "^0x");
    EXPECT_EQ(host.Of(second).text, "Cannot be undone.");
    EXPECT_FALSE(host.dialogLive);
  }

  TestHost host;
  // There is no "^1" control this time; the search gives -1 and that text is set nowhere.
  const TW_Control marked = host.Add(3, kControlStaticText, 0, "^0");
  host.Add(1, kControlPushButton);
  std::string shown;
  host.user = [&] {
    shown = host.Of(marked).text;
    // Takes the other way in: KeyDown calls the box's ItemHit(1), which finds a push button and
    // stops with 1.
    host.keyFilter(host.Dialog(), 13, 0);  // Return is OK
  };
  ShowAlert(P("Disk full"), P(""));
  EXPECT_EQ(host.madeLayout, kAlertLayout);
  EXPECT_EQ(shown, "Disk full");
  EXPECT_EQ(host.stopped, 1);
}

}  // namespace
