// The value sheets' operations and clipboard on the test display: cells
// of sheet A selected by hand, Set Values from the strip's values menu
// changes them and Edit > Undo brings them back; Edit > Copy of the block
// and Edit > Paste at another frame write its values there.  The in-place
// field on the anchor cell is shown all along, as it is for a user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/program/tests/x11/sampled_sheet.h"

namespace {

using namespace program_test;

// The values of frames first..last, those of the sampled project if absent.
std::vector<double> Frames(const saved_project::ChannelCounts& counts, int first, int last) {
  std::vector<double> out;
  for (int f = first; f <= last; ++f) {
    const auto it = counts.frameValues.find(f);
    out.push_back(it == counts.frameValues.end() ? -1e9 : it->second);
  }
  return out;
}

// A click on the first cell, a shift-click on the last.  The sheet reads
// Shift as it is when it takes the press, not as it was queued: once the
// click's selection is drawn, Shift stays down until the shift-click's is.
void SelectFrames(const std::string& layout, int first, int last, int row) {
  const auto cells = [&] {
    return PixelsOfRow(layout, first - kSheetColumnWidth / 2, row, last - first + kSheetColumnWidth);
  };
  // Changed from `from` and the same twice running: drawn whole.
  const auto drawnSince = [&](const std::vector<std::string>& from, std::vector<std::string>* drawn) {
    *drawn = cells();
    return Eventually([&] {
      std::vector<std::string> now = cells();
      const bool settled = now != from && now == *drawn;
      *drawn = std::move(now);
      return settled;
    });
  };
  const std::vector<std::string> before = cells();
  ASSERT_TRUE(ClickAt(layout, first, row));
  std::vector<std::string> clicked, block;
  ASSERT_TRUE(drawnSince(before, &clicked)) << "the click's selection drawn";
  const std::string xdotool = "DISPLAY=" + std::string(TestDisplay()) + " xdotool";
  ASSERT_EQ(std::system((xdotool + " mousemove --window " + layout + " " + std::to_string(last) + " " +
                         std::to_string(row) + " keydown shift click 1 2>/dev/null")
                            .c_str()),
            0);
  const bool drawn = drawnSince(clicked, &block);
  ASSERT_EQ(std::system((xdotool + " keyup shift 2>/dev/null").c_str()), 0);
  ASSERT_TRUE(drawn) << "the shift-click's selection drawn";
}

// The Transform folder's triangle opens it: its third row is the sampled
// Rotation Z, whose cells show the values.  The strip's values button (7)
// pops up menu 531 below it: Set Values is its first item.
constexpr int kTransformTriangle = 78, kRotationRow = kTransformRow + 3 * 17;
constexpr int kValuesButton[] = {104, 32}, kSetValues[] = {153, 51};

// Opens the Transform folder and waits until the sheet shows its rows, so
// that what a drag then changes on them can be told.
void OpenTransformFolder(const std::string& layout) {
  const auto cells = [&] {
    return PixelsOfRow(layout, kSheetColumn - kSheetColumnWidth / 2, kRotationRow, 4 * kSheetColumnWidth);
  };
  const std::vector<std::string> closed = cells();
  ASSERT_FALSE(closed.empty()) << "the sheet's cells are on the display";
  ASSERT_TRUE(ClickAt(layout, kTransformTriangle, kTransformRow));
  ASSERT_TRUE(Eventually([&] { return cells() != closed; })) << "the folder's rows are drawn";
}

TEST(ValueSheetOnDisplay, SetValuesFromTheStripThenUndoThenCopyAndPasteAtAnotherFrame) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  SampledSheet sheet;
  OpenSampledSheet("values.prj", &sheet);
  if (::testing::Test::HasFatalFailure()) return;
  ProgramProcess* program = sheet.program.get();
  const std::vector<double> sampled = Frames(sheet.sampled, 1, 12);
  ASSERT_NE(sampled[1], sampled[2]) << "the sine differs from frame to frame";

