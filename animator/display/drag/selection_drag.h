#pragma once
// Dragging and nudging every selected element at once: the scene's drag
// entry list runs the manipulator kind that was hit, or the arrow key.
#include <cstdint>

#include "base/fw_rect.h"

class TWWindowView;

// False when nothing could move or the mouse went up without motion.
bool View_DragSelection(TWWindowView* view, FWPoint start, std::int32_t kind);
// Key codes 28 left, 29 right, 30 up, 31 down: one pixel, ten with Shift.
bool View_NudgeSelection(TWWindowView* view, std::int16_t keyCode);
