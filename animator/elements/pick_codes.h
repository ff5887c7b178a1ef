#pragma once
// The part code of a hit on an element icon once the views' manipulation
// tool and the held keys are taken into account.
#include <cstdint>

// Tools 1, 2 and 10-18 name their drag; keys (bit 0 Alt, 1 F1 or the right
// button, 2 Control, 3 Shift) with F1 choose the rotations.  Other tools and
// keys keep the code.
std::int32_t ElementPickCode(std::int32_t code, std::int32_t tool, std::uint32_t keySet);
// The keys held now, as ElementPickCode takes them.
std::uint32_t ElementHeldKeySet();
