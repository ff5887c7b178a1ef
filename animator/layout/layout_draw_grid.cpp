/*
 * Places and draws the rows of the layout window's panes. Each pass over a shown pane first loads
 * the shared draw parameters and has PlaceRows write the row positions, then walks the rows from
 * StartRow and hands each cell to its drawer. LayoutDraw_PaneRows paints what an update rectangle
 * touches, while Layout_DrawPane repaints only rows marked dirty and clears the marks. Drawing
 * cells without those first steps would use positions and column settings left from an earlier
 * pane or scroll position.
 */
#include "animator/layout/layout_draw_grid.h"

#include <algorithm>

#include "animator/layout/layout_draw_buttons.h"
#include "animator/layout/layout_draw_cells.h"
#include "animator/layout/layout_images.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_sheet_cells.h"
#include "animator/layout/layout_time_bar.h"
#include "framework/draw/font_spec.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/view.h"

namespace {

constexpr FWColor kBlack = FWColor::RGB(0, 0, 0);
constexpr FWColor kGridBack = FWColor::RGB(204, 204, 204);
constexpr FWColor kGreyRow = FWColor::RGB(128, 128, 128);

// Row rectangles start at 0, so the bottom edge is also the height; the position in the window is
// kept apart, in the row's words.
std::int32_t RowHeight(const LayoutRow& row) { return row.rect.bottom; }

// The pane with its header strip above it.
FWRect WithHeader(const LayoutGrid& grid, const LayoutPane& pane) {
  FWRect r = pane.rect;
  r.top = std::int16_t(r.top - grid.headerHeight);
  return r;
}

// A null or empty b sets no limit and gives back a whole. Rectangles that do not meet give an
// empty one.
FWRect Meet(const FWRect& a, const FWRect* b) {
  FWRect out = a;
  if (b && !b->IsEmpty() && !a.Intersect(*b, &out)) out = FWRect();
  return out;
}

// The first row placed from the top row: a continuation row of a tall cell
// steps back to its group's first row, which then starts above the pane.
std::int32_t StartRow(const LayoutGrid& grid, const LayoutPane& pane, FWRect& running) {
  const std::int32_t count = std::int32_t(pane.rows.size());
  // Clamped to 1 even in an empty pane, where the result then lies past the count and the callers'
  // loops do not run.
  std::int32_t first = std::clamp(grid.topRow, 1, std::max(count, 1));
  // Made so that its bottom less one is the pane's top: the first row, which starts on the border
  // line of the one before, lands exactly there.
  running = FWRect(pane.rect.left, pane.rect.top - 1, pane.rect.right, pane.rect.top + 1);
  if (first > count) return first;
  const LayoutRow& top = *pane.rows[std::size_t(first - 1)];
  if ((top.flags & kRowSoundRest) && top.value < 0) {
    // The negative value tells how many rows to step back, limited so that row 1 is the earliest.
    // At top row 12 with value -3 and height 18, drawing starts at row 9, shifted up by 3 * 17 =
    // 51 pixels, which leaves row 12 at the pane's top.
    const std::int32_t back = std::min(-top.value, first - 1);
    first -= back;
    running.Offset(0, -back * (RowHeight(top) - 1));
  }
  return first;
}

// Writes every row's position: rows above the top row sit above the pane,
// the others follow one another sharing their border line, until the first
// row that starts below the pane.
void PlaceRows(const LayoutGrid& grid, LayoutPane& pane) {
  const std::int32_t count = std::int32_t(pane.rows.size());
  // These rows are parked just above the window's origin. This has to run before the second loop,
  // which may start above the top row and then gives the rows of a tall cell's group their real
  // positions.
  for (std::int32_t r = 1; r < std::min(grid.topRow, count + 1); ++r) {
    LayoutRow& row = *pane.rows[std::size_t(r - 1)];
    row.words[0] = std::int16_t(-RowHeight(row));
    row.words[1] = 0;
  }
  FWRect running;
  for (std::int32_t r = StartRow(grid, pane, running); r <= count; ++r) {
    LayoutRow& row = *pane.rows[std::size_t(r - 1)];
    // Neighbours share one line, so rows of height 18 are 17 apart: in a pane with top 40 they
    // start at 40, 57 and 74.
    running.top = std::int16_t(running.bottom - 1);
    running.bottom = std::int16_t(running.top + RowHeight(row));
    // The first word is the vertical position and the second the horizontal one; every drawing and
    // hit test of a row's cells adds them to the cell rectangles.
    row.words[0] = running.top;
    row.words[1] = std::int16_t(running.left + (pane.style == 1 ? pane.offsets[1] : 0));
    // Rows after this one keep their old positions, so the drawing loops must stop at the same
    // test.
    if (running.top > pane.rect.bottom) break;
  }
}

void ClipTo(FWDrawContext& context, const FWRect& r) { context.SetClipRect(&r); }

// Frames lie on the panes' shared border lines, outside a pane's own clip.
void Frame(FWDrawContext& context, const FWRect& r) {
  // The clip is left changed, so callers hold an FWClipSaver around this.
  ClipTo(context, r);
  context.FrameRect(r);
}

}  // namespace

