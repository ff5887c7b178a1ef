/*
 * Gives the cell grid its sub-item selection, control layout and scrolling. The selection is
 * stored as bits in records of a column's pool, reached through the handle in a type-9 cell. The
 * scroll bars and the grid hold the same positions in two forms: CellGrid_UpdateScrollRanges sends
 * the grid's row position and the content sizes to the bars, and CellGrid_ReadScrollPositions
 * brings positions back. Rows and columns count from 1, while a bar's first item counts from 0.
 */
#include "animator/channels/cell_grid_services.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/record_pool.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/icon_buttons.h"

namespace {

constexpr std::int32_t kButtonOnIcon = 4002, kButtonOffIcon = 3002;

void SelectInCell(CellGridColumn* column, GridCell& cell, std::int32_t first, std::int32_t last, bool on) {
  if (cell.type != kGridCellSubItems || !column->cellPool) return;
  auto* set = static_cast<GridSubItems*>(Atlas::RecordPool_Record(column->cellPool, cell.subItems));
  if (!set) return;
  const std::int32_t top = std::min(set->count, kGridSubItemsMax);
  // Sub-item k is bit k - 1, and the cap at 32 keeps the shift below the word's width. Selecting 2
  // to 4 in a set of 3 sets bits 1 and 2, the value 6; the other bits are kept.
  for (std::int32_t k = std::max(first, 1); k <= std::min(last, top); ++k) {
    const std::uint32_t bit = 1u << (k - 1);
    set->selected = on ? set->selected | bit : set->selected & ~bit;
  }
}

}  // namespace

void CellRowList_ForEachCell(CellGridColumn* column, CellRowList& list, std::int32_t first, std::int32_t count,
                             CellVisitor visit) {
  if (!visit || first < 1 || first > std::int32_t(list.size())) return;
  // The 64-bit sum cannot overflow for a large count; a count of 0 or less puts last before first
  // and visits nothing.
  const std::int64_t last = std::min<std::int64_t>(std::int64_t(first) + count - 1, std::int64_t(list.size()));
  for (std::int64_t r = first; r <= last; ++r) {
    CellRow* row = list[std::size_t(r - 1)];
    GridCell* cells = CellRowCells(row);
    for (std::int32_t k = 0; k < row->cellCount; ++k) visit(column, &cells[k]);
  }
}

void CellGridColumn_SelectRange(CellGridColumn* column, std::int32_t which, std::int32_t firstRow,
                                std::int32_t lastRow, std::int32_t firstPosition, std::int32_t lastPosition,
                                std::int32_t state) {
  if (!column) return;
  if (firstRow > lastRow) std::swap(firstRow, lastRow);
  if (firstPosition > lastPosition) std::swap(firstPosition, lastPosition);
  if (which == 0) {
    const std::int32_t rows = std::int32_t(column->rows.size());
    for (std::int32_t r = std::max(firstRow, 1); r <= std::min(lastRow, rows); ++r) {
      CellRow* row = column->rows[std::size_t(r - 1)];
      GridCell* cells = CellRowCells(row);
      for (std::int32_t k = 0; k < row->cellCount; ++k)
        SelectInCell(column, cells[k], firstPosition, lastPosition, state != 0);
    }
  } else if (which == 1 && !column->headerRows.empty() && column->headerRows[0]->cellCount > 0) {
    SelectInCell(column, CellRowCells(column->headerRows[0])[0], firstPosition, lastPosition, state != 0);
  }
}

void CellGrid_LayoutControls(CellGrid* grid, FWDrawContext*) {
  if (!grid) return;
  const FWRect& area = grid->rowsArea;
  grid->verticalScroll.SetScrollBarFrame(FWRect(area.right - 16, area.top, area.right, area.bottom + 1));
  // A button needs a window, which is taken from the edit field; without a field no button is
  // made.
  FWWindow* window = grid->editField ? grid->editField->GetWindow() : nullptr;
  for (std::int32_t c = 1; c <= std::min(grid->controlColumns, grid->columnCount); ++c) {
    CellGridColumn& column = grid->Column(c);
    const FWRect& f = column.frame;
    // The strip below the frame is shared: for a frame from 100 to 200 with a button, the bar
    // covers 100 to 185 and the button 185 to 200.
    if (column.hasScrollBar)
      column.scrollBar.SetScrollBarFrame(FWRect(f.left, f.bottom, f.right - (column.hasButton ? 15 : 0), f.bottom + 16));
    if (column.hasButton) {
      if (!column.button && window)
        column.button = new FWIconPushButton(window, FWRect(), kButtonOnIcon, kButtonOffIcon, false);
      if (!column.button) continue;
      column.button->SetItemId(1);
      column.button->SetVisible(column.controlsVisible != 0);
      column.button->SetFrame(FWRect(f.right - 15, f.bottom, f.right, f.bottom + 16));
    }
  }
}

