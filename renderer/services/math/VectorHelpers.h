#pragma once
// Small vector and rounding helpers on plain doubles and floats.
#include <cstdint>

// Unit length in place; the length, or for a zero vector (which becomes
// (0, 0, 1)) its squared length.
double Normalize(double* x, double* y, double* z);
// Unit length in place by a refined reciprocal square root; a zero vector becomes (0, 0, 1).
void NormalizeR(float* x, float* y, float* z);
void VectorProduct(double ax, double ay, double az, double bx, double by, double bz, double* x, double* y,
                   double* z);
// Rotates (x, y) by the angle of sine s and cosine c.
void RotR(float s, float c, float* x, float* y);
// Distance between segment P + a U (0 <= a <= g) and segment Q + b V
// (0 <= b <= h); U and V are unit vectors.
double LineDistance(const double P[3], const double U[3], double g, const double Q[3], const double V[3], double h);
void IdentityMatrix3(double m[3][3]);
// Nearest integer, halves away from zero.
std::int32_t RoundToInt(double x);
