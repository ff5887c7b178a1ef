#pragma once
// Row order and display modes of the layout grid.
#include <cstdint>

#include "animator/scene/element_stack.h"

// The order mode's element sequence; false when it could not be built.
bool Layout_FillOrder(std::int16_t orderMode, ElementStack& stack);
// Reorders the grid by the view's order mode, then applies the display mode.
void Layout_RedrawAll();
// The name indent of every name-pane row for the order mode.
void Layout_RefreshAll();
void Layout_ApplyDisplayMode();
void Layout_SetDisplayMode(bool closeRows);
