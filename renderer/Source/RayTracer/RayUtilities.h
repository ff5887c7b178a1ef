#pragma once
// Small numerical routines of the ray tracer on a shading record: the push
// position that moves a shadow ray's start from a flat facet onto the smooth
// surface its vertex normals describe, the Fresnel split of a surface, the
// ray differentials and the reflection filter.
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

// Ray differentials: the pixel's footprint carried along secondary rays
// (differential[0] one oversampling step left, [1] one step up).
// From the camera: the neighbour rays' points on the sample's facet.
void InitRayDifferential(ShaderVarsRec* sample);
// The neighbour directions carried through a mirror reflection R.
void ReflectionRayDifferential(ShaderVarsRec* sample, const double reflected[3]);
// Through a refraction T with relative index eta (1: unchanged).
void RefractionRayDifferential(ShaderVarsRec* sample, const double refracted[3], double eta);
void TransparencyRayDifferential(ShaderVarsRec* sample);
// At the hit of a secondary ray: the parent's carried directions, the
// neighbour points on this point's tangent plane and the footprint corners.
void AcceptRayDifferential(ShaderVarsRec* sample);
// Texture coordinates at the two footprint corners, interpolated over the
// hit triangle's vertices and coordinates.
void CalcRayTracePosUV12(const ShaderVarsRec* sample, const double* v0, const double* v1, const double* v2,
                         const float uv0[2], const float uv1[2], const float uv2[2], float out1[2], float out2[2]);

// The material's reflection filter on a colour that a primary point's
// reflection ray brought back: with exponent e (attribute word 93, the
// material's 'rlff') the colour is scaled by max(r, g, b)^(e - 1), so
// e > 1 darkens dim reflections more than bright ones.  Secondary points,
// e = 1 and an exponent or a result that is no finite number leave it.
void ReflectionFilter(const ShaderVarsRec* sample, float colour[3]);
