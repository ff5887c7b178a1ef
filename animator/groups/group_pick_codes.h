#pragma once
// The drag a hit on a group's box starts: the views' current tool picks a
// handler code, and F1 with Alt and Ctrl held overrides it.
#include <cstdint>

// The keys of the modifier value, by bit.
enum GroupPickKey : std::uint32_t {
  kGroupPickAlt = 1u << 0,
  kGroupPickF1 = 1u << 1,
  kGroupPickCtrl = 1u << 2,
  kGroupPickShift = 1u << 3,
};

// Alt, F1, Ctrl and Shift as they are held now.
std::uint32_t GroupPickModifiers();
// The handler code for the tool code and the modifier value.
std::int32_t GroupPickCode(std::int16_t toolCode, std::uint32_t modifiers);
