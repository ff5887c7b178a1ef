#pragma once
// The map model's way from a FACT map record pair ('TMAP' or 'RMAP' with
// the 'TMEI' or 'RMEI' beside it) to a map record, asked for by the readers
// of older object-file maps.  The materials install it; without it such a
// map keeps the settings its reader gave it.
#include <cstdint>

#include "base/service_slot.h"

struct MapExtraRecord;
struct MapRecordBody;
struct MapRecord;

class MapFactReadServices {
 public:
  virtual ~MapFactReadServices() = default;
  // Initialises the map for the role, usage type and channel count, then
  // fills it from the pair (the extension may be null).
  virtual void MapRecordFromFactRecords(MapRecord& map, const MapRecordBody& attributes,
                                        const MapExtraRecord* extension, std::int16_t role, std::int16_t usageType,
                                        std::int16_t channelCount) = 0;
};

using MapFactReading = ServiceSlot<MapFactReadServices>;
