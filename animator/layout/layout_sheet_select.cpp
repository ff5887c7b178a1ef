/*
 * Turns mouse presses in the value sheets into marks, kept in the pane's frame marks, and into an
 * anchor and an end, kept in the pane's selection. A click takes a snapshot of the shown rows'
 * marks, changes marks, anchor and end as the modifier keys ask, repaints the columns whose mark
 * differs, and then syncs the in-place editor with the anchor of pane 3. A drag needs the marked
 * anchor such a click leaves: it moves only the end, and writes the marks after the button is
 * released. Header columns work alike but keep their anchor and end in the model. Points outside
 * the panes are tried as divider drags.
 */
#include "animator/layout/layout_sheet_select.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_hits.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/layout_time_drag.h"
#include "base/fw_string.h"
#include "base/pstring.h"
#include "base/string_lists.h"
#include "base/time_text.h"
#include "framework/controls/edit_text.h"
#include "framework/draw_context.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"
#include "framework/window.h"

namespace {

constexpr std::int32_t kFrameRateMenu = 233;
constexpr std::int32_t kRateTexts = 25206;

// Null without a model or pane, and for a pane whose style is not 2; the sheet functions below
// then do nothing.
LayoutPane* SheetPane(LayoutModel* model, std::int32_t slot) {
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  return pane && pane->style == 2 ? pane : nullptr;
}

// The row's value cell, or null.
LayoutCell* ValueCell(LayoutModel* model, std::int32_t slot, std::int32_t row) {
  LayoutRow* r = LayoutGrid_Row(&model->grid, slot, row);
  if (!r || r->cells.empty() || r->cells[0].Type() != kCellSheetValues) return nullptr;
  return &r->cells[0];
}

// A row without a value cell has length 0, so the bounds test in ValueSheet_Click rejects any
// column there.
std::int32_t Length(LayoutModel* model, LayoutPane* pane, std::int32_t slot, std::int32_t row) {
  LayoutCell* cell = ValueCell(model, slot, row);
  return cell ? FrameMarks_Count(pane->frameMarks, cell) : 0;
}

bool Bit(LayoutModel* model, LayoutPane* pane, std::int32_t slot, std::int32_t row, std::int32_t column) {
  LayoutCell* cell = ValueCell(model, slot, row);
  return cell && FrameMarks_Test(pane->frameMarks, cell, column);
}

void SetBit(LayoutModel* model, LayoutPane* pane, std::int32_t slot, std::int32_t row, std::int32_t column, bool on) {
  if (LayoutCell* cell = ValueCell(model, slot, row)) FrameMarks_Set(pane->frameMarks, cell, column, on);
}

// The 0 picks the rows' marks; ValueSheet_ClickHeader passes 1 for the header's, so clearing one
// leaves the other to its own calls.
void ClearBits(LayoutPane* pane) { LayoutPane_SetAllMarks(pane, 0, false); }

void SetAnchorAndEnd(LayoutPane* pane, std::int32_t row, std::int32_t cell, std::int32_t column, std::int32_t endColumn) {
  LayoutPane_SetAnchor(pane, row, cell, column);
  LayoutGrid_SetSelection(pane, row, cell, endColumn);
}

// Callers pass -1 or 0. ValueSheet_SyncEditor accepts only an anchor row above 0, so both values
// end an edit in pane 3.
void NoSelection(LayoutPane* pane, std::int32_t value) {
  LayoutPane_SetAnchor(pane, value, value, value);
  LayoutGrid_SetSelection(pane, value, value, value);
}

// The marks of the shown rows' visible columns, to repaint what a click
// changed and nothing else.
struct Marks {
  // The row number of rows[0]; rows[i][n] is the mark of column n + 1 in row firstRow + i.
  std::int32_t firstRow = 0;
  std::vector<std::vector<bool>> rows;
};

// Must run before the marks change, since RepaintChanges compares against it.
Marks Snapshot(LayoutModel* model, LayoutPane* pane, std::int32_t slot) {
  Marks m;
  m.firstRow = model->grid.topRow;
  const std::int32_t last = LayoutGrid_LastVisibleRow(&model->grid);
  for (std::int32_t r = m.firstRow; r <= last; ++r) {
    std::vector<bool> bits;
    for (std::int32_t n = 1; n <= Length(model, pane, slot, r); ++n) bits.push_back(Bit(model, pane, slot, r, n));
    // A row without a value cell still adds an empty entry, otherwise the index would no longer
    // give the row number.
    m.rows.push_back(std::move(bits));
  }
  return m;
}

void RepaintChanges(LayoutModel* model, FWDrawContext* context, LayoutPane* pane, std::int32_t slot,
                    const Marks& before) {
  if (!context) return;
  for (std::size_t i = 0; i < before.rows.size(); ++i) {
    const std::int32_t r = before.firstRow + std::int32_t(i);
    for (std::size_t n = 0; n < before.rows[i].size(); ++n) {
      const std::int32_t column = std::int32_t(n + 1);
      // Mode 2 toggles the highlight without looking at the mark, so only columns whose mark
      // changed may get here; an unchanged one would be inverted on the screen.
      if (Bit(model, pane, slot, r, column) != before.rows[i][n])
        Sheet_RepaintRange(model, *context, 0, slot, r, r, column, column, 2);
    }
  }
}

// The corners may come in either order: a Shift click above or left of the anchor passes the
// larger row or column first.
void MarkRect(LayoutPane* pane, std::int32_t rowA, std::int32_t rowB, std::int32_t columnA, std::int32_t columnB) {
  LayoutPane_MarkRange(pane, 0, rowA, rowB, columnA, columnB, true);
}

// The rows may differ in length; the block's last column is the mark count of lengthRow alone.
void MarkRows(LayoutModel* model, LayoutPane* pane, std::int32_t slot, std::int32_t rowA, std::int32_t rowB,
              std::int32_t lengthRow) {
  MarkRect(pane, rowA, rowB, 1, Length(model, pane, slot, lengthRow));
}

// Selects whole rows, with column 1 standing for its row's state. A click on another row marks the
// rows from the anchor to it; a click on the anchor row toggles, clearing the rows if column 1 was
// marked and marking them if not. The end row clicked again changes nothing.
void ClickWithControlAndShift(LayoutModel* model, LayoutPane* pane, std::int32_t slot, std::int32_t r,
                              std::int32_t i) {
  LayoutSelection& s = pane->selection;
  const std::int32_t length = Length(model, pane, slot, r);
  if (r != s.anchorRow) {
    if (r == s.endRow) return;
    ClearBits(pane);
    MarkRows(model, pane, slot, s.anchorRow, r, r);
    LayoutGrid_SetSelection(pane, r, i, length);
  } else if (s.endRow == s.anchorRow) {
    // Read before ClearBits, which would wipe the mark that decides the toggle.
    const bool wasClear = !Bit(model, pane, slot, r, 1);
    ClearBits(pane);
    if (wasClear) MarkRows(model, pane, slot, r, r, r);
  } else {
    const bool wasClear = !Bit(model, pane, slot, s.anchorRow, 1);
    ClearBits(pane);
    if (wasClear) MarkRows(model, pane, slot, s.endRow, r, r);
  }
  if (Bit(model, pane, slot, r, 1)) {
    // s refers to the pane's own selection, so the old anchor cell is copied before the anchor is
    // replaced.
    const std::int32_t anchorCell = s.anchorCell;
    LayoutPane_SetAnchor(pane, r, i, 1);
    LayoutGrid_SetSelection(pane, r, anchorCell, length);
  } else {
    NoSelection(pane, -1);
  }
}

// With no active selection the clicked cell is toggled and becomes the anchor. Otherwise the
// anchor stays and a rectangle is marked from it: with the anchor at row 2, column 3, a click at
// row 5, column 1 marks rows 2 to 5, columns 1 to 3. A click on the anchor itself toggles it.
void ClickWithShift(LayoutModel* model, LayoutPane* pane, std::int32_t slot, std::int32_t r, std::int32_t i,
                    std::int32_t c) {
  LayoutSelection& s = pane->selection;
  if (!s.Active()) {
    SetBit(model, pane, slot, r, c, !Bit(model, pane, slot, r, c));
    SetAnchorAndEnd(pane, r, i, c, c);
    return;
  }
  if (r != s.anchorRow || c != s.anchorColumn) {
    if (r == s.endRow && c == s.endColumn) return;
    ClearBits(pane);
    MarkRect(pane, s.anchorRow, r, s.anchorColumn, c);
    LayoutGrid_SetSelection(pane, r, i, c);
    return;
  }
  const bool larger = s.endRow != s.anchorRow || s.endColumn != s.anchorColumn;
  const bool was = Bit(model, pane, slot, r, c);
  // A block first shrinks to its anchor cell with that cell's old mark, which is then toggled
  // below. A block whose anchor was marked thus ends with nothing selected.
  if (larger) {
    ClearBits(pane);
    SetBit(model, pane, slot, r, c, was);
  }
  SetBit(model, pane, slot, r, c, !was);
  if (!was) {
    SetAnchorAndEnd(pane, r, i, c, c);
  } else {
    NoSelection(pane, 0);
  }
}

// Lets a plain click on the one selected cell leave marks and anchor untouched.
bool OnlySelected(LayoutModel* model, LayoutPane* pane, std::int32_t slot, std::int32_t r, std::int32_t c) {
  const LayoutSelection& s = pane->selection;
  return s.anchorRow == r && s.endRow == r && s.anchorColumn == c && s.endColumn == c && Bit(model, pane, slot, r, c);
}

// Which rows the third column's anchor may be edited on.
bool EditableAnchorRow(LayoutRow* row) {
  if (!row || (row->flags & kRowGrey) || row->cells.empty() || row->cells[0].Type() != kCellSheetValues) return false;
  // The high byte chooses the rule and the low byte the kind: 0x040E gives high 4 and kind 14,
  // which needs an edit slot as second cell, while 0x0405 gives kind 5, which is refused.
  const std::int32_t code = row->cells[0].SubCode() & 0xFFFF;
  const std::int32_t high = code >> 8, kind = code & 0xFF;
  const bool second = row->CellCount() >= 2;
  const bool slot = second && row->cells[1].Type() == kCellEditSlot;
  switch (high) {
    case 1: case 5: return slot;
    case 2: case 6: return second;
    case 4:
      if (kind == 14) return slot;
      return second && (kind == 2 || kind == 4 || (kind >= 6 && kind <= 10) || kind == 15 || kind == 16);
    default: return false;
  }
}

// The slot left of a divider under the point, or 0.
std::int32_t DividerAt(LayoutModel* model, FWPoint point, bool withHeader) {
  const LayoutGrid& grid = model->grid;
  const std::int32_t top = grid.panesArea.top - (withHeader ? grid.headerHeight : 0);
  if (point.v < top || point.v > grid.frame.bottom) return 0;
  // A divider needs a pane on both sides, so the last visible pane is not tested. The hit zone
  // reaches 2 pixels into both panes: with a right edge at 200 and the next left edge at 204,
  // positions 198 to 206 count.
  for (std::int32_t s = 1; s < std::min(grid.visiblePaneCount, grid.paneCount); ++s)
    if (point.h >= grid.panes[s].rect.right - 2 && point.h <= grid.panes[s + 1].rect.left + 2) return s;
  return 0;
}

// True only if a divider was under the point and its drag reported a change. The pane widths then
// differ, so scrollers, rows and headers of the visible panes are renewed before the editor is
// refreshed.
bool DragAnyDivider(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point, bool withHeader) {
  const std::int32_t left = DividerAt(model, point, withHeader);
  if (!left || !Layout_DragDivider(model, context, window, point, left, left + 1)) return false;
  LayoutGrid_UpdateScrollers(&model->grid);
  for (std::int32_t slot = 1; slot <= model->grid.visiblePaneCount; ++slot) {
    LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount);
    LayoutModel_MarkHeader(model, slot);
  }
  LayoutEdit_Refresh(model);
  return true;
}

}  // namespace

