#pragma once
// Geometry the caustics buffers, their photon emission and the maps' probe
// share: the floor of a cell coordinate, the jittered sample point of a
// cell, a facet carried into light space, the inside test on a light-space
// facet's x and y, and the two half boxes of a facet in spherical
// coordinates about the light.
#include <cstdint>

struct Facet;

// x truncated when not below 0, else (x - 0.999999999) truncated; saturates
// at the 32-bit range (a NaN gives 0).
std::int32_t CaustFloor(double x);

// The jittered sample point of cell (i, j) with the given cell edge: the
// same point for scanning, hiding and emission.
void CellSamplePoint(std::int32_t i, std::int32_t j, double cell, double out[2]);

// Light space: the light at the origin shining along +z.  The frame's
// light-to-world transform is an origin and three unit axes.
struct LightFrame {
  double origin[3];
  double axis[3][3];  // x, y and z (the light's direction) in world space
  void ToLight(const double world[3], double out[3]) const;
  void ToWorld(const double light[3], double out[3]) const;
  void DirectionToWorld(const double light[3], double out[3]) const;
  void DirectionToLight(const double world[3], double out[3]) const;
};

// A polygon facet (triangle or quadrilateral) in light space.
struct LightFacet {
  std::int32_t count;
  Facet* facet;
  double normal[3];
  double corner[4][3];
  double k;           // normal . corner 0
  double box[6];      // x, y, z minima then maxima
};
// Whether the facet is a polygon (three or four corners): points and lines cast no caustics.
bool FacetTakesPart(const Facet* facet);
void MakeLightFacet(const LightFrame& frame, Facet* facet, LightFacet* out);

// Inside test on x and y only, within 3e-7; a quadrilateral is tried as
// (a, b, c) and then (a, c, d).  A division by zero is no hit.
bool PointInFacetXY(const LightFacet& facet, const double p[2]);

// Spherical coordinates about the light: phi min, theta min, r min, phi
// max, theta max, r max; empty while r min is below 0.
struct SphereBox {
  double phiMin, thetaMin, rMin, phiMax, thetaMax, rMax;
  bool Empty() const { return rMin < 0; }
  void Clear();
  void Add(double phi, double theta, double r);
  void Merge(const SphereBox& other);
};
// The first half holds points with y not below 0, the second the others.
struct SphereBoxPair {
  SphereBox half[2];
};
static_assert(sizeof(SphereBoxPair) == 96);
void SphericalOf(const double p[3], double* phi, double* theta, double* r);
void MakeSphereBox(SphereBox* first, SphereBox* second, const double (*corner)[3], std::int32_t count);
