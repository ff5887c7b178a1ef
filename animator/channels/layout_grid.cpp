/*
 * Builds and measures the rows and cells of a grid of panes, and keeps their selections, frame
 * marks, click memory and scroll positions. Slots, rows and cells count from 1, with row 0 naming
 * a pane's header, and the lookups answer null outside those ranges. Marks live in each pane's own
 * pool, and cells hold only handles into it, so rows and pool have to stay together.
 * LayoutGrid_UpdateScrollers carries the grid's state into the scrollers and
 * LayoutGrid_ReadScrollers carries scroller positions back; a row height or step change runs them
 * in that order.
 */
#include "animator/channels/layout_grid.h"

#include <algorithm>
#include <new>


LayoutPane::LayoutPane() = default;
// The pane owns its mark pool, so handles in its cells mean nothing once it is gone.
LayoutPane::~LayoutPane() { frameMarks = FrameMarks_Destroy(frameMarks); }

std::int32_t RowCode_Make(std::int32_t cellType, std::int32_t subCode) {
  // The type takes the low 16 bits and the sub code the high ones: type 7 with sub code 3 gives
  // 0x00030007. The mask keeps a negative type from spilling into the sub code.
  return std::int32_t((std::uint32_t(subCode) << 16) | (std::uint32_t(cellType) & 0xFFFFu));
}

std::int32_t LayoutCell_Set(LayoutCell& cell, std::int32_t cellType, std::int32_t subCode, Element* object,
                            std::int32_t objectKind, std::int32_t value, std::int32_t state, const FWRect& rect) {
  cell.code = RowCode_Make(cellType, subCode);
  cell.object = object;
  // A kind is kept only together with an object.
  cell.objectKind = object ? objectKind : 0;
  cell.value = value;
  // The old state is overwritten, not freed, so a cell that holds a mark set must go through
  // LayoutRow_ReleaseFrameMarks first.
  cell.state = state;
  cell.rect = rect;
  cell.strip.reset();
  return cell.code;
}

