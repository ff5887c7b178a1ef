#pragma once
// Lays the grid out in the layout view's rectangle: room for the scroll
// bars at the right and bottom, the header strip at the top, the shown
// panes side by side with the last one taking what is left.
#include "base/fw_rect.h"

struct LayoutModel;

// The scroll bars' width at the grid's right and bottom edges.
constexpr int kLayoutScrollBarWidth = 16;

void Layout_Resize(LayoutModel* model, const FWRect& viewRect);
