#pragma once
// The Window menu's palette items: each shows or hides its palette, checked
// while the palette is visible and disabled while no project is open.
#include <cstdint>

class FWUserOp;

// The palette kind of a Window menu item (Tools, Locator, Timing), 0 for none.
std::int32_t PaletteMenu_KindOfItem(std::int16_t item);
void PaletteMenu_UpdateItem(FWUserOp* item, std::int32_t kind);
// With the layout-reset key the palette goes to its default place instead.
void PaletteMenu_Run(std::int32_t kind, bool resetKey);
// The Palettes submenu (300): its items 1-5 the manipulator palette and the
// light, camera, effector and IK handle icon palettes.
constexpr std::int16_t kPalettesSubmenu = 300;
std::int32_t PaletteMenu_KindOfSubmenuItem(std::int16_t item);
void PaletteMenu_Install();