LayoutRowPtr LayoutRow_Create(std::int32_t cellCount, std::uint32_t flags, std::int32_t value,
                              const FWRect& rect, std::int32_t depth) {
  // A negative count and a lack of memory both answer null, so callers have a single failure to
  // check.
  if (cellCount < 0) return nullptr;
  try {
    auto row = std::make_unique<LayoutRow>();
    row->cells.resize(std::size_t(cellCount));
    row->flags = flags;
    row->value = value;
    row->rect = rect;
    row->depth = depth;
    return row;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

LayoutCell* LayoutRow_CellAt(LayoutRow* row, std::int32_t n) {
  if (!row || n < 1 || n > row->CellCount()) return nullptr;
  return &row->cells[std::size_t(n - 1)];
}

LayoutCell* LayoutRow_FindCell(LayoutRow* row, std::int32_t cellType) {
  if (!row) return nullptr;
  for (LayoutCell& cell : row->cells)
    if (cell.Type() == cellType) return &cell;
  return nullptr;
}

void LayoutRow_ResizeCell(LayoutRow* row, std::int32_t n, std::int32_t width, std::int32_t height) {
  LayoutCell* cell = LayoutRow_CellAt(row, n);
  if (!cell) return;
  // Taken before the resize, because the cells to the right move by the change of this edge.
  const std::int32_t oldRight = cell->rect.right;
  cell->rect.right = std::int16_t(cell->rect.left + width);
  cell->rect.bottom = std::int16_t(cell->rect.top + height);
  // These types change size without pushing their neighbours.
  if (cell->Type() == 4 || cell->Type() == kCellEditSlot) return;
  const std::int32_t delta = cell->rect.right - oldRight;
  // Index n is the cell after the resized one, since n counts from 1. A cell from 10 to 50 made 60
  // wide ends at 70, and the later cells move 20 to the right.
  for (std::int32_t i = n; i < row->CellCount(); ++i) row->cells[std::size_t(i)].rect.Offset(delta, 0);
}

void LayoutRow_SetCellWidth(LayoutRow* row, std::int32_t n, std::int32_t width) {
  LayoutCell* cell = LayoutRow_CellAt(row, n);
  if (cell) LayoutRow_ResizeCell(row, n, width, cell->rect.Height());
}

LayoutRow* LayoutGrid_Row(LayoutGrid* grid, std::int32_t slot, std::int32_t row) {
  LayoutPane* pane = grid ? grid->Pane(slot) : nullptr;
  if (!pane) return nullptr;
  if (row == 0) return pane->header.empty() ? nullptr : pane->header.front().get();
  if (row < 1 || row > std::int32_t(pane->rows.size())) return nullptr;
  return pane->rows[std::size_t(row - 1)].get();
}

LayoutCell* LayoutGrid_Cell(LayoutGrid* grid, std::int32_t slot, std::int32_t row, std::int32_t cell) {
  return LayoutRow_CellAt(LayoutGrid_Row(grid, slot, row), cell);
}

LayoutCell* LayoutGrid_FindHeaderCell(LayoutGrid* grid, std::int32_t slot, std::int32_t cellType) {
  return LayoutRow_FindCell(LayoutGrid_Row(grid, slot, 0), cellType);
}

std::int32_t LayoutGrid_PaneIndexOf(const LayoutGrid* grid, std::int32_t id) {
  // An id that is not found gives slot 1 as well, so the answer can't tell a missing pane from the
  // first.
  if (!grid) return 1;
  for (std::int32_t slot = 1; slot <= grid->paneCount; ++slot)
    if (std::int16_t(grid->panes[slot].id) == std::int16_t(id)) return slot;
  return 1;
}

void LayoutGrid_SwapPanes(LayoutGrid* grid, std::int32_t slotA, std::int32_t slotB) {
  LayoutPane* a = grid ? grid->Pane(slotA) : nullptr;
  LayoutPane* b = grid ? grid->Pane(slotB) : nullptr;
  if (!a || !b || a == b) return;
  // The pane's place on screen stays with the slot.
  std::swap(a->rows, b->rows);
  std::swap(a->header, b->header);
  // The pool must travel with the rows, because the handles in their cells are only valid in the
  // pool that issued them.
  std::swap(a->frameMarks, b->frameMarks);
  std::swap(a->id, b->id);
  std::swap(a->hasButton, b->hasButton);
  std::swap(a->thirdFlag, b->thirdFlag);
  std::swap(a->offsets, b->offsets);
  std::swap(a->style, b->style);
  std::swap(a->mode, b->mode);
  std::swap(a->scroller, b->scroller);
  std::swap(a->sheetColumnWidth, b->sheetColumnWidth);
  std::swap(a->selection, b->selection);
}

// Moves the anchor and the current position together but leaves the end as it was;
// LayoutGrid_SetSelection sets the end alone.
void LayoutPane_SetAnchor(LayoutPane* pane, std::int32_t row, std::int32_t cell, std::int32_t item) {
  if (!pane) return;
  LayoutSelection& s = pane->selection;
  s.anchorRow = row, s.anchorCell = cell, s.anchorColumn = item;
  s.currentRow = row, s.currentCell = cell, s.currentColumn = item;
}

void LayoutGrid_SetSelection(LayoutPane* pane, std::int32_t row, std::int32_t cell, std::int32_t item) {
  if (!pane) return;
  pane->selection.endRow = row, pane->selection.endCell = cell, pane->selection.endColumn = item;
}

void LayoutPane_SetAllMarks(LayoutPane* pane, int mode, bool on) {
  if (!pane) return;
  // Mode 1 marks the header's first cell; other modes cover every cell of the body rows. No type
  // test is needed, since FrameMarks_SetAll ignores cells without a set.
  if (mode == 1) {
    if (!pane->header.empty() && !pane->header.front()->cells.empty())
      FrameMarks_SetAll(pane->frameMarks, &pane->header.front()->cells.front(), on);
    return;
  }
  for (auto& row : pane->rows)
    for (LayoutCell& cell : row->cells) FrameMarks_SetAll(pane->frameMarks, &cell, on);
}

void LayoutPane_MarkRange(LayoutPane* pane, int mode, std::int32_t firstRow, std::int32_t lastRow,
                          std::int32_t firstItem, std::int32_t lastItem, bool on) {
  if (!pane) return;
  // Either end may come first, as in a selection made backwards.
  if (firstRow > lastRow) std::swap(firstRow, lastRow);
  if (firstItem > lastItem) std::swap(firstItem, lastItem);
  auto markCell = [&](LayoutCell* cell) {
    // The count is 0 for a cell without a set, so the loop does not run. Items from 5 to -2 are
    // swapped and then limited to 1..5, or to the count if that is smaller.
    const std::int32_t count = FrameMarks_Count(pane->frameMarks, cell);
    for (std::int32_t k = std::max(firstItem, 1); k <= std::min(lastItem, count); ++k)
      FrameMarks_Set(pane->frameMarks, cell, k, on);
  };
  if (mode == 1) {
    if (!pane->header.empty() && !pane->header.front()->cells.empty())
      markCell(&pane->header.front()->cells.front());
    return;
  }
  // The row range matters only here; in mode 1 it is ignored.
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, std::int32_t(pane->rows.size()));
  for (std::int32_t r = firstRow; r <= lastRow; ++r)
    for (LayoutCell& cell : pane->rows[std::size_t(r - 1)]->cells) markCell(&cell);
}

// Looks only at the first cell of the header, so marks in body rows alone answer false.
bool LayoutPane_AnyMarked(LayoutPane* pane) {
  if (!pane) return false;
  for (auto& row : pane->header)
    if (!row->cells.empty() && FrameMarks_Any(pane->frameMarks, &row->cells.front())) return true;
  return false;
}

void LayoutPane_ShiftSelection(LayoutPane* pane, std::int32_t itemDelta, std::int32_t rowDelta,
                               std::int32_t itemLimit, std::int32_t rowLimit) {
  // An anchor column of 0 or less means nothing is selected.
  if (!pane || pane->selection.anchorColumn <= 0) return;
  auto move = [](std::int32_t& v, std::int32_t delta, std::int32_t limit) {
    // Each position is limited on its own, so a selection shrinks at the edge: columns 2 and 6
    // moved by -3 become 1 and 3. The upper limit is at least 1 because std::clamp needs ordered
    // bounds.
    v = std::clamp(v + delta, 1, std::max(limit, 1));
  };
  LayoutSelection& s = pane->selection;
  for (std::int32_t* item : {&s.anchorColumn, &s.endColumn, &s.currentColumn}) move(*item, itemDelta, itemLimit);
  for (std::int32_t* row : {&s.anchorRow, &s.endRow, &s.currentRow}) move(*row, rowDelta, rowLimit);
}

void LayoutCell_AttachFrameMarks(FrameMarkPool* pool, LayoutCell& cell, std::int32_t itemCount) {
  // The cell must be of type kCellSheetValues for the mark calls to find this set.
  cell.state = FrameMarks_Alloc(pool, itemCount);
}

void LayoutRow_ReleaseFrameMarks(FrameMarkPool* pool, LayoutRow* row) {
  if (!row) return;
  for (LayoutCell& cell : row->cells)
    if (cell.Type() == kCellSheetValues && cell.state > 0) {
      FrameMarks_Free(pool, cell.state);
      // Zeroing the handle keeps a second call from freeing the same record again.
      cell.state = 0;
    }
}

std::int32_t LayoutRow_MaxItemCount(FrameMarkPool* pool, LayoutRow* row) {
  std::int32_t most = 0;
  if (row)
    for (const LayoutCell& cell : row->cells) most = std::max(most, FrameMarks_Count(pool, &cell));
  return most;
}

void LayoutGrid_TrackClick(LayoutGrid* grid, const std::int32_t target[4], std::uint32_t ticks,
                           std::int16_t modifiers, std::uint32_t doubleClickTicks) {
  if (!grid) return;
  LayoutClickMemory& m = grid->clicks;
  if (std::equal(target, target + 4, m.target)) {
    // The gap is taken without regard to which tick count is larger, and a gap equal to the limit
    // still counts as a double click.
    const std::uint32_t gap = ticks >= m.ticks ? ticks - m.ticks : m.ticks - ticks;
    m.doubleClick = gap <= doubleClickTicks;
  } else {
    std::copy(target, target + 4, m.target);
    m.doubleClick = false;
  }
  // Stored for each click, so a third quick click on the same target is measured from the second
  // and counts as double too.
  m.ticks = ticks;
  m.modifiers = modifiers;
}

namespace {

// Cells of these types keep their height and are centred in the row.
bool IsFixedSize(std::int32_t type) {
  return type == 1 || type == 2 || type == 3 || type == 4 || type == 12 || type == 100 || type == 101;
}

bool IsStretched(std::int32_t type) { return type == 7 || type == 9 || type == 13; }

void LayOutRow(LayoutRow* row, std::int32_t h, LayoutCellPlacer placer) {
  // Only the bottom moves; the row's top is taken as it stands.
  row->rect.bottom = std::int16_t(row->rect.top + h);
  for (LayoutCell& cell : row->cells) {
    // A placer that answers true has placed the cell itself, and the standard rules are skipped.
    if (placer && placer(row, &cell, h)) continue;
    if (IsFixedSize(cell.Type())) {
      const std::int32_t height = cell.rect.Height();
      // For a row at 40 with height 21, a cell 10 high starts at 40 + 10 - 5 = 45.
      cell.rect.top = std::int16_t(row->rect.top + h / 2 - height / 2);
      cell.rect.bottom = std::int16_t(cell.rect.top + height);
    } else if (IsStretched(cell.Type())) {
      cell.rect.bottom = std::int16_t(cell.rect.top + h);
    }
  }
}

}  // namespace

bool LayoutGrid_SetRowHeight(LayoutGrid* grid, std::int32_t rowHeight, std::int32_t stepWidth) {
  if (!grid || rowHeight <= 0) return false;
  bool changed = false;
  if (rowHeight != grid->rowHeight) {
    grid->rowHeight = rowHeight;
    // Every body row, the last and a pane's only one included: a row left at
    // the old height overlaps its neighbours.
    for (std::int32_t slot = 1; slot <= grid->paneCount; ++slot)
      for (auto& row : grid->panes[slot].rows) LayOutRow(row.get(), rowHeight, grid->placer);
    // Neighbouring rows share a border line, so one row advances the view by a pixel less than its
    // height.
    grid->vertical.unit = rowHeight - 1;
    changed = true;
  }
  for (std::int32_t slot = 1; slot <= grid->paneCount; ++slot) {
    LayoutPane& pane = grid->panes[slot];
    // Step widths are checked even when the row height is unchanged, and each pane is compared
    // separately.
    if (pane.stepWidth == stepWidth) continue;
    pane.stepWidth = stepWidth;
    if (pane.mode == 2) pane.scroller.unit = stepWidth;
    changed = true;
  }
  if (changed) {
    // The update limits the positions to the new contents, and the read then takes the top row and
    // offsets from those limited values.
    LayoutGrid_UpdateScrollers(grid);
    LayoutGrid_ReadScrollers(grid);
  }
  return changed;
}

std::int32_t LayoutGrid_LastVisibleRow(const LayoutGrid* grid) {
  if (!grid || grid->rowCount <= 0) return 0;
  const LayoutPane& pane = grid->panes[1];
  std::int32_t top = pane.rect.top;
  std::int32_t row = std::max(grid->topRow, 1);
  for (;; ++row) {
    const LayoutRow* r = row <= std::int32_t(pane.rows.size()) ? pane.rows[std::size_t(row - 1)].get() : nullptr;
    // Rows that the first pane does not hold are measured at the grid's common height.
    const std::int32_t height = r ? r->rect.Height() : grid->rowHeight;
    if (top > pane.rect.bottom || row >= grid->rowCount) break;
    // Neighbouring rows share their border line.
    top += std::max(height - 1, 1);
  }
  // A top row beyond the row count ends the loop at once, and this brings it back to the last row.
  return std::min(row, grid->rowCount);
}

void LayoutGrid_UpdateScrollers(LayoutGrid* grid) {
  if (!grid) return;
  grid->vertical.maximum = grid->rowCount;
  grid->topRow = std::clamp(grid->topRow, 1, std::max(grid->rowCount, 1));
  // The grid's top row overrides the scroller here. After the scroller itself has moved,
  // LayoutGrid_ReadScrollers must run first or the move is lost.
  grid->vertical.value = grid->topRow - 1;
  for (std::int32_t slot = 1; slot <= grid->paneCount; ++slot) {
    LayoutPane& pane = grid->panes[slot];
    if (pane.rows.empty() || !pane.hasScroller) continue;
    std::int32_t widest = 0, items = 0;
    for (auto& row : pane.rows) {
      for (const LayoutCell& cell : row->cells) widest = std::max<std::int32_t>(widest, cell.rect.right);
      items = std::max(items, LayoutRow_MaxItemCount(pane.frameMarks, row.get()));
    }
    // In mode 1 a unit is ten pixels, so a widest right edge of 234 gives 23 + 1 = 24; otherwise a
    // unit is one item and the maximum is the largest mark count.
    pane.scroller.maximum = pane.mode == 1 ? widest / 10 + 1 : items;
    pane.scroller.value = std::clamp(pane.scroller.value, 0, std::max(pane.scroller.maximum, 0));
    // Position 5 shifts the contents by -50 pixels. The limits keep the result within the 16-bit
    // offset, where a larger product would wrap.
    if (pane.mode == 1) pane.offsets[1] = std::int16_t(std::clamp(-pane.scroller.value * 10, -32760, 32760));
  }
}

void LayoutGrid_ReadScrollers(LayoutGrid* grid) {
  if (!grid) return;
  // Nothing is limited here; the scroller's value is taken as it is, counting from 0 while rows
  // count from 1.
  grid->topRow = grid->vertical.value + 1;
  for (std::int32_t slot = 1; slot <= grid->paneCount; ++slot) {
    LayoutPane& pane = grid->panes[slot];
    // In other modes the pane's offset is left alone.
    if (pane.mode == 1 && pane.hasScroller)
      pane.offsets[1] = std::int16_t(std::clamp(-pane.scroller.value * 10, -32760, 32760));
  }
}
