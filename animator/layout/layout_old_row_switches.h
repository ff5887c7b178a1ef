#pragma once
// The channel row switches of projects up to version 280: one bit per kind
// and channel in the words of the layout window's old column block, turned
// into the window's channel filter.
#include <array>
#include <cstdint>

#include "animator/files/layout_state_chunks.h"

struct LayoutChannelFilter;

// Each channel the old words had a bit for is shown or hidden by it; the
// kinds' other channels and the other kinds keep their switches.
void LayoutFilter_TakeOldRowSwitches(const std::array<std::uint32_t, kLayoutOldRowWords>& words,
                                     LayoutChannelFilter& filter);
