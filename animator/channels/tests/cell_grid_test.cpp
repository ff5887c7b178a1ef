// The cell grid's lifecycle, rows and columns: selection points across row
// deletions and insertions, in-place edits cancelled by a deletion, the
// exchange of columns, and which frees call the cell release.
#include "animator/channels/cell_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/channels/cell_grid_services.h"
#include "base/counted_alloc.h"
#include "base/record_pool.h"
#include "base/ticks.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/icon_buttons.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"
#include "framework/tests/native_test_window.h"
#include "framework/window_system.h"

namespace {

std::vector<std::int32_t> g_released;  // the object word of every released cell
void Record(CellGridColumn*, GridCell* cell) { g_released.push_back(cell->object); }

std::uint64_t g_now = 1'000'000'000;

// Counts what the views ask to have redrawn.
class CountingWindowSystem : public FWHeadlessWindowSystem {
 public:
  void Invalidate(FWNativeWindow w, const FWPixelRect* area, bool erase) override {
    ++invalidations;
    FWHeadlessWindowSystem::Invalidate(w, area, erase);
  }
  int invalidations = 0;
};

class CellGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto system = std::make_unique<CountingWindowSystem>();
    ws_ = system.get();
    FWSetWindowSystem(std::move(system));
    new FWApp;
    window_ = new NativeTestWindow({0, 0, 400, 300});
    previous_ = FWSetTickSource({[] { return g_now; }, [](std::uint64_t) {}});
    g_released.clear();
    const FWRect bounds(0, 0, 300, 200);
    grid_ = CellGrid_Create(window_, 3, 2, &bounds, false, 18, Record, nullptr);
    ASSERT_NE(grid_, nullptr);
  }
  void TearDown() override {
    grid_ = CellGrid_Free(grid_);
    FWSetTickSource(previous_);
    FWFlushDeferredDeletes();
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    FWSetWindowSystem(nullptr);
  }

  // Rows of `cells` cells whose object words are 100 r + k, staged and
  // inserted at p into column c; the grid counts them in.
  void AddRows(std::int32_t c, std::int32_t first, std::int32_t n, std::int32_t p = -2, std::int32_t cells = 2) {
    CellRowList staging;
    for (std::int32_t r = first; r < first + n; ++r) {
      auto* row = static_cast<CellRow*>(AllocTracked(staging, CellRowBytes(cells)));
      *row = CellRow{};
      row->cellCount = cells;
      for (std::int32_t k = 0; k < cells; ++k) {
        GridCell cell;
        cell.object = 100 * r + k;
        CellRowCells(row)[k] = cell;
      }
    }
    CellGridColumn& column = grid_->Column(c);
    CellGridColumn_InsertRows(&column, staging, p == -2 ? std::int32_t(column.rows.size()) + 1 : p);
    EXPECT_TRUE(staging.empty());
  }
  void FillAll(std::int32_t n) {
    for (std::int32_t c = 1; c <= grid_->columnCount; ++c) AddRows(c, 1, n);
    CellGrid_AddRowCount(grid_, n);
  }
  static std::int32_t FirstObject(const CellGridColumn& column, std::int32_t r) {
    return CellRowCells(column.rows[std::size_t(r - 1)])[0].object;
  }

  CountingWindowSystem* ws_ = nullptr;
  NativeTestWindow* window_ = nullptr;
  FWTickSource previous_;
  CellGrid* grid_ = nullptr;
};

TEST_F(CellGridTest, CreationSetsTheGridAndItsColumnsUp) {
  EXPECT_EQ(grid_->columnCount, 3);
  EXPECT_EQ(grid_->controlColumns, 2);
  EXPECT_EQ(grid_->headerHeight, 18);
  EXPECT_EQ(grid_->bounds, FWRect(0, 0, 300, 200));
  EXPECT_EQ(grid_->rowCount, 0);
  EXPECT_EQ(grid_->firstVisibleRow, 0);
  EXPECT_EQ(grid_->EditRow(), -1);
  EXPECT_EQ(grid_->lastClickTime, FWTickCount());
  ASSERT_NE(grid_->editField, nullptr);
  EXPECT_EQ(grid_->editField->GetFrame().left, 1);
  for (std::int32_t c = 1; c <= 3; ++c) {
    const CellGridColumn& column = grid_->Column(c);
    EXPECT_EQ(column.number, c);
    EXPECT_EQ(column.kind, 1);
    EXPECT_EQ(column.thirdFlag, 1);
    EXPECT_EQ(column.controlsVisible, 1);
    EXPECT_EQ(column.widthLimits, FWRect(0, 0, -1, -1));
  }
  EXPECT_EQ(CellGrid_Free(nullptr), nullptr);
  const FWRect none;
  CellGrid* bare = CellGrid_Create(window_, 1, 0, nullptr, true, 0, nullptr, nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->bounds, none);
  EXPECT_EQ(CellGrid_Free(bare), nullptr);
}