// The result is not limited to existing columns, so callers check or clamp it. With the pane's
// left edge at 100, width 40 and scroller.first 5, x 190 gives 2 + 5 + 1 = 8, and x 95 gives -1 +
// 5 + 1 = 5.
std::int32_t ValueSheet_ColumnAt(LayoutModel* model, std::int32_t slot, std::int32_t x) {
  LayoutPane* pane = SheetPane(model, slot);
  if (!pane) return 0;
  // At least 1, to keep the division below from dividing by zero.
  const std::int32_t w = std::max(1, pane->sheetColumnWidth);
  // Floor division: a point left of the pane is before the first shown column.
  return std::int32_t(std::floor(double(x - pane->rect.left) / w) + pane->scroller.first + 1);
}

bool ValueSheet_Click(LayoutModel* model, FWDrawContext* context, FWPoint point, std::uint32_t when,
                      std::int32_t slot, std::int32_t row, std::int32_t cell, std::int32_t* column) {
  LayoutPane* pane = SheetPane(model, slot);
  if (!pane) return false;
  std::optional<FWClipSaver> clip;
  // Limits the repaints to the pane until the function returns.
  if (context) clip.emplace(context, pane->rect);
  const std::int32_t c = ValueSheet_ColumnAt(model, slot, point.h);
  if (column) *column = c;
  const Marks before = Snapshot(model, pane, slot);
  if (c < 1 || c > Length(model, pane, slot, row)) {
    ClearBits(pane);
    NoSelection(pane, -1);
    RepaintChanges(model, context, pane, slot, before);
    ValueSheet_SyncEditor(model, context);
    return false;
  }
  const bool control = FWIsKeyDown(FWKey::kControl), shift = FWIsKeyDown(FWKey::kShift);
  LayoutSelection& s = pane->selection;
  // Ctrl and Shift together need an active selection to extend; without one the click falls
  // through to Ctrl alone and selects the row.
  if (control && shift && s.Active()) {
    ClickWithControlAndShift(model, pane, slot, row, cell);
  } else if (control) {
    ClearBits(pane);
    MarkRows(model, pane, slot, row, row, row);
    SetAnchorAndEnd(pane, row, cell, 1, Length(model, pane, slot, row));
  } else if (shift) {
    ClickWithShift(model, pane, slot, row, cell, c);
  } else {
    const std::int32_t target[4] = {slot, row, cell, c};
    // Only unmodified clicks are passed to the double-click tracking.
    LayoutGrid_TrackClick(&model->grid, target, when, 0, FWDoubleClickTicks());
    if (!OnlySelected(model, pane, slot, row, c)) {
      ClearBits(pane);
      SetBit(model, pane, slot, row, c, true);
      SetAnchorAndEnd(pane, row, cell, c, c);
    }
  }
  RepaintChanges(model, context, pane, slot, before);
  ValueSheet_SyncEditor(model, context);
  return true;
}

