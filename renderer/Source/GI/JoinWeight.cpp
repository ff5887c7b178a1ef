// How alike two grid points are for joining and averaging, and the
// narrowing of a point's octagon by the unlike neighbours around it.
#include <algorithm>
#include <cmath>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/PointGI.h"

// Rates how alike two points are, first by the angle between their normals and then, across
// different facets, by how far the offset between them leaves the mean plane. Facets of different
// groups rate 0. The CRPoint overload supplies the points' own radii, while LinkNeighbours passes
// the unnarrowed ones. LinkNeighbours turns a low weight into a near limit on the point's octagon.
double JoinWeight(const CAPoint* p, const CAPoint* q, float radiusP, float radiusQ) {
  if (!p->facet || !q->facet || p->facet->group != q->facet->group) return 0;
  const double t = gCosTolerance;
  double u = double(p->normal[0] * q->normal[0] + p->normal[1] * q->normal[1] + p->normal[2] * q->normal[2]) + 1;
  if (u < t) return 0;
  if (p->facet == q->facet) return (u - t) / (2 - t);
  double d[3], d2 = 0;
  for (int k = 0; k < 3; ++k) {
    d[k] = p->position[k] - q->position[k];
    d2 += d[k] * d[k];
  }
  const double r = std::max(radiusP, radiusQ);
  if (d2 > 4 * r * r) return 0;
  if (d2 > 1e-12) {
    const double* fp = p->facet->plane;
    const double* fq = q->facet->plane;
    // Planes that face opposite ways are added with a flip, so the mean normal does not cancel
    // out.
    const double sign = fp[0] * fq[0] + fp[1] * fq[1] + fp[2] * fq[2] >= 0 ? 1 : -1;
    double m = 0;
    for (int k = 0; k < 3; ++k) m += d[k] * (fp[k] + sign * fq[k]);
    m *= 0.5;
    // The squared cosine between offset and mean normal, for unit normals. The cap at 1 keeps the
    // table index at 10000 or below; 0.25 reads entry 2500.
    const double c = std::min(m * m / d2, 1.0);
    u = u - 1 + gJoinTable[static_cast<std::int32_t>(c * 10000)];
    if (u < t) return 0;
  }
  return (u - t) / (2 - t);
}

double JoinWeight(const CRPoint* p, const CRPoint* q) { return JoinWeight(p, q, p->radius, q->radius); }

void CBufferGI::LinkNeighbours(CRPoint* p, std::int32_t x, std::int32_t y,
                               const std::function<float(const CRPoint*)>& initialRadius, const CellBox* within) {
  std::int32_t y0 = std::max(0, y - 2), y1 = std::min(std::int32_t(mLines.Count()) - 1, y + 2);
  std::int32_t x0 = std::max(0, x - 2), x1 = std::min(mNumCols - 1, x + 2);
  if (within) {
    x0 = std::max(x0, within->x0), y0 = std::max(y0, within->y0);
    x1 = std::min(x1, within->x1), y1 = std::min(y1, within->y1);
  }
  // Other points' radii as they were before any of them was narrowed, so
  // that the order in which threads narrow them changes nothing.
  auto radiusOf = [&](const CRPoint* q) { return initialRadius ? initialRadius(q) : q->radius; };
  const float own = radiusOf(p);
  for (std::int32_t j = y0; j <= y1; ++j)
    for (std::int32_t i = x0; i <= x1; ++i)
      for (CAPoint* a = mLines[std::uint32_t(j)][i]; IsPointLink(a); a = a->link) {
        auto* q = static_cast<CRPoint*>(a);
        if (q == p || (LoadFlags(q) & kPointRemoved)) continue;
        float w[3];
        double m2 = 0;
        for (int k = 0; k < 3; ++k) {
          w[k] = float(q->position[k] - p->position[k]);
          m2 += double(w[k]) * w[k];
        }
        const double m = std::sqrt(m2);
        // Coincident points have no direction to divide by. The negated comparisons also drop a
        // NaN distance.
        if (!(m > 1e-8) || !(m < p->radius)) continue;
        const double weight = JoinWeight(p, q, own, radiusOf(q));
        // A weight near 1 sets no limit and would make the division below blow up.
        if (1 - weight <= 1e-5) continue;
        for (float& c : w) c = float(c / m);
        // At distance 2 a weight of 0 limits the octagon at 2, and a weight of 0.5 only at 4.
        AdjustOct2Hit(p, w, float(m / (1 - weight)), mCos80);
      }
}