std::int32_t Layout_RowPartId(const LayoutRow& row) {
  if (row.cells.empty()) return 0;
  if (row.cells.size() > 1) {
    // A positive value in an edit or no-edit slot takes precedence over the first cell's value. A
    // slot with 0 or less falls back to the first cell.
    const LayoutCell& slot = row.cells[1];
    if ((slot.Type() == kCellEditSlot || slot.Type() == kCellNoEditSlot) && slot.value > 0) return slot.value;
  }
  return row.cells[0].value;
}

LayoutDrawParams& LayoutDraw_Params() {
  // One instance serves all panes. SetParams fills the column values for each pane and
  // LayoutDraw_Row the part id for each row, so drawing two panes in turn without SetParams
  // between them would mix up their columns.
  static LayoutDrawParams params;
  return params;
}

namespace {

// The pane's columns, for the cells drawn next.
void SetParams(const LayoutPane& pane) {
  LayoutDrawParams& params = LayoutDraw_Params();
  params.columnWidth = pane.sheetColumnWidth;
  params.first = pane.scroller.first;
  params.step = pane.scroller.step;
  params.scale = pane.scroller.scale;
}

}  // namespace

void LayoutText_SetUnderline(FWDrawContext& context, bool on) {
  // The current font is read, changed in one style bit and set again, so size and other styles
  // survive. Style 1 becomes 5 with underline on and returns to 1 with it off.
  FWFontSpec font = context.GetFont();
  font.style = std::int16_t(on ? font.style | 4 : font.style & ~4);
  context.SetFont(font);
}

void LayoutText_SetOutline(FWDrawContext& context, bool on) {
  FWFontSpec font = context.GetFont();
  font.style = std::int16_t(on ? font.style | 8 : font.style & ~8);
  context.SetFont(font);
}

void LayoutText_SetShadow(FWDrawContext& context, bool on) {
  FWFontSpec font = context.GetFont();
  font.style = std::int16_t(on ? font.style | 16 : font.style & ~16);
  context.SetFont(font);
}

// Moves running on to this row before testing it, so it must be called once for every row in
// order, even where the answer is not needed. An empty update counts every row as visible.
bool LayoutRow_IsVisible(const LayoutRow& row, const FWRect& update, FWRect& running) {
  running.top = std::int16_t(running.bottom - 1);
  running.bottom = std::int16_t(running.top + RowHeight(row));
  if (update.IsEmpty()) return true;
  if (!(row.flags & kRowSoundFirst)) return running.Intersects(update);
  // The cells of such a row can reach below the row itself, so each cell's own rectangle is
  // tested. This relies on the position PlaceRows has written.
  for (const LayoutCell& cell : row.cells) {
    FWRect r = cell.rect;
    r.Offset(row.words[1], row.words[0]);
    if (r.Intersects(update)) return true;
  }
  return false;
}

