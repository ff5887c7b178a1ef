#pragma once
// The settings of the Shockwave 3D export, one record for the program.
#include <cstdint>

#include "base/fw_string.h"

struct ShockwaveSettings {
  std::int32_t format = 0;
  double quality = 0;
  std::int32_t words[3] = {};
  std::uint8_t switches[5] = {};
  std::int32_t limits[2] = {};
  std::uint8_t compress = 0;
  FWStr<31> names[8];
};

inline ShockwaveSettings gShockwaveSettings;
