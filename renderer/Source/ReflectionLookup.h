#pragma once
// Reflection and environment maps looked up by direction rather than by
// position.
#include <cstdint>

struct TextureMapRec;

// Where the eye-space direction r from the eye-space point p meets the
// map.  Cube maps (projections 4 and 9): chooses the face when `face` is 6
// and leaves the direction in the map's frame in io; every other
// projection: leaves the map coordinates u, v in io[0], io[1].  False where
// the map is not met (a mirror plane left, an empty lower hemisphere, an
// unknown projection).
bool ReflectionDirectionPos(const TextureMapRec* map, std::int32_t* face, const float p[3], const float r[3],
                            float io[3]);
// Where the reflection about the unit normal n of the eye-space incidence
// d (io on entry; a point p off the eye for a mirror plane) meets the map;
// io then as for ReflectionDirectionPos.  False also for a zero incidence.
bool ReflectionPos(const TextureMapRec* map, std::int32_t* face, const float n[3], float io[3]);
bool ReflectionPosAt(const TextureMapRec* map, std::int32_t* face, const float p[3], const float n[3], float io[3]);
// A direction (x, y, z) in the map's frame on cube face 0 to 5 as the
// face's map coordinates u (in x) and v (in y).
void ReflectionCubicPos(const TextureMapRec* map, std::int32_t face, float* x, float* y, float z);
// A ray's look-up of a reflection map along the direction r from p: alpha,
// red, green, blue into out, the alpha times the weight.  A direction that
// misses the map gives black of alpha `weight`; a screen-aligned map
// (projection 5) gives nothing and answers false.
bool ReflectionLookupRT(const TextureMapRec* map, const float p[3], const float r[3], float weight,
                        std::uint32_t* seed, float out[4]);