TEST_F(CellGridTest, RowDeletionsMoveOrDropTheSelection) {
  FillAll(5);
  CellGridColumn& one = grid_->Column(1);
  CellGridColumn& two = grid_->Column(2);
  CellGridColumn& three = grid_->Column(3);
  CellGridColumn_SetAnchor(&one, 3, 1, 2);
  CellGridColumn_SetEnd(&one, 3, 1, 4);  // one row
  CellGridColumn_SetAnchor(&two, 4, 1, 1);
  CellGridColumn_SetEnd(&two, 4, 1, 1);
  CellGridColumn_SetAnchor(&three, 2, 1, 1);
  CellGridColumn_SetEnd(&three, 5, 1, 1);  // rows 2 to 5
  CellGrid_DeleteRow(grid_, 1);  // above every selection: all move up
  EXPECT_EQ(one.anchor.row, 2);
  EXPECT_EQ(one.end.row, 2);
  EXPECT_EQ(one.caret.row, 2);
  EXPECT_EQ(two.anchor.row, 3);
  EXPECT_EQ(three.anchor.row, 1);
  EXPECT_EQ(three.end.row, 4);
  EXPECT_EQ(FirstObject(one, 1), 200);
  CellGrid_DeleteRow(grid_, 2);  // the row of column 1's anchor and end
  EXPECT_EQ(one.anchor.row, 0);
  EXPECT_EQ(one.end.row, 0);
  EXPECT_EQ(one.caret.position, 0);
  EXPECT_EQ(two.anchor.row, 2);
  EXPECT_EQ(three.anchor.row, 1);  // below the deleted row: stays
  EXPECT_EQ(three.end.row, 3);
  EXPECT_EQ(grid_->rowCount, 3);
  // Both cells of each deleted row of each column were released.
  EXPECT_EQ(g_released.size(), 2u * 3u * 2u);
  EXPECT_EQ(g_released[0], 100);
  EXPECT_EQ(g_released[1], 101);
  // Out-of-range rows are ignored by a column.
  CellGridColumn_DeleteRow(&one, 0, Record);
  CellGridColumn_DeleteRow(&one, 9, Record);
  EXPECT_EQ(one.rows.size(), 3u);
  // The last rows go: no row and no first visible row are left.
  while (grid_->rowCount > 0) CellGrid_DeleteRow(grid_, 1);
  EXPECT_EQ(grid_->rowCount, 0);
  EXPECT_EQ(grid_->firstVisibleRow, 0);
  CellGrid_DeleteRow(grid_, 1);
  EXPECT_EQ(grid_->rowCount, 0);
}

TEST_F(CellGridTest, ADeletionCancelsAnEditOfItsRow) {
  struct Case {
    std::int16_t mode;
    std::int32_t editRow, deleted;
    bool cancelled;
    std::int32_t rowAfter;
  } cases[] = {{1, 2, 2, true, -1}, {2, 2, 2, true, -1}, {1, 3, 1, false, 2}, {1, 1, 3, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.editRow << " " << c.deleted);
    FillAll(4);
    CellGrid_SetEditModes(grid_, c.mode, 0);
    grid_->editing = 1;
    grid_->EditRow() = c.editRow;
    grid_->editWord = 7;
    const std::uint32_t clickBefore = grid_->lastClickTime;
    g_now += 1'000'000'000;
    ws_->invalidations = 0;
    CellGrid_DeleteRow(grid_, c.deleted);
    EXPECT_EQ(grid_->editing, c.cancelled ? 0 : 1);
    EXPECT_EQ(grid_->EditRow(), c.rowAfter);
    EXPECT_EQ(grid_->lastClickTime != clickBefore, c.cancelled);
    EXPECT_EQ(grid_->editWord, c.cancelled ? 0 : 7);
    // Only mode 1 redraws the field of a cancelled edit.
    EXPECT_EQ(ws_->invalidations > 0, c.cancelled && c.mode == 1);
    while (grid_->rowCount > 0) CellGrid_DeleteRow(grid_, 1);
    grid_->editing = 0;
  }
}

