// The display windows' ids, their list for the Window menu, closing and
// the end of the program.
#include "animator/palettes/tw_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/palettes/display_cursor_services.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/fw_string.h"
#include "framework/application.h"

namespace {

class PlainDisplay : public TWDisplay {
 public:
  // The path only gives the window a name to report; the tests write no file there.
  explicit PlainDisplay(const char* name)
      : TWDisplay(VideoImage::Vid_FileLocator(Atlas::FS_Locator((std::string("/tmp/") + name).c_str())), 1, true) {}
};

class DisplayList : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    // Cleared last, so that messages from the set-up are not counted among those a test collects.
    ChangeQueue_Clear();
  }
  void TearDown() override {
    // The windows go while the base fixture's set-up still stands. Deleting one posts messages, so
    // the queue is cleared after this and not before.
    DisplayWindowsFree();
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  // Empties the queue as it reads, so a second call returns only what was posted since the first.
  // The object pointer is compared as a number, because some messages carry a plain value in it.
  std::vector<std::pair<std::int32_t, std::intptr_t>> Posted() {
    std::vector<std::pair<std::int32_t, std::intptr_t>> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.emplace_back(m.code, reinterpret_cast<std::intptr_t>(m.object));
    return codes;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Stays within the positions that exist, as the window found is used without a null check.
    for (std::int16_t n = 1; n <= DisplayWindowCount(); ++n) {
      FWDynamicString name;
      FindDisplayWindow(DisplayWindowIdAt(n))->GetFileName(name);
      names.push_back(name.CString());
    }
    return names;
  }
};

TEST_F(DisplayList, ANewIdIsOneMoreThanTheLargestListed) {
  auto* a = new PlainDisplay("a.png");
  auto* b = new PlainDisplay("b.png");
  EXPECT_EQ(a->DisplayId(), 1);
  EXPECT_EQ(b->DisplayId(), 2);
  delete b;
  // With b gone the largest id is 1, so c gets 2. After a is deleted as well, c's 2 is still the
  // largest and d gets 3, although 1 is free.
  auto* c = new PlainDisplay("c.png");
  EXPECT_EQ(c->DisplayId(), 2) << "the newest's id comes again";
  delete a;
  auto* d = new PlainDisplay("d.png");
  EXPECT_EQ(d->DisplayId(), 3) << "an older one's gap stays";
  EXPECT_EQ(Names(), (std::vector<std::string>{"c.png", "d.png"}));
  // An id is turned into its position, counted from 1: d is second in the list. 0 means that the
  // id is not listed.
  EXPECT_EQ(DisplayListIndexOf(3), 2);
  EXPECT_EQ(DisplayListIndexOf(1), 0);
}

TEST_F(DisplayList, PositionsOutsideTheListFindNothing) {
  // 0 can stand for "no window" because ids start at 1. An empty list and a position off either
  // end give the same answer.
  EXPECT_EQ(DisplayWindowIdAt(1), 0);
  new PlainDisplay("a.png");
  new PlainDisplay("b.png");
  new PlainDisplay("c.png");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  EXPECT_EQ(DisplayWindowIdAt(0), 0);
  EXPECT_EQ(DisplayWindowIdAt(4), 0);
  EXPECT_EQ(DisplayWindowIdAt(-1), 0);
  EXPECT_EQ(FindDisplayWindow(9), nullptr);
  EXPECT_FALSE(DisplayWindowSelectAt(4));
  EXPECT_EQ(DisplayWindowsOpenCount(), 3);
}

TEST_F(DisplayList, MakingAndDeletingRebuildTheWindowMenu) {
  auto* a = new PlainDisplay("a.png");
  // The order counts too: 47 with the value 131 comes first, then 42 without an object.
  const std::vector<std::pair<std::int32_t, std::intptr_t>> both = {{47, 131}, {42, 0}};
  EXPECT_EQ(Posted(), both);
  delete a;
  // The earlier call has emptied the queue, so these two messages come from the deletion alone.
  EXPECT_EQ(Posted(), both);
  EXPECT_EQ(DisplayWindowCount(), 0);
}

TEST_F(DisplayList, ClosingHidesAndTheEndOfTheProgramDeletesThemAll) {
  auto* a = new PlainDisplay("a.png");
  a->Show();
  // CanClose itself hides the window and agrees to the closing, yet the object lives on and can
  // still be asked for its state.
  EXPECT_TRUE(a->CanClose());
  EXPECT_FALSE(a->IsVisible());

  new PlainDisplay("b.png");
  DisplayWindowsCloseAll();
  EXPECT_EQ(DisplayWindowCount(), 0) << "the list empties";
  // Both windows count here, the hidden a and the new b. Leaving the list and being deleted are
  // separate steps.
  EXPECT_EQ(DisplayWindowsOpenCount(), 2) << "the windows live on";
  DisplayWindowsFree();
  EXPECT_EQ(DisplayWindowsOpenCount(), 0);
  DisplayWindowsFree();  // nothing left: nothing happens
  DisplayWindowsCloseAll();
  EXPECT_EQ(DisplayWindowCount(), 0);
}

// Stands in for the cursor service and only counts the calls. It lives on the test's stack, so it
// has to be uninstalled before the test ends.
struct CountingCursor : DisplayCursorServices {
  void UpdateCursorUnderMouse() override { ++updates; }
  int updates = 0;
};

TEST_F(DisplayList, AShownDisplayKeepsTheCursorUpToDateAtIdle) {
  CountingCursor cursor;
  DisplayCursor::Install(&cursor);
  auto* a = new PlainDisplay("a.png");
  a->DoIdle();
  EXPECT_EQ(cursor.updates, 0) << "hidden";
  a->Show();
  a->DoIdle();
  EXPECT_EQ(cursor.updates, 1);
  DisplayCursor::Install(nullptr);
  // The window is shown but no service is installed, so the idle call has to manage without one.
  a->DoIdle();
}

}  // namespace