  OpenTransformFolder(sheet.layout);
  if (::testing::Test::HasFatalFailure()) return;
  // Frames 2 to 4.
  const int lastColumn = kSheetColumn + 2 * kSheetColumnWidth;
  SelectFrames(sheet.layout, kSheetColumn, lastColumn, kRotationRow);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(ChooseFromMenu(*program, sheet.frame, sheet.layout, kValuesButton, kSetValues)) << program->State();
  const std::vector<double> set = Frames(SavedCounts(*program, sheet), 1, 12);
  EXPECT_EQ(set[0], sampled[0]) << "frame 1 is outside the block";
  EXPECT_EQ(set[2], set[1]);
  EXPECT_EQ(set[3], set[1]);
  EXPECT_TRUE(set[1] != sampled[1] || set[2] != sampled[2]) << "the block took one value";
  EXPECT_EQ(set[4], sampled[4]) << "frame 5 is outside the block";

  // Edit > Undo.
  constexpr int kEditMenu[] = {57, 10}, kUndo[] = {70, 27}, kCopy[] = {70, 61}, kPaste[] = {70, 75};
  ASSERT_TRUE(ChooseFromMenuBar(*program, sheet.frame, kEditMenu, kUndo)) << program->State();
  EXPECT_EQ(Frames(SavedCounts(*program, sheet), 1, 12), sampled);

  // The same block copied, pasted from frame 5 on, right after it: the
  // layout window shows frames 1 to 6 only, and a click further right
  // would fall on the view behind it and take the Edit menu from the sheet.
  SelectFrames(sheet.layout, kSheetColumn, lastColumn, kRotationRow);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(ChooseFromMenuBar(*program, sheet.frame, kEditMenu, kCopy)) << program->State();
  const int frame5 = kSheetColumn + 3 * kSheetColumnWidth;
  ASSERT_TRUE(ClickAt(sheet.layout, frame5, kRotationRow));
  ASSERT_TRUE(ChooseFromMenuBar(*program, sheet.frame, kEditMenu, kPaste)) << program->State();
  const std::vector<double> pasted = Frames(SavedCounts(*program, sheet), 1, 12);
  EXPECT_EQ(std::vector<double>(pasted.begin() + 4, pasted.begin() + 7),
            std::vector<double>(sampled.begin() + 1, sampled.begin() + 4));
  EXPECT_EQ(std::vector<double>(pasted.begin(), pasted.begin() + 4),
            std::vector<double>(sampled.begin(), sampled.begin() + 4))
      << "the copied block stays";
  EXPECT_EQ(pasted[7], sampled[7]) << "frame 8 is past the pasted block";
  EXPECT_TRUE(program->Running()) << program->State();
}

// A drag along the sampled row from frame 2 to frame 5 selects those four
// frames: Set Values fills them with frame 2's value, and the frames either
// side keep theirs.
TEST(ValueSheetOnDisplay, ASidewaysDragSelectsTheFramesItCrossesForSetValues) {
  if (!TestDisplay()) GTEST_SKIP() << "no test display";
  SampledSheet sheet;
  OpenSampledSheet("drag.prj", &sheet);
  if (::testing::Test::HasFatalFailure()) return;
  ProgramProcess* program = sheet.program.get();
  const std::vector<double> sampled = Frames(sheet.sampled, 1, 12);
  OpenTransformFolder(sheet.layout);
  if (::testing::Test::HasFatalFailure()) return;
  DragOnSheet(sheet.layout, kSheetColumn, kRotationRow, kSheetColumn + 3 * kSheetColumnWidth, kRotationRow);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(ChooseFromMenu(*program, sheet.frame, sheet.layout, kValuesButton, kSetValues)) << program->State();
  const std::vector<double> set = Frames(SavedCounts(*program, sheet), 1, 12);
  EXPECT_EQ(set[0], sampled[0]) << "frame 1 is outside the drag";
  for (int f = 2; f <= 5; ++f) EXPECT_EQ(set[std::size_t(f - 1)], sampled[1]) << "frame " << f;
  EXPECT_EQ(set[5], sampled[5]) << "frame 6 is outside the drag";
  EXPECT_TRUE(program->Running()) << program->State();
}

}  // namespace