void ValueSheet_DragSelect(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point,
                           std::int32_t slot, std::int32_t row, std::int32_t cell, std::int32_t column) {
  LayoutPane* pane = SheetPane(model, slot);
  if (!pane || column < 1) return;
  LayoutSelection& s = pane->selection;
  // A Shift click that has just unmarked its cell leaves no marked anchor, so no drag follows it.
  if (!s.Active() || !Bit(model, pane, slot, s.anchorRow, s.anchorColumn)) return;
  (void)point;
  (void)cell;
  // The end as the screen shows it. The loop moves only the highlight; selection and marks are not
  // written until the button is up.
  std::int32_t endRow = s.endRow, endColumn = s.endColumn;
  std::int32_t lastRow = row, lastColumn = column;
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = TimeDrag_ReadMouse(window);
    std::int32_t hitSlot = 0, hitRow = 0, hitCell = 0;
    if (!Layout_HitCell(model, mouse, &hitSlot, &hitRow, &hitCell) || hitSlot != slot) continue;
    // The inner max keeps the upper bound at 1 for a row of length 0, because std::clamp requires
    // its bounds in order.
    const std::int32_t c = std::clamp(ValueSheet_ColumnAt(model, slot, mouse.h), 1,
                                      std::max(1, Length(model, pane, slot, hitRow)));
    if (hitRow == lastRow && c == lastColumn) continue;
    lastRow = hitRow, lastColumn = c;
    // While Ctrl is held only the end row follows the mouse.
    const std::int32_t newColumn = FWIsKeyDown(FWKey::kControl) ? endColumn : c;
    if (context) Sheet_RepaintSelectionChange(model, *context, 0, slot, endRow, endColumn, hitRow, newColumn, 2);
    endRow = hitRow, endColumn = newColumn;
  }
  // Ctrl still held at release extends the block to the last column of the end row.
  if (FWIsKeyDown(FWKey::kControl)) endColumn = Length(model, pane, slot, endRow);
  LayoutGrid_SetSelection(pane, endRow, s.anchorCell, endColumn);
  ClearBits(pane);
  MarkRect(pane, s.anchorRow, endRow, s.anchorColumn, endColumn);
}

