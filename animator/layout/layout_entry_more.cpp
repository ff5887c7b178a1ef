// The entry points that keep key-parameter rows, curve types, column counts
// and name widths in step, and the grid's hit tests.
#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_rows.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"

namespace {

// Looks a pane up by its id, since Layout_SetViewMode swaps panes between slots and a sheet may be
// in slot 3 or hidden.
LayoutPane* PaneById(LayoutModel* model, std::int32_t id) {
  return &model->grid.panes[LayoutGrid_PaneIndexOf(&model->grid, id)];
}

// Gives every sheet-values cell of the pane's rows (and its header) the count.
bool SetColumns(LayoutPane* pane, std::int32_t columns, bool header) {
  bool changed = false;
  auto resize = [&](LayoutRow* row) {
    for (LayoutCell& cell : row->cells) {
      // Cells that already have the right count are passed over and keep their marks. For the
      // rest, the marks named by the cell's state are freed before new ones are attached.
      if (cell.Type() != kCellSheetValues || FrameMarks_Count(pane->frameMarks, &cell) == columns) continue;
      FrameMarks_Free(pane->frameMarks, cell.state);
      LayoutCell_AttachFrameMarks(pane->frameMarks, cell, columns);
      changed = true;
    }
  };
  for (auto& row : pane->rows) resize(row.get());
  if (header)
    for (auto& row : pane->header) resize(row.get());
  return changed;
}

}  // namespace

void Layout_KeyCountChanged() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  const std::int32_t keys = Element_CountKeyed();
  // Keeps the current key within the keys that remain, but not below 1: key 5 with three keys left
  // becomes 3, and with none left becomes 1.
  if (gProjectTime.currentKeyNumber > keys) gProjectTime.currentKeyNumber = std::max(keys, 1);
  // Later row batches copy this count, so it has to follow the scene even while the key sheet is
  // hidden.
  model->keyColumnCount = keys;
  if (SetColumns(PaneById(model, kPaneSheetB), keys, true)) LayoutGrid_UpdateScrollers(&model->grid);
  Element_PostChange(27, ChangeNumber(3), 0x4fffff0);
}

void Layout_FrameCountChanged() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  Layout_UpdateTimeRange();
  const std::int32_t frames = Time_FrameCount();
  SetColumns(PaneById(model, kPaneSheetA), frames, true);
  SetColumns(PaneById(model, kPaneSheetC), frames, true);
  // Sheet B has a column per key, not per frame, so its header is fitted to the key count. Its
  // body rows are left to Layout_KeyCountChanged.
  LayoutPane* sheetB = PaneById(model, kPaneSheetB);
  const std::int32_t keys = Element_CountKeyed();
  for (auto& row : sheetB->header)
    for (LayoutCell& cell : row->cells)
      if (cell.Type() == kCellSheetValues && FrameMarks_Count(sheetB->frameMarks, &cell) != keys) {
        FrameMarks_Free(sheetB->frameMarks, cell.state);
        LayoutCell_AttachFrameMarks(sheetB->frameMarks, cell, keys);
      }
  LayoutGrid_UpdateScrollers(&model->grid);
}

// Looks at open, non-folder channel rows and compares their key count with the key-parameter rows
// below. More than one key calls for the pair of rows, otherwise the pair is removed. The notices
// go out once, after the whole pass.
void Layout_CheckOpenRows() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  bool changed = false;
  for (std::int32_t r = 1; r <= model->grid.rowCount; ++r) {
    LayoutRow* row = LayoutGrid_Row(&model->grid, 2, r);
    LayoutCell* head = LayoutModel_RowHead(model, r);
    LayoutCell* triangle = LayoutRow_FindCell(row, kCellTriangle);
    if (!head || !triangle || triangle->state != 2 || (head->state != kRowScalarOrFolder && head->state != kRowThree))
      continue;
    Channel* channel = Channel_FindById(Element_GetChannels(head->object), head->value);
    if (!channel || channel->valueKind == ChannelFolder) continue;
    // The key-parameter rows stand after the heading and its interpolation rows.
    const std::int32_t end = LayoutModel_SubtreeEnd(model, r);
    // `after` is where missing rows would go, directly below the heading unless interpolation rows
    // push it down: a heading at row 4 with those rows at 5 to 7 gives 8.
    std::int32_t keyRow = 0, after = r + 1;
    for (std::int32_t s = r + 1; s <= end; ++s) {
      LayoutCell* h = LayoutModel_RowHead(model, s);
      if (!h) continue;
      if (h->state == kRowKeyParameterA && !keyRow) keyRow = s;
      if (h->state == kRowInterpolationHead || (h->state >= 6 && h->state <= 8) || h->state == 15 || h->state == 16)
        after = s + 1;
    }
    const bool keyed = Channel_MainKeyCount(channel) > 1;  // one key: the constant
    if (keyed && !keyRow) {
      LayoutRowBatch batch;
      if (!batch.Begin(model, 2, after)) continue;
      batch.keyColumnCount = model->keyColumnCount;
      LayoutModel_AddKeyParameterRows(batch, channel, row->depth + 1);
      batch.Commit();
      changed = true;
    } else if (!keyed && keyRow) {
      // The two key-parameter rows are neighbours, and the lower goes first so that keyRow still
      // names the upper one.
      LayoutModel_DeleteRow(model, keyRow + 1);
      LayoutModel_DeleteRow(model, keyRow);
      changed = true;
    }
  }
  if (changed) {
    Element_PostChange(26, ChangeNumber(2), 0x7ffff000);
    Element_PostChange(26, ChangeNumber(3), 0x7ffff000);
  }
}

