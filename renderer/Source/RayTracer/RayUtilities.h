#pragma once
// Small numerical routines of the ray tracer on a shading record: the push
// position that moves a shadow ray's start from a flat facet onto the smooth
// surface its vertex normals describe, and the Fresnel split of a surface.
#include <cstdint>

struct Coord;
struct Facet;
struct ShaderVarsRec;

// One per thread: the facet the scale was last computed for.
struct PushPositionCache {
  const Facet* facet;
  double scale;              // v
  const Coord* vertex[4];
  double normal[4][3];       // vertex normals turned to the facet normal's side
};

extern PushPositionCache* thePushPositionCaches;

// Allocates n caches with clear keys (their bytes in *size); false when the
// block could not be had.
bool AllocPushPositionData(std::uint32_t threads, std::uint64_t* size);
// Moves the point off the flat facet towards the smooth surface for a ray
// of direction D; false (the point unchanged) for directions well away from
// the surface, flat facets and points outside the facet.
bool CalcPushPosition(std::int32_t thread, const ShaderVarsRec* sample, double* x, double* y, double* z,
                      const double direction[3]);
