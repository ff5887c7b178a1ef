// The coordinate readouts of the top view's control strip as the display
// shows them while the mouse moves over the view: their text shows, and
// the strip's bottom rows stay its background, without the window frame's
// inner rings that reach into the content.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

bool Dark(const std::string& rgb) {
  int r = 255, g = 255, b = 255;
  return std::sscanf(rgb.c_str(), "%d,%d,%d", &r, &g, &b) == 3 && r < 100 && g < 100 && b < 100;
}

int DarkPixels(const std::string& window, int left, int top, int right, int bottom) {
  int dark = 0;
  for (int v = top; v < bottom; ++v)
    for (const std::string& pixel : PixelsOfRow(window, left, v, right - left)) dark += Dark(pixel);
  return dark;
}

bool MoveMouse(const std::string& window, int h, int v) {
  return std::system(("DISPLAY=" + std::string(TestDisplay()) + " xdotool mousemove --window " + window + " " +
                      std::to_string(h) + " " + std::to_string(v) + " 2>/dev/null")
                         .c_str()) == 0;
}

TEST(ViewReadoutsOnDisplay, TheReadoutsShowTheMouseOverAPlainStrip) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string window;
  StartNewProject(program, "readouts.prj", window);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string top = program.Window("^Top \\(readouts.prj\\)$");
  ASSERT_FALSE(top.empty()) << program.State();
  Placed at;
  ASSERT_TRUE(Eventually([&] { return (at = PlacedWindow(top)).viewable; }));

  // The window's content starts 3 pixels in from its left, right and bottom
  // edges; the strip is its bottom 15 rows.  Controls 6, 2, 3, 4 and 10 take
  // 15 pixels each, then the readouts' frames, 80 wide, 82 apart, 13 high.
  const int left = 3, bottom = at.height - 3, right = at.width - 3;
  const int frames[3] = {left + 77, left + 159, left + 241};
  const int zoom = right - 30;
  ASSERT_LT(frames[2] + 80, zoom) << "the window is wide enough for the readouts";

  // A still mouse is told nobody: move it back and forth until the three
  // readouts show text.
  int polls = 0;
  const bool shown = Eventually([&] {
    if (polls++ % 20 == 0) MoveMouse(top, polls % 40 ? 200 : 230, polls % 40 ? 150 : 170);
    for (int f : frames)
      if (DarkPixels(top, f + 1, bottom - 12, f + 79, bottom - 2) < 10) return false;
    return true;
  });
  EXPECT_TRUE(shown) << "readout text in each frame";
  EXPECT_TRUE(program.Running()) << program.State();

  // Taking the keyboard away and back redraws the window's frame alone.
  ASSERT_TRUE(ClickAt(top, 200, 150));
  EXPECT_EQ(DarkPixels(top, frames[2] + 80, bottom - 2, zoom, bottom), 0) << "the strip's bottom rows after the readouts";
  EXPECT_EQ(DarkPixels(top, frames[0] + 80, bottom - 2, frames[1], bottom), 0) << "between two readouts";
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
