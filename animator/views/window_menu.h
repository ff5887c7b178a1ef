#pragma once
// The Window menu's items for the program's own windows: the four view
// windows (items 5 to 8) and the layout window (item 10) are checked while
// shown and run the window command when chosen, Alt being the reset key;
// Close Window (item 12) closes the front window as its close box does.
#include <cstdint>

class FWUserOp;

void WindowMenu_UpdateWindowItem(FWUserOp* item);
void WindowMenu_RunWindowItem(std::int16_t menu, std::int16_t item);
// The window kind of a Window menu item, 0 for the other items.
std::int32_t WindowMenu_KindOfItem(std::int16_t item);
