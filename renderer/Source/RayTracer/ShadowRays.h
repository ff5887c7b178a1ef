#pragma once
// Shadow rays: how much of a light's colour reaches a point through the
// scene, filtered by transparent occluders, weakened inside translucent
// objects and antialiased over a pixel's sub-samples.
#include <cstdint>

#include "renderer/Source/RayTracer/RayTracerFrame.h"

struct BSPLeaf;
struct Facet;
struct GroupRec;
struct LightRec;
struct RayRecord;
struct ShaderVarsRec;

// A light colour whose largest component falls below this is blocked.
constexpr float kShadowThreshold = 0.003f;

// The segment from the point to the light; filters the colour of the light's
// entry of the point's thread.  False when blocked (colour 0).
bool ShadowRay(ShaderVarsRec* sample, LightRec* light);
// The segment from start to end, filtering `colour`.
bool AliasedShadowRay(ShaderVarsRec* sample, LightRec* light, const double start[3], const double end[3],
                      float colour[3]);
// Whether the facet stops the shadow ray (opaque, or the colour fell below
// the threshold); a transparent hit filters the colour and the ray goes on.
bool ShadowRayFacetIntersect(LightRec* light, RayRecord* ray, const BSPLeaf* leaf, Facet* facet, float colour[3]);
// The leaf loop: true when a facet of the leaf stops the ray.
bool ShadowRayNodeIntersect(LightRec* light, RayRecord* ray, BSPLeaf* leaf, float colour[3]);
// How the surface at a shadow hit treats the light: false when it blocks
// it, else true with the weight (shade.opacity) and colour
// (shade.transmission) with which it filters.  For photons every surface
// casts and is shaded fully, and the light's shadow distance does not
// apply; the group and the light are left as they are.
enum ShadowShading { kShadeForShadows, kShadeForPhotons };
bool ShadeShadowRay(RayRecord* ray, LightRec* light, ShadowShading mode = kShadeForShadows);
// Filters the colour by a surface's weight a and transmission colour.
void FilterShadowColour(float a, const float transmission[3], float colour[3]);
// The thread's spare record set up for the segment P + t D, 0 < t <= 1;
// null without the frame's ray pools.
RayRecord* PrepareShadowRecord(ShaderVarsRec* sample, const double P[3], const double D[3], float weightMax);
// Whether the group's shadow-exclusion set holds the light.
bool ShadowExcluded(const GroupRec* group, const LightRec* light);

// Translucent shadows: the path is written into the thread's distance list.
bool ShadowTranslucentRay(ShaderVarsRec* sample, LightRec* light, const double start[3], const double end[3],
                          float colour[3]);
// Weakens the colour by the path's lengths inside translucent objects; a
// limit above 0 fades the absorption with the distance from the point.
// False when the colour fell below the threshold.
bool CalcTranslucency(const DistanceList* path, float colour[3], double limit);
// The path of the thread's last translucent shadow ray (below 0: the calling thread's).
DistanceList* GetDistanceList(std::int32_t thread);

// The shadow of a primary sample averaged over its pixel's covered sub-samples.
bool AntialiasedShadowRay(ShaderVarsRec* sample, LightRec* light);
// Forgets the thread's antialiased-shadow corners (a band starts).
void ResetShadowCells(std::uint32_t thread);

