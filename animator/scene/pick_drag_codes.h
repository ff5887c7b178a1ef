#pragma once
// The drag a hit on a group's box or a lighting stage starts: the views' current
// tool picks a handler code, and F1 with Alt and Ctrl held overrides it.
#include <cstdint>

// The keys of the modifier value, by bit.
enum PickDragKey : std::uint32_t {
  kPickDragAlt = 1u << 0,
  kPickDragF1 = 1u << 1,
  kPickDragCtrl = 1u << 2,
  kPickDragShift = 1u << 3,
};

// Alt, F1, Ctrl and Shift as they are held now.
std::uint32_t PickDragModifiers();
// The handler code for the tool code and the modifier value.
std::int32_t PickDragCode(std::int16_t toolCode, std::uint32_t modifiers);
