#pragma once
// The two program-wide settings of dialog controls: the decimals number
// fields show and the delay before a changed control is reported.
#include <cstdint>

// Sets the decimals of number fields and makes them the number formatter's
// default precision.
void Dialog_SetDecimals(std::int32_t decimals);
// Ticks a window waits after the last change of a control before it hands
// the control to its handler.
void Dialog_SetControlActionDelay(std::int32_t ticks);
// floor(seconds x 60 + 0.5).
std::int32_t Dialog_SecondsToTicks(double seconds);
