#pragma once
// Small process-wide settings of the interface: the region flag, the
// minimum-font-size preference and the classification of navigation keys.
#include <cstdint>

// The region flag: set once at start-up by the application from its version
// resource, non-zero when the program's region is not the US one (the
// program then uses the Japanese interface settings: other dialog and title
// fonts).  0 until set.
void SetJapaneseRegion(std::int16_t value);
std::int16_t IsJapaneseRegion();

// "MinimumFontSize.prf" in the preferences folder: a flag byte (on exactly
// when it is 1: the interface is then not scaled by the size) and the size
// in points.  A missing folder or file, or a short one, reads as on and 9.
void LoadMinimumFontSize(bool& flag, std::uint8_t& size);
// Writes the two bytes over the start of the file, creating it; failures are
// ignored, the setting being a convenience.
void SaveMinimumFontSize(bool flag, std::uint8_t size);
void ResetMinimumFontSize();

// The framework's key codes (only the low byte counts): left, right, up and
// down; with home, end, page up and page down for navigation.
bool IsArrowKey(std::uint16_t key);
bool IsNavigationKey(std::uint16_t key);
