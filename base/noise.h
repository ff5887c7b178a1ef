#pragma once
// Three-dimensional value noise over a hashed table of 4097 random floats in
// [0, 1) (4096 of them indexed), and the two fractal sums on it: the plain sum
// of octaves around 0.5 and the sine ("marble") form.  The samplers come in
// two forms: over a table the caller owns (the renderer keeps its own per job)
// and over the process-wide table the program makes at start-up.  All noise
// arithmetic is single precision.
#include <cstdint>

namespace Atlas {

inline constexpr int kNoiseTableEntries = 4097;

using NoiseAllocator = void* (*)(std::uint64_t size);
using NoiseRelease = void (*)(void* block);

// Fills the kNoiseTableEntries entries from the generator state seed (1 when
// null): a := a·1103515245 + 12345 per entry, the entry a·2^-32; the final
// state goes back into seed.
void NoiseTableFill(float* entries, std::uint32_t* seed);

// Samplers over a caller's filled table.
float QuadraticNoise(const float* table, float x, float y, float z);
float LinearNoise(const float* table, float x, float y, float z);
// value := 0.5 plus (noise - 0.5)·a per octave, a := gain·a, the point
// doubled; the smooth octaves first, then linear ones up to the total.  A
// total of 0 or below does not stop the smooth octaves.
float FractalNoise(const float* table, float x, float y, float z, float gain, float amplitude, int smoothOctaves,
                   int totalOctaves);
// |sin(frequency·(offset - 6·turbulence + sum))|; every smooth octave is taken
// whatever the total.
float MarbleNoise(const float* table, float x, float y, float z, float gain, float offset, float turbulence,
                  float frequency, int smoothOctaves, int totalOctaves);

// The process-wide table: made through the allocator (false when it refuses),
// freed through the release, null before and after.
bool NoiseTableCreate(NoiseAllocator allocate, std::uint32_t* seed);
void NoiseTableFree(NoiseRelease release);
const float* NoiseTable();

// Samplers over the process-wide table; std::logic_error when it was never made.
float QuadraticNoise(float x, float y, float z);
float LinearNoise(float x, float y, float z);
float FractalNoise(float x, float y, float z, float gain, float amplitude, int smoothOctaves, int totalOctaves);
float MarbleNoise(float x, float y, float z, float gain, float offset, float turbulence, float frequency,
                  int smoothOctaves, int totalOctaves);

}  // namespace Atlas
