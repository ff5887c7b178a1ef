#pragma once
// The program-wide settings new maps start with: the repeat modes of the
// preferences ('objt' items 120 and 121), 3 (mirrored) each until the
// preferences are applied.
#include <cstdint>

struct MapRecordDefaults {
  std::int16_t repeatH = 3;
  std::int16_t repeatV = 3;
};

MapRecordDefaults& MapRecord_Defaults();
