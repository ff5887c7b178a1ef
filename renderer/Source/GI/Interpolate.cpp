// Blending the light of grid points: edges, diagonals, three corners and
// the bilinear blend of a quad.
#include "renderer/Source/GI/Interpolate.h"

#include <algorithm>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/PointGI.h"

namespace {

// Estimates a sample's light from the grid points at the corners of a quad. InterpQuad asks
// FindBestCopy for a matching point at each corner, which loads the point's colours and match
// weight into a CIData. The number and placement of the corners found then choose the blend: a
// plain copy, an edge, the full quad, a triangle or a diagonal. Each blend multiplies a positional
// weight by the match weight, so a poorer match counts for less at the same distance. The two use
// flags decide which triples are read or written; irradiance takes part whatever they say.
template <class F>
void EachTriple(bool dir, bool glossy, F&& f) {
  f(&CIData::mIrrad);
  if (glossy) f(&CIData::mGlossy);
  if (dir) f(&CIData::mDir);
}

// The point's three colour triples by the datum's member.
float* PointTriple(CRPoint* p, float (CIData::*m)[3]) {
  if (m == &CIData::mIrrad) return p->irradiance;
  if (m == &CIData::mDir) return p->lightDirection;
  return GlossyColour(p);
}
const float* PointTriple(const CRPoint* p, float (CIData::*m)[3]) {
  return PointTriple(const_cast<CRPoint*>(p), m);
}

std::int32_t Floor(float v) { return std::int32_t(v >= 0 ? v : v - 0.999999999f); }

}  // namespace

void CIData::Set(const CRPoint* p, double weight) {
  mWeight = weight;
  EachTriple(mUseDir, mUseGlossy, [&](float (CIData::*m)[3]) { std::copy_n(PointTriple(p, m), 3, this->*m); });
}

// The weight stays behind, and triples whose flag is off keep what the point already had.
void CIData::Get(CRPoint* p) const {
  EachTriple(mUseDir, mUseGlossy, [&](float (CIData::*m)[3]) { std::copy_n(this->*m, 3, PointTriple(p, m)); });
}

// Colours blend by position times own weight, while the resulting weight averages by position
// alone. With own weights 1 and 0.5 and positions 1 and 3, the weight is 2.5 / 4 = 0.625 and the
// colours mix 0.4 to 0.6. wa + wb must not be 0.
void CIData::Interpolate(const CIData& a, double wa, const CIData& b, double wb, CIData* d) {
  d->mWeight = (a.mWeight * wa + b.mWeight * wb) / (wa + wb);
  const float m = float(wa * a.mWeight), o = float(wb * b.mWeight);
  if (m + o == 0) return;
  EachTriple(d->mUseDir, d->mUseGlossy, [&](float (CIData::*t)[3]) {
    for (int k = 0; k < 3; ++k) (d->*t)[k] = ((a.*t)[k] * m + (b.*t)[k] * o) / (m + o);
  });
}

// Position must already be multiplied into each mWeight, as the diagonal case of InterpQuad does.
// A zero sum leaves the point untouched.
void CIData::Interpolate(const CIData& a, const CIData& b, CRPoint* out) {
  const float wa = float(a.mWeight), wb = float(b.mWeight), l = wa + wb;
  if (l == 0) return;
  EachTriple(b.mUseDir, a.mUseGlossy, [&](float (CIData::*t)[3]) {
    float* o = PointTriple(out, t);
    for (int k = 0; k < 3; ++k) o[k] = ((a.*t)[k] * wa + (b.*t)[k] * wb) / l;
  });
}

void CIData::Interpolate(const CIData& a, double wa, const CIData& b, double wb, const CIData& c, double wc,
                         CRPoint* out) {
  // Dividing by the sum renormalises, since the match weights make the products add up to
  // something other than 1.
  const double r = wa * a.mWeight + wb * b.mWeight + wc * c.mWeight;
  if (r == 0) return;
  const float t = float(wa * a.mWeight / r), u = float(wb * b.mWeight / r), v = float(wc * c.mWeight / r);
  EachTriple(a.mUseDir, a.mUseGlossy, [&](float (CIData::*m)[3]) {
    float* o = PointTriple(out, m);
    for (int k = 0; k < 3; ++k) o[k] = (a.*m)[k] * t + (b.*m)[k] * u + (c.*m)[k] * v;
  });
}

void CIData::Interpolate(const CRPoint* p, double wa, const CRPoint* q, double wb, CIData* d) {
  d->mWeight = wa + wb;
  if (wa + wb == 0) return;
  EachTriple(d->mUseDir, d->mUseGlossy, [&](float (CIData::*m)[3]) {
    const float* a = PointTriple(p, m);
    const float* b = PointTriple(q, m);
    for (int k = 0; k < 3; ++k) (d->*m)[k] = float((a[k] * wa + b[k] * wb) / (wa + wb));
  });
}

CRPoint* FindBestCopy(const CRPoint* sample, CAPoint* list, const GICellTest* test, CIData* data) {
  if (!IsPointLink(list)) return nullptr;
  // Points computed by rays and points the mesh gave light stand alike.
  double wc = 0.5, wm = 0.5;
  CRPoint* computed = Lookup(sample, list, &wc, test, nullptr, kPointComputed);
  CRPoint* marked = Lookup(sample, list, &wm, test, nullptr, kPointMeshMarked);
  CRPoint* best = computed;
  double weight = wc;
  // On equal weights the computed point wins.
  if (marked && (!computed || wm > wc)) best = marked, weight = wm;
  if (!best) return nullptr;
  data->Set(best, weight);
  return best;
}

