/*
 * Finds what lies under a point of the layout grid, drags the divider between two panes and
 * records the pressed cell. Slots, rows and cells count from 1, and 0 stands for none.
 * Layout_HitCell builds on Layout_HitPane, then asks for the row and for the cell in it. The
 * divider drag changes the panes only after the mouse is released, while LayoutGrid_SelectCell
 * updates the click record before the pane's current cell.
 */
#include "animator/layout/layout_hits.h"

#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/views/time_drag_services.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"

#include <algorithm>

bool Layout_HitPane(LayoutModel* model, FWPoint point, std::int32_t* slot) {
  const std::int32_t s = LayoutGrid_PaneAt(model, point);
  if (slot) *slot = s;
  return s != 0;
}

bool Layout_HitCell(LayoutModel* model, FWPoint point, std::int32_t* slot, std::int32_t* row, std::int32_t* cell) {
  std::int32_t s = 0;
  if (!Layout_HitPane(model, point, &s)) return false;
  LayoutRow* placed = nullptr;
  const std::int32_t r = LayoutGrid_RowAt(model, point, s, &placed);
  // A sound group's lower rows hold no cells of their own: their first row's
  // cells span the group, placed where that row is.
  const std::int32_t c = placed ? LayoutRow_CellAt(placed, point, nullptr) : 0;
  if (slot) *slot = s;
  if (row) *row = r;
  if (cell) *cell = c;
  // The outputs are already filled here, so a caller can still use the pane and row when no cell
  // was hit.
  return r != 0 && c != 0;
}

bool Layout_HitHeader(LayoutModel* model, FWPoint point, std::int32_t* slot, std::int32_t* cell) {
  if (!model) return false;
  const LayoutGrid& grid = model->grid;
  for (std::int32_t s = 1; s <= grid.visiblePaneCount; ++s) {
    const LayoutPane& pane = grid.panes[s];
    if (!pane.shown || pane.header.empty()) continue;
    // The strip lies directly above the pane's rectangle, as high as the grid's header, and leaves
    // out 2 pixels at each side.
    const FWRect strip(std::int16_t(pane.rect.left + 2), std::int16_t(pane.rect.top - grid.headerHeight),
                       std::int16_t(pane.rect.right - 2), pane.rect.top);
    if (!strip.Contains(point)) continue;
    const LayoutRow& header = *pane.header[0];
    std::int32_t hit = 0;
    for (std::int32_t n = header.CellCount(); n >= 1 && !hit; --n) {
      FWRect r = header.cells[std::size_t(n - 1)].rect;
      r.Offset(pane.rect.left, std::int16_t(pane.rect.top - grid.headerHeight));
      if (r.Contains(point)) hit = n;
    }
    if (slot) *slot = s;
    if (cell) *cell = hit;
    // The first strip that holds the point settles the answer. Between two header cells the slot
    // is still given, with cell 0 and false.
    return hit != 0;
  }
  return false;
}

bool Layout_DragDivider(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point,
                        std::int32_t leftSlot, std::int32_t rightSlot) {
  LayoutPane* left = model ? model->grid.Pane(leftSlot) : nullptr;
  LayoutPane* right = model ? model->grid.Pane(rightSlot) : nullptr;
  TimeDragServices* views = TimeDragViews::Get();
  if (!left || !right || !views || !views->FWWaitMouseMoved(window, point)) return false;
  const std::int32_t start = left->rect.right;
  // Keeps the distance between the mouse and the divider, so the line does not jump at the start.
  // Pressed at 203 with the divider at 200, a mouse at 250 puts it at 247.
  const std::int32_t grab = point.h - start;
  const std::int32_t maxLeft = left->sizeLimits.right;  // -1: none
  // With the left pane starting at 10 and a minimum of 50, positions under 60 snap to 12.
  const std::int32_t lowLimit = left->rect.left + left->sizeLimits.left;
  const std::int32_t lowSnap = left->rect.left + 2;
  // With the right pane ending at 500 and a minimum of 80, positions over 419 snap to 497. A
  // maximum width of 200 for a left pane starting at 10 then lowers both numbers to 210.
  std::int32_t highLimit = right->rect.right - right->sizeLimits.left - 1;
  std::int32_t highSnap = right->rect.right - 3;
  if (maxLeft >= 0) {
    highLimit = std::min(highLimit, left->rect.left + maxLeft);
    highSnap = std::min(highSnap, left->rect.left + maxLeft);
  }
  const auto place = [&](std::int32_t mouseX) {
    const std::int32_t x = mouseX - grab;
    if (x < lowLimit) return lowSnap;
    if (x > highLimit) return highSnap;
    return x;
  };
  TimeDragSession session(model, context, rightSlot, false);
  std::int32_t x = start;
  session.ShowLine(x);
  session.Track(window, point, [&](FWPoint mouse) {
    const std::int32_t next = place(mouse.h);
    if (next == x) return;
    x = next;
    session.MoveLine(x);
  });
  session.Finish();
  // Nothing has been written to the panes yet, so a drag that ends at its start leaves the layout
  // as it was.
  if (x == start) return false;
  // Must be taken before the right pane's edge is overwritten below. A divider at 247 with the old
  // edge at 201 gives a shift of 47.
  const std::int32_t shift = x + 1 - right->rect.left;
  left->rect.right = std::int16_t(x);
  right->rect.left = std::int16_t(x + 1);
  // The right pane's contents move with its left edge.
  if (context) {
    const FWRect moved(right->rect.left, std::int16_t(right->rect.top - model->grid.headerHeight), right->rect.right,
                       right->rect.bottom);
    context->ScrollRect(moved, shift, 0);
  }
  return true;
}

bool LayoutGrid_SelectCell(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                           std::uint32_t when, std::int16_t modifiers) {
  if (!model) return false;
  const std::int32_t target[4] = {slot, row, cell, 0};
  // The click is recorded even when the slot is out of range; only the pane's own selection is
  // skipped then.
  LayoutGrid_TrackClick(&model->grid, target, when, modifiers, FWDoubleClickTicks());
  if (LayoutPane* pane = slot >= 1 && slot <= model->grid.paneCount ? &model->grid.panes[slot] : nullptr) {
    pane->selection.currentRow = row;
    pane->selection.currentCell = cell;
  }
  return model->grid.clicks.doubleClick;
}
