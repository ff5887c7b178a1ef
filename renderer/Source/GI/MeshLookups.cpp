// Acceptance of mesh edges and computed points as neighbours of a sample:
// the same layer of the quad cell, a join factor, and distance.
#include "renderer/Source/GI/MeshLookups.h"

#include <algorithm>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadPoint.h"

namespace {

// Filters the candidates an octree query offers for one sample and keeps the best: the two nearest
// edges, or the 32 points with the largest weight per distance. Each candidate must pass the layer
// test against the global buffer and a join factor, with a stricter limit where the layer test
// gives 0. Both callbacks return false even after storing a hit, so the results are read from the
// lookup's fields afterwards.
std::int32_t LayerTest(const CSPoint& sample, const CSPoint& other, std::int32_t maxCol, std::int32_t maxRow,
                       std::int32_t quadSize) {
  return SameLayerInCell(&theBufferGI, sample.mRPoint, sample.x, sample.y, other.mRPoint, other.x, other.y, maxCol,
                         maxRow, quadSize);
}

}  // namespace

double JoinFactor(const CRPoint* a, const CRPoint* b) {
  const double j = JoinWeight(a, b);
  return j < 0.5 ? 0 : (j - 0.5) * 2;
}

bool CREdgeLookup::Found(const float*, CREdge* edge) {
  ++mNumTested;
  double t = 0;
  const double d = mCntr->Distance2(*edge, &t);
  // mMaxRE holds the second-best distance, initially 1000, so an edge that cannot enter either
  // slot is dropped before the costlier tests.
  if (d < 0 || !(d < mMaxRE.distance)) return false;
  const std::int32_t l0 = LayerTest(*mCntr, edge->sp0, mMaxCol, mMaxRow, mQuadSize);
  if (l0 < 0) return false;
  std::int32_t l1 = 1;
  if (l0 == 0) {
    l1 = LayerTest(*mCntr, edge->sp1, mMaxCol, mMaxRow, mQuadSize);
    if (l1 < 0) return false;
  }
  // When both ends give layer 0, each factor must exceed 0.5, which is a join weight above 0.75.
  const double b = l0 == 0 && l1 == 0 ? 0.5 : 0;
  const double f0 = JoinFactor(mCntr->mRPoint, edge->sp0.mRPoint);
  if (f0 <= b) return false;
  const double f1 = JoinFactor(mCntr->mRPoint, edge->sp1.mRPoint);
  if (f1 <= b) return false;
  const CREdgeHit hit{d, edge, t, f0, f1};
  // With 3 and 5 held, a hit at 2 leaves 2 and 3, and a hit at 4 leaves 3 and 4.
  if (d < mMinRE.distance) {
    mMaxRE = mMinRE;
    mMinRE = hit;
  } else {
    mMaxRE = hit;
  }
  return false;
}

bool CPointLookup::Found(const float*, CSPoint* candidate) {
  double distance = mCntr->Distance2(*candidate);
  const std::int32_t layer = LayerTest(*mCntr, *candidate, mMaxCol, mMaxRow, mQuadSize);
  if (layer < 0) return false;
  const double f = JoinFactor(mCntr->mRPoint, candidate->mRPoint);
  if (f <= (layer == 0 ? 0.5 : 0)) return false;
  const double relRad = RelOctRadius(candidate->mRPoint, mCntr->mRPoint->position);
  if (relRad > 1) return false;
  // The floor keeps Ratio from dividing by zero when the candidate lies on the sample.
  distance = std::max(distance, 1e-8);
  const CPointHit hit{distance, *candidate, f, (1 - relRad) * f};
  if (mNumHits < kPointHits) {
    mHits[mNumHits++] = hit;
    return false;
  }
  const auto larger = [](const CPointHit& a, const CPointHit& b) { return a.Ratio() > b.Ratio(); };
  // The sort waits until a candidate arrives with the array full; from then on each insertion
  // keeps the order.
  if (!mSorted) {
    std::sort(mHits, mHits + kPointHits, larger);
    mSorted = true;
  }
  const double r = hit.Ratio();
  if (mHits[kPointHits - 1].Ratio() > r) return false;
  // Finds the first entry whose ratio is not above the new one. The shift below drops the last
  // entry, the smallest, to make room.
  CPointHit* at = std::partition_point(mHits, mHits + kPointHits, [r](const CPointHit& e) { return e.Ratio() > r; });
  std::move_backward(at, mHits + kPointHits - 1, mHits + kPointHits);
  *at = hit;
  return false;
}