void CellGrid_UpdateScrollRanges(CellGrid* grid) {
  if (!grid) return;
  ScrollRange& v = grid->verticalScroll;
  v.SetItemCount(grid->rowCount);
  v.SetFirstItem(std::max(grid->firstVisibleRow - 1, 0));
  if (v.Update(false)) grid->firstVisibleRow = v.FirstItem() + 1;
  for (std::int32_t c = 1; c <= grid->columnCount; ++c) {
    CellGridColumn& column = grid->Column(c);
    if (column.rows.empty() || !column.hasScrollBar) continue;
    std::int32_t widest = 0;
    for (CellRow* row : column.rows) {
      if (column.kind == 2) {
        widest = std::max(widest, row->rect.Width());
        continue;
      }
      const GridCell* cells = CellRowCells(row);
      for (std::int32_t k = 0; k < row->cellCount; ++k) widest = std::max<std::int32_t>(widest, cells[k].rect.right);
    }
    if (column.kind == 1) {
      // One item stands for 10 units of width: a widest edge of 234 gives 24 items, and first item
      // 3 shifts the contents by -30.
      column.scrollBar.SetItemCount(widest / 10 + 1);
      column.scrollOffset.h = std::int16_t(-column.scrollBar.FirstItem() * 10);
    } else if (column.kind == 2) {
      column.scrollBar.SetItemCount(widest);
    }
  }
}

// Only kind 1 columns turn their bar's first item into an offset here; the others keep their
// scrollOffset.
void CellGrid_ReadScrollPositions(CellGrid* grid) {
  if (!grid) return;
  grid->firstVisibleRow = grid->verticalScroll.FirstItem() + 1;
  for (std::int32_t c = 1; c <= grid->columnCount; ++c) {
    CellGridColumn& column = grid->Column(c);
    if (column.hasScrollBar && column.kind == 1)
      column.scrollOffset.h = std::int16_t(-column.scrollBar.FirstItem() * 10);
  }
}

void CellGrid_AddRowCount(CellGrid* grid, std::int32_t n) {
  if (!grid) return;
  // An empty grid has no first visible row, so the first rows set it to 1. Only the counter
  // changes here; the blocks go in through CellGridColumn_InsertRows.
  if (grid->rowCount == 0) grid->firstVisibleRow = 1;
  // The counter holds no more rows than it can count.
  grid->rowCount = std::int32_t(std::clamp<std::int64_t>(std::int64_t(grid->rowCount) + n, INT32_MIN, INT32_MAX));
}

void CellGrid_SetEditModes(CellGrid* grid, std::int16_t mode, std::int16_t second) {
  if (!grid) return;
  grid->editMode = mode;
  grid->editSetting = second;
}

void CellGridColumn_SetAnchor(CellGridColumn* column, std::int32_t row, std::int32_t cell, std::int32_t position) {
  // The caret starts at the anchor, while end keeps its old value until CellGridColumn_SetEnd is
  // called, so a new selection takes both calls.
  column->anchor = column->caret = GridPoint{row, cell, position};
}

void CellGridColumn_SetEnd(CellGridColumn* column, std::int32_t row, std::int32_t cell, std::int32_t position) {
  column->end = GridPoint{row, cell, position};
}

// Searches by the number a column carries, which moves with it in a swap: after exchanging freshly
// created columns 2 and 5, number 5 is found at 2.
std::int32_t CellGrid_FindColumn(const CellGrid* grid, std::int16_t number) {
  if (!grid) return 1;
  for (std::int32_t c = 1; c <= grid->columnCount; ++c)
    if (grid->columns[c - 1].number == number) return c;
  return 1;
}
