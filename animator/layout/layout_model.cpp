/*
 * Creates and frees the layout model and keeps its six panes in step as rows come and go. A row of
 * the layout is one entry in every pane's row vector, so inserting or deleting works through all
 * slots and then corrects the shared row count, top row and edit row. Row and slot numbers start
 * at 1, while the vectors start at 0. Each pane also has its own selection, which is shifted with
 * its rows. Rows may be tied to their pane's frame marks, so they are released through ReleaseRow
 * rather than just erased.
 */
#include "animator/layout/layout_model.h"

#include <algorithm>
#include <new>

#include "animator/layout/layout_edit.h"

namespace {

constexpr std::int32_t kRowWidth = 16383;

struct PaneSetup {
  std::int32_t id, scroller, button, third, style, mode;
  FWRect sizeLimits;  // left: minimum width, right: maximum (-1 none)
};

// Listed in slot order: LayoutModel_New gives entry 0 to slot 1 and so on. The ids also serve as
// indexes into the row lists passed to LayoutModel_InsertRows.
const PaneSetup kPaneSetups[kLayoutPaneCount] = {
    {kPaneIcons, 0, 0, 0, 0, 1, {14, 0, 40, -1}},
    {kPaneNames, 1, 0, 0, 1, 1, {27, 0, -1, -1}},
    {kPaneTimeBar, 1, 1, 1, 0, 1, {80, 0, -1, -1}},
    {kPaneSheetA, 1, 0, 1, 2, 2, {80, 0, -1, -1}},
    {kPaneSheetB, 1, 0, 1, 2, 2, {80, 0, -1, -1}},
    {kPaneSheetC, 1, 0, 1, 2, 2, {80, 0, -1, -1}},
};

// Builds the single header row for a pane according to its id. The result is null when the row
// could not be created, and LayoutModel_New turns that into a failed creation.
LayoutRowPtr HeaderRow(LayoutPane& pane, std::int32_t rowHeight) {
  const FWRect rowRect(0, 0, kRowWidth, rowHeight);
  const FWRect full(0, 0, kRowWidth, rowHeight);
  LayoutRowPtr row;
  switch (pane.id) {
    case kPaneIcons:
      row = LayoutRow_Create(1, kRowDirty, 0, rowRect, 0);
      if (row) LayoutCell_Set(row->cells[0], kCellIconHeader, 0, nullptr, 0, 233, 0, FWRect(0, 0, 40, rowHeight));
      break;
    case kPaneNames:
      row = LayoutRow_Create(1, kRowDirty, 0, rowRect, 0);
      if (row) LayoutCell_Set(row->cells[0], kCellNameHeader, 0, nullptr, 0, 1 * 65536 + 524, 0, FWRect(0, 0, 133, rowHeight));
      break;
    case kPaneTimeBar:
      row = LayoutRow_Create(2, kRowDirty, 0, rowRect, 0);
      if (row) {
        LayoutCell_Set(row->cells[0], kCellTimeBar, 2, nullptr, 0, 0, 0, full);
        // As a signed 16-bit number 0x8001 is -32767, so the edit cell starts as an empty
        // rectangle far above the row.
        LayoutCell_Set(row->cells[1], kCellEditSlot, 20, nullptr, 0, 0, 0, FWRect(0, std::int16_t(0x8001), 0, std::int16_t(0x8001)));
      }
      break;
    default:
      row = LayoutRow_Create(1, kRowDirty, 0, rowRect, 0);
      if (row) {
        LayoutCell_Set(row->cells[0], kCellSheetValues, pane.id == kPaneSheetB ? 0x1000 : 0x1100, nullptr, 0, 0, 0, full);
        LayoutCell_AttachFrameMarks(pane.frameMarks, row->cells[0], 0);
      }
      break;
  }
  return row;
}

void ReleaseRow(LayoutPane& pane, LayoutRowPtr& row) {
  // The frame marks must let go of the row while it still exists, so this comes before the reset.
  LayoutRow_ReleaseFrameMarks(pane.frameMarks, row.get());
  row.reset();
}

}  // namespace

