#pragma once
// A font as the framework names it.
#include <cstdint>

struct FWFontSpec {
  // 0 "System", 1 "Arial", 2 "Times New Roman", -1 the interface font.
  std::int16_t family = 1;
  // Points at interface scale 1.
  std::int16_t size = 9;
  // Bit 0 bold, bit 1 italic, bit 2 underline; other bits are ignored.
  std::int16_t style = 0;
  bool operator==(const FWFontSpec&) const = default;
};

enum : std::int16_t { kFWBoldStyle = 1, kFWItalicStyle = 2, kFWUnderlineStyle = 4 };
