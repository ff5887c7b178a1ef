#include "animator/layout/layout_hits.h"

#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_model.h"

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
  return r != 0 && c != 0;
}

bool Layout_HitHeader(LayoutModel* model, FWPoint point, std::int32_t* slot, std::int32_t* cell) {
  if (!model) return false;
  const LayoutGrid& grid = model->grid;
  for (std::int32_t s = 1; s <= grid.visiblePaneCount; ++s) {
    const LayoutPane& pane = grid.panes[s];
    if (!pane.shown || pane.header.empty()) continue;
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
    return hit != 0;
  }
  return false;
}