void LayoutDraw_Cell(FWDrawContext& context, LayoutCell& cell, FWPoint rowPosition, const FWRect& rowRect,
                     const FWRect& paneRect, FrameMarkPool* frames, const FWRect* update) {
  (void)rowRect;
  FWRect r = cell.rect;
  r.Offset(rowPosition.h, rowPosition.v);
  // A null or empty update draws the cell regardless.
  if (update && !update->IsEmpty() && !update->Intersects(r)) return;
  switch (cell.Type()) {
    case kCellIcon: LayoutDraw_IconCell(context, cell, r); break;
    case kCellChannelName: LayoutDraw_StringCell(context, cell, r); break;
    case kCellElementName: LayoutDraw_NameCell(context, cell, r); break;
    case kCellRules: LayoutDraw_RuleCell(context, r); break;
    case kCellTimeBar: {
      const LayoutDrawParams& params = LayoutDraw_Params();
      LayoutDraw_TimeBarCell(context, cell, r, paneRect, TimeBarView{params.first, params.scale});
      break;
    }
    case kCellNameHeader: LayoutDraw_ButtonCell(context, cell, r, true); break;
    case kCellIconHeader: LayoutDraw_ButtonCell(context, cell, r, false); break;
    case kCellTriangle: LayoutDraw_TriangleCell(context, cell, r); break;
    // The part id is the one LayoutDraw_Row stored for the current row, so a value cell drawn
    // outside that call would get the id of the last row drawn.
    case kCellSheetValues: LayoutDraw_ValueCell(context, cell, frames, r, paneRect, LayoutDraw_Params().partId); break;
    case kCellSoundRange: LayoutDraw_WaveCell(context, cell, r, paneRect); break;
    // Spacers, slots, indents and row heads draw nothing.
    default: break;
  }
}

void LayoutDraw_Row(FWDrawContext& context, LayoutRow& row, std::int32_t rowIndex, FrameMarkPool* frames,
                    std::int32_t skippedCell, const FWRect& paneRect, const FWRect* update) {
  (void)rowIndex;
  // Vertical position first, then horizontal, as stored by PlaceRows.
  const FWPoint position(row.words[0], row.words[1]);
  FWRect rowRect(row.rect.left, row.rect.top, row.rect.left + paneRect.Width(), row.rect.bottom);
  rowRect.Offset(position.h, position.v);
  const bool grey = row.flags & kRowGrey;
  if (grey) context.SetForeColor(kGreyRow);
  // Set before the cell loop because the value cells read it from the shared parameters.
  LayoutDraw_Params().partId = Layout_RowPartId(row);
  // Cells count from 1 here, so a skipped cell of 0 leaves none out.
  for (std::int32_t n = 1; n <= row.CellCount(); ++n)
    if (n != skippedCell)
      LayoutDraw_Cell(context, row.cells[std::size_t(n - 1)], position, rowRect, paneRect, frames, update);
  // Goes back to black and not to the earlier colour, so callers are expected to have black set on
  // entry.
  if (grey) context.SetForeColor(kBlack);
}

