#pragma once
// The arithmetic that places a map's projection in the world: the placement
// matrix (projection space to world) that gizmos and previews draw with,
// the world-to-texture transform with its scale vector that the displays
// and exports compute texture coordinates with, and the fit of a map to the
// frame of the camera or light that owns it.  Degenerate input (a zero
// size, an empty crop, a singular matrix) gives finite results: divisors
// keep a magnitude of at least 1e-10 and a singular inverse is the
// identity; any other input is computed exactly as written.
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix4.h"

struct Element;

// `element` is the element the map is placed for (null: its owner); the
// overrides, when given, replace the map's position and rotation (degrees).
void TexturePlacementMatrix(const Element* element, const MapRecord& map, const MapTime& time,
                            const double* position, const double* rotation, Atlas::Matrix4* out);
// For a map projected from its camera (projection 6) the camera's world
// matrix, else the placement matrix.
void TextureProjectionMatrix(const Element* element, const MapRecord& map, const MapTime& time,
                             const double* position, const double* rotation, Atlas::Matrix4* out);
// World to texture space; `scale` (three values) and `amount` (the
// opacity) are written when given.  `relative` measures the placement from
// the element's own world matrix.
void TextureSpaceTransform(const Element* element, const MapRecord& map, const MapTime& time,
                           const double* position, const double* rotation, Atlas::Matrix4* out, double* scale,
                           double* amount, bool relative);

// A value whose magnitude is below `limit` becomes `limit` with its sign (0
// becomes `limit`).
double ClampMagnitude(double value, double limit);

// A camera's output or a light's projection frame, each side divided by
// the smaller one (at least 1); false for any other element.
bool ElementFrameAspect(const Element* element, double* width, double* height);
// Height / width of the owner's frame; 1 without one.
double MapRecordOwnerAspectRatio(const MapRecord& map);
// The owner's frame as the map's fit mode (map flags 12 and 13) covers it
// with the crop; false without one.
bool MapRecordOwnerFrame(const MapRecord& map, double* width, double* height);
// Scales a by frame width / crop width and b by frame height / crop height;
// false, nothing changed, without a frame.
bool MapRecordOwnerScale(const MapRecord& map, double* a, double* b);
// For a rotated flat map of a framed owner: scales a (wide frame) or b by
// the frame's proportion, `widen` choosing the proportion or its inverse.
void RotatedFlatAspectAdjust(const MapRecord& map, bool widen, double* a, double* b);
