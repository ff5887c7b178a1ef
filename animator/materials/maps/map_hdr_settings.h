#pragma once
// A map's high-dynamic-range block beyond its project form: its defaults,
// copies, values at a time and its channels.  The project and undo forms
// are the project file code's (MapHDRSettingsRead, MapHDRSettingsWrite,
// MapHDRSettingsTransfer, MapBoundsTransfer); the control file's 'HDRI' is
// written by the render hand-off from MapHDRControlValues.
#include <cstdint>

#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/map_record.h"

struct Channel;
struct Element;

void MapHDRSettingsInit(MapHDRSettings& settings);
// The whole block; without keepChannels the target's channel ids are 0.
void MapHDRSettingsCopy(const MapHDRSettings& source, MapHDRSettings& target, bool keepChannels);
void MapHDRSettingsClearChannels(MapHDRSettings& settings);

// The range values and the four tone values from their channels.
void MapHDRSettingsEvaluate(MapHDRSettings& settings, const MapRecord& map, const MapTime& time);
// The reverse: the values into their channels (key mode 0).
void MapHDRSettingsStore(const MapHDRSettings& settings, const MapRecord& map);
// After a copy of a map that is no shader map: the curve of each HDR
// channel the source has into the target's channel of the same place.
void MapHDRSettingsCopyCurves(const MapHDRSettings& source, const MapRecord& target, Channel* sourceChannels,
                              Channel* targetChannels);

