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

// What an xdotool command prints, its last line; empty when it failed.
std::string XdotoolLine(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  Child xdotool(args);
  std::string out;
  if (!xdotool.Started() || !xdotool.Finish(out)) return "";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  const std::size_t nl = out.rfind('\n');
  return nl == std::string::npos ? out : out.substr(nl + 1);
}

// Clicks the background colour button (item 49 at (430, 336)-(460, 356)) and
// waits until its picker is shown and has the keyboard focus: keys sent
// before that go to the gallery.  The picker's window, or "" when it never
// came.
std::string OpenPicker(const Shown& shown) {
  if (!ClickAt(shown, 445, 346)) return "";
  const std::string picker = XdotoolLine({"search", "--sync", "--onlyvisible", "--name", "Color Picker"});
  if (picker.empty()) return "";
  const bool focused = x11_test::PollUntil([&] { return XdotoolLine({"getwindowfocus"}) == picker; });
  return focused ? picker : "";
}

// A click in the picker's mixer field (the first layout: HSV, mixer and
// swatches in a column), in the picker window's units.
bool ClickInPicker(const std::string& picker, int h, int v) {
  Child xdotool({"xdotool", "mousemove", "--sync", "--window", picker, std::to_string(h), std::to_string(v), "click",
                 "1"});
  std::string ignored;
  return xdotool.Started() && xdotool.Finish(ignored);
}

// The colour changes live while the picker is open, but the button's one
// notice comes when the picker closes: Return keeps the picked colour,
// Escape gives back the one it had.
TEST(ControlsGalleryProgram, TheColourPickerKeepsItsColourOnReturnAndRestoresItOnEscape) {
  ASSERT_NE(TestDisplay(), nullptr) << "SUITE_TEST_DISPLAY is not set";
  Child program({CONTROLS_GALLERY_PROGRAM});
  ASSERT_TRUE(program.Started());
  Shown shown;
  ASSERT_TRUE(ReadShown(program, shown));
  const std::string layoutColour = std::to_string(0xFF004080u);  // "color 255 0 64 128"

  std::string picker = OpenPicker(shown);
  ASSERT_FALSE(picker.empty()) << "no picker with the focus";
  ASSERT_TRUE(ClickInPicker(picker, 60, 230));
  ASSERT_TRUE(Keys({"Return"}));
  const std::string kept = program.ReadLine().value_or("");
  ASSERT_EQ(kept.rfind("notice 49 ", 0), 0u) << kept;
  EXPECT_NE(kept, "notice 49 " + layoutColour);

  picker = OpenPicker(shown);
  ASSERT_FALSE(picker.empty()) << "no picker with the focus the second time";
  ASSERT_TRUE(ClickInPicker(picker, 100, 260));
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(program.ReadLine().value_or(""), kept);

  // The gallery is ended when `program` goes.
}

}  // namespace
