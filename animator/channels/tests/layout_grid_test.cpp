// The layout grid's record layer: cell lookups, resizing, frame marks,
// ranges, click tracking, row height and the settings resource.
#include <gtest/gtest.h>

#include "animator/channels/layout_grid.h"

namespace {

// Cells are filled in list order, so the first pair becomes cells[0], which the grid's functions
// call cell 1. The height goes into the row's rectangle only; each cell keeps the rectangle it was
// given. An empty list makes a row without cells.
LayoutRowPtr RowWithCells(std::initializer_list<std::pair<std::int32_t, FWRect>> cells, std::int32_t height = 18) {
  LayoutRowPtr row = LayoutRow_Create(std::int32_t(cells.size()), kRowDirty, 0, FWRect(0, 0, 16383, height), 0);
  std::size_t i = 0;
  for (const auto& [type, rect] : cells) LayoutCell_Set(row->cells[i++], type, 0, nullptr, 0, 0, 0, rect);
  return row;
}

TEST(LayoutGridRecords, LookupsOutsideTheGridAnswerNull) {
  LayoutGrid grid;
  grid.panes[1].rows.push_back(RowWithCells({{kCellIcon, FWRect(0, 3, 12, 15)}}));
  grid.panes[1].header.push_back(RowWithCells({{kCellIconHeader, FWRect(0, 0, 40, 18)}}));
  // The row count is a field of its own and does not follow the vectors, so a test that pushes
  // rows has to set it too.
  grid.rowCount = 1;
  EXPECT_NE(LayoutGrid_Cell(&grid, 1, 1, 1), nullptr);
  EXPECT_EQ(LayoutGrid_Cell(&grid, 1, 0, 1)->Type(), kCellIconHeader) << "row 0 is the header";
  // Panes, rows and cells count from 1. Pane 0 and cell 0 are as missing as those past the end;
  // only row 0 has a meaning.
  EXPECT_EQ(LayoutGrid_Cell(&grid, 0, 1, 1), nullptr);
  EXPECT_EQ(LayoutGrid_Cell(&grid, 7, 1, 1), nullptr);
  EXPECT_EQ(LayoutGrid_Cell(&grid, 1, 2, 1), nullptr);
  EXPECT_EQ(LayoutGrid_Cell(&grid, 1, 1, 2), nullptr);
  EXPECT_EQ(LayoutGrid_Cell(&grid, 1, 1, 0), nullptr);
  EXPECT_EQ(LayoutGrid_Cell(nullptr, 1, 1, 1), nullptr);
  grid.panes[3].id = 5;
  EXPECT_EQ(LayoutGrid_PaneIndexOf(&grid, 5), 3);
  // An unknown id and a null grid both answer 1, so a caller cannot tell them from a real match in
  // pane 1.
  EXPECT_EQ(LayoutGrid_PaneIndexOf(&grid, 9), 1) << "no pane has the id";
  EXPECT_EQ(LayoutGrid_PaneIndexOf(nullptr, 5), 1);
}

TEST(LayoutGridRecords, RowCodePacksTypeAndSubCode) {
  LayoutCell cell;
  // The sub-code goes into the upper 16 bits and the type into the lower: 0x10E and 9 make
  // 0x010E0009. The call returns the packed code.
  EXPECT_EQ(LayoutCell_Set(cell, kCellSheetValues, 0x10E, nullptr, 5, 1, 2, FWRect()), 0x010E0009);
  EXPECT_EQ(cell.Type(), kCellSheetValues);
  EXPECT_EQ(cell.SubCode(), 0x10E);
  EXPECT_EQ(cell.objectKind, 0) << "no object, no kind";
}

TEST(LayoutGridRecords, ResizingMovesLaterCellsExceptForTypes4And6) {
  struct Case {
    std::int32_t type;
    std::int16_t nextLeft;
  };
  // The middle cell grows from 20 to 40 pixels, so its right edge moves from 30 to 50. The next
  // cell follows by the same 20, except after types 4 and 6, where it stays at 30 and the wider
  // cell overlaps it.
  for (const Case& c : {Case{kCellChannelName, 50}, Case{4, 30}, Case{kCellEditSlot, 30}}) {
    SCOPED_TRACE(c.type);
    LayoutRowPtr row = RowWithCells({{kCellSpacer, FWRect(0, 0, 10, 12)},
                                     {c.type, FWRect(10, 0, 30, 12)},
                                     {kCellTriangle, FWRect(30, 0, 42, 12)}});
    LayoutRow_ResizeCell(row.get(), 2, 40, 12);
    EXPECT_EQ(row->cells[1].rect.right, 50);
    EXPECT_EQ(row->cells[2].rect.left, c.nextLeft);
    EXPECT_EQ(row->cells[0].rect.left, 0) << "earlier cells stay";
  }
}

TEST(LayoutGridRecords, FrameMarksOfARange) {
  LayoutPane pane;
  pane.frameMarks = FrameMarks_Create();
  for (int r = 0; r < 3; ++r) {
    pane.rows.push_back(RowWithCells({{kCellSheetValues, FWRect(0, 0, 100, 18)}, {kCellEditSlot, FWRect()}}));
    // Only the first cell gets a mark set, of 6 items; the edit slot beside it has none.
    LayoutCell_AttachFrameMarks(pane.frameMarks, pane.rows.back()->cells[0], 6);
  }
  // Both ranges are given backwards: rows 2 to 1 and items 5 to 3. Both ends are included and rows
  // count from 1, so rows[0] and rows[1] get items 3 to 5 and rows[2] gets nothing.
  LayoutPane_MarkRange(&pane, 0, 2, 1, 5, 3, true);
  auto marked = [&](int row) {
    std::vector<int> items;
    // Asking for 0 and 7 as well shows a mark that strays past either end of the items 1 to 6.
    for (int k = 0; k <= 7; ++k)
      if (FrameMarks_Test(pane.frameMarks, &pane.rows[std::size_t(row)]->cells[0], k)) items.push_back(k);
    return items;
  };
  EXPECT_EQ(marked(0), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(marked(1), (std::vector<int>{3, 4, 5}));
  EXPECT_TRUE(marked(2).empty());
  // Items beyond a set's count are ignored; so is an edit slot.
  LayoutPane_MarkRange(&pane, 0, 3, 3, 4, 40, true);
  EXPECT_EQ(marked(2), (std::vector<int>{4, 5, 6}));
  EXPECT_FALSE(FrameMarks_Test(pane.frameMarks, &pane.rows[0]->cells[1], 1));
  LayoutPane_SetAllMarks(&pane, 0, false);
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(FrameMarks_Any(pane.frameMarks, &pane.rows[std::size_t(r)]->cells[0]));
  // The marks live in the pool and a cell holds only its state, so each row has to hand its sets
  // back.
  for (auto& row : pane.rows) LayoutRow_ReleaseFrameMarks(pane.frameMarks, row.get());
}

TEST(LayoutGridRecords, GrowingFrameMarkSetsClearsTheNewBits) {
  FrameMarkPool* pool = FrameMarks_Create();
  LayoutCell cell;
  LayoutCell_Set(cell, kCellSheetValues, 0, nullptr, 0, 0, 0, FWRect());
  LayoutCell_AttachFrameMarks(pool, cell, 31);
  FrameMarks_SetAll(pool, &cell, true);
  // The answer is true only when the sets need another word: going from 31 to 33 items does, going
  // on to 40 does not.
  EXPECT_TRUE(LayoutPool_ResizeFrameMarks(pool, 33)) << "a second word";
  EXPECT_EQ(FrameMarks_Count(pool, &cell), 33);
  EXPECT_TRUE(FrameMarks_Test(pool, &cell, 31));
  // Items 32 and 33 did not exist when all were set. Bits left over in the grown word would show
  // up as marks that nobody made.
  EXPECT_FALSE(FrameMarks_Test(pool, &cell, 32));
  EXPECT_FALSE(FrameMarks_Test(pool, &cell, 33));
  EXPECT_FALSE(LayoutPool_ResizeFrameMarks(pool, 40)) << "still two words";
  EXPECT_FALSE(FrameMarks_Test(pool, &cell, 40));
  // Large sets grow the pool's records and keep their bits.
  FrameMarks_Set(pool, &cell, 2, true);
  EXPECT_TRUE(LayoutPool_ResizeFrameMarks(pool, 1000));
  // The cell's state must still find its record after the pool has grown its records, with the
  // earlier marks in place.
  EXPECT_TRUE(FrameMarks_Test(pool, &cell, 2));
  FrameMarks_Set(pool, &cell, 1000, true);
  EXPECT_TRUE(FrameMarks_Test(pool, &cell, 1000));
  FrameMarks_Set(pool, &cell, 1001, true);
  EXPECT_FALSE(FrameMarks_Test(pool, &cell, 1001));
  FrameMarks_Free(pool, cell.state);
  FrameMarks_Destroy(pool);
}

TEST(LayoutGridRecords, DoubleClicksNeedTheSameTargetInTime) {
  LayoutGrid grid;
  // The targets differ in the last of their four numbers only, so all four have to be compared.
  const std::int32_t a[4] = {3, 2, 1, 7}, b[4] = {3, 2, 1, 8};
  LayoutGrid_TrackClick(&grid, a, 100, 0, 30);
  EXPECT_FALSE(grid.clicks.doubleClick);
  // The second click comes 20 after the first, within the limit of 30. The third is 80 later and
  // fails on time; the fourth is only 5 later and fails on its target.
  LayoutGrid_TrackClick(&grid, a, 120, 0, 30);
  EXPECT_TRUE(grid.clicks.doubleClick);
  LayoutGrid_TrackClick(&grid, a, 200, 0, 30);
  EXPECT_FALSE(grid.clicks.doubleClick) << "too late";
  LayoutGrid_TrackClick(&grid, b, 205, 0, 30);
  EXPECT_FALSE(grid.clicks.doubleClick) << "another target";
}

TEST(LayoutGridRecords, ARowHeightChangeLaysOutEveryRow) {
  LayoutGrid grid;
  grid.paneCount = 2;
  for (int slot = 1; slot <= 2; ++slot) {
    // The grid's row count is 3, so a pass that used it for every pane would run past the second
    // pane's single row.
    const int rows = slot == 1 ? 3 : 1;  // the second pane has a single row
    for (int r = 0; r < rows; ++r)
      grid.panes[slot].rows.push_back(
          RowWithCells({{kCellIcon, FWRect(0, 3, 12, 15)}, {kCellTimeBar, FWRect(12, 0, 400, 18)}, {kCellSpacer, FWRect(400, 0, 410, 4)}}));
  }
  grid.rowCount = 3;
  EXPECT_TRUE(LayoutGrid_SetRowHeight(&grid, 30, 62));
  for (int slot = 1; slot <= 2; ++slot)
    for (auto& row : grid.panes[slot].rows) {
      SCOPED_TRACE(slot);
      EXPECT_EQ(row->rect.bottom, 30);
      // The icon is 12 pixels high, so its top lands at (30 - 12) / 2 = 9 and its bottom at 21.
      EXPECT_EQ(row->cells[0].rect.top, 9) << "centred, keeping its height";
      EXPECT_EQ(row->cells[0].rect.bottom, 21);
      EXPECT_EQ(row->cells[1].rect.bottom, 30) << "stretched";
      EXPECT_EQ(row->cells[2].rect.bottom, 4) << "others keep their place";
    }
  // Neighbouring rows share a border line, so the scrolling unit is one less than the row height.
  EXPECT_EQ(grid.vertical.unit, 29);
  EXPECT_FALSE(LayoutGrid_SetRowHeight(&grid, 30, 62)) << "nothing changed";
}

TEST(LayoutGridRecords, SettingsDefaultWithoutTheResource) {
  // Settings outlive a single test, so any read earlier are dropped before the defaults are
  // checked.
  Layout_ForgetSettings();
  std::vector<std::int32_t> values;
  for (int i = 0; i <= 10; ++i) values.push_back(Layout_GetSettingsValue(i));
  EXPECT_EQ(values, (std::vector<std::int32_t>{0, 15, 18, 18, 62, 18, 31, 9, 9, 0, 0}));
}

TEST(LayoutGridRecords, LastVisibleRowStacksRowsOnTheirBorderLine) {
  LayoutGrid grid;
  for (int r = 0; r < 40; ++r) grid.panes[1].rows.push_back(RowWithCells({}, 18));
  grid.rowCount = 40;
  // Rows 18 pixels high advance by 17, because each starts on the border line of the one above.
  grid.panes[1].rect = FWRect(0, 100, 40, 185);  // 85 pixels tall
  grid.topRow = 1;
  // Tops at 100, 117, 134, 151, 168, 185 (on the bottom), 202: the first below ends it.
  EXPECT_EQ(LayoutGrid_LastVisibleRow(&grid), 7);
  // Rows 38, 39 and 40 start at 100, 117 and 134, all inside the pane, so here the row count ends
  // the search and not the bottom edge.
  grid.topRow = 38;
  EXPECT_EQ(LayoutGrid_LastVisibleRow(&grid), 40) << "never past the row count";
}

}  // namespace
