#pragma once
// A static kd-tree over cache points in left-balanced heap order (slot i
// has children 2i and 2i + 1), built once and then read by many threads.
// It keeps pointers only; each node's split axis goes into the low flag
// byte of its point.  A query record R provides `double Radius() const`
// (the squared search radius, which may shrink) and
// `void Insert(CIPoint*, float squaredDistance)`.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "renderer/Source/GI/IrradiancePoint.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/memory/TVector.h"

class PKdTree {
 public:
  PKdTree() { std::memset(static_cast<void*>(&mDefault), 0, sizeof mDefault); }
  PKdTree(const PKdTree&) = delete;
  PKdTree& operator=(const PKdTree&) = delete;

  // Slots 1 .. n from the source in order; false without memory.
  template <class Source>
  bool Init(const Source& source, std::uint32_t n) {
    mHalf = 0;
    if (mNodes.Capacity() < n + 1) {
      mNodes.Free();
      if (!mNodes.SetCapacity(n + 1)) return false;
    }
    mNodes.Clear();
    mNodes.Append(&mDefault);
    for (std::uint32_t i = 0; i < n; ++i) {
      CIPoint* p = source[i];
      mNodes.Append(p);
      for (int k = 0; k < 3; ++k) {
        mMin[k] = i == 0 ? p->position[k] : std::min(mMin[k], p->position[k]);
        mMax[k] = i == 0 ? p->position[k] : std::max(mMax[k], p->position[k]);
      }
    }
    return true;
  }

  // Reorders the slots into heap order; false (unchanged) without memory.
  bool Balance() {
    mSplitCount = 0;
    const std::uint32_t count = mNodes.Count();
    if (count < 2) return true;
    auto* scratch = static_cast<CIPoint**>(AllocateMemoryBlock(std::uint64_t(count) * sizeof(CIPoint*)));
    if (!scratch) return false;
    std::copy(mNodes.Data(), mNodes.Data() + count, scratch);
    double lo[3], hi[3];
    std::copy(mMin, mMin + 3, lo);
    std::copy(mMax, mMax + 3, hi);
    BalanceSegment(mNodes.Data(), scratch, 1, 1, count - 1, lo, hi);
    ReleaseMemoryBlock(scratch);
    mHalf = std::int32_t((count - 1) >> 1);
    return true;
  }

  template <class R>
  void Lookup(std::uint32_t r, const double q[3], R& record) const {
    if (mNodes.Count() < 2 || r >= mNodes.Count()) return;
    const CIPoint* p = mNodes[r];
    if (std::int32_t(r) <= mHalf) {
      const int axis = p->Low();
      const float d = float(q[axis] - p->position[axis]);
      const std::uint32_t first = d > 0 ? 2 * r + 1 : 2 * r;
      Lookup(first, q, record);
      if (double(d) * d < record.Radius()) Lookup(first ^ 1u, q, record);
    }
    double d2 = 0;
    for (int k = 0; k < 3; ++k) d2 += (p->position[k] - q[k]) * (p->position[k] - q[k]);
    const float f = float(d2);
    if (record.Radius() > f) record.Insert(const_cast<CIPoint*>(p), f);
  }

  void Free() {
    mNodes.Free();
    mHalf = 0;
  }

  std::uint32_t Count() const { return mNodes.Count(); }
  CIPoint* Slot(std::uint32_t i) const { return mNodes[i]; }
  std::int32_t Half() const { return mHalf; }
  std::int32_t SplitCount() const { return mSplitCount; }

  // The heap place of a segment's median (first + offset): exposed for its
  // table of cases.
  static std::uint32_t Median(std::uint32_t first, std::uint32_t last) {
    const std::uint32_t n = last - first + 1;
    std::uint32_t m = 1;
    if (n >= 4) {
      m = 2;
      while (4 * m <= n) m *= 2;
    }
    return n >= 3 * m ? first + 2 * m - 1 : last - m + 1;
  }

 private:
  void BalanceSegment(CIPoint** dst, CIPoint** src, std::uint32_t slot, std::uint32_t first, std::uint32_t last,
                      double lo[3], double hi[3]) {
    const std::uint32_t median = Median(first, last);
    const double ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
    const int axis = ex > ey && ex > ez ? 0 : ez < ey ? 1 : 2;
    ++mSplitCount;
    std::nth_element(src + first, src + median, src + last + 1,
                     [axis](const CIPoint* a, const CIPoint* b) { return a->position[axis] < b->position[axis]; });
    dst[slot] = src[median];
    src[median]->SetLow(std::uint8_t(axis));
    const double split = src[median]->position[axis];
    if (first < median) {
      if (first < median - 1) {
        const double keep = hi[axis];
        hi[axis] = split;
        BalanceSegment(dst, src, 2 * slot, first, median - 1, lo, hi);
        hi[axis] = keep;
      } else {
        dst[2 * slot] = src[first];
      }
    }
    if (median < last) {
      if (median + 1 < last) {
        const double keep = lo[axis];
        lo[axis] = split;
        BalanceSegment(dst, src, 2 * slot + 1, median + 1, last, lo, hi);
        lo[axis] = keep;
      } else {
        dst[2 * slot + 1] = src[last];
      }
    }
  }

  TVector<CIPoint*> mNodes;
  std::int32_t mHalf = 0;
  std::int32_t mSplitCount = 0;
  double mMin[3] = {}, mMax[3] = {};
  CIPoint mDefault;
};
