#pragma once
// The Window menu (131): the palette items (1 to 3), the four view windows
// (5 to 8) and the layout window (10) are checked while shown and run the
// window command when chosen, Alt being the reset key that also turns their
// texts into the reset form; Close Window (12) closes the front window as
// its close box does; Standard Layout (13) puts every window back; items 15
// to 17 switch display options and read as what choosing them does; items
// from 20 on are the open image display windows after a separator (18).
#include <cstdint>

class FWUserOp;

using WindowMenuCallback = std::int32_t (*)(FWUserOp* item);

void WindowMenu_UpdateWindowItem(FWUserOp* item);
void WindowMenu_Command(std::int16_t menu, std::int16_t item);
// The window kind of a Window menu item, 0 for the other items.
std::int32_t WindowMenu_KindOfItem(std::int16_t item);
// Items 5 to 8 and 10 (layout window).
void ViewMenu_Update(FWUserOp* item, std::int32_t kind);
void ViewMenu_Toggle(std::int32_t kind);
// Everything after item 17 goes; then, with display windows open, a
// separator and one item per window with the two callbacks.  Rebuilds the bar.
void WindowMenu_BuildDisplayList(WindowMenuCallback update, WindowMenuCallback command);
bool WindowMenu_RegisterList(WindowMenuCallback update, WindowMenuCallback command);
// Item n brings display window n - 19 to the front; nothing below 20.
void WindowMenu_SelectDisplayWindow(std::int16_t item);
// Rules, commands and the display list's builder of menu 131.
void WindowMenu_Install();
