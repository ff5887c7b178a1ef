#pragma once
// Fitting a map to its owner: the origin at the centre of what the map
// covers, the offset and rotation of one of eight alignments, and the
// projection's sizes from the owner's extents and the image's pixels; and
// the bump scale from the owner's size.  Values are read at the current
// time through the map's channels and written back through them in the key
// mode given (Channel_SetValue's modes), so fitting an animated map keys
// it; a map without channels is fitted in its fields.  Fits record undo
// into the caller's step.
#include <cstdint>

#include "animator/scene/map_record.h"

// Placement writes: the field, then its channel when the map has one, in
// the key mode.
void MapPutValue(MapRecord& map, std::int32_t id, double& field, double value, std::int32_t keyMode);
void MapPutSlot(MapRecord& map, int slot, double value, std::int32_t keyMode);
void MapPutOffset(MapRecord& map, const double value[3], std::int32_t keyMode);
void MapPutRotation(MapRecord& map, const double value[3], std::int32_t keyMode);

// The owner's extents and centre as the fits see them: a camera's or
// light's rotated flat map the crop's pixels (depth 0), a group the region
// the map covers, a material 200s, anything else 1s about the origin.
void MapRecordOwnerExtents(const MapRecord& map, double extents[3], double centre[3]);
// The crop's width and height in pixels; a dimension without pixels
// counts as 1.
void MapRecordPixelSize(const MapRecord& map, double* width, double* height);

// The two columns of the alignment table (0 automatic by the owner's thin
// axis, 1 to 7 fixed); extents null: the owner's.
void MapRecordAlignOffset(const Element* owner, const MapRecord& map, const double* extents, std::int32_t alignment,
                          double out[3]);
void MapRecordAlignRotation(const Element* owner, const MapRecord& map, std::int32_t alignment, double out[3]);

// The projection fits; with `out` they write the values there (sizes, or
// the three slots) and leave the map and its channels alone.
void MapRecordFitFlat(MapRecord& map, std::int32_t alignment, std::int32_t keyMode, double* out = nullptr);
void MapRecordFitCylinder(MapRecord& map, std::int32_t alignment, std::int32_t keyMode, double* out = nullptr);
void MapRecordFitSphere(MapRecord& map, std::int32_t alignment, std::int32_t keyMode, double* out = nullptr);
void MapRecordFitShader(MapRecord& map, std::int32_t alignment, std::int32_t keyMode, double* out = nullptr);

// The whole fit.  `previousProjection` (0 for none) is the code a caller
// has just changed the map from: it is recorded for undo and chooses the
// size fields recorded.  Answers 1.
std::int32_t MapRecordResetPlacement(MapRecord& map, std::int16_t previousProjection, std::int32_t alignment,
                                     std::int32_t keyMode);
std::int32_t MapRecordFit(MapRecord& map);
std::int32_t MapRecordFitProjection(MapRecord& map, std::int16_t previousProjection);
// The fit a user asks for.  With key mode -1 an animated texture or
// reflection map asks first whether to keep its animation (keys moved
// together, mode 4), leave the map (answers -1, nothing changed) or key
// the new placement at this time (mode 0); an unanimated map fits in mode 0.
// Answers the key mode used.
std::int32_t MapRecordFitAsked(MapRecord& map, std::int16_t previousProjection, std::int32_t alignment,
                               std::int32_t keyMode);

// (The two largest owner extents) / (crop height + width); stored, and
// with `setChannel` written to the bump channel in key mode 4.  Answers it.
double MapRecordComputeBumpScale(MapRecord& map, bool setChannel);
// For maps read from older files: with the automatic bump scale on, map
// flags 10 and 11 clear and no shader, sets flag 11, computes the bump
// scale and scales the bump channel's values about 0 by it times `factor`.
// False when nothing was done.
bool MapRecordAutoBumpScale(MapRecord& map, bool enabled, double factor);
