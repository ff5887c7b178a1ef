#pragma once
// The settings of the key-offset dialog: which offsets apply (one bit
// each) and their values.  One record for the program.
#include <cstdint>

struct OffsetKeySettings {
  std::uint32_t enableBits = 0;
  double values[15] = {};
};

inline OffsetKeySettings gOffsetKeySettings;