void ValueSheet_ClickHeader(LayoutModel* model, FWDrawContext* context, FWPoint point, std::int32_t slot,
                            std::int32_t* column) {
  LayoutPane* pane = SheetPane(model, slot);
  if (!pane || pane->header.empty() || pane->header[0]->cells.empty()) return;
  LayoutCell* header = &pane->header[0]->cells[0];
  const std::int32_t c = ValueSheet_ColumnAt(model, slot, point.h);
  if (column) *column = c;
  const std::int32_t length = FrameMarks_Count(pane->frameMarks, header);
  if (c < 1 || c > length) return;
  std::vector<bool> before;
  for (std::int32_t n = 1; n <= length; ++n) before.push_back(FrameMarks_Test(pane->frameMarks, header, n));
  // The header's range is kept per pane id, apart from the pane's cell selection. anchor and end
  // are references, so the assignments below write to the model.
  LayoutModel::HeaderRange& range = model->headerRanges[std::clamp(pane->id, 0, kLayoutPaneCount)];
  std::int32_t& anchor = range.anchor;
  std::int32_t& end = range.end;
  if (!FWIsKeyDown(FWKey::kShift)) {
    LayoutPane_SetAllMarks(pane, 1, false);
    FrameMarks_Set(pane->frameMarks, header, c, true);
    anchor = end = c;
  } else if (c == anchor) {
    const bool was = FrameMarks_Test(pane->frameMarks, header, c);
    if (end != anchor) {
      LayoutPane_SetAllMarks(pane, 1, false);
      FrameMarks_Set(pane->frameMarks, header, c, was);
    }
    FrameMarks_Set(pane->frameMarks, header, c, !was);
    anchor = end = was ? 0 : c;
  } else if (c != end) {
    LayoutPane_SetAllMarks(pane, 1, false);
    // An anchor of 0, left when a Shift click cleared the anchor column, counts as column 1 here:
    // a Shift click on column 4 then marks 1 to 4.
    LayoutPane_MarkRange(pane, 1, 0, 0, std::max(anchor, 1), c, true);
    end = c;
  }
  if (!context) return;
  for (std::int32_t n = 1; n <= length; ++n)
    if (FrameMarks_Test(pane->frameMarks, header, n) != before[std::size_t(n - 1)])
      Sheet_RepaintRange(model, *context, 1, slot, 0, 0, n, n, 2);
}

