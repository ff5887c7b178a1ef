#pragma once
// The lattice noise table with its fractal and marble noise, and the position
// hash that seeds per-point random sequences.  The table is built once per job
// and read by all threads.
// The table's maths is base's (base/noise.h); the renderer keeps its own table.
#include <cstdint>

#include "base/noise.h"

using Atlas::kNoiseTableEntries;
using Atlas::NoiseAllocator;
using Atlas::NoiseRelease;

// Builds the table through the allocator (the renderer passes AllocatePermBlock);
// 0 when that fails.  The generator's final state goes back into seed.
int InitNoise(NoiseAllocator allocate, std::uint32_t* seed);
void FinishNoise(NoiseRelease release);
// The table, or null before InitNoise.
const float* NoiseTable();

float FractalNoise(float x, float y, float z, float persistence, float amplitude, int smoothOctaves, int octaves);
float MarbleNoise(float x, float y, float z, float persistence, float phase, float turbulence, float frequency,
                  int smoothOctaves, int octaves);
std::uint32_t XYZ2Seed(double x, double y, double z);
