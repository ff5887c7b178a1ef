#pragma once
// What the gather pass and the ray tracer use of the secondary GI cache.
#include <cstdint>

struct RayRecord;
struct ShaderVarsRec;
struct IrradCacheSource;

// Keeps the gather sample as a source of the secondary cache; kept when
// its grid line reaches the next slab.
void MakeIrradCacheSource(ShaderVarsRec* sample, bool kept);
// Re-traces one source (its reflection and refraction); 0 when aborted or
// the thread has no ray record left.
std::int32_t SecondaryRayGI(IrradCacheSource* source);
// The ray tracer hands it every hit it shades: while the cache is being
// filled, the hit goes to the cache file.
void UpdateICacheGI(RayRecord* ray);
