#include "renderer/Source/BumpRoutines.h"

#include <cmath>

#include "renderer/Source/Facets.h"

bool PlanarQuad(const Facet* facet) {
  const double* p0 = facet->vertex[0]->position;
  const double* p1 = facet->vertex[1]->position;
  const double* p2 = facet->vertex[2]->position;
  const double* p3 = facet->vertex[3]->position;
  double n[3];
  CrossNormal(p0, p1, p2, n);
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length < 1e-6) return false;
  const double d = (p0[0] - p3[0]) * n[0] + (p0[1] - p3[1]) * n[1] + (p0[2] - p3[2]) * n[2];
  return std::fabs(d) / length < 1e-5;
}
