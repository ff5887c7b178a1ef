// The strength brush as a user reaches it on the test display: the group
// dialog's New makes a map and Paint shows it in the strength palette, a
// click in the top view with the palette's brush paints the corner under
// it, and the palette's Save writes the map with that corner changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animator/program/tests/x11/group_object_file.h"
#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The weights of a weight-map file ('WGHT' first, as the palette saves).
std::vector<float> SavedWeights(const fs::path& file) {
  const std::string bytes = FileBytes(file);
  if (bytes.size() < 8 || bytes.compare(0, 4, "WGHT") != 0) return {};
  const std::uint32_t size = Big32(bytes, 4);
  if (bytes.size() < 8 + std::size_t(size)) return {};
  std::vector<float> out;
  for (std::uint32_t at = 0; at + 4 <= size; at += 4) {
    const std::uint32_t word = Big32(bytes, 8 + at);
    float w;
    std::memcpy(&w, &word, 4);
    out.push_back(w);
  }
  return out;
}

TEST(StrengthBrushOnDisplay, AClickInTheTopViewPaintsTheCornerUnderTheBrush) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program({"square.fac"}, {{"square.fac", group_file::SquareObjectFileBytes(100, 0)}});
  ASSERT_TRUE(program.Started());
  const std::string window = program.MainFrame();
  ASSERT_FALSE(window.empty()) << program.State();
  NewProjectNamed(program.Window(kSaveDialog), "brush.prj");
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "brush.prj"); })) << program.State();
  std::string top;
  Placed at;
  ASSERT_TRUE(Eventually([&] { return (at = PlacedWindow(top = program.Window("^Top \\(brush.prj\\)$"))).viewable; }));

  // The group dialog: the square's name titles it, or an untitled dialog of
  // the layout's size.
  const std::vector<unsigned long> before = UntitledWindows(window);
  const auto opened = [&]() -> std::string {
    for (unsigned long w : UntitledWindows(window)) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      const auto [width, height] = WindowSize(std::to_string(w));
      if (width >= 635 && width <= 680 && height >= 575 && height <= 640) return std::to_string(w);
    }
    const std::string named = FirstWindowNamed(TestDisplay(), "^square");
    return !named.empty() && PlacedWindow(named).viewable ? named : std::string();
  };
  std::string dialog;
  int polls = 0;
  ASSERT_TRUE(Eventually([&] {
    if (polls++ % 40 == 0) DoubleClickAt(top, at.width / 2 + 35, at.height / 2 + 35);
    return !(dialog = opened()).empty();
  })) << program.State();

  // New (78) asks the map's name; its row is then chosen and Paint (80)
  // shows it in the palette, titled with the name.  The layout's items lie
  // 3 across and 25 down in the framed window.
  const std::vector<unsigned long> asked = UntitledWindows(window);
  std::string ask;
  ASSERT_TRUE(Eventually([&] {
    ClickAt(dialog, 3 + 602, 25 + 475);
    for (int i = 0; i < 20; ++i) {
      const std::vector<unsigned long> added = UntitledWindowsAddedSince(asked, window);
      for (unsigned long w : added)
        if (std::to_string(w) != dialog) return !(ask = std::to_string(w)).empty();
      ::usleep(100000);
    }
    return false;
  })) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(ask, "paintme", 40, [&] { return PlacedWindow(ask).viewable; })) << program.State();
  ::usleep(300000);
  ClickAt(dialog, 3 + 460, 25 + 477);
  ::usleep(300000);
  // The palette, titled with the map's name.
  const auto paletteShown = [&]() -> std::string {
    const std::string named = FirstWindowNamed(TestDisplay(), "^paintme$");
    return !named.empty() && PlacedWindow(named).viewable ? named : std::string();
  };
  std::string palette;
  ASSERT_TRUE(Eventually([&] {
    if (!(palette = paletteShown()).empty()) return true;
    ClickAt(dialog, 3 + 385, 25 + 561);
    ::usleep(500000);
    return !(palette = paletteShown()).empty();
  })) << "the palette shows the map: " << program.State();

  // The dialog goes aside, off the top view.  Then the palette's brush as
  // it starts (10 pixels, strength 0) over the corner down and right of the
  // middle: the top view shows the square about a pixel a unit, so its
  // corners are 100 pixels apart.
  std::system(("DISPLAY=" + std::string(TestDisplay()) + " xdotool windowmove " + dialog + " 560 420").c_str());
  ::usleep(500000);
  ASSERT_TRUE(ClickAt(top, at.width / 2 + 50, at.height / 2 + 50));
  ::usleep(800000);

  // Save (15) writes the map as it now is; the palette draws its own title
  // strip of 18 above its items.
  const int title = 18;
  const fs::path saved = program.Home() / "paintme.wmp";
  std::string save;
  ASSERT_TRUE(Eventually([&] {
    ClickAt(palette, 21, title + 66);
    for (int i = 0; i < 20; ++i) {
      if (!(save = FirstWindowNamed(TestDisplay(), "Save")).empty() && PlacedWindow(save).viewable) return true;
      ::usleep(100000);
    }
    return false;
  })) << program.State();
  ASSERT_TRUE(TypeAndReturnWhile(save, saved.string(), 64, [&] { return PlacedWindow(save).viewable; }))
      << program.State();
  std::vector<float> weights;
  ASSERT_TRUE(Eventually([&] { return (weights = SavedWeights(saved)).size() == 4; })) << FileBytes(saved).size();
  EXPECT_EQ(std::count(weights.begin(), weights.end(), 0.0f), 1) << "the corner under the brush";
  EXPECT_EQ(std::count(weights.begin(), weights.end(), 1.0f), 3) << "the others as New made them";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
