#pragma once
// Operations on region records.  A region keeps its minimum corner, the far
// corner in the slot of its kind (1 line, 2 plane, 6 volume) and the corners
// in between, so drawing and picking walk exactly the corners that exist.
#include <cstdint>

#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/region_box.h"
#include "base/math/matrix4.h"

RegionBox* RegionClear(RegionBox* region);
RegionBox* RegionInit(RegionBox* region, std::int32_t value);
void RegionSetUnitBox(RegionBox* region, std::int32_t value);
void RegionSetCenteredBox(RegionBox* region, std::int32_t value, double sx, double sy, double sz);
// With a list its bounds (value kept); without, RegionInit.
void RegionFromVertexList(RegionBox* region, std::int32_t value, const VertexList* list,
                          const Atlas::Matrix4* transform);
// Nothing for a null list.
void VertexListGetBounds(const VertexList* list, const Atlas::Matrix4* transform, double min[3], double max[3]);

void RegionSetBox(RegionBox* region, double x0, double y0, double z0, double x1, double y1, double z1);
void RegionAddPoint(RegionBox* region, float x, float y, float z);
void RegionAddPointDoubles(RegionBox* region, double x, double y, double z);
void RegionAddRegion(const RegionBox& source, RegionBox* destination);

void RegionGetOrigin(const RegionBox& region, double out[3]);
void RegionGetFarCorner(const RegionBox& region, double out[3]);
void RegionGetCenter(const RegionBox& region, double out[3]);
void RegionGetExtentVector(const RegionBox& region, double out[3]);
double RegionGetRadius(const RegionBox& region);
double RegionMaxDistance(const RegionBox& region, double x, double y, double z);
void RegionGetBoxFloats(const RegionBox& region, float box[6]);
void RegionGetBoxDoubles(const RegionBox& region, double box[6]);
bool RegionEquals(const RegionBox& a, const RegionBox& b);
// The number of valid corners of the region's kind (0 when empty).
int RegionCornerCount(const RegionBox& region);

// Each valid corner moved by the matrix; kind and corner order kept, so the
// result may be a turned box.  Source and destination may be the same.
void RegionTransformCopy(const RegionBox& source, RegionBox* destination, const Atlas::Matrix4& m);
// The axis-aligned box around the transformed corners.
void RegionTransform(RegionBox* region, const Atlas::Matrix4& m);
void RegionSnapToGridCube(RegionBox* region);
// Each axis of a non-empty region widened outward to whole numbers (a bound
// within 0.01 of one counts as it); an axis whose bounds then meet gets an
// upper bound one above the lower.
void RegionRoundOut(RegionBox* region);

double FloorWithTolerance(double a, double t);
double CeilWithTolerance(double a, double t);
