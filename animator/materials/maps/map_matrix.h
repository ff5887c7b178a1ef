#pragma once
// The matrix with which the renderer and plug-ins turn owner-space points
// into a map's space, with the map's opacity and bump scale at the time.
#include <cstdint>

#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix4.h"

struct MapMatrixRecord {
  float matrix[16] = {};  // row order
  float opacity = 0;
  float bumpScale = 0;
  std::int16_t displayCode = 0;
};

// `element` is the element the map is placed for (null: its owner);
// `append` is multiplied in last unless the map follows its owner, whose
// world matrix is then used; `start` is the matrix to build on (ignored for
// maps that follow their owner and for spherical shader maps).
void MapRecordBuildMatrix(const Element* element, const MapRecord& map, const Atlas::Matrix4* append,
                          const Atlas::Matrix4* start, MapMatrixRecord* out, const MapTime& time);