void LayoutDraw_PaneRows(LayoutModel* model, FWDrawContext& context, std::int32_t slot, const FWRect* update) {
  LayoutGrid& grid = model->grid;
  LayoutPane* pane = grid.Pane(slot);
  if (!pane) return;
  FWClipSaver clip(&context);
  const FWRect strip(pane->rect.left, pane->rect.top - grid.headerHeight, pane->rect.right, pane->rect.top);
  if (pane->shown) {
    // Without an update rectangle nothing is "visible": the header is left
    // alone and every body row counts as visible.
    FWRect visible;
    if (update && !update->IsEmpty()) visible = Meet(WithHeader(grid, *pane), update);
    SetParams(*pane);
    PlaceRows(grid, *pane);
    if (!pane->header.empty() && strip.Intersects(visible)) {
      ClipTo(context, Meet(strip, &visible));
      LayoutRow& header = *pane->header[0];
      // PlaceRows handles body rows only, so the header gets its position here.
      header.words[0] = strip.top;
      header.words[1] = strip.left;
      LayoutDraw_Row(context, header, 0, pane->frameMarks, 0, pane->rect, &visible);
    }
    // With visible empty this is the whole pane, in line with every row then counting as visible.
    ClipTo(context, Meet(pane->rect, &visible));
    const LayoutEditState& edit = model->edit;
    // The cell under the open editor is skipped below, since drawing it would paint over the text
    // being edited.
    const bool editing = edit.mode == 2 && model->editor && edit.active && edit.placed && edit.slot == slot;
    FWRect running;
    const std::int32_t count = std::int32_t(pane->rows.size());
    for (std::int32_t r = StartRow(grid, *pane, running); r <= count; ++r) {
      LayoutRow& row = *pane->rows[std::size_t(r - 1)];
      if (LayoutRow_IsVisible(row, visible, running))
        LayoutDraw_Row(context, row, r, pane->frameMarks, editing && edit.row == r ? edit.cell : 0, pane->rect,
                       &visible);
      if (running.top > pane->rect.bottom) break;
    }
  }
  // The frames are drawn for a hidden pane too. Each is one pixel wider on both sides, so that
  // adjoining panes draw the same line.
  Frame(context, FWRect(pane->rect.left - 1, pane->rect.top, pane->rect.right + 1, pane->rect.bottom + 1));
  Frame(context, FWRect(strip.left - 1, strip.top, strip.right + 1, strip.bottom + 1));
}

void Layout_DrawPane(LayoutModel* model, FWDrawContext& context, std::int32_t slot) {
  if (!model) return;
  LayoutGrid& grid = model->grid;
  FWClipSaver clip(&context);
  FWColorSaver colours(&context);
  context.SetForeColor(kBlack);
  context.SetBackColor(kGridBack);
  // Redraws one row inside area. The row is cut to the area first, and that part serves as clip,
  // erase box and update rectangle, so neighbouring rows and the borders stay untouched. A row
  // wholly outside is left alone.
  auto redraw = [&](LayoutPane& pane, LayoutRow& row, std::int32_t index, const FWRect& area) {
    FWRect r(area.left, row.words[0], area.right, row.words[0] + RowHeight(row));
    if (!r.Intersect(area, &r)) return;
    context.SetClipRect(&r);
    context.EraseRect(&r);
    LayoutDraw_Row(context, row, index, pane.frameMarks, 0, pane.rect, &r);
  };
  // Slot 0 stands for the first three panes, or fewer if the grid has fewer; any other slot is
  // drawn alone.
  for (std::int32_t s = slot == 0 ? 1 : slot; s <= (slot == 0 ? std::min(3, grid.paneCount) : slot); ++s) {
    LayoutPane* pane = grid.Pane(s);
    if (!pane) return;
    const FWRect strip(pane->rect.left, pane->rect.top - grid.headerHeight, pane->rect.right, pane->rect.top);
    if (pane->shown) {
      SetParams(*pane);
      PlaceRows(grid, *pane);
      if (!pane->header.empty() && (pane->header[0]->flags & kRowDirty)) {
        LayoutRow& header = *pane->header[0];
        header.words[0] = strip.top;
        header.words[1] = strip.left;
        // The area starts one pixel in from the left and top to spare the border lines.
        redraw(*pane, header, 0, FWRect(strip.left + 1, strip.top + 1, strip.right, strip.bottom));
        header.flags &= ~kRowDirty;
      }
      FWRect running;
      const FWRect body(pane->rect.left + 1, pane->rect.top + 1, pane->rect.right, pane->rect.bottom);
      for (std::int32_t r = StartRow(grid, *pane, running); r <= std::int32_t(pane->rows.size()); ++r) {
        LayoutRow& row = *pane->rows[std::size_t(r - 1)];
        // Called only to move running down one row, clean rows included; otherwise the test that
        // ends the loop would stop too late.
        LayoutRow_IsVisible(row, FWRect(), running);
        if (row.flags & kRowDirty) redraw(*pane, row, r, body);
        if (running.top > pane->rect.bottom) break;
      }
      // Rows out of view are drawn when they scroll in.
      for (auto& row : pane->rows) row->flags &= ~kRowDirty;
    }
    Frame(context, FWRect(pane->rect.left - 1, pane->rect.top, pane->rect.right + 1, pane->rect.bottom + 1));
    Frame(context, FWRect(strip.left - 1, strip.top, strip.right + 1, strip.bottom + 1));
  }
  model->edit.typed = false;
}

