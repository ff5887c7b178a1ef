#pragma once
// The neighbours an uncovered sample takes its light from: the two nearest
// acceptable open mesh edges and the best 32 acceptable computed points,
// collected while an octree query walks the tree.
#include <cstdint>

#include "renderer/Source/GI/QuadMesh.h"

struct CREdgeHit {
  double distance = 1000;
  CREdge* edge = nullptr;
  double t = 0;  // weight of sp0 at the foot
  double f0 = 0, f1 = 0;
};

struct CREdgeLookup {
  const CSPoint* mCntr;
  std::int32_t mMaxCol, mMaxRow, mQuadSize;
  CREdgeHit mMinRE, mMaxRE;
  std::int32_t mNumTested = 0;

  CREdgeLookup(const CSPoint* sample, std::int32_t maxCol, std::int32_t maxRow, std::int32_t quadSize)
      : mCntr(sample), mMaxCol(maxCol), mMaxRow(maxRow), mQuadSize(quadSize) {}
  // Files the edge when it is acceptable; never ends the query.
  bool Found(const float* query, CREdge* edge);
};

struct CPointHit {
  double distance = 1000;
  CSPoint candidate;
  double factor = 0, w = 0;
  double Ratio() const { return w / distance; }
};

constexpr std::uint32_t kPointHits = 32;

struct CPointLookup {
  const CSPoint* mCntr;
  std::int32_t mMaxCol, mMaxRow, mQuadSize;
  CPointHit mHits[kPointHits];
  std::uint32_t mNumHits = 0;
  bool mSorted = false;  // then by w / distance, largest first

  CPointLookup(const CSPoint* sample, std::int32_t maxCol, std::int32_t maxRow, std::int32_t quadSize)
      : mCntr(sample), mMaxCol(maxCol), mMaxRow(maxRow), mQuadSize(quadSize) {}
  bool Found(const float* query, CSPoint* candidate);
};

// The join weight of two points as a factor: 0 below 0.5, else (w - 0.5) 2.
double JoinFactor(const CRPoint* a, const CRPoint* b);
