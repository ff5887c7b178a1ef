#pragma once
// Drawing of the grid's icon, text and rule cells (the icon and name
// columns). Each drawer takes the cell's rectangle already offset by its
// row's position.
#include <cstdint>

#include "base/fw_rect.h"

class FWDrawContext;
struct LayoutCell;

// The colour icon an icon cell shows, 0 for none (a missing channel, a kind
// without an icon).
std::int32_t LayoutIcon_IdFor(const LayoutCell& cell);

void LayoutDraw_IconCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect);
// A channel-name cell: the name-list entry of its sub-code.
void LayoutDraw_StringCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect);
// An element name (sub-code 1) or a channel's own name (sub-code 2).
void LayoutDraw_NameCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect);
void LayoutDraw_RuleCell(FWDrawContext& context, const FWRect& rect);
