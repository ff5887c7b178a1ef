#pragma once
// The Window menu's palette items: each shows or hides its palette, checked
// while the palette is visible and disabled while no project is open.
#include <cstdint>

class FWUserOp;

// A window item's text: its own, taken at its first update, or with the
// reset key held the Alt form built from it (Window menu texts, item 7).
constexpr std::int16_t kWindowMenuTexts = 25203;
void WindowMenu_ShowItemText(FWUserOp* item, bool resetKey);

// The palette kind of a Window menu item (Tools, Locator, Timing), 0 for none.
std::int32_t PaletteMenu_KindOfItem(std::int16_t item);
// Checked while the palette is visible; the text as WindowMenu_ShowItemText.
void PaletteMenu_UpdateItem(FWUserOp* item, std::int32_t kind);
// With the layout-reset key the palette goes to its default place instead,
// and nothing is posted.
void PaletteMenu_Run(std::int32_t kind, bool resetKey);
// The Palettes submenu (300): its items 1-5 the manipulator palette and the
// light, camera, effector and IK handle icon palettes.
constexpr std::int16_t kPalettesSubmenu = 300;
std::int32_t PaletteMenu_KindOfSubmenuItem(std::int16_t item);
void PaletteMenu_Install();
