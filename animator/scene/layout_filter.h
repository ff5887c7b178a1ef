#pragma once
// The layout window's channel filter, asked of the element kinds: each kind
// answers on its 64-bit channel set through its channel table
// (kind_channel_tables.h).  The set is the kind's enable mask: bit b is bit
// b mod 8 of byte b / 8, byte k being bits 8k..8k+7 of the value, so bit 0
// is the lowest bit of the first byte.  A table row whose bit lies past the
// set's 64 bits counts as enabled: the set cannot switch it off.
//
// Kinds 1, 3, 4, 5, 6, 10, 13, 16, 21, 22 and 30 answer; every other kind
// (and a kind whose table is not registered) answers 0 or false.
#include <cstdint>

// The number of channels the set enables.
std::int32_t LayoutFilter_Count(std::int32_t kind, std::uint64_t set);
// The id of the first enabled channel in table order, 0 when none.
std::int32_t LayoutFilter_First(std::int32_t kind, std::uint64_t set);
// Whether the id is a channel of the kind's table that the set enables.
bool LayoutFilter_IsEnabled(std::int32_t kind, std::uint64_t set, std::int32_t id);
