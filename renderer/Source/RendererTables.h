#pragma once
// Tables built at the start of every job and read by the render stages.
#include <cstdint>

extern std::uint32_t DitherMatrix[16][16];
extern float ByteToUnitTable[256];
extern float RandomFractionTable[256];
// Seed of the frame's random sequences: 1 at the job start, set by every frame.
extern std::uint32_t gFrameSeed;

// The job's random sequence: state = state x 1103515245 + 12345.
std::uint32_t NextJobRandom(std::uint32_t state);

void FillDitherMatrix();
void FillByteToUnitTable();
// Continues the job's random sequence from seed.
void FillRandomFractionTable(std::uint32_t seed);
