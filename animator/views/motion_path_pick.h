#pragma once
// The drag a press on a motion-path key starts: the key's part code (3 on
// the position path, 4 on the aim path) turned by the tools palette's
// manipulation state and the held keys.  Handle codes 60-63 stay.
#include <cstdint>

// The held keys (bit 0 Alt, 1 Shift, 2 Control, 3 F1) as the four-bit code
// of the table: Alt bit 0, F1 bit 1, Control bit 2, Shift bit 3.
std::uint32_t MotionPathPick_ModifierCode(std::uint32_t heldKeys);

std::int16_t MotionPathPick_PartCode(std::int32_t kind, bool boneEffector, std::int16_t code,
                                     std::int32_t manipulationState, std::uint32_t heldKeys);
