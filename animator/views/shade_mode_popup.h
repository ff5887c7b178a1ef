#pragma once
// The shading control's menu of a 3-D window (242 for the orthographic
// windows, 243 for the camera window): the ten shading modes, the drawing
// engine (sub-menu 245), the lighting with the selection sets whose lights
// it may use (sub-menu 249), the group boxes and back-face culling switches,
// and the copy of the window's settings to the other windows.
#include <cstdint>

#include "base/fw_rect.h"

class FWPopupMenu;
class TWWindowView;

// Checks the window's current settings and lists the selection sets.
void ShadeModePopupPrepare(FWPopupMenu* popup, const TWWindowView& view);
// Runs a chosen entry (the menu's id over its number); a shading mode goes
// to every window with `allWindows`.  False for an entry that does nothing.
bool ShadeModePopupChoose(TWWindowView* view, std::int32_t answer, bool allWindows);
// Shows the window's menu at the global point.
void ShadeModePopup(TWWindowView* view, const FWPoint* at, bool allWindows);
