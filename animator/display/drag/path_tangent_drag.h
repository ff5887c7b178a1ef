#pragma once
// Dragging a tangent handle of a shown motion path's current key: kinds 60
// (outgoing) and 62 (incoming) of the position path, 61 and 63 of the aim
// path.  The keys are edited in place; the whole path channel is recorded
// in one undo step before the first change.
#include <cstdint>

#include "base/fw_rect.h"

struct Element;
class TWWindowView;

// False, doing nothing, for another kind or an element without the path's
// vector channel (1010, or 1100 for the aim path) or without a current key.
bool Drag_PathTangent(Element* element, std::int16_t kind, TWWindowView* view, FWPoint start);
