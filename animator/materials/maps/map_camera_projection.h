#pragma once
// A map projected from a camera: its placement and texture matrices from the
// owner camera's view and lens, or, for a map without an owner, from its own
// eye, target, roll, scale and aspect (P1 to P9).
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix4.h"

struct Element;

// `base` has no part: the camera's view replaces it.  An empty crop counts
// one pixel wide and high, so no scale is infinite.
void CameraProjectionMatrices(const Atlas::Matrix4* base, Atlas::Matrix4* placement, Atlas::Matrix4* texture,
                              const Atlas::Matrix4* extra, const Element* owner, const MapRecord& map,
                              const MapTime& time);
