/*
 * Fits the grid's frame, pane area and pane rectangles into the view, keeping widths the panes
 * already have, then updates the scrollers and the edit state, which come last so that they see
 * the new rectangles.
 */
#include "animator/layout/layout_resize.h"

#include <algorithm>

#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_model.h"

namespace {

// The widths a pane starts with before the user drags a divider.
int DefaultWidth(const LayoutPane& pane) {
  switch (pane.id) {
    case kPaneIcons: return 40;
    case kPaneNames: return 133;
    default: return 200;
  }
}

}  // namespace

void Layout_Resize(LayoutModel* model, const FWRect& viewRect) {
  if (!model) return;
  LayoutGrid& grid = model->grid;
  const int right = std::max<int>(viewRect.left, viewRect.right - kLayoutScrollBarWidth);
  const int bottom = std::max<int>(viewRect.top, viewRect.bottom - kLayoutScrollBarWidth);
  grid.frame = FWRect(viewRect.left, viewRect.top, right, bottom);
  const int top = std::min(bottom, viewRect.top + grid.headerHeight);
  grid.panesArea = FWRect(viewRect.left, top, right, bottom);
  int left = viewRect.left;
  const std::int32_t shown = std::clamp(grid.visiblePaneCount, 1, grid.paneCount);
  // Slots count from 1, with one pixel between neighbours. With left 0, right 500 and stored
  // widths 40 and 133, the panes start at 0, 41 and 175, and the last gets 325.
  for (std::int32_t slot = 1; slot <= shown; ++slot) {
    LayoutPane& pane = grid.panes[slot];
    int width = pane.rect.Width() > 0 ? pane.rect.Width() : DefaultWidth(pane);
    if (slot == shown) width = right - left;
    width = std::clamp(width, 0, std::max(0, right - left));
    pane.rect = FWRect(left, top, left + width, bottom);
    left = std::min(right, left + width + 1);
  }
  LayoutGrid_UpdateScrollers(&grid);
  LayoutEdit_Refresh(model);
  LayoutEdit_MarkEditedRow(model);
}
