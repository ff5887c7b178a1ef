#pragma once
// Parameters (u, v) over a facet, for interpolating what varies over it:
// affine for triangles, lines and points, bilinear for quadrilaterals.
#include <cstdint>

struct Facet;
struct GroupRec;

// UVData flags.
constexpr std::uint32_t kUVAxisMask = 0x3;        // 0: eye z and y; 1: x and z; 2: x and y
constexpr std::uint32_t kUVRootChoice = 0x800;
constexpr std::uint32_t kUVParallel1 = 0x1000;
constexpr std::uint32_t kUVParallel2 = 0x2000;
constexpr std::uint32_t kUVReversed = 0x4000;
constexpr std::uint32_t kUVAffine = 0x8000;

struct UVData {
  std::uint32_t flags;
  double origin[2];     // the first vertex on the projection axes
  double normal[3];     // unit eye-space normal turned towards the eye
  double corner[4][3];  // the vertices in eye space
  double coef[4];       // k1 to k4
  double e1p, e1q, e3p, e3q, w, A, B, eps;
  double eps2;
};

// Fills the record for the facet; false for a point or line without a usable normal.
bool BuildUVData(const GroupRec* group, const Facet* facet, UVData* data);
// (u, v) of the point whose coordinates on the record's projection axes are (p, q).
void CalcUV(const UVData* data, double p, double q, float* u, float* v);
// The eye-space point of the facet's depth plane at a screen position.
void CalcPos(const Facet* facet, double* x, double* y, double* z, double screenX, double screenY);
// Differences from the sample's eye-space point P (on the plane with normal N)
// to the points where the rays through the screen positions one step s to the
// right and one step down meet that plane.
void CalcPositionVectors(const double P[3], const float N[3], float x, float y, float s, double right[3],
                         double down[3]);
// The two eye coordinates that a projection axis code keeps (the UVData axes).
void ProjectOntoAxes(std::int32_t axis, const double* point, double* p, double* q);
// Dominant axis of a normal: 2 (z, sign nz < 0), 1 (y, sign ny > 0) or 0 (x, sign nx > 0).
void FindFacetAxis(double nx, double ny, double nz, std::int32_t* axis, bool* sign);
// True when the determinant of the group's modelToCamera is positive; cached in its flags.
bool GetGroupWinding(GroupRec* group);
