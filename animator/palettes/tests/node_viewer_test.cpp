/*
 * Checks the scrolling, hit testing and cell geometry of the three node viewer layouts: a list
 * with labels, a one-line strip and a grid field. Each test gives a viewer a content rectangle and
 * an item count, drags it, and compares the resulting position and rectangles with hand-computed
 * pixels. The position is the first visible item plus the pixels of it that are scrolled out of
 * view. Items, sizes and content together limit that position, so a test sets them up before it
 * drags.
 */
#include "animator/palettes/node_viewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <utility>

namespace {

// The equality and the stream operator let EXPECT_EQ compare a whole position and print it
// readably when it fails.
struct Scroll {
  std::int32_t first, offset;
  bool operator==(const Scroll&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Scroll& s) { return o << "(" << s.first << ", " << s.offset << ")"; }

Scroll At(const TWPaletteNodeViewerLine& v) { return {v.FirstVisibleItem(), v.Offset()}; }

// A large list 200 high (3 whole rows of 66) with `count` items.
std::unique_ptr<TWPaletteNodeViewerList> LargeList(std::int32_t count, int height = 200) {
  auto list = std::make_unique<TWPaletteNodeViewerList>(nullptr, 100, false);
  // FWRect takes left, top, right, bottom, whereas FWPoint takes the vertical coordinate first.
  list->SetContentRect(FWRect(0, 0, 170, height));
  list->SetItemCount(count);
  return list;
}

// Drags from (100, 50) by dv (negative: up) in one move.
bool DragBy(TWPaletteNodeViewer& v, int dv, bool fast = false, int dh = 0) {
  const FWPoint start(100, 50);
  // Each call is a complete drag with its own start point, so the travel of successive calls adds
  // up only through the viewer's scroll position. The result tells whether the move changed that
  // position.
  v.BeginScrollDrag(start);
  const bool changed = v.ScrollDrag(FWPoint(std::int16_t(start.v + dv), std::int16_t(start.h + dh)), fast);
  v.EndScrollDrag();
  return changed;
}

TEST(NodeViewerList, DragScrollingFollowsThePointerAndStopsAtBothEnds) {
  {
    auto fitsList = LargeList(2);
    TWPaletteNodeViewerList& fits = *fitsList;
    // Two rows take 132 of the 200 pixels, so there is nowhere to scroll.
    EXPECT_FALSE(DragBy(fits, -100));
    EXPECT_EQ(At(fits), (Scroll{0, 0})) << "a list that fits stays at its start";
    EXPECT_FALSE(fits.ClampScroll());
  }
  auto listPtr = LargeList(20);
  TWPaletteNodeViewerList& list = *listPtr;
  // 70 pixels are one row of 66 and 4 more, hence item 1 with offset 4.
  EXPECT_TRUE(DragBy(list, -70));
  EXPECT_EQ(At(list), (Scroll{1, 4}));
  // From (1, 4) down by 10: before the first item's start, back one item.
  EXPECT_TRUE(DragBy(list, 10));
  EXPECT_EQ(At(list), (Scroll{0, 60}));
  EXPECT_TRUE(DragBy(list, 500));
  EXPECT_EQ(At(list), (Scroll{0, 0})) << "down past the beginning";
  EXPECT_TRUE(DragBy(list, -5000));
  // 20 rows of 66 = 1320; the last one ends at the content's bottom (200).
  EXPECT_EQ(At(list), (Scroll{16, 66 - 200 % 66}));
  FWRect last;
  ASSERT_TRUE(list.ItemRect(19, last));
  EXPECT_EQ(last.top + 66, 200) << "the last row's bottom on the content's bottom";
  EXPECT_FALSE(list.ClampScroll()) << "already valid";
}

TEST(NodeViewerList, FastDragMovesOneItemPerFourPixels) {
  auto listPtr = LargeList(40);
  TWPaletteNodeViewerList& list = *listPtr;
  list.BeginScrollDrag(FWPoint(100, 50));
  EXPECT_TRUE(list.ScrollDrag(FWPoint(80, 50), true));
  EXPECT_EQ(At(list), (Scroll{5, 0})) << "20 pixels up, 5 items";
  // Leaving the fast mode makes 77 the new start of the drag and moves nothing. The next move to 7
  // is then 70 pixels, one row and 4 more, which takes (5, 0) to (6, 4); measured from 80 it would
  // have ended at offset 7.
  EXPECT_FALSE(list.ScrollDrag(FWPoint(77, 50), false));
  EXPECT_EQ(At(list), (Scroll{5, 0})) << "Shift released: the drag goes on from this point";
  EXPECT_TRUE(list.ScrollDrag(FWPoint(7, 50), false));
  EXPECT_EQ(At(list), (Scroll{6, 4})) << "then pixel by pixel";
  list.EndScrollDrag();
}

TEST(NodeViewerList, SizeSwitchKeepsTheFractionOfARow) {
  auto listPtr = LargeList(40);
  TWPaletteNodeViewerList& list = *listPtr;
  DragBy(list, -33);
  ASSERT_EQ(At(list), (Scroll{0, 33}));
  // Large rows are 66 high and small ones 18, so the offset is scaled: kept at 33 it would lie
  // beyond the end of a small row.
  list.SetSmall(true);
  EXPECT_TRUE(list.IsSmall());
  EXPECT_EQ(At(list), (Scroll{0, 9})) << "33 x 18 / 66";
  list.SetSmall(true);
  EXPECT_EQ(At(list), (Scroll{0, 9})) << "the same size changes nothing";
}

TEST(NodeViewerList, HitsAndCellsFollowTheRowsAndTheLabelColumn) {
  auto listPtr = LargeList(20);
  TWPaletteNodeViewerList& list = *listPtr;
  DragBy(list, -70);  // (1, 4)
  std::int32_t index = -1;
  ASSERT_TRUE(list.ItemAtPoint(FWPoint(61, 10), index));  // 4 + 61 = 65: still item 1
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(list.ItemAtPoint(FWPoint(62, 10), index));
  EXPECT_EQ(index, 2);
  FWRect cell = list.FirstItemRect();
  // The cell is 64 square and starts 4 pixels above the content, because that much of item 1 is
  // scrolled away.
  EXPECT_EQ(cell, FWRect(0, -4, 64, 60));
  list.NextItemRect(cell);
  // Rows are 66 apart although cells are 64 high: -4 + 66 = 62.
  EXPECT_EQ(cell.top, 62);
  list.ItemHitRect(cell);
  // The hit area covers the cell, the label column of 100 and 2 more pixels across, and the full
  // row height without a gap.
  EXPECT_EQ(cell, FWRect(0, 62, 64 + 100 + 2, 62 + 66));
  EXPECT_FALSE(list.ItemRect(0, cell)) << "above the first visible";
  // Three whole rows plus one, since a scrolled list can show part of a further row.
  EXPECT_EQ(list.VisibleItemCount(), 200 / 66 + 1);

  FWRect limits;
  list.GetSizeLimits(FWPoint(20, 4), limits);
  // The limits use the rectangle as least width, least height, greatest width, greatest height,
  // and the extra point is added to the sizes it applies to; the height has no practical upper
  // limit.
  EXPECT_EQ(limits, FWRect(4 + 64, 20 + 64, 4 + 100 + 64 + 2, 32767));
  EXPECT_EQ(list.GetPreferredSize(), FWPoint(3 * 66, 100 + 64));

  auto few = LargeList(2);
  // Two rows end at 132, so a point at 150 hits no item.
  EXPECT_FALSE(few->ItemAtPoint(FWPoint(150, 10), index)) << "below the last item";
}

TEST(NodeViewerStrip, OrientationSetsTheAxisAndTheSizes) {
  struct Case {
    bool vertical, small;
    FWPoint preferred;  // (height, width)
    FWRect limits;      // extra (0, 0)
  };
  // Only the long axis may grow to 32767; across it the least and greatest sizes are equal. A
  // large cell is 64 wide but 96 high with its label, so the fixed size is 96 for a horizontal
  // strip and 64 for a vertical one.
  const Case cases[] = {
      {false, true, FWPoint(32, 96), FWRect(32, 32, 32767, 32)},
      {false, false, FWPoint(96, 192), FWRect(64, 96, 32767, 96)},
      {true, true, FWPoint(96, 32), FWRect(32, 32, 32, 32767)},
      {true, false, FWPoint(288, 64), FWRect(64, 96, 64, 32767)},
  };
  for (const Case& c : cases) {
    TWPaletteNodeViewerStrip strip(nullptr, c.small);
    strip.SetVertical(c.vertical);
    EXPECT_EQ(strip.GetPreferredSize(), c.preferred) << c.vertical << c.small;
    FWRect limits;
    strip.GetSizeLimits(FWPoint(0, 0), limits);
    EXPECT_EQ(limits, c.limits) << c.vertical << c.small;
  }
  TWPaletteNodeViewerStrip strip(nullptr, false);
  strip.SetVertical(true);
  strip.SetContentRect(FWRect(0, 0, 64, 200));
  strip.SetItemCount(10);
  // Large cells follow each other every 96 pixels down, so 100 pixels give item 1 with offset 4;
  // the 300 pixels sideways must not count.
  EXPECT_TRUE(DragBy(strip, -100, false, -300)) << "a vertical strip scrolls by the vertical travel only";
  EXPECT_EQ(At(strip), (Scroll{1, 4}));
  FWRect cell = strip.FirstItemRect();
  strip.NextItemRect(cell);
  EXPECT_EQ(cell, FWRect(0, 96 - 4, 64, 96 - 4 + 64));
  strip.ItemHitRect(cell);
  EXPECT_EQ(cell.bottom, 96 - 4 + 96) << "a large cell's hit area takes the label band";
}

TEST(NodeViewerField, ColumnsCountWholeCellsAndThePartialOneIsWalkedButNotWhole) {
  TWPaletteNodeViewerField field(nullptr, true);
  field.SetContentRect(FWRect(0, 0, 200, 100));
  field.SetItemCount(30);
  // Six cells of 32 fill 192 of the 200 pixels; the 8 left over make the seventh, partial column.
  EXPECT_EQ(field.Columns(), 6);
  EXPECT_EQ(field.PartialColumns(), 7);
  // Drawing wraps after 6 cells.
  FWRect cell = field.FirstItemRect();
  for (int i = 0; i < 5; ++i) field.NextItemRect(cell);
  EXPECT_EQ(cell.left, 5 * 32);
  field.NextItemRect(cell);
  EXPECT_EQ(cell, FWRect(0, 32, 32, 64));
  // The drop-target walk visits a 7th cell per row, reported not whole.
  cell = field.FirstItemRect();
  std::vector<bool> whole;
  for (int i = 0; i < 7; ++i) whole.push_back(field.AdvanceItemRect(cell));
  // Each answer describes the cell just moved to: five steps reach whole cells, the sixth lands on
  // the partial column at 192, and the seventh wraps to the next row.
  EXPECT_EQ(whole, (std::vector<bool>{true, true, true, true, true, false, true}));
  EXPECT_EQ(cell, FWRect(0, 32, 32, 64));
  // The walk counts partial cells, so it allows for five rows of 7, while the item count below
  // allows for four rows of 6. The two numbers are not interchangeable.
  EXPECT_EQ(field.VisibleCellCount(), 7 * 4 + 7);
  EXPECT_EQ(field.VisibleItemCount(), 6 * 3 + 6);

  std::int32_t index = -1;
  ASSERT_TRUE(field.ItemAtPoint(FWPoint(40, 70), index));
  // Column 70 / 32 = 2 in row 40 / 32 = 1, with 6 items to a row.
  EXPECT_EQ(index, 2 + 6);
  EXPECT_FALSE(field.ItemAtPoint(FWPoint(40, 195), index)) << "the partial column holds no item";
  ASSERT_TRUE(field.ItemRect(8, cell));
  EXPECT_EQ(cell, FWRect(64, 32, 96, 64));
}

TEST(NodeViewerField, AFieldNarrowerThanACellStillHasOneColumn) {
  TWPaletteNodeViewerField field(nullptr, true);
  field.SetContentRect(FWRect(0, 0, 10, 100));
  field.SetItemCount(5);
  // A content width of 10 holds no whole cell of 32, yet the count stays at 1 and never reaches 0;
  // rows are found by dividing the items among the columns.
  EXPECT_EQ(field.Columns(), 1);
  EXPECT_TRUE(field.ClampScroll()) << "the column count is reported once";
  EXPECT_FALSE(field.ClampScroll());
  std::int32_t index = -1;
  ASSERT_TRUE(field.ItemAtPoint(FWPoint(40, 5), index));
  EXPECT_EQ(index, 1);
  FWRect cell = field.FirstItemRect();
  field.NextItemRect(cell);
  EXPECT_EQ(cell, FWRect(0, 32, 32, 64));
  // With one column each row is one item: 40 pixels are a row of 32 and 8 more.
  EXPECT_TRUE(DragBy(field, -40));
  EXPECT_EQ(field.FirstVisibleItem(), 1);
  EXPECT_EQ(field.VerticalOffset(), 8);
  ASSERT_TRUE(field.ItemRect(2, cell));
  EXPECT_EQ(cell.top, 32 - 8);
}

TEST(NodeViewerField, ScrollingStaysInsideTheGrid) {
  TWPaletteNodeViewerField field(nullptr, false);  // 64 wide, 96 high cells
  field.SetContentRect(FWRect(0, 0, 200, 200));   // 3 columns
  field.SetItemCount(5);
  EXPECT_FALSE(DragBy(field, -50)) << "two rows fit: nothing to scroll";
  field.SetItemCount(20);  // 7 rows
  EXPECT_TRUE(DragBy(field, -100));
  // A row holds 3 items, so scrolling down one row of 96 advances the first visible item by 3; it
  // is always the first item of a row.
  EXPECT_EQ(field.FirstVisibleItem(), 3);
  EXPECT_EQ(field.VerticalOffset(), 4);
  EXPECT_EQ(field.HorizontalOffset(), 0) << "the grid (192) is no wider than the content";
  DragBy(field, -5000);
  // 7 rows of 96 = 672; the last row ends on the bottom: 3 rows shown.
  EXPECT_EQ(field.FirstVisibleItem(), (7 - 3) * 3);
  // The furthest scroll is 672 - 200 = 472 pixels: 4 rows (384) and 88 more, which puts item 12
  // first.
  EXPECT_EQ(field.VerticalOffset(), 3 * 96 - 200);
  EXPECT_TRUE(DragBy(field, 8, true));
  // 8 pixels down go back 2 rows, from item 12 to item 6, and a fast drag also drops the offset of
  // 88.
  EXPECT_EQ(field.FirstVisibleItem(), 12 - 3 * 2) << "fast: a row per 4 pixels";
  EXPECT_EQ(field.VerticalOffset(), 0);
  DragBy(field, 5000);
  EXPECT_EQ(field.FirstVisibleItem(), 0);
  EXPECT_EQ(field.VerticalOffset(), 0);

  field.SetItemCount(100);
  DragBy(field, -48);
  field.SetSmall(true);
  // The offset shrinks with the row height from 96 to 32, so 48 becomes 16.
  EXPECT_EQ(field.VerticalOffset(), 48 * 32 / 96);
}

TEST(NodeViewerField, TheLargestItemCountScrollsLikeAnyOther) {
  TWPaletteNodeViewerField field(nullptr, false);
  field.SetContentRect(FWRect(0, 0, 200, 200));  // 3 columns of 64, rows of 96
  // About 716 million rows of 96 pixels exceed 32 bits, as does rounding the item count up to
  // whole rows in a 32-bit int. The position must still come out as for a short grid.
  field.SetItemCount(0x7FFFFFFF);
  field.ClampScroll();
  EXPECT_EQ(field.FirstVisibleItem(), 0);
  EXPECT_TRUE(DragBy(field, -100));
  EXPECT_EQ(field.FirstVisibleItem(), 3);
  EXPECT_EQ(field.VerticalOffset(), 4);
}

TEST(NodeViewerNames, AThreeLetterExtensionIsDroppedAndTheNameCut) {
  // Only a dot followed by exactly three characters at the end is dropped: "a.b.shd" keeps its
  // first dot and "Folder.v2" stays whole. A name that is nothing but an extension becomes empty,
  // one too short to have an extension is kept, and 255 characters is the longest result.
  const std::pair<std::string, std::string> cases[] = {
      {"Brass.mat", "Brass"},      {"a.b.shd", "a.b"}, {"Folder.v2", "Folder.v2"},
      {"No extension", "No extension"}, {".abc", ""},   {"ab", "ab"},
      {std::string(300, 'x'), std::string(255, 'x')},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(NodeViewerShownName(name), shown) << name;
}

}  // namespace
