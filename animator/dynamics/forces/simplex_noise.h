#pragma once
// Three-dimensional simplex noise on the permutation of the improved-noise
// reference, which modulates the force fields.
#include <array>

// The 512-entry table, filled once: entry i is the reference's entry i mod 256.
void NoisePermutationInit();
const std::array<int, 512>& NoisePermutation();

// In about [-1, 1]; the same point always gives the same value.
double SimplexNoise3(double x, double y, double z);
float SimplexNoise3f(float x, float y, float z);
// The first three corners' shares of SimplexNoise3 at the point.
std::array<float, 3> SimplexNoiseVector(float x, float y, float z);