TEST_F(CellGridTest, InsertionsMoveOrExtendTheSelection) {
  CellGridColumn& column = grid_->Column(1);
  column.cellPool = Atlas::RecordPool_Create(sizeof(GridSubItems));
  AddRows(1, 1, 4);
  // Row 3's and the new rows' first cell hold sub-items.
  auto subItems = [&](CellRow* row) {
    GridCell& cell = CellRowCells(row)[0];
    cell.type = kGridCellSubItems;
    cell.subItems = Atlas::RecordPool_Alloc(column.cellPool);
    static_cast<GridSubItems*>(Atlas::RecordPool_Record(column.cellPool, cell.subItems))->count = 6;
    return cell.subItems;
  };
  CellGridColumn_SetAnchor(&column, 2, 1, 2);
  CellGridColumn_SetEnd(&column, 3, 1, 4);
  // Before the first row: the points stay.
  AddRows(1, 10, 2, -1);
  EXPECT_EQ(column.anchor.row, 2);
  EXPECT_EQ(column.end.row, 3);
  EXPECT_EQ(FirstObject(column, 1), 1000);
  EXPECT_EQ(FirstObject(column, 3), 100);
  // At row 1: all move down by the rows inserted.
  AddRows(1, 20, 3, 1);
  EXPECT_EQ(column.anchor.row, 5);
  EXPECT_EQ(column.end.row, 6);
  EXPECT_EQ(column.caret.row, 5);
  // Inside the selection (after its first row): the new rows get its sub-items.
  CellRowList staging;
  for (int k = 0; k < 2; ++k) {
    auto* row = static_cast<CellRow*>(AllocTracked(staging, CellRowBytes(1)));
    *row = CellRow{};
    row->cellCount = 1;
    CellRowCells(row)[0] = GridCell{};
  }
  const std::int32_t a = subItems(staging[0]), b = subItems(staging[1]);
  CellGridColumn_InsertRows(&column, staging, 6);
  for (std::int32_t h : {a, b})
    EXPECT_EQ(static_cast<GridSubItems*>(Atlas::RecordPool_Record(column.cellPool, h))->selected, 0b1110u) << h;
  EXPECT_EQ(column.anchor.row, 5);
  EXPECT_EQ(column.end.row, 8);
  EXPECT_EQ(column.rows.size(), 11u);
}

TEST_F(CellGridTest, SwappedColumnsTakeTheirFramesAlong) {
  FillAll(2);
  CellGridColumn& one = grid_->Column(1);
  CellGridColumn& three = grid_->Column(3);
  one.frame = FWRect(0, 20, 80, 200);
  three.frame = FWRect(200, 20, 350, 200);
  CellGridColumn_SetAnchor(&one, 2, 1, 1);
  CellGridColumn_SetEnd(&one, 2, 1, 1);
  CellRow* oneFirst = one.rows[0];
  CellGrid_SwapColumns(grid_, 1, 3, nullptr);
  EXPECT_EQ(one.number, 3);
  EXPECT_EQ(three.number, 1);
  EXPECT_EQ(three.rows[0], oneFirst);
  EXPECT_EQ(three.anchor.row, 2);
  EXPECT_EQ(one.anchor.row, 0);
  // Each frame is its own column's: the 150-wide one went with column 3.
  EXPECT_EQ(one.frame, FWRect(200, 20, 350, 200));
  EXPECT_EQ(three.frame, FWRect(0, 20, 80, 200));
  EXPECT_EQ(CellGrid_FindColumn(grid_, 1), 3);
  // A column with itself and columns out of range: nothing moves.
  CellGrid_SwapColumns(grid_, 2, 2, nullptr);
  CellGrid_SwapColumns(grid_, 0, 2, nullptr);
  CellGrid_SwapColumns(grid_, 1, 4, nullptr);
  EXPECT_EQ(grid_->Column(2).number, 2);
  EXPECT_EQ(one.number, 3);
  EXPECT_TRUE(g_released.empty());
}

