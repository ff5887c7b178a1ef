#pragma once
// The time of the last press in a view and the click-time accumulator every
// press's tick time is mixed into (exclusive or).
#include <cstdint>

void Click_Note(std::uint32_t ticks);
std::uint32_t Click_LastTime();
std::uint32_t Click_Accumulator();
// Both back to 0.
void Click_Reset();