void LayoutDraw_EditText(LayoutModel* model, FWDrawContext& context, const FWRect* update) {
  FWView* editor = model->editor;
  if (!editor || !model->edit.active) return;
  // A null or empty update always draws the editor; otherwise its frame must touch the update.
  if (update && !update->IsEmpty() && !update->Intersects(editor->GetFrame())) return;
  FWClipSaver clip(&context);
  editor->Draw(&context);
}

namespace {

void DrawPaneIn(LayoutModel* model, FWDrawContext& context, std::int32_t slot, bool erase, bool withHeader) {
  LayoutPane* pane = model->grid.Pane(slot);
  if (!pane) return;
  FWPenModeSaver pen(&context);
  FWClipSaver clip(&context);
  FWColorSaver colours(&context);
  context.SetPenMode(0);
  context.SetForeColor(kBlack);
  context.SetBackColor(kGridBack);
  FWRect r = pane->rect;
  // The rectangle decides whether the header is drawn. With pane top 60 and header height 20 the
  // strip covers 40 to 60: starting at 41 overlaps it, while starting at 61 misses it and
  // LayoutDraw_PaneRows passes the header over.
  r.top = std::int16_t((withHeader ? r.top - model->grid.headerHeight : r.top) + 1);
  r.left = std::int16_t(r.left + 1);
  context.SetClipRect(&r);
  if (erase) context.EraseRect(&r);
  LayoutDraw_PaneRows(model, context, slot, &r);
}

}  // namespace

void LayoutDraw_Pane(LayoutModel* model, FWDrawContext& context, std::int32_t slot, bool erase) {
  DrawPaneIn(model, context, slot, erase, false);
}

void LayoutDraw_IconPane(LayoutModel* model, FWDrawContext& context, bool erase) {
  LayoutDraw_Pane(model, context, 1, erase);
}

void LayoutDraw_NamePane(LayoutModel* model, FWDrawContext& context, bool erase) {
  LayoutDraw_Pane(model, context, 2, erase);
}

void LayoutDraw_ThirdPane(LayoutModel* model, FWDrawContext& context, bool erase) {
  // Unlike the icon and name panes, this one is erased and drawn together with its header strip.
  DrawPaneIn(model, context, 3, erase, true);
}

void LayoutDraw_All(LayoutModel* model, FWDrawContext& context, const FWRect* update) {
  // The editor can be drawn before the panes because LayoutDraw_PaneRows leaves out the cell it
  // covers.
  LayoutDraw_EditText(model, context, update);
  FWColorSaver colours(&context);
  context.SetForeColor(kBlack);
  context.SetBackColor(kGridBack);
  LayoutGrid& grid = model->grid;
  // Panes that the update does not touch must be passed over here: LayoutDraw_PaneRows would find
  // an empty overlap for them and take it as no limit, drawing the pane in full.
  for (std::int32_t slot = 1; slot <= std::min(grid.visiblePaneCount, grid.paneCount); ++slot)
    if (!update || WithHeader(grid, grid.panes[slot]).Intersects(*update))
      LayoutDraw_PaneRows(model, context, slot, update);
  // The outer frame lies one pixel outside the grid and is drawn last, under the caller's clip,
  // which each pane call has restored.
  context.FrameRect(FWRect(grid.frame.left - 1, grid.frame.top, grid.frame.right + 1, grid.frame.bottom + 1));
}
