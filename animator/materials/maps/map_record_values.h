#pragma once
// A map's animated values at a time: each value that has a channel in the
// owner's channel list takes the channel's value, the others keep what the
// record holds.  A channel id whose channel has gone reads as 0.
#include <cstdint>
#include <optional>

#include "animator/scene/map_record.h"

struct Element;

// A time request: a time, or none for each channel's current value.
using MapTime = std::optional<double>;

// The value of the owner's channel with the id, in the channel value type
// asked for; false when it has none.
bool MapOwnerChannelValue(const Element* owner, std::int32_t id, const MapTime& time, std::int16_t type, void* out);

// The channel's value (three components for the offset channel) at the
// time; false when the id is 0 (out untouched).
bool MapChannelScalar(const MapRecord& map, std::int32_t id, const MapTime& time, double* out);
bool MapChannelVector(const MapRecord& map, std::int32_t id, const MapTime& time, double out[3]);
// The channel's value into a float field, held within a float's finite
// range; the field is untouched without a channel.
void MapChannelFloat(const MapRecord& map, std::int32_t id, const MapTime& time, float& value);

// Stores every animated value at the time into the record.
void MapRecordEvaluateAt(MapRecord& map, const MapTime& time);

// Sizes 1 to 3, offset and rotation at the time, for the views.  Sizes
// without a channel read 1.0; the offset comes from the three-component
// channel only.
void MapRecordPlacementAt(const MapRecord& map, const MapTime& time, double out[9]);

// Where a flat map's image lies at the time: its centre (origin plus offset)
// and its two half-axes, half of size x along the placement's x and half of
// size y along its y, turned by its rotation; in the owner's world when the
// map follows its owner.
void MapRecordFlatAxes(const MapRecord& map, const MapTime& time, double out[9]);