LayoutModuleState& Layout_ModuleState() {
  // Built on the first call and shared by every caller, including the marker functions.
  static LayoutModuleState state;
  return state;
}

LayoutModel* LayoutModel_New() {
  LayoutModel* model = new (std::nothrow) LayoutModel;
  if (!model) return nullptr;
  try {
    LayoutGrid& grid = model->grid;
    // Set before any pane is filled, because LayoutModel_Free uses it to walk the slots when
    // creation fails part-way. Slots not yet reached simply have no rows to release.
    grid.paneCount = kLayoutPaneCount;
    grid.visiblePaneCount = 3;
    grid.rowHeight = Layout_GetSettingsValue(3);
    grid.headerHeight = std::int16_t(Layout_GetSettingsValue(2));
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
      const PaneSetup& setup = kPaneSetups[slot - 1];
      LayoutPane& pane = grid.panes[slot];
      pane.id = setup.id;
      pane.hasScroller = setup.scroller;
      pane.hasButton = setup.button;
      pane.thirdFlag = setup.third;
      pane.style = setup.style;
      pane.mode = setup.mode;
      pane.sizeLimits = setup.sizeLimits;
      pane.sheetColumnWidth = Layout_GetSettingsValue(4);
      pane.frameMarks = FrameMarks_Create();
      LayoutRowPtr header = HeaderRow(pane, grid.rowHeight);
      if (!header) throw std::bad_alloc();
      pane.header.push_back(std::move(header));
    }
  } catch (...) {
    LayoutModel_Free(model);
    return nullptr;
  }
  return model;
}

void LayoutModel_Free(LayoutModel* model) {
  if (!model) return;
  for (std::int32_t slot = 1; slot <= model->grid.paneCount; ++slot) {
    LayoutPane& pane = model->grid.panes[slot];
    for (auto& row : pane.rows) ReleaseRow(pane, row);
    for (auto& row : pane.header) ReleaseRow(pane, row);
  }
  delete model->deferral;
  delete model;
}

// Takes one list per pane, all of the same length; a mismatch answers false with nothing changed,
// and empty lists answer true. On success the rows have moved into the panes and the lists are
// left empty.
bool LayoutModel_InsertRows(LayoutModel* model, std::vector<LayoutRowPtr> (&rows)[kLayoutPaneCount],
                            std::int32_t before) {
  if (!model) return false;
  const std::size_t count = rows[0].size();
  for (auto& v : rows)
    if (v.size() != count) return false;
  if (count == 0) return true;
  LayoutGrid& grid = model->grid;
  // Values of 1 or less insert at the top and values past the end append: with 5 rows, 9 becomes
  // 6.
  std::int32_t at = before <= 1 ? 1 : std::min(before, grid.rowCount + 1);
  // Room first in every pane, so the moves below cannot fail half-way.
  try {
    for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot)
      grid.panes[slot].rows.reserve(grid.panes[slot].rows.size() + count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
    LayoutPane& pane = grid.panes[slot];
    // The lists are indexed by pane id, not by slot, so a pane gets its own rows wherever it
    // stands.
    auto& source = rows[pane.id - 1];
    pane.rows.insert(pane.rows.begin() + (at - 1), std::make_move_iterator(source.begin()),
                     std::make_move_iterator(source.end()));
    source.clear();
    LayoutSelection& s = pane.selection;
    if (before == -1 || !s.Active()) continue;
    const std::int32_t k = std::int32_t(count);
    // Taken before the shift, since the test for an insertion inside the selection needs the old
    // rows. With rows 3 to 5 selected, two rows inserted before 4 stretch it to 3 to 7 and rows 4
    // and 5 are marked. Inserted before 3, they push the selection to 5 to 7 and stay unmarked.
    const std::int32_t low = std::min(s.anchorRow, s.endRow), high = std::max(s.anchorRow, s.endRow);
    for (std::int32_t* r : {&s.anchorRow, &s.endRow, &s.currentRow})
      if (*r >= at) *r += k;
    // Rows inserted inside the selection take its columns.
    if (at > low && at <= high)
      LayoutPane_MarkRange(&pane, 0, at, at + k - 1, s.anchorColumn, s.endColumn, true);
  }
  if (grid.rowCount == 0) grid.topRow = 1;
  grid.rowCount += std::int32_t(count);
  if (model->edit.row >= at) model->edit.row += std::int32_t(count);
  return true;
}