TEST_F(CellGridTest, HeaderControlsAreLaidOutUnderTheControlColumns) {
  FillAll(1);
  grid_->rowsArea = FWRect(0, 40, 300, 200);
  CellGridColumn& one = grid_->Column(1);
  CellGridColumn& two = grid_->Column(2);
  CellGridColumn_Init(&one, 1, 1, 1, 1, 0);
  CellGridColumn_Init(&two, 2, 1, 1, 0, 0);
  AddRows(1, 1, 1);
  AddRows(2, 1, 1);
  one.frame = FWRect(0, 20, 100, 38);
  two.frame = FWRect(100, 20, 220, 38);
  CellGrid_LayoutControls(grid_, nullptr);
  EXPECT_EQ(grid_->verticalScroll.GetScrollBar().GetFrame(), FWRect(284, 40, 300, 201));
  ASSERT_NE(one.button, nullptr);
  EXPECT_EQ(one.button->GetItemId(), 1);
  EXPECT_EQ(one.button->GetFrame(), FWRect(85, 38, 100, 54));
  EXPECT_TRUE(one.button->IsVisible());
  EXPECT_EQ(one.scrollBar.GetScrollBar().GetFrame(), FWRect(0, 38, 85, 54));
  EXPECT_EQ(two.scrollBar.GetScrollBar().GetFrame(), FWRect(100, 38, 220, 54));
  EXPECT_EQ(two.button, nullptr);
  // A column too narrow for its controls hides its button; the same button
  // is laid out again.
  FWIconPushButton* button = one.button;
  one.controlsVisible = 0;
  CellGrid_LayoutControls(grid_, nullptr);
  EXPECT_EQ(one.button, button);
  EXPECT_FALSE(button->IsVisible());
  // The exchange hides the button of the first column before the controls
  // are laid out again; it goes with its column.
  one.controlsVisible = 1;
  CellGrid_SwapColumns(grid_, 1, 2, nullptr);
  EXPECT_EQ(two.button, button);
  EXPECT_EQ(one.button, nullptr);
  EXPECT_EQ(two.number, 1);
}

TEST_F(CellGridTest, OnlyReleaseAndDeletionsCallTheCellRelease) {
  FillAll(2);
  CellGridColumn& column = grid_->Column(2);
  CellRowList header;
  auto* row = static_cast<CellRow*>(AllocTracked(header, CellRowBytes(1)));
  *row = CellRow{};
  row->cellCount = 1;
  CellRowCells(row)[0] = GridCell{};
  CellGridColumn_SetHeaderRow(&column, row);
  header.clear();
  auto* second = static_cast<CellRow*>(Atlas::AllocWithHeader(CellRowBytes(0)));
  *second = CellRow{};
  CellGridColumn_SetHeaderRow(&column, second);  // the first header row is freed, not released
  EXPECT_TRUE(g_released.empty());
  CellGridColumn_Init(&grid_->Column(3), 9, 2, 1, 0, 0);  // its rows freed, not released
  EXPECT_TRUE(g_released.empty());
  EXPECT_TRUE(grid_->Column(3).rows.empty());
  EXPECT_EQ(grid_->Column(3).number, 9);
  CellGridColumn_Release(&column, Record);
  // Two body rows of two cells; the header row now has none.
  EXPECT_EQ(g_released, (std::vector<std::int32_t>{100, 101, 200, 201}));
  EXPECT_TRUE(column.rows.empty());
  EXPECT_TRUE(column.headerRows.empty());
  // Erasing: a count of 0 frees nothing; a run frees and closes the gap.
  CellRowList list;
  for (int k = 0; k < 4; ++k) static_cast<CellRow*>(AllocTracked(list, CellRowBytes(0)))->cellCount = k;
  CellRowList_Erase(list, 2, 0);
  EXPECT_EQ(list.size(), 4u);
  CellRowList_Erase(list, 2, 2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->cellCount, 3);
  CellRowList_Clear(list);
  EXPECT_TRUE(list.empty());
}

