#pragma once
// The footprint of a GI point: two unit axes of its tangent plane and eight
// radii, one every 45 degrees (radius k along cos(k 45) U + sin(k 45) V),
// with the aspect of the footprint it was built from.  It tells how far a
// position lies from the point relative to the area the point stands for,
// and is narrowed wherever a neighbour says the light may change.
#include <cstdint>

struct CRPoint;

struct COctagon {
  float U[3];
  float V[3];
  float radii[8];
  float aspect;

  // U and V hold the footprint vectors on entry; the longer length goes to
  // *radius.  A footprint that is zero, grazing or not finite gives an
  // empty octagon (radii 0) and radius 0.
  void SetFromFootprint(const float normal[3], float* radius);
  void ClampRadii(double limit);
  void Scale(float factor);
  // Semi-axes of the ellipse through the radii bounding octant k; false
  // when there is none.
  bool GetAB(std::int32_t k, double* A, double* B) const;
  // 1 on the boundary, 0 at the centre, 100 outside (or beyond size s x k).
  double RelRadius(const double centre[3], const float normal[3], float s, const double query[3], double k) const;
  // Narrows the octagon so that the tangent-plane offset d lies just inside
  // it; r follows the largest radius.  False when d lies outside.
  bool Adjust2Vec(const float d[3], float* r);
  void AdjustRatio();
};
static_assert(sizeof(COctagon) == 60);

// Narrows P's octagon toward a neighbour found at distance a in unit
// direction w; false when nothing changed.
bool AdjustOct2Hit(CRPoint* p, const float w[3], float a, float minimumCosine);

// Builds the octagon of P spanning n grid cells on the screen (its
// footprint toward smaller x and smaller y) and sets P's radius.
void InitOctagon(CRPoint* p, COctagon* octagon, float cells);
// The world length one cell step on the screen covers at P, in the plane of
// P's facet.
double CellWorldSize(const CRPoint* p);