void LayoutModel_DeleteRow(LayoutModel* model, std::int32_t row) {
  if (!model || row < 1 || row > model->grid.rowCount) return;
  // An edit of the row ends while its cell is still there, so the editor
  // does not stay shown over the row that moves up into its place.
  if (model->edit.active && model->edit.row == row) LayoutEdit_End(model, nullptr);
  LayoutGrid& grid = model->grid;
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) {
    LayoutPane& pane = grid.panes[slot];
    if (row > std::int32_t(pane.rows.size())) continue;
    ReleaseRow(pane, pane.rows[std::size_t(row - 1)]);
    pane.rows.erase(pane.rows.begin() + (row - 1));
    LayoutSelection& s = pane.selection;
    if (!s.Active()) continue;
    // With rows 3 to 5 selected, deleting any of the three leaves 3 to 4: the high end moves up,
    // while a low end on the deleted row stays and now names the row that followed. A selection of
    // just the deleted row is cleared.
    const std::int32_t low = std::min(s.anchorRow, s.endRow), high = std::max(s.anchorRow, s.endRow);
    if (low == high && low == row) {
      s = LayoutSelection{};
      continue;
    }
    // Rows after the deleted one move up; a selection ending on it shrinks.
    for (std::int32_t* r : {&s.anchorRow, &s.endRow, &s.currentRow})
      if (*r > row || (*r == row && *r == high)) *r = std::max(*r - 1, 1);
  }
  --grid.rowCount;
  // The inner maximum keeps the upper bound at 1 when the last row is gone, as std::clamp needs
  // bounds in order.
  grid.topRow = std::clamp(grid.topRow, 1, std::max(grid.rowCount, 1));
  LayoutEditState& edit = model->edit;
  if (edit.row == row) {
    const std::int32_t mode = edit.mode;  // the placement outlives the edit
    edit = LayoutEditState{};
    edit.mode = mode;
  } else if (edit.row > row) {
    --edit.row;
  }
}

void LayoutModel_SwapPanes(LayoutModel* model, std::int32_t slotA, std::int32_t slotB) {
  if (model) LayoutGrid_SwapPanes(&model->grid, slotA, slotB);
}

void LayoutModel_MarkRows(LayoutModel* model, std::int32_t slot, std::int32_t first, std::int32_t last) {
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  if (!pane) return;
  // The range is cut to the existing rows, so callers may pass bounds beyond either end; an empty
  // or reversed range marks nothing.
  first = std::max(first, 1);
  last = std::min(last, std::int32_t(pane->rows.size()));
  for (std::int32_t r = first; r <= last; ++r) pane->rows[std::size_t(r - 1)]->flags |= kRowDirty;
}

void LayoutModel_MarkHeader(LayoutModel* model, std::int32_t slot) {
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  if (pane && !pane->header.empty()) pane->header.front()->flags |= kRowDirty;
}

LayoutCell* LayoutModel_RowHead(LayoutModel* model, std::int32_t row) {
  LayoutCell* cell = model ? LayoutGrid_Cell(&model->grid, 2, row, 1) : nullptr;
  // A cell of another type answers null, so callers can use the result to tell whether the row has
  // a head.
  return cell && cell->Type() == kCellRowHead ? cell : nullptr;
}

// Finds the last row below this one that is nested deeper than it. With depths 0, 1, 2, 1, 0, row
// 1 gives 4 and row 2 gives 3. A row without deeper rows after it, or one that does not exist,
// gives its own number.
std::int32_t LayoutModel_SubtreeEnd(LayoutModel* model, std::int32_t row) {
  LayoutRow* start = model ? LayoutGrid_Row(&model->grid, 2, row) : nullptr;
  if (!start || row < 1) return row;
  std::int32_t last = row;
  while (LayoutRow* next = LayoutGrid_Row(&model->grid, 2, last + 1)) {
    if (next->depth <= start->depth) break;
    ++last;
  }
  return last;
}
