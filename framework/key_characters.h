#pragma once
// The character each virtual key types without modifiers, as the keyboard
// layout answers it: one table for every backend, so the headless tests see
// the keys as the X11 backend makes them.
#include <cstdint>

// Letters upper case; 0 for a key that types no character.
std::uint8_t FWKeyCharacter(std::uint16_t virtualKey);

// Return (13) or the keypad's Enter (3): both confirm where only one confirm
// key is meant.
inline bool FWIsReturnCharacter(std::uint8_t c) { return c == 13 || c == 3; }
