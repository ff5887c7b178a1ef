#pragma once
// Small numeric routines shared by the deformer kinds, the evaluators and the
// region display: Bezier weights, vector lengths, angles, the region
// tolerance and the tests the walk makes.  Matrices are the base library's
// (row vectors, p' = p·M); its rotations by sine and cosine and its point
// and direction transforms serve here too.
#include <cstdint>

#include "base/math/matrix4.h"
#include "base/math/vector3.h"

// n! / ((n - k)! k!), 1 when n < k; factorials as 32-bit products (exact to 12).
double BinomialCoefficient(std::int32_t n, std::int32_t k);
// BinomialCoefficient(n, k) · t^k · (1 - t)^(n - k).
double BernsteinWeight(std::int32_t n, std::int32_t k, double t);

void VectorScale(double v[3], double s);
// Rescales v to the length; a zero vector stays zero.
void VectorSetLength(double v[3], double length);
// atan2(y, x) in [0, 2π).
double AngleOfVector(double y, double x);
// The largest extent of the box divided by 1000; the step the evaluators
// take to carry normals and frames through a deformer.
double RegionTolerance(const double minimum[3], const double maximum[3]);

void MatrixTransformPoint(const Atlas::Matrix4& m, double p[3]);
void MatrixTransformDirection(const Atlas::Matrix4& m, double v[3]);
// The same transforms for coordinates held apart.
const Atlas::Matrix4& TransformPointXYZ(double& x, double& y, double& z, const Atlas::Matrix4& m);
void TransformDirectionXYZ(double& x, double& y, double& z, const Atlas::Matrix4& m);

// Whether p passes the box sides the mask selects: bit 0 x >= minimum x,
// bit 1 x <= maximum x, bits 2, 3 for y and 4, 5 for z; mask 0 passes all.
bool CoordInBounds(const double p[3], const double minimum[3], const double maximum[3], std::uint32_t mask);
// A vector perpendicular to v, of the length (zero for a zero v).
void PerpendicularVector(const double v[3], double length, double out[3]);
void CrossProduct(const double a[3], const double b[3], double out[3]);
double VectorLength(const double v[3]);
