// The framework's test program on the test display: a start without its
// resource file fails in a box of its own, a start in a folder with a dot in
// its name finds its file, and a second start hands the first instance the
// activation while a program of another name runs beside them.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/tests/x11/child_program.h"
#include "framework/tests/x11/window_manager_messages.h"

namespace {

namespace fs = std::filesystem;
using x11_test::Child;
using x11_test::FindWindows;
using x11_test::kPatienceMs;
using x11_test::PollUntil;
using x11_test::RunTool;
using x11_test::TestDisplay;
using x11_test::WaitForWindow;

// The top-level windows from the bottom of the stack to its top.
std::vector<std::string> StackingOrder() {
  std::istringstream lines(RunTool({"xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--name", "."}));
  std::vector<std::string> ids;
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

// The top of the stack; empty when nothing shows.
std::string TopWindow() {
  const std::vector<std::string> order = StackingOrder();
  return order.empty() ? std::string() : order.back();
}

class FWDemoProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestDisplay(), nullptr) << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that "
                                         "scripts/test.sh starts (Xvfb)";
    const char* tmp = std::getenv("TMPDIR");
    folder_ = fs::path(tmp && *tmp ? tmp : "/tmp") / ("fwdemo.copies-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A copy of the program (with its resource file unless told otherwise)
  // under a name in a folder.
  std::string Copy(const std::string& subfolder, const std::string& name, bool withResources) {
    const fs::path dir = folder_ / subfolder;
    fs::create_directories(dir);
    fs::copy_file(FWDEMO_PROGRAM, dir / name);
    if (withResources) fs::copy_file(std::string(FWDEMO_PROGRAM) + ".rsrc", dir / (name + ".rsrc"));
    return (dir / name).string();
  }

  fs::path folder_;
};

TEST_F(FWDemoProgram, WithoutItsResourceFileItShowsTheErrorBoxAndEndsWithStatusOne) {
  Child program({Copy("bare", "fwdemo", false)}, true);
  ASSERT_TRUE(program.Started());
  const std::string box = WaitForWindow("^Application Error$");
  ASSERT_FALSE(box.empty()) << "no error box";
  EXPECT_TRUE(FindWindows("Framework Demo", true).empty()) << "the main frame was mapped";
  EXPECT_FALSE(program.EndsWithin(300)) << "the program ended before the box was closed";
  RunTool({"xdotool", "windowfocus", "--sync", box, "key", "Return"});
  std::string out;
  EXPECT_EQ(program.ExitStatus(out), 1);
  EXPECT_NE(out.find("Unable to locate application resource file \"fwdemo.rsrc\"."), std::string::npos) << out;
  EXPECT_EQ(out.find("started"), std::string::npos) << out;
}

TEST_F(FWDemoProgram, StartsFromAFolderWhoseNameHoldsADot) {
  Child program({Copy(".local/bin", "fwdemo", true)});
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.ReadLine().value_or(""), "started");
  const std::string window = WaitForWindow("^Framework Demo: fwdemo$");
  ASSERT_FALSE(window.empty());
  // The icon comes from the resource file.
  const std::string icon = RunTool({"xprop", "-id", window, "_NET_WM_ICON"});
  EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 200);
}

TEST_F(FWDemoProgram, ASecondStartActivatesTheFirstWhileAnotherProgramRunsBeside) {
  Child first({FWDEMO_PROGRAM});
  ASSERT_EQ(first.ReadLine().value_or(""), "started");
  const std::string firstWindow = WaitForWindow("^Framework Demo: fwdemo$");
  ASSERT_FALSE(firstWindow.empty());

  // Another program of the framework is not blocked by the first one's lock.
  Child other({Copy("other", "fwdemo-other", true)});
  ASSERT_EQ(other.ReadLine().value_or(""), "started");
  const std::string otherWindow = WaitForWindow("^Framework Demo: fwdemo-other$");
  ASSERT_FALSE(otherWindow.empty());
  RunTool({"xdotool", "windowfocus", "--sync", otherWindow});
  ASSERT_EQ(TopWindow(), otherWindow);

  Child second({FWDEMO_PROGRAM});
  ASSERT_TRUE(second.EndsWithin(kPatienceMs)) << "the second start did not end";
  EXPECT_EQ(second.EndedStatus(), 0);
  EXPECT_EQ(FindWindows("^Framework Demo: fwdemo$", false).size(), 1u) << "the second start made a window";
  EXPECT_EQ(first.ReadLine().value_or(""), "activated");
  // The first raises and focuses its frame after it printed the line.
  std::string top, focus;
  PollUntil([&] {
    top = TopWindow();
    focus = RunTool({"xdotool", "getwindowfocus"});
    focus.erase(focus.find_last_not_of('\n') + 1);
    return top == firstWindow && focus == firstWindow;
  });
  EXPECT_EQ(top, firstWindow);
  EXPECT_EQ(focus, firstWindow);
}

