/*
 * Builds, changes and frees a grid whose columns own their row blocks through plain pointers.
 * Blocks are made into a staging list by AllocTracked, move into a column with
 * CellGridColumn_InsertRows and leave by deletion or release, where a callback sees the cells
 * before the memory goes. Row numbers count from 1 and tie together the columns' lists, the
 * selection points, the edited row and the grid's row count. Deleting through the grid adjusts
 * them together, whereas inserting works on one column and leaves the row count to
 * CellGrid_AddRowCount.
 */
#include "animator/channels/cell_grid.h"

#include <algorithm>
#include <new>
#include <utility>

#include "animator/channels/cell_grid_services.h"
#include "base/counted_alloc.h"
#include "base/record_pool.h"
#include "base/ticks.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/icon_buttons.h"

namespace {

void ReleaseCells(CellGridColumn* column, CellRow* row, CellReleaseProc cellRelease) {
  if (!cellRelease || !row) return;
  GridCell* cells = CellRowCells(row);
  for (std::int32_t k = 0; k < row->cellCount; ++k) cellRelease(column, &cells[k]);
}

void ClearSelection(CellGridColumn* column) { column->anchor = column->end = column->caret = GridPoint{}; }

// Index -1 stands for no row, so EditRow() matches no real row afterwards.
void CancelEdit(CellGrid* grid) {
  grid->editWord = 0;
  grid->editing = 0;
  std::fill(std::begin(grid->editIndex), std::end(grid->editIndex), -1);
  std::fill(std::begin(grid->editWords), std::end(grid->editWords), 0);
  grid->lastClickTime = FWTickCount();
  if (grid->editMode == 1) grid->editField->Invalidate();
}

// The scroll bar is a view of the window and stays where it is; its range
// and position go with the column.
void SwapScrollState(ScrollRange& a, ScrollRange& b) {
  const std::int32_t count = a.ItemCount(), first = a.FirstItem(), size = a.ItemSize(), mode = a.Mode();
  const double value = a.GetScrollValue();
  a.SetItemCount(b.ItemCount()), a.SetFirstItem(b.FirstItem()), a.SetItemSize(b.ItemSize()), a.SetMode(b.Mode());
  a.SetScrollValue(b.GetScrollValue());
  b.SetItemCount(count), b.SetFirstItem(first), b.SetItemSize(size), b.SetMode(mode);
  b.SetScrollValue(value);
}

// The column number travels with the contents, so CellGrid_FindColumn follows a column to its new
// place. A field added to CellGridColumn has to be added here too, or it stays behind.
void SwapContents(CellGridColumn& a, CellGridColumn& b) {
  using std::swap;
  swap(a.rows, b.rows);
  swap(a.headerRows, b.headerRows);
  swap(a.cellPool, b.cellPool);
  swap(a.number, b.number);
  swap(a.hasScrollBar, b.hasScrollBar);
  swap(a.hasButton, b.hasButton);
  swap(a.thirdFlag, b.thirdFlag);
  swap(a.scrollOffset, b.scrollOffset);
  swap(a.controlsVisible, b.controlsVisible);
  swap(a.frame, b.frame);
  swap(a.widthLimits, b.widthLimits);
  swap(a.kind, b.kind);
  SwapScrollState(a.scrollBar, b.scrollBar);
  swap(a.button, b.button);
  swap(a.layoutValue, b.layoutValue);
  swap(a.anchor, b.anchor);
  swap(a.end, b.end);
  swap(a.caret, b.caret);
  swap(a.trailing, b.trailing);
}

}  // namespace

void CellRowList_Clear(CellRowList& list) {
  for (CellRow* row : list) Atlas::FreeWithHeader(row);
  list.clear();
}

// The end is computed in 64 bits and cut at the list's end, so a huge count cannot overflow. In a
// list of 4, first 3 and count 5 frees rows 3 and 4.
void CellRowList_Erase(CellRowList& list, std::int32_t first, std::int32_t count) {
  if (count <= 0 || first < 1 || first > std::int32_t(list.size())) return;
  const auto from = list.begin() + (first - 1);
  const auto to = list.begin() + std::min<std::int64_t>(std::int64_t(first) - 1 + count, std::int64_t(list.size()));
  for (auto it = from; it != to; ++it) Atlas::FreeWithHeader(*it);
  list.erase(from, to);
}