void Layout_UpdateRowRange(Element* element, std::int32_t channelId, std::int32_t oldType, std::int32_t newType,
                           std::int32_t row) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  // A negative row asks for a search by the triangle's element and channel id. Without a match the
  // row stays 0, no triangle is found and nothing changes.
  if (row < 0) {
    row = 0;
    for (std::int32_t r = 1; r <= model->grid.rowCount && !row; ++r) {
      LayoutCell* t = LayoutRow_FindCell(LayoutGrid_Row(&model->grid, 2, r), kCellTriangle);
      if (t && t->SubCode() == 5 && t->object == element && t->value == channelId) row = r;
    }
  }
  LayoutRow* nameRow = LayoutGrid_Row(&model->grid, 2, row);
  LayoutCell* triangle = LayoutRow_FindCell(nameRow, kCellTriangle);
  if (!triangle) return;
  // Types 2 and 5 are the ones whose triangle is set to 1. Leaving either toggles the row first,
  // while the triangle still has its old state; the next line then overwrites it. Going from 2 to
  // 3 toggles and sets 0, from 3 to 5 only sets 1.
  if (oldType != newType && (oldType == 2 || oldType == 5)) LayoutModel_ToggleRowAndRefresh(model, row, 1);
  triangle->state = newType == 2 || newType == 5 ? 1 : 0;
  nameRow->flags |= kRowDirty;
}

void Layout_FitNames(Element* element) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  bool changed = false;
  for (auto& row : model->grid.panes[2].rows) {
    for (std::int32_t n = 1; n <= row->CellCount(); ++n) {
      LayoutCell& cell = row->cells[std::size_t(n - 1)];
      if (element && cell.object != element) continue;
      // Stays -1 for cells that are not names, which the test below skips together with names
      // whose width already fits, so only real changes dirty a row.
      std::int32_t width = -1;
      if (cell.Type() == kCellElementName && cell.SubCode() == 1 && cell.object)
        width = Layout_MeasureElementName(cell.object) + 3;
      else if (cell.Type() == kCellChannelName)
        width = Layout_MeasureName(cell.SubCode()) + 2;
      if (width < 0 || width == cell.rect.Width()) continue;
      LayoutRow_SetCellWidth(row.get(), n, width);
      row->flags |= kRowDirty;
      changed = true;
    }
  }
  if (changed) LayoutModel_MarkHeader(model, 2);
}

void Layout_SetMetrics(std::int32_t rowHeight, std::int32_t columnWidth) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  // Only the row height is new here; slot 1's step width is passed back as it was.
  LayoutGrid_SetRowHeight(&model->grid, rowHeight, model->grid.panes[1].stepWidth);
  for (std::int32_t slot = 1; slot <= kLayoutPaneCount; ++slot) model->grid.panes[slot].sheetColumnWidth = columnWidth;
}

std::int32_t LayoutGrid_PaneAt(LayoutModel* model, FWPoint point) {
  if (!model) return 0;
  for (std::int32_t slot = 1; slot <= model->grid.visiblePaneCount; ++slot) {
    const LayoutPane& pane = model->grid.panes[slot];
    if (!pane.shown) continue;
    FWRect r = pane.rect;
    // The two pixels at each side belong to no pane, so a pane from 100 to 200 is tested from 102
    // to 198. The top is raised to the grid frame's, so points above the pane's rows count as
    // well.
    r.left = std::int16_t(r.left + 2), r.right = std::int16_t(r.right - 2), r.top = model->grid.frame.top;
    if (r.Contains(point)) return slot;
  }
  return 0;
}

