#pragma once
// Fitting a group's map to one face of its mesh or to its selected faces.
// Modes turn the face's frame: 1 swaps its y and z axes, 2 swaps them
// around the x-z swap, 3 turns the face point about y by half the
// cylinder's opening, 4 reverses the direction.  Nothing changes for an
// owner that is not a group, a mesh without geometry, a face number below 1
// or a face of fewer than three vertices.
#include <cstdint>

struct Element;
struct MapRecord;

// `face` counts from 1 in the mesh's polygon set.  False when nothing
// changed.
bool MapRecordAlignToFace(Element* group, MapRecord& map, std::int32_t mode, std::int32_t face,
                          std::int32_t keyMode);
// Over the selected polygons: their centroid, average normal and extents in
// that frame.  False when none is selected.
bool MapRecordFitToSelectedFaces(Element* group, MapRecord& map, std::int32_t mode, std::int32_t keyMode);
