#pragma once
// The menu-button boxes of the grid's header cells.
#include <string_view>

#include "base/fw_rect.h"

class FWDrawContext;
struct LayoutCell;

// A box with its text, and with the popup arrow when asked.
void LayoutDraw_MenuButton(FWDrawContext& context, const FWRect& rect, std::string_view text, bool arrow);
// Value 233: the project's frame rate; otherwise the title of item
// (value >> 16) of menu (value & 0xFFFF), none when the menu lacks it.
void LayoutDraw_ButtonCell(FWDrawContext& context, const LayoutCell& cell, const FWRect& rect, bool arrow);