// Tests only the vertical position; the caller chooses the slot, for example with
// LayoutGrid_PaneAt.
std::int32_t LayoutGrid_RowAt(LayoutModel* model, FWPoint point, std::int32_t slot, LayoutRow** out) {
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  if (out) *out = nullptr;
  if (!pane) return 0;
  std::int32_t top = pane->rect.top;
  for (std::int32_t r = std::max(model->grid.topRow, 1); r <= std::int32_t(pane->rows.size()); ++r) {
    if (top > pane->rect.bottom) break;
    LayoutRow* row = pane->rows[std::size_t(r - 1)].get();
    const std::int32_t height = std::max(row->rect.Height(), 1);
    if (point.v >= top && point.v < top + height) {
      // The lower rows of a sound group answer for its first row.
      std::int32_t hit = r;
      // Values -1 and -2 give the distance back to the group's first row: a hit on row 8 with
      // value -2 answers row 6, and `out` receives that row too.
      if (row->value == -1) hit = r - 1;
      if (row->value == -2) hit = r - 2;
      hit = std::max(hit, 1);
      if (out) *out = pane->rows[std::size_t(hit - 1)].get();
      return hit;
    }
    // Neighbouring rows share one pixel line. A 16-pixel row at 40 covers 40 to 55 and the next
    // starts at 55; the upper row wins there because it is tested first. The minimum of 1 keeps
    // the walk moving down.
    top += std::max(height - 1, 1);
  }
  return 0;
}

bool Layout_HasSelectedFrames() {
  LayoutModel* model = Layout_Model();
  if (!model) return false;
  LayoutPane& pane = model->grid.panes[3];
  for (auto& row : pane.rows)
    for (const LayoutCell& cell : row->cells)
      if (FrameMarks_Any(pane.frameMarks, &cell)) return true;
  return false;
}

void Layout_MoveSelectionToColumn(std::int32_t slot, std::int32_t column) {
  LayoutModel* model = Layout_Model();
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  if (!pane || pane->selection.anchorColumn <= 0) return;
  LayoutSelection& s = pane->selection;
  // Taken before the loop, which changes the anchor column itself.
  const std::int32_t delta = column - s.anchorColumn;
  LayoutRow* anchorRow = LayoutGrid_Row(&model->grid, slot, s.anchorRow);
  // At least 1, because std::clamp needs an upper bound not below its lower one.
  const std::int32_t limit = std::max(LayoutRow_MaxItemCount(pane->frameMarks, anchorRow), 1);
  // Each column is clamped on its own, so a selection pushed against the limit narrows: 3 to 6
  // moved to column 8 with a limit of 10 becomes 8 to 10.
  for (std::int32_t* c : {&s.anchorColumn, &s.endColumn, &s.currentColumn}) *c = std::clamp(*c + delta, 1, limit);
  // The old marks are cleared first, since marking the new range does not unmark the columns left
  // behind.
  LayoutPane_SetAllMarks(pane, 0, false);
  LayoutPane_MarkRange(pane, 0, s.anchorRow, s.endRow, s.anchorColumn, s.endColumn, true);
  LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount);
}

// Only the first selected top-level row matters. If it is already in view nothing moves, even when
// later selected rows are out of view.
void Layout_ScrollToSelection() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  const std::int32_t last = LayoutGrid_LastVisibleRow(&model->grid);
  for (std::int32_t r = 1; r <= model->grid.rowCount; ++r) {
    LayoutCell* head = LayoutModel_RowHead(model, r);
    if (!head || LayoutGrid_Row(&model->grid, 2, r)->depth != 0 || !Element_IsSelected(head->object)) continue;
    if (r < model->grid.topRow || r > last) {
      model->grid.topRow = r;
      for (std::int32_t slot : {2, 1, 3}) LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount);
    }
    return;
  }
}

// With no layout open, both results are left untouched, so callers need to set them beforehand.
void Layout_GetFrameRange(std::int32_t* first, std::int32_t* last) {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  const std::int32_t sceneLast = Time_FrameCount();
  const LayoutSelection& s = model->grid.panes[3].selection;
  std::int32_t a = 1, b = sceneLast;
  if (s.Active() && s.anchorColumn > 0 && s.endColumn > 0) {
    a = std::min(s.anchorColumn, s.endColumn);
    b = std::max(s.anchorColumn, s.endColumn);
    // One selected column means from there to the end: column 7 in a scene of 50 frames gives 7 to
    // 50. A selection dragged backwards, from 9 to 4, gives 4 to 9.
    if (a == b) b = sceneLast;
  }
  if (first) *first = a;
  if (last) *last = b;
}

void Layout_PackPanes() {
  LayoutModel* model = Layout_Model();
  if (!model) return;
  LayoutGrid& grid = model->grid;
  // Slot 1 stays put and the order matters, as each pane is placed from the right edge just set
  // for its neighbour. With that edge at 100, a pane 50 wide gets 101 to 151.
  for (std::int32_t slot = 2; slot <= grid.visiblePaneCount; ++slot) {
    LayoutPane& pane = grid.panes[slot];
    const std::int32_t width = pane.rect.Width();
    pane.rect.left = std::int16_t(grid.panes[slot - 1].rect.right + 1);
    pane.rect.right = std::int16_t(pane.rect.left + width);
  }
}
