#pragma once
// A map looked up by direction (cylindrical, spherical, upper hemisphere,
// light probe or cube cross) as the backdrop of a view through its owner:
// the map's axes turned into the view, its image scales and offsets, its
// hemisphere cut and wrap modes, and the eye's distance for the lens.
#include <cstdint>

#include "base/math/matrix4.h"

struct MapBackdrop;
struct MapRecord;

// Whether the map's projection is drawn through the view as a backdrop.
bool CameraMapIsDirectionBackdrop(const MapRecord& map);

// The backdrop of `map` for a view of world-to-view matrix `view` and lens
// `lens` (the focal length in the frame's shorter sides) over a frame
// `width` x `height` at the time.  False for a map not looked up by
// direction, an image area of no size or a view matrix that cannot be
// turned back.
bool CameraMapBackdrop(const MapRecord& map, const Atlas::Matrix4& view, double lens, std::int32_t width,
                       std::int32_t height, double time, MapBackdrop* out);
