#pragma once
// The view and render option questions: which kinds of elements a view
// shows, the size of a view window's content, and the render range's
// frame step.
#include <cstdint>

#include "base/fw_rect.h"

// Bits 0 to 5 of the word from the check boxes; the other bits kept.
bool AskViewElements(std::uint32_t& flags);
// The view kind picks the screen of the screen-size button (kinds 1 to 4;
// others have none).  Ranged: each length 127 to 4000, through the
// out-of-range alert, whose Cancel keeps the length.
bool AskWindowSize(std::int32_t viewKind, std::int32_t& height, std::int32_t& width, bool ranged);
// True only when OK changed the step; the step is at least 1 and at most
// 32760.
bool AskFrameSkip(std::int32_t& step);

// The screen quarter a view kind uses (-1 none).
std::int32_t WindowSize_ScreenOfKind(std::int32_t viewKind);

inline constexpr std::int32_t kViewElementsLayout = 385, kWindowSizeLayout = 368, kWindowSizeWidth = 5,
                              kWindowSizeHeight = 6, kWindowSizeScreen = 7, kFrameSkipLayout = 317,
                              kFrameSkipField = 2;
// Check box of bits 0 to 5 of the view's element word.
inline constexpr std::int32_t kViewElementBoxes[6] = {5, 6, 7, 8, 10, 9};
