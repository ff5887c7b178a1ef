#pragma once
// Shading what secondary rays meet: the hit of a reflection, refraction,
// transparency or blurred ray shaded with the stages of a camera sample,
// the three ray functions that spawn such rays, and the antialiased ray
// stage of a camera sample.
#include <cstdint>

struct Facet;
struct GroupRec;
struct RayRecord;
struct ShaderVarsRec;

// Below this largest weight component a secondary ray is not cast.
constexpr float kMinRayWeight = 0.003f;

// Shades the recorded hit of the ray into its shade record (alpha, colour,
// reflection); may spawn deeper rays.
void ShadeRay(RayRecord* ray);

// Each takes a record from NewRay2 (given back by the caller) and adds the
// ray's colour to the target.
void ReflectionRay(RayRecord* ray, ShaderVarsRec* sample, float target[3]);
void RefractionRay(RayRecord* ray, ShaderVarsRec* sample, float target[3]);
void TransparencyRay(RayRecord* ray, ShaderVarsRec* sample, float target[3]);

// The ray stage of a camera sample of an antialiased group: rays at the
// corners of cells of sub-samples; as ShadeRays, whether to light next.
bool AntialiasedRays(ShaderVarsRec* sample);
// Forgets the thread's corners (a band starts), so that how bands are
// dealt to threads cannot change the picture.
void ResetRayCells(std::uint32_t thread);
// Cell side of an antialiasing level n: 2 below 4, else n / 2.
std::uint32_t AntialiasedCellSize(std::uint32_t level);
// The smallest per-channel min / max over four corner colours (1 for a
// channel whose maximum is not above 0).
float CornerRatio(const float* const corners[4]);

// The ray record whose shade is the sample, or null for a camera sample.
RayRecord* EnclosingRay(const ShaderVarsRec* sample);
// The weights rays from the sample carry: the ray's own, or a camera
// sample's transmission weights; and their largest component.
const float* SampleWeights(const ShaderVarsRec* sample);
float SampleWeightMax(const ShaderVarsRec* sample);
// Refraction index of the medium the point is in.
float MediumIndex(const ShaderVarsRec* sample);

// The smooth normal at a hit of triangle s (weights 1 - u - v, u, v of
// vertices 0, s - 1, s): the vertex normals turned to n's side, summed and
// normalised into n.  False, n unchanged, when they cancel.
bool SmoothHitNormal(const GroupRec* group, const Facet* facet, std::int32_t triangle, double u, double v,
                     float n[3]);
// The refracted direction of unit I through a surface of normal N with
// relative index eta; false on total internal reflection (out: the mirror
// direction).
bool RefractDirection(const double incident[3], const float normal[3], double eta, double out[3]);
