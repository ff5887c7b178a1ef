// The controls gallery on the test display: clicks sent by xdotool reach
// the controls, which log their notices; a disabled button logs nothing.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/tests/x11/child_program.h"

namespace {

using x11_test::Child;
using x11_test::TestDisplay;

struct Shown {
  std::string xid;
  int originH = 0, originV = 0;
  std::map<std::pair<int, int>, std::pair<int, int>> tabs;  // (id, index) -> centre
};

// The program's first lines: its window, its tabs and the end of the list.
bool ReadShown(Child& program, Shown& shown) {
  const std::string line = program.ReadLine().value_or("");
  std::istringstream words(line);
  std::string word;
  if (!(words >> word >> shown.xid >> shown.originH >> shown.originV) || word != "window") return false;
  for (;;) {
    const std::optional<std::string> next = program.ReadLine();
    if (!next) return false;
    if (*next == "shown") return !shown.tabs.empty();
    std::istringstream tab(*next);
    int id, index, h, v;
    if (!(tab >> word >> id >> index >> h >> v) || word != "tab") return false;
    shown.tabs[{id, index}] = {h, v};
  }
}

// Clicks a content point of the window.
bool ClickAt(const Shown& shown, int h, int v) {
  Child xdotool({"xdotool", "mousemove", "--sync", "--window", shown.xid, std::to_string(h + shown.originH),
                 std::to_string(v + shown.originV), "click", "1"});
  std::string ignored;
  return xdotool.Started() && xdotool.Finish(ignored);
}

TEST(ControlsGalleryProgram, ClicksOnTheCheckBoxAndATabNoticeAndADisabledButtonStaysQuiet) {
  ASSERT_NE(TestDisplay(), nullptr) << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that "
                                       "scripts/test.sh starts (Xvfb)";
  Child program({CONTROLS_GALLERY_PROGRAM});
  ASSERT_TRUE(program.Started());
  Shown shown;
  ASSERT_TRUE(ReadShown(program, shown)) << "the gallery showed no window and tabs";

  // The check box (item 1) at (10, 8), checked in the layout.
  ASSERT_TRUE(ClickAt(shown, 14, 16));
  EXPECT_EQ(program.ReadLine().value_or(""), "notice 1 0");
  // The second tab of the tab control (item 24).
  ASSERT_TRUE(shown.tabs.count({24, 1}));
  const auto [h, v] = shown.tabs[{24, 1}];
  ASSERT_TRUE(ClickAt(shown, h, v));
  EXPECT_EQ(program.ReadLine().value_or(""), "notice 24 1");
  // The disabled push button (item 5) at (100, 34)-(180, 58).  Its click
  // comes before the Escape that ends the program, so a notice of it would
  // be in the output the program leaves.
  ASSERT_TRUE(ClickAt(shown, 140, 46));

  Child escape({"xdotool", "key", "Escape"});
  std::string ignored;
  EXPECT_TRUE(escape.Finish(ignored));
  std::string rest;
  EXPECT_TRUE(program.Finish(rest)) << rest;
  EXPECT_EQ(rest.find("notice"), std::string::npos) << rest;
}

// Sends keys to the focused window, one after the other.
bool Keys(std::initializer_list<const char*> keys) {
  std::vector<std::string> words{"xdotool", "key", "--delay", "50"};
  words.insert(words.end(), keys.begin(), keys.end());
  Child xdotool(words);
  std::string ignored;
  return xdotool.Started() && xdotool.Finish(ignored);
}

TEST(ControlsGalleryProgram, AListBoxRowRenamedInPlaceNoticesItsNewText) {
  ASSERT_NE(TestDisplay(), nullptr) << "SUITE_TEST_DISPLAY is not set";
  Child program({CONTROLS_GALLERY_PROGRAM});
  ASSERT_TRUE(program.Started());
  Shown shown;
  ASSERT_TRUE(ReadShown(program, shown));
  // The list box (item 45) at (430, 210): its second row's text.
  ASSERT_TRUE(ClickAt(shown, 480, 240));
  ASSERT_TRUE(Keys({"Return", "x", "Return"}));
  bool renamed = false;
  for (int i = 0; i < 8 && !renamed; ++i) renamed = program.ReadLine().value_or("") == "notice 45 8 x";
  EXPECT_TRUE(renamed);
  Child escape({"xdotool", "key", "Escape"});
  std::string ignored;
  EXPECT_TRUE(escape.Finish(ignored));
  std::string rest;
  EXPECT_TRUE(program.Finish(rest)) << rest;
}

}  // namespace
