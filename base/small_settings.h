#pragma once
// Small process-wide settings of the interface.
#include <cstdint>

// The region flag: set once at start-up by the application from its version
// resource, non-zero when the program runs with the Japanese interface
// settings (other dialog and title fonts).  0 until set.
void SetJapaneseRegion(std::int16_t value);
std::int16_t IsJapaneseRegion();
