// The layout window of the running program lists the scene's elements: after
// New, the grid the project was saved with holds a row for each element, and
// the window chosen from the Window menu draws those rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace {

using namespace program_test;

// The grid's rows in the layout window's own coordinates: below the ruler the
// first row's band starts at 60, each band 16 pixels high with a line below;
// the name pane spans 48 to 168 of them.
constexpr int kFirstRowTop = 60;
constexpr int kRowPitch = 17;
constexpr int kBandHeight = 16;
constexpr int kNamesLeft = 48;
constexpr int kNamesWidth = 120;

// The row count of the layout grid a project file holds: the first word of
// the 'hder' chunk in FORM 'prol'; -1 when the file has none.
long SavedRowCount(const std::string& bytes) {
  for (const TopChunk& top : TopChunks(bytes)) {
    if (top.id != "prol") continue;
    const std::size_t end = top.position + 8 + top.size;
    for (std::size_t at = top.position + 12; at + 8 <= end && at + 8 <= bytes.size();) {
      const std::uint32_t size = Big32(bytes, at + 4);
      if (bytes.compare(at, 4, "hder") == 0 && size >= 4 && at + 12 <= bytes.size()) return long(Big32(bytes, at + 8));
      at += 8 + size + (size & 1);
    }
  }
  return -1;
}

// The number of colours in the name pane of the grid's row band `n` (from 0)
// as the server shows the window; 0 when it cannot be read.  An empty band is
// white; an element's row shows its triangle, icon and name.
int ColoursInRowBand(const std::string& window, int n) {
  return ColoursIn(window, kNamesLeft, kFirstRowTop + n * kRowPitch, kNamesWidth, kBandHeight);
}

// New makes the world, a light and a camera: the grid saved with the project
// has their three rows, and the layout window draws three rows and no fourth.
TEST(LayoutOnDisplay, ANewProjectsLayoutWindowShowsARowForEachElement) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "rows.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path file = program.Home() / "rows.prj";
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(file); })) << program.State();
  EXPECT_EQ(SavedRowCount(FileBytes(file)), 3);

  const std::string layout = OpenLayoutWindow(frame, "^rows.prj$");
  ASSERT_FALSE(layout.empty()) << program.State();
  const auto drawn = [&] {
    for (int band = 0; band < 3; ++band)
      if (ColoursInRowBand(layout, band) <= 8) return false;
    return true;
  };
  EXPECT_TRUE(Eventually(drawn)) << "colours of the first three rows: " << ColoursInRowBand(layout, 0) << ", "
                                 << ColoursInRowBand(layout, 1) << ", " << ColoursInRowBand(layout, 2);
  EXPECT_EQ(ColoursInRowBand(layout, 3), 1) << "a fourth row";
}

// A right click on an element's row opens that element's menu at the
// pointer; its first item, "<name> Info...", opens the element's editor.
// The camera's row is found by trying the three rows.  A right click on
// nothing in a view opens the view's menu over it.
TEST(LayoutOnDisplay, TheFirstItemOfARowsContextMenuOpensTheElementsEditor) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  ProgramProcess program;
  std::string frame;
  StartNewProject(program, "menus.prj", frame);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return HoldsWholeChunks(program.Home() / "menus.prj"); })) << program.State();
  const std::string layout = OpenLayoutWindow(frame, "^menus.prj$");
  ASSERT_FALSE(layout.empty()) << program.State();
  const bool camera = !OpenCameraEditor(layout, kFirstRowTop, kRowPitch, kBandHeight, kNamesLeft).empty();
  EXPECT_TRUE(camera) << program.State();
  EXPECT_TRUE(program.Running()) << program.State();
}

}  // namespace