// Looks at pane 3 whichever pane was clicked. The edit goes to cell 2 of the anchor row, the cell
// EditableAnchorRow has tested.
void ValueSheet_SyncEditor(LayoutModel* model, FWDrawContext* context) {
  LayoutPane* pane = model ? model->grid.Pane(3) : nullptr;
  if (!pane) return;
  const LayoutSelection& s = pane->selection;
  LayoutRow* row = s.anchorRow > 0 ? LayoutGrid_Row(&model->grid, 3, s.anchorRow) : nullptr;
  if (EditableAnchorRow(row)) {
    LayoutEdit_Begin(model, context, 3, s.anchorRow, 2, s.anchorColumn);
  } else {
    LayoutEdit_End(model, context);
  }
}

bool Layout_HitGrid(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point,
                    std::int32_t* slot, std::int32_t* row, std::int32_t* cell, bool* changed) {
  if (changed) *changed = false;
  if (!model) return false;
  std::int32_t s = 0;
  // A point inside a pane never starts a divider drag. After a drag the answer is still false, and
  // only *changed tells that the panes moved.
  if (Layout_HitPane(model, point, &s)) return Layout_HitCell(model, point, slot, row, cell);
  const bool moved = DragAnyDivider(model, context, window, point, false);
  if (changed) *changed = moved;
  return false;
}