TEST_F(FWDemoProgram, ClosingTheMainFrameQuits) {
  Child program({FWDEMO_PROGRAM});
  ASSERT_EQ(program.ReadLine().value_or(""), "started");
  const std::string window = WaitForWindow("^Framework Demo: fwdemo$");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(SendDeleteWindow(TestDisplay(), std::stoul(window)));
  ASSERT_TRUE(program.EndsWithin(kPatienceMs));
  EXPECT_EQ(program.EndedStatus(), 0);
}

}  // namespace

namespace {

// "what x y" lines of the program, in pixels of its main frame window.
struct Place {
  std::string x, y;
};

Place ReadPlace(Child& program, const std::string& what) {
  std::istringstream line(program.ReadLine().value_or(""));
  std::string name;
  Place p;
  line >> name >> p.x >> p.y;
  EXPECT_EQ(name, what);
  return p;
}

TEST_F(FWDemoProgram, ItsMenuBarRunsItemsByClicksAndKeys) {
  setenv("FWDEMO_MENU_PLACES", "1", 1);
  Child program({FWDEMO_PROGRAM});
  unsetenv("FWDEMO_MENU_PLACES");
  Place title, newItem, save, disabled;
  // Without its places the clicks would land anywhere and each wait run out.
  for (auto [place, what] : {std::pair{&title, "title"}, {&newItem, "new"}, {&save, "save"}, {&disabled, "disabled"}}) {
    *place = ReadPlace(program, what);
    ASSERT_FALSE(HasFailure()) << "the program did not say where its menu lies";
  }
  ASSERT_EQ(program.ReadLine().value_or(""), "started");
  const std::string window = WaitForWindow("^Framework Demo: fwdemo$");
  ASSERT_FALSE(window.empty());
  const unsigned long frame = std::stoul(window);
  // The frame may show before its menu strip does: a click on a title then
  // lands on the frame and opens nothing.  The strip is the frame's one
  // child; a drop-down, a window of its own over every other, is a second.
  // A frame that went away (the program ended) ends the wait at once.
  auto children = [&](int n) {
    int shown = -1;
    PollUntil([&] {
      shown = ViewableChildren(TestDisplay(), frame);
      if (shown >= 0) shown += std::max(ViewableMenus(TestDisplay()), 0);
      return shown == n || shown < 0;
    });
    return shown == n;
  };
  ASSERT_TRUE(children(1)) << "the menu strip is not shown";
  auto click = [&](const Place& p) { RunTool({"xdotool", "mousemove", "--window", window, p.x, p.y, "click", "1"}); };
  // The item's click goes out once the menu shows.
  auto choose = [&](const Place& item) {
    click(title);
    if (!children(2)) return std::string("(the menu did not open)");
    click(item);
    return program.ReadLine().value_or("");
  };
  EXPECT_EQ(choose(save), "run Save");
  EXPECT_TRUE(children(1)) << "the menu stayed open after its item ran";
  RunTool({"xdotool", "windowfocus", "--sync", window, "key", "ctrl+s"});
  EXPECT_EQ(program.ReadLine().value_or(""), "run Save");
  // The disabled item runs nothing and leaves the menu open for Escape (an
  // Escape with no menu open would quit the program): the next line is the
  // one New prints.
  click(title);
  ASSERT_TRUE(children(2)) << "the menu did not open";
  click(disabled);
  RunTool({"xdotool", "key", "Escape"});
  ASSERT_TRUE(children(1)) << "Escape left the menu open";
  EXPECT_EQ(choose(newItem), "run New");
}

}  // namespace