bool InterpQuad(CBufferGI* buffer, CRPoint* sample, GICellTest* test, float x, float y, std::int32_t col,
                std::int32_t row, std::int32_t col2, std::int32_t row2, bool useDir, bool useGlossy) {
  CBufferGI& b = *buffer;
  const std::int32_t cx[4] = {col, col2, col2, col}, cy[4] = {row, row, row2, row2};
  CIData d[4] = {{useDir, useGlossy}, {useDir, useGlossy}, {useDir, useGlossy}, {useDir, useGlossy}};
  bool has[4];
  std::int32_t n = 0;
  for (int k = 0; k < 4; ++k) {
    // The lookup takes its cell from the test, so this must be set before each corner is searched.
    test->x = cx[k], test->y = cy[k];
    // A corner outside the grid gets a null list instead of an index out of bounds.
    CAPoint* list = cy[k] >= 0 && cy[k] < std::int32_t(b.mLines.Count()) && cx[k] >= 0 && cx[k] < b.mNumCols
                        ? b.mLines[std::uint32_t(cy[k])][cx[k]]
                        : nullptr;
    has[k] = FindBestCopy(sample, list, test, &d[k]) != nullptr;
    n += has[k];
  }
  if (n == 0) return false;
  if (n == 1) {
    for (int k = 0; k < 4; ++k)
      if (has[k]) d[k].Get(sample);
    return true;
  }
  const std::int32_t fx = Floor(x), fy = Floor(y);
  CIData L(useDir, useGlossy), T(useDir, useGlossy), R(useDir, useGlossy), B(useDir, useGlossy);
  if (has[0] && has[3]) {
    // In the quad's own first column the row is floored, so shares go by whole rows: rows 4 to 8
    // with y = 5.7 give 3 and 1.
    const float yy = fx == col ? float(fy) : y;
    CIData::Interpolate(d[0], row2 - yy, d[3], yy - row, &L);
    // With just these two corners the edge answers alone, however far the sample lies from it.
    if (fx == col || n == 2) return L.Get(sample), true;
  }
  if (has[0] && has[1]) {
    const float xx = fy == row ? float(fx) : x;
    CIData::Interpolate(d[0], col2 - xx, d[1], xx - col, &T);
    if (fy == row || n == 2) return T.Get(sample), true;
  }
  if (has[1] && has[2]) {
    const float yy = fx == col2 ? float(fy) : y;
    CIData::Interpolate(d[1], row2 - yy, d[2], yy - row, &R);
    if (fx == col2 || n == 2) return R.Get(sample), true;
  }
  if (has[3] && has[2]) {
    const float xx = fy == row2 ? float(fx) : x;
    CIData::Interpolate(d[3], col2 - xx, d[2], xx - col, &B);
    if (fy == row2 || n == 2) return B.Get(sample), true;
  }
  // Four corners mean all four edges were filled above, so both directions can be blended from
  // them.
  if (n == 4) {
    CIData V(useDir, useGlossy), H(useDir, useGlossy);
    CIData::Interpolate(L, col2 - x, R, x - col, &V);
    CIData::Interpolate(T, row2 - y, B, y - row, &H);
    CIData::Interpolate(V, H, sample);
    return true;
  }
  const double dc = col2 - col, dr = row2 - row;
  if (n == 3) {
    const double X = (x - col) / dc, Y = (y - row) / dr, eps = 3e-7;
    struct Case {
      int a, b, c;          // the corners with points, A first
      double wa, wb, wc;    // their weights
      double first, second;
      int dropped;
    };
    // Each case holds the barycentric weights of the triangle left by the missing corner. Without
    // corner 3, X = 0.75 and Y = 0.25 give 0.25, 0.5 and 0.25.
    Case cs{};
    if (!has[3]) cs = {0, 1, 2, 1 - X, X - Y, Y, Y, X - Y, 1};
    else if (!has[2]) cs = {0, 1, 3, 1 - X - Y, X, Y, Y, X, 0};
    else if (!has[1]) cs = {0, 2, 3, 1 - Y, X, Y - X, Y - X, X, 3};
    else cs = {1, 2, 3, 1 - Y, X + Y - 1, 1 - X, 1 - X, X + Y - 1, 2};
    // Together these tests keep all three weights from going below zero, within eps.
    if (cs.first >= -eps && cs.first <= 1 + eps && cs.second >= -eps && cs.first + cs.second <= 1 + eps) {
      CIData::Interpolate(d[cs.a], cs.wa, d[cs.b], cs.wb, d[cs.c], cs.wc, sample);
      return true;
    }
    // Outside the triangle, the corner facing the missing one is dropped too, leaving a diagonal
    // pair.
    has[cs.dropped] = false;
  }
  if (has[0] && has[2]) {
    // Weights are the sample's projection on the diagonal. In a 4 by 2 quad, one column and one
    // row in, they are 14 and 6, so 0.7 and 0.3 for equal matches.
    d[0].mWeight *= float((col2 - x) * dc + (row2 - y) * dr);
    d[2].mWeight *= float((x - col) * dc + (y - row) * dr);
    CIData::Interpolate(d[0], d[2], sample);
  } else {
    d[3].mWeight *= float((col2 - x) * dc + (y - row) * dr);
    d[1].mWeight *= float((x - col) * dc + (row2 - y) * dr);
    CIData::Interpolate(d[3], d[1], sample);
  }
  return true;
}
