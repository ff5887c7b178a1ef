#pragma once
// The field chart control's menu: its five parts (grid, inner and outer
// safe frames, cross, diagonals), each checked while shown, each command
// switching its part.
#include <cstdint>

#include "base/fw_rect.h"

class FWPopupMenu;

// Checks the entries of the parts shown.
void FieldChartMarkEntries(FWPopupMenu* popup);
// Switches the part of command n (1-5); false, nothing changed, for any other.
bool FieldChartChoose(std::int32_t command);
// Shows the menu at the global point (the mouse without one); whether a
// part was switched.
bool FieldChartPopup(const FWPoint* at);