// A grid at its limits: no rows, the last row deleted during an in-place
// edit, rows out of range, column counts out of range, and cells as wide as
// a rectangle holds.
TEST_F(CellGridTest, EdgesOfAnEmptyOrWideGrid) {
  // No rows: deletions, exchanges and layouts touch nothing.
  CellGrid_DeleteRow(grid_, 1);
  CellGrid_DeleteRow(grid_, 0);
  CellGrid_SwapColumns(grid_, 1, 1, nullptr);
  CellGrid_SwapColumns(grid_, 1, 2, nullptr);
  CellGrid_UpdateScrollRanges(grid_);
  EXPECT_EQ(grid_->rowCount, 0);
  EXPECT_TRUE(g_released.empty());
  // The only row, deleted while it is edited in place, in both modes.
  for (std::int16_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    FillAll(1);
    CellGridColumn_SetAnchor(&grid_->Column(1), 1, 1, 1);
    CellGridColumn_SetEnd(&grid_->Column(1), 1, 1, 1);
    CellGrid_SetEditModes(grid_, mode, 0);
    grid_->editing = 1;
    grid_->EditRow() = 1;
    CellGrid_DeleteRow(grid_, 1);
    EXPECT_EQ(grid_->rowCount, 0);
    EXPECT_EQ(grid_->firstVisibleRow, 0);
    EXPECT_EQ(grid_->editing, 0);
    EXPECT_EQ(grid_->Column(1).anchor.row, 0);
    for (std::int32_t c = 1; c <= grid_->columnCount; ++c) EXPECT_TRUE(grid_->Column(c).rows.empty());
    CellGrid_DeleteRow(grid_, 1);  // nothing left
    EXPECT_EQ(grid_->rowCount, 0);
  }
  // Rows a column does not hold are ignored by the column.
  AddRows(1, 1, 2);
  g_released.clear();
  for (std::int32_t r : {0, -1, 3, INT32_MAX, INT32_MIN}) CellGridColumn_DeleteRow(&grid_->Column(1), r, Record);
  EXPECT_EQ(grid_->Column(1).rows.size(), 2u);
  EXPECT_TRUE(g_released.empty());
  // Insertions far past the end, or before the start, append or prepend.
  AddRows(1, 7, 1, INT32_MAX);
  AddRows(1, 8, 1, INT32_MIN);
  ASSERT_EQ(grid_->Column(1).rows.size(), 4u);
  EXPECT_EQ(FirstObject(grid_->Column(1), 4), 700);
  EXPECT_EQ(FirstObject(grid_->Column(1), 1), 800);
  // The widest cells a rectangle holds: the column's range counts them.
  CellGridColumn& wide = grid_->Column(2);
  CellGridColumn_Init(&wide, 2, 1, 1, 0, 0);
  AddRows(2, 1, 2);
  for (CellRow* row : wide.rows) CellRowCells(row)[1].rect = FWRect(-32768, 0, 32767, 10);
  CellGrid_UpdateScrollRanges(grid_);
  EXPECT_EQ(wide.scrollBar.ItemCount(), 32767 / 10 + 1);
  // A row count as large as the counter holds, scrolled to its end.
  grid_->rowCount = INT32_MAX;
  grid_->firstVisibleRow = INT32_MAX;
  CellGrid_UpdateScrollRanges(grid_);
  CellGrid_ReadScrollPositions(grid_);
  EXPECT_GE(grid_->firstVisibleRow, 1);
  EXPECT_LE(grid_->firstVisibleRow, INT32_MAX);
  CellGrid_AddRowCount(grid_, 1);
  EXPECT_EQ(grid_->rowCount, INT32_MAX);
  grid_->rowCount = 0;
  // Column counts out of range are held within 1 .. 10.
  for (std::int32_t count : {0, -5, 11, INT32_MAX}) {
    SCOPED_TRACE(count);
    CellGrid* other = CellGrid_Create(window_, count, count, nullptr, false, 0, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_GE(other->columnCount, 1);
    EXPECT_LE(other->columnCount, kCellGridMaxColumns);
    CellGrid_LayoutControls(other, nullptr);
    CellGrid_UpdateScrollRanges(other);
    CellGrid_SwapColumns(other, 1, other->columnCount, nullptr);
    EXPECT_EQ(CellGrid_Free(other), nullptr);
  }
}

}  // namespace