// The CellRow header is not constructed, so the caller has to fill in cellCount before anything
// walks the block's cells.
void* AllocTracked(CellRowList& list, std::size_t size) {
  list.reserve(list.size() + 1);  // a full list fails before the block is made
  void* block = Atlas::AllocWithHeader(size);
  list.push_back(static_cast<CellRow*>(block));
  return block;
}

// Frees row blocks left in the lists but only overwrites the pool and button pointers, so a column
// in use goes through CellGridColumn_Release first. The scroll bar is not touched.
void CellGridColumn_Init(CellGridColumn* column, std::int16_t number, std::int16_t kind, std::uint8_t hasScrollBar,
                         std::uint8_t hasButton, std::uint8_t thirdFlag) {
  CellRowList_Clear(column->rows);
  CellRowList_Clear(column->headerRows);
  column->number = number;
  column->kind = kind;
  column->hasScrollBar = hasScrollBar;
  column->hasButton = hasButton;
  column->thirdFlag = thirdFlag;
  column->cellPool = nullptr;
  column->controlsVisible = 1;
  column->frame = FWRect();
  column->widthLimits = FWRect(0, 0, -1, -1);
  column->scrollOffset = FWPoint();
  column->button = nullptr;
  column->layoutValue = 0;
  ClearSelection(column);
  column->trailing[0] = column->trailing[1] = 0;
}

void CellGridColumn_Release(CellGridColumn* column, CellReleaseProc cellRelease) {
  for (CellRowList* list : {&column->rows, &column->headerRows}) {
    // Cells are handed to the callback while the pool still exists, because a type-9 cell holds a
    // handle into it.
    for (CellRow* row : *list) ReleaseCells(column, row, cellRelease);
    CellRowList_Clear(*list);
  }
  if (column->cellPool) column->cellPool = Atlas::RecordPool_Destroy(column->cellPool);
  if (column->hasButton && column->button) {
    delete column->button;
    column->button = nullptr;
  }
}

void CellGridColumn_DeleteRow(CellGridColumn* column, std::int32_t r, CellReleaseProc cellRelease) {
  if (r < 1 || r > std::int32_t(column->rows.size())) return;
  ReleaseCells(column, column->rows[std::size_t(r - 1)], cellRelease);
  CellRowList_Erase(column->rows, r, 1);
  if (column->anchor.row == 0) return;
  if (column->anchor.row == column->end.row) {
    if (column->anchor.row > r) {
      --column->anchor.row, --column->end.row, --column->caret.row;
    } else if (column->anchor.row == r) {
      ClearSelection(column);
    }
    return;
  }
  // Selection over several rows: each point below the deleted row moves up by one. With anchor 2
  // and end 5, deleting row 3 gives 2 and 4.
  for (GridPoint* p : {&column->anchor, &column->end, &column->caret})
    if (p->row > r) --p->row;
}

void CellGridColumn_InsertRows(CellGridColumn* column, CellRowList& staging, std::int32_t p) {
  const std::int32_t n = std::int32_t(staging.size());
  const std::int32_t m = std::int32_t(column->rows.size());
  const std::size_t at = p < 1 ? 0 : std::size_t(std::min(p - 1, m));
  column->rows.insert(column->rows.begin() + std::ptrdiff_t(at), staging.begin(), staging.end());
  staging.clear();
  if (m <= 0 || p <= 0 || column->anchor.row == 0) return;
  // Rows landing inside a selection join it. With rows 2 to 5 selected, two rows inserted at 4
  // become rows 4 and 5, and the call selects up to row 6, the old row 4; the points then move to
  // 2 and 7.
  const std::int32_t lo = std::min(column->anchor.row, column->end.row);
  const std::int32_t hi = std::max(column->anchor.row, column->end.row);
  if (lo < p && p <= hi)
    CellGridColumn_SelectRange(column, 0, p, p + n, column->anchor.position, column->end.position, 1);
  for (GridPoint* q : {&column->anchor, &column->end, &column->caret})
    if (q->row >= p) q->row += n;
}

