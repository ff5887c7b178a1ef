#pragma once
// A map looked up by direction (cylindrical, spherical, upper hemisphere,
// light probe or cube cross) as the backdrop of a view through its owner:
// the map's axes turned into the view, its image scales and offsets, its
// hemisphere cut and wrap modes, and the eye's distance for the lens.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/math/matrix4.h"

struct MapBackdrop;
struct MapRecord;

// Whether the map's projection is drawn through the view as a backdrop.
bool CameraMapIsDirectionBackdrop(const MapRecord& map);

// The backdrop of `map` for a view of world-to-view matrix `view` whose eye
// lies `eye` pixels from the image plane, at the time.  False for a map
// not looked up by direction, an image area of no size or a view matrix
// that cannot be turned back.
bool CameraMapBackdrop(const MapRecord& map, const Atlas::Matrix4& view, double eye, double time,
                       MapBackdrop* out);

// Where a map's image lies in `frame` at the time: stretched over it, or as
// wide or as high as the frame with the image's proportions (by the map's
// fit flags), scaled about the frame's centre by its sizes and moved by its
// offset, in frame widths and heights (y up).
FWRect MapFramePlacement(const MapRecord& map, double time, const FWRect& frame);