bool Layout_HitHeaderOrDivider(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point,
                               std::int32_t* slot, std::int32_t* cell, bool* changed) {
  if (changed) *changed = false;
  if (!model) return false;
  if (Layout_HitHeader(model, point, slot, cell)) return true;
  // Here only the part of a divider within the header strip counts; beside the panes
  // Layout_HitGrid handles it.
  if (point.v >= model->grid.panesArea.top) return false;
  const bool moved = DragAnyDivider(model, context, window, point, true);
  if (changed) *changed = moved;
  return false;
}

void Layout_IdleEditor(LayoutModel* model, FWDrawContext* context, std::int32_t phase) {
  (void)phase;
  EditText* editor = LayoutEdit_Editor(model);
  if (!editor || !model->edit.active) return;
  // An edit of style 1 gets no idle step until it is armed.
  if (model->edit.style == 1 && !model->edit.armed) return;
  std::optional<FWClipSaver> clip;
  if (context) {
    const LayoutPane* pane = model->grid.Pane(model->edit.slot);
    const FWRect& f = model->grid.frame;
    // Mode 2 clips to the edited pane; otherwise the clip is the grid's frame less one pixel on
    // each side.
    clip.emplace(context, model->edit.mode == 2 && pane ? pane->rect
                                                        : FWRect(f.left + 1, f.top + 1, f.right - 1, f.bottom - 1));
  }
  editor->DoIdle();
}

// The rate's text in its pattern.  (The outer pattern, entry 7 of the menu
// texts, is the light dialog's flare entry here, so the rate's own pattern
// stands alone.)
void LayoutPopup_RateText(unsigned char* out) {
  unsigned char rate[256], pattern[256];
  FormatFrameCount(rate, gProjectTime.framesPerSecond, gProjectTime.fields != 0);
  GetIndString(pattern, kRateTexts, 2);
  PStringSubstituteParam(out, pattern, rate, 0);
}

// Runs before the popup opens; a missing popup, menu or first item leaves the menu as it is.
void LayoutPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  FWUserOp* first = menu ? menu->GetItem(0) : nullptr;
  if (!first) return;
  unsigned char text[256];
  LayoutPopup_RateText(text);
  FWStr<255> s;
  PStringToFWString(text, s);
  first->SetText(s);
}

std::int32_t Layout_HeaderPopup(LayoutModel* model, FWWindow* window, FWPoint point, std::int32_t slot,
                                std::int32_t cellIndex, std::int32_t checked) {
  LayoutPane* pane = model ? model->grid.Pane(slot) : nullptr;
  if (!pane || pane->header.empty()) return 0;
  LayoutRow& header = *pane->header[0];
  LayoutCell* cell = LayoutRow_CellAt(&header, cellIndex);
  const std::int32_t top = pane->rect.top - model->grid.headerHeight;
  // Only the header strip answers: with the pane's top at 120 and a header height of 20, vertical
  // positions 100 to 119.
  if (!cell || point.v < top || point.v >= pane->rect.top) return 0;
  // The cell's value packs the menu id in the low 16 bits and the checked item in the high 16:
  // 0x000300E9 is menu 233 with item 3. The unsigned cast keeps the shift from carrying a sign
  // into the item.
  const std::int32_t menu = cell->value & 0xFFFF;
  const std::int32_t mark = checked > 0 ? checked : std::int32_t(std::uint32_t(cell->value) >> 16);
  // FWPoint takes the vertical coordinate first. In a pane of style 1 the cell's position is
  // shifted by offsets[1].
  FWPoint at(std::int16_t(top), std::int16_t(pane->rect.left + cell->rect.left + (pane->style == 1 ? pane->offsets[1] : 0)));
  if (window) window->LocalToGlobal(at);
  if (menu == kFrameRateMenu) {
    LayoutPopupModify prep;
    return FWPopUpMenuResource(menu, mark, mark, &at, &prep);
  }
  return FWPopUpMenuResourceAt(menu, mark, mark, &at);
}
