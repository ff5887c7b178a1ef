#pragma once
// The Tools menu (137): the manipulation modes of the tools palette (move,
// along an axis, in a plane, to a point, rotate, about an axis, orbit, aim,
// scale) and grid snapping.  Its update rules are the menu dispatch's; the
// menu state they read is installed here.
#include <cstdint>

void ToolsPaletteMenu_Command(std::int16_t menu, std::int16_t item);
void ToolsMenu_Install();
