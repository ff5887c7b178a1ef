/*
 * Turns tessellation samples, each a patch number with a (u, v), into surface points and unit
 * normals. NurbsEvaluateSamples first converts the valid patches into evaluation records, then
 * calls NurbsSurfacePoint for the samples, which finds the knot spans, fills the basis arrays,
 * sums the weighted control points and divides by the summed weight. The basis arrays live in the
 * record and are overwritten by the next point, so one record cannot serve two evaluations at
 * once. A record must be sized and filled by NurbsPatchPrepare before a point is asked of it.
 */
#include "animator/display/surface/nurbs_evaluation.h"

#include <cmath>

#include "animator/display/surface/nurbs_surface.h"

namespace {

// a / b, 0 where a knot interval is empty (the term does not take part).
double Ratio(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// Numerator a and denominator w of the rational point, with their partial sums along u and v. The
// partials stay 0 when no derivatives are asked for.
struct Sums {
  double a[3] = {0, 0, 0}, w = 0;
  double au[3] = {0, 0, 0}, wu = 0;
  double av[3] = {0, 0, 0}, wv = 0;
};

// Reads the basis arrays of the record, so they must already be filled for these same spans. Unit
// weights replace w in numerator and denominator alike.
Sums Accumulate(const NurbsPatchEval& r, std::int32_t su, std::int32_t sv, bool derivatives, bool unitWeights) {
  Sums s;
  for (std::int32_t ii = 0; ii < r.orderU; ++ii) {
    // A span is influenced by the order control points that end at it: order 4 and span 5 use
    // points 2 to 5. The index stays inside the net because NurbsKnotSpan limits the span.
    const std::int32_t i = su - r.orderU + 1 + ii;
    for (std::int32_t jj = 0; jj < r.orderV; ++jj) {
      const std::int32_t j = sv - r.orderV + 1 + jj;
      const double* p = &r.points[std::size_t(i * r.countV + j) * 4];
      const double w = unitWeights ? 1.0 : p[3];
      const double wp[3] = {w * p[0], w * p[1], w * p[2]};
      const double b = r.basisU[std::size_t(ii)] * r.basisV[std::size_t(jj)];
      for (int k = 0; k < 3; ++k) s.a[k] += b * wp[k];
      s.w += b * w;
      if (!derivatives) continue;
      const double bu = r.derivativesU[std::size_t(ii)] * r.basisV[std::size_t(jj)];
      const double bv = r.basisU[std::size_t(ii)] * r.derivativesV[std::size_t(jj)];
      for (int k = 0; k < 3; ++k) s.au[k] += bu * wp[k], s.av[k] += bv * wp[k];
      s.wu += bu * w;
      s.wv += bv * w;
    }
  }
  return s;
}

}  // namespace

void NurbsPatchAlloc(NurbsPatchEval* r, std::int32_t degreeU, std::int32_t degreeV, std::int32_t countU,
                     std::int32_t countV) {
  r->orderU = degreeU + 1, r->orderV = degreeV + 1;
  r->countU = countU, r->countV = countV;
  r->points.assign(std::size_t(countU) * std::size_t(countV) * 4, 0.0);
  r->knotsU.assign(std::size_t(r->orderU + countU), 0.0);
  r->knotsV.assign(std::size_t(r->orderV + countV), 0.0);
  r->basisU.assign(std::size_t(r->orderU), 0.0);
  r->derivativesU.assign(std::size_t(r->orderU), 0.0);
  r->basisV.assign(std::size_t(r->orderV), 0.0);
  r->derivativesV.assign(std::size_t(r->orderV), 0.0);
}

void NurbsPatchPrepare(const NURBSPatch& patch, NurbsPatchEval* r, const VertexList& controlPoints) {
  NurbsPatchAlloc(r, patch.degreeU, patch.degreeV, patch.countU, patch.countV);
  // Replaces the zeroed knots along with their length, which is the patch's own from here on.
  r->knotsU.assign(patch.knotsU.begin(), patch.knotsU.end());
  r->knotsV.assign(patch.knotsV.begin(), patch.knotsV.end());
  for (std::int32_t i = 0; i < patch.countU; ++i) {
    for (std::int32_t j = 0; j < patch.countV; ++j) {
      float p[4];
      controlPoints.GetFloat4(patch.ControlIndex(i, j), p);
      double* out = &r->points[std::size_t(i * patch.countV + j) * 4];
      for (int k = 0; k < 4; ++k) out[k] = p[k];
    }
  }
}

// Scanning from the top finds the last knot not above t, which steps over repeated knots. With
// order 3, count 4 and knots 0 0 0 1 2 2 2, t = 1 gives span 3 and t = 0 gives span 2. A t below
// the knots, or one that is not a number, matches nothing and ends at order - 1.
std::int32_t NurbsKnotSpan(double t, const double* knots, std::int32_t order, std::int32_t count) {
  std::int32_t span = 0;
  // The end of the domain belongs to the last span, although no span starts there.
  if (t == knots[count]) {
    span = count - 1;
  } else {
    for (std::int32_t s = order + count - 1; s >= 1; --s) {
      if (t >= knots[s]) {
        span = s;
        break;
      }
    }
  }
  if (span > count - 1) span = count - 1;
  if (span < order - 1) span = order - 1;
  return span;
}

// For order 3, knots 0 0 0 1 1 1, span 2 and t = 0.25, the values grow from 1 to 0.75, 0.25 and
// then to 0.5625, 0.375, 0.0625. They sum to 1 after every round.
void NurbsBasisFunctions(std::int32_t span, double t, const double* knots, std::int32_t order, double* values) {
  // Cox-de Boor, built up in place from the constant basis.
  std::vector<double> left(std::size_t(order), 0.0), right(std::size_t(order), 0.0);
  values[0] = 1.0;
  for (std::int32_t j = 1; j < order; ++j) {
    left[std::size_t(j)] = span + 1 - j >= 0 ? t - knots[span + 1 - j] : 0.0;
    right[std::size_t(j)] = knots[span + j] - t;
    double saved = 0.0;
    for (std::int32_t r = 0; r < j; ++r) {
      const double temp = Ratio(values[r], right[std::size_t(r + 1)] + left[std::size_t(j - r)]);
      values[r] = saved + right[std::size_t(r + 1)] * temp;
      // The part of the old value that belongs to the next function is carried over, which is what
      // allows one array to be updated in place.
      saved = left[std::size_t(j - r)] * temp;
    }
    values[j] = saved;
  }
}

void NurbsBasisDerivatives(std::int32_t span, double t, const double* knots, std::int32_t order,
                           double* derivatives) {
  const std::int32_t degree = order - 1;
  // A constant basis has no slope. Returning here also keeps the call below from writing into an
  // empty array.
  if (degree < 1) {
    derivatives[0] = 0.0;
    return;
  }
  // lower[r] is the degree - 1 basis function of index span - degree + 1 + r.
  std::vector<double> lower(std::size_t(degree), 0.0);
  // Passing the degree as the order gives the functions one degree lower over the same span.
  NurbsBasisFunctions(span, t, knots, degree, lower.data());
  const double width = knots[span + 1] - knots[span];
  for (std::int32_t r = 0; r <= degree; ++r) {
    const std::int32_t i = span - degree + r;
    const double a = r >= 1 ? Ratio(lower[std::size_t(r - 1)], knots[i + degree] - knots[i]) : 0.0;
    const double b = r < degree ? Ratio(lower[std::size_t(r)], knots[i + degree + 1] - knots[i + 1]) : 0.0;
    // With the knots 0 0 0 1 1 1 and t = 0.25, the lower values 0.75 and 0.25 give -1.5, 1 and
    // 0.5, which sum to 0. The width scales a whole partial by one factor, so it changes the
    // length of a partial but not the direction of the normal.
    derivatives[r] = degree * (a - b) * width;
  }
}

void NurbsSurfacePoint(NurbsPatchEval* r, double u, double v, double point[3], double normal[3]) {
  const std::int32_t su = NurbsKnotSpan(u, r->knotsU.data(), r->orderU, r->countU);
  const std::int32_t sv = NurbsKnotSpan(v, r->knotsV.data(), r->orderV, r->countV);
  NurbsBasisFunctions(su, u, r->knotsU.data(), r->orderU, r->basisU.data());
  NurbsBasisFunctions(sv, v, r->knotsV.data(), r->orderV, r->basisV.data());
  const bool wantNormal = normal != nullptr;
  if (wantNormal) {
    NurbsBasisDerivatives(su, u, r->knotsU.data(), r->orderU, r->derivativesU.data());
    NurbsBasisDerivatives(sv, v, r->knotsV.data(), r->orderV, r->derivativesV.data());
  }
  Sums s = Accumulate(*r, su, sv, wantNormal, false);
  // Weights cancelling to 0 would divide by zero, and a weight that is no
  // finite number weighs nothing: the point of the patch with unit weights
  // stands in.
  const bool weighed = s.w != 0.0 && std::isfinite(s.w) && std::isfinite(s.a[0]) && std::isfinite(s.a[1]) &&
                       std::isfinite(s.a[2]);
  // The partials are summed again too, so that point and normal describe the same unweighted
  // patch.
  if (!weighed) s = Accumulate(*r, su, sv, wantNormal, true);
  for (int k = 0; k < 3; ++k) point[k] = s.a[k] / s.w;
  if (!wantNormal) return;
  const double w2 = s.w * s.w;
  double du[3], dv[3];
  for (int k = 0; k < 3; ++k) {
    // Quotient rule for a / w. With w = 2, a = 4, au = 3 and wu = 1 the slope is (6 - 4) / 4 =
    // 0.5.
    du[k] = (s.w * s.au[k] - s.wu * s.a[k]) / w2;
    dv[k] = (s.w * s.av[k] - s.wv * s.a[k]) / w2;
  }
  double n[3] = {-(du[1] * dv[2] - du[2] * dv[1]), -(du[2] * dv[0] - du[0] * dv[2]),
                 -(du[0] * dv[1] - du[1] * dv[0])};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A zero length is kept as a zero normal, as dividing would give values that are not numbers.
  for (int k = 0; k < 3; ++k) normal[k] = length == 0.0 ? n[k] : n[k] / length;
}

void NurbsEvaluateSamples(const ParameterRecord* samples, std::int32_t count, NURBSurfaceData* surface) {
  if (!surface || !surface->controlPoints) return;
  const std::int32_t points = surface->controlPoints->Count();
  std::vector<NurbsPatchEval> records;
  for (const auto& patch : surface->patches) {
    // Skipped patches get no record, so a sample's patch number indexes the records and not
    // surface->patches.
    if (!patch || !patch->IsValid(points)) continue;
    records.emplace_back();
    NurbsPatchPrepare(*patch, &records.back(), *surface->controlPoints);
  }
  VertexList* positions = surface->vertices.get();
  VertexList* normals = surface->normals.get();
  for (std::int32_t i = 0; i < count; ++i) {
    const ParameterRecord& sample = samples[i];
    // Skipping a sample does not shift the others: sample i still belongs to vertex i.
    if (sample.patch < 0 || std::size_t(sample.patch) >= records.size()) continue;
    // The evaluation writes three components; the fourth stays 1.
    double p[4] = {0, 0, 0, 1}, n[4] = {0, 0, 0, 1};
    NurbsSurfacePoint(&records[std::size_t(sample.patch)], sample.u, sample.v, p, n);
    if (positions && i < positions->Count()) positions->Set(i, p);
    if (normals && i < normals->Count()) normals->Set(i, n);
  }
  // This has to follow the loop, since the polygon normals are computed from the finished
  // positions.
  if (surface->polygons && positions) surface->polygons->ComputeNormals(*positions, nullptr);
}
