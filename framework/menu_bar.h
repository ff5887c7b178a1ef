#pragma once
// The menu bar strip: the framework draws the main frame's menu bar itself,
// along the top of the main frame above its client area, with drop-down
// menus in frameless windows and keyboard navigation.
#include <vector>

#include "base/fw_rect.h"
#include "framework/native_menus.h"
#include "framework/window_system.h"

// The bar's menus changed: the strip is made, redrawn or removed.
void FWMenuBarStripChanged();
// The strip's native window, 0 while the main frame shows no bar.
FWNativeWindow FWMenuBarStripWindow();
// Opens the first menu for the keyboard (F10); false without a bar.
bool FWMenuBarOpenFromKeyboard();
// The titles' rectangles in global units (the strip lies above the client
// area: its top is negative).
std::vector<FWRect> FWMenuBarTitleRects();
// While menus are open: the items of the innermost one in global units,
// and how many are open.
std::vector<FWRect> FWMenuBarOpenItemRects();
int FWMenuBarOpenLevels();
// Where the items of a title's menu lie when it opens, in global units.
std::vector<FWRect> FWMenuBarItemRectsOf(int title);
