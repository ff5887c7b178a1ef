#pragma once
// What lies under a point of the layout window: the shown pane, its row
// and the row's cell, or the header cell of a pane's header strip.
#include <cstdint>

#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;
struct LayoutModel;

// The shown pane slot under the point (its rectangle from the grid's top,
// narrowed by 2 pixels on each side); false when none.
bool Layout_HitPane(LayoutModel* model, FWPoint point, std::int32_t* slot);
// The pane, the row under the point (a sound group's lower rows answer its
// first) and the last of that row's cells holding the point.
bool Layout_HitCell(LayoutModel* model, FWPoint point, std::int32_t* slot, std::int32_t* row, std::int32_t* cell);
// The pane whose header strip holds the point and the header cell there
// (cells placed from the pane's left edge).
bool Layout_HitHeader(LayoutModel* model, FWPoint point, std::int32_t* slot, std::int32_t* cell);

// Drags the divider between two side-by-side panes after the mouse moved
// (false when released first or when it ends where it began).  Below the
// left pane's minimum width the left pane closes to 2 pixels; above the
// limit (the right pane's minimum, and the left pane's maximum width) the
// divider jumps to 3 pixels before the right pane's edge, never past the
// left pane's maximum.
bool Layout_DragDivider(LayoutModel* model, FWDrawContext* context, FWWindow* window, FWPoint point,
                        std::int32_t leftSlot, std::int32_t rightSlot);

// Makes the cell the grid's current cell and records the press for
// double-clicks; true when it is one (the same cell pressed again within
// the double-click time).
bool LayoutGrid_SelectCell(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                           std::uint32_t when, std::int16_t modifiers);