// Takes ownership of row, which therefore may not stay in a staging list as well. The old header
// is freed first, so row must not be that same block.
void CellGridColumn_SetHeaderRow(CellGridColumn* column, CellRow* row) {
  CellRowList_Clear(column->headerRows);
  column->headerRows.push_back(row);
}

CellGrid* CellGrid_Create(FWWindow* window, std::int32_t columnCount, std::int32_t controlColumns, const FWRect* bounds,
                          bool multiLine, std::int16_t headerHeight, CellReleaseProc cellRelease,
                          CellLayoutProc layoutCallback) {
  columnCount = std::clamp(columnCount, 1, kCellGridMaxColumns);
  auto* grid = new (std::nothrow) CellGrid;
  if (!grid) return nullptr;
  grid->bounds = bounds ? *bounds : FWRect();
  grid->headerHeight = headerHeight;
  grid->controlColumns = controlColumns;
  grid->columnCount = columnCount;
  grid->lastClickTime = FWTickCount();
  try {
    auto* field = new EditText;
    // Stored in the grid before Create runs, so that the handler below can free it if Create
    // throws.
    grid->editField = field;
    const FWRect& b = grid->bounds;
    field->Create(window, FWRect(b.left + 1, b.top + 1, 32767, b.bottom - 1), nullptr);
    field->SetUndo(true);
  } catch (...) {
    delete grid->editField;
    delete grid;
    return nullptr;
  }
  // The text field has one line; the flag is kept for the editor.
  grid->multiLine = multiLine;
  grid->cellRelease = cellRelease;
  grid->layoutCallback = layoutCallback;
  grid->verticalScroll.Init(window, ScrollRange::kInteger, ScrollRange::kVertical, 100);
  grid->verticalScroll.SetMode(2);
  for (std::int32_t c = 1; c <= columnCount; ++c) {
    CellGridColumn_Init(&grid->Column(c), std::int16_t(c), 1, 0, 0, 1);
    grid->Column(c).scrollBar.Init(window, ScrollRange::kInteger, ScrollRange::kVertical, 0);
  }
  return grid;
}

CellGrid* CellGrid_Free(CellGrid* grid) {
  if (!grid) return nullptr;
  delete grid->editField;
  grid->editField = nullptr;
  // The columns' vectors hold raw pointers, so deleting the grid alone would not free the row
  // blocks.
  for (std::int32_t c = 1; c <= grid->columnCount; ++c) CellGridColumn_Release(&grid->Column(c), grid->cellRelease);
  delete grid;
  return nullptr;
}

void CellGrid_DeleteRow(CellGrid* grid, std::int32_t r) {
  if (!grid || grid->rowCount <= 0) return;
  --grid->rowCount;
  // With 5 rows and row 5 on top, a deletion leaves 4 for both. Losing the last row gives 0, and
  // CellGrid_AddRowCount starts again at 1.
  if (grid->firstVisibleRow >= grid->rowCount) grid->firstVisibleRow = grid->rowCount;
  for (std::int32_t c = 1; c <= grid->columnCount; ++c)
    CellGridColumn_DeleteRow(&grid->Column(c), r, grid->cellRelease);
  if (grid->editMode && grid->editField && grid->editing) {
    if (grid->EditRow() == r) {
      CancelEdit(grid);
    } else if (grid->EditRow() > r) {
      --grid->EditRow();
    }
  }
}

void CellGrid_SwapColumns(CellGrid* grid, std::int32_t i, std::int32_t j, FWDrawContext* context) {
  if (!grid || i < 1 || j < 1 || i > grid->columnCount || j > grid->columnCount) return;
  CellGridColumn& a = grid->Column(i);
  CellGridColumn& b = grid->Column(j);
  // Hidden before the swap because CellGrid_LayoutControls visits control columns only; a button
  // that moves beyond them would otherwise stay visible at its old place.
  if (i <= grid->controlColumns && a.button && a.hasButton) a.button->SetVisible(false);
  // Everything changes places, the frames too: until the next layout each
  // column keeps the frame it was laid out with, never the other's.
  if (i != j) SwapContents(a, b);
  CellGrid_LayoutControls(grid, context);
  // The row position is written to the vertical bar before it is read back; reading first would
  // replace firstVisibleRow with the bar's old value.
  CellGrid_UpdateScrollRanges(grid);
  CellGrid_ReadScrollPositions(grid);
}
