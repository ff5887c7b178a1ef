#pragma once
// Small updates of a map's rectangles and settings that the texture dialogs
// and readers make.
#include <cstdint>

#include "animator/scene/map_record.h"

// The rectangle takes the reference's left and right edges and keeps its
// own shape, centred on the reference vertically.  A rectangle without an
// area, or a reference without a width, leaves it as it is.
void FitRectToWidth(const FWRect& reference, FWRect& rect);
// Multiply levels above 16 belong to types 21 to 23; under any other type
// the level becomes 0.
void MapClampSubType(MapRecord& map, std::int16_t mapType);
// A group owner's map placed on the group again: origin, alignment and
// sizes as a new map's (the whole fit, keys moved with their animation).
// Other owners keep the placement.
void MapFitPlacement(MapRecord& map);
