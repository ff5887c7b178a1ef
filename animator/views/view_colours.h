#pragma once
// The colour table the views draw with, entries 1 to 18, filled at start-up.
#include "framework/draw/fw_color.h"

void InitViewColors();
// Entry 1-18; black for any other number.
FWColor GetViewColor(int entry);
// Entries outside 1-18 are ignored.
void SetViewColor(int entry, const FWColor& colour);
// Red, green and blue raised from 0 to 1.
FWColor ColorNoZero(const FWColor& in);
// Entry 14 moved 30 % towards a foreground colour, channel by channel.
FWColor TowardsForeground(const FWColor& base, const FWColor& foreground);
