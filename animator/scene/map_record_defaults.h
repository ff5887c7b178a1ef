#pragma once
// The program-wide settings new maps start with: the repeat modes of the
// preferences ('objt' items 120 and 121), 3 (mirrored) each until the
// preferences are applied; and the automatic bump scale that maps read from
// older files take once (items 123 and 122: the switch and its factor).
#include <cstdint>

struct MapRecordDefaults {
  std::int16_t repeatH = 3;
  std::int16_t repeatV = 3;
  bool autoBumpScale = false;
  double bumpScaleFactor = 1.0;
};

MapRecordDefaults& MapRecord_Defaults();
