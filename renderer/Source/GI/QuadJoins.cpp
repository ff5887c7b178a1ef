// Layer joins across quads: points on the sides shared with neighbouring
// quads already built, and in the border over them, that lie in one layer
// of such a neighbour are tied by a join record so that they end in one
// layer here too.
#include <algorithm>
#include <functional>

#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadLayers.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/ThreadGI.h"

namespace {

struct JoinDirection {
  std::uint8_t bit;
  std::int32_t dx, dy;
};
constexpr JoinDirection kDirections[8] = {{0x01, -1, -1}, {0x20, 0, -1}, {0x02, 1, -1}, {0x40, 1, 0},
                                          {0x04, 1, 1},   {0x80, 0, 1},  {0x08, -1, 1}, {0x10, -1, 0}};

// Moves the points that satisfy the test to the front; their number.
std::uint32_t Partition(CTPoint** points, std::uint32_t n, const std::function<bool(const CTPoint*)>& test) {
  std::uint32_t front = 0;
  for (std::uint32_t i = 0; i < n; ++i)
    if (test(points[i])) std::swap(points[front++], points[i]);
  return front;
}

bool FacetLess(const CTPoint* a, const CTPoint* b) { return std::less<>()(a->GetFacet(), b->GetFacet()); }
// Join records all come from the builder's one array, so their addresses
// are their places in it: the order of their making.
bool JoinLess(const CJoinInfo* a, const CJoinInfo* b) { return std::less<>()(a, b); }
// By facet group (the groups' places follow the points, see FacetGroups),
// then by join record.
bool FacetJoinLess(const CTPoint* a, const CTPoint* b) {
  if (a->mFacetIdx != b->mFacetIdx) return a->mFacetIdx < b->mFacetIdx;
  return JoinLess(a->mJoinInfo, b->mJoinInfo);
}

}  // namespace

void CQuadBuilder::CalcJMask(CTPoint* p) const {
  const std::int32_t x = std::int32_t(p->x), y = std::int32_t(p->y);
  const std::int32_t qx = mQuadX, qy = mQuadY, qx1 = mQuadX + mSize, qy1 = mQuadY + mSize;
  const bool left = x <= qx, right = x >= qx1, top = y <= qy, bottom = y >= qy1;
  const bool midX = x >= qx && x <= qx1, midY = y >= qy && y <= qy1;
  std::uint8_t m = 0;
  if (left && top) m |= 0x01;
  if (midX && top) m |= 0x20;
  if (right && top) m |= 0x02;
  if (right && midY) m |= 0x40;
  if (right && bottom) m |= 0x04;
  if (midX && bottom) m |= 0x80;
  if (left && bottom) m |= 0x08;
  if (left && midY) m |= 0x10;
  p->mJoinMask = m;
}

// The facet groups follow the points: a group takes the place of its
// facet's first point, and its points keep their order.  Facets are only
// compared for identity, so the layers do not follow where the facets
// happen to lie in memory.
void CQuadBuilder::FacetGroups() {
  struct Entry {
    const Facet* facet;
    std::uint32_t place, first;
  };
  const std::uint32_t n = mNumInPt;
  auto* e = static_cast<Entry*>(mPool->Alloc(std::size_t(n) * sizeof(Entry)));
  auto** copy = e ? static_cast<CTPoint**>(mPool->Alloc(std::size_t(n) * sizeof(CTPoint*))) : nullptr;
  if (copy) {
    for (std::uint32_t i = 0; i < n; ++i) {
      e[i] = Entry{mPtArray[i]->GetFacet(), i, 0};
      copy[i] = mPtArray[i];
    }
    std::sort(e, e + n, [](const Entry& a, const Entry& b) {
      return a.facet != b.facet ? std::less<>()(a.facet, b.facet) : a.place < b.place;
    });
    for (std::uint32_t i = 0; i < n; ++i) e[i].first = i && e[i].facet == e[i - 1].facet ? e[i - 1].first : e[i].place;
    std::sort(e, e + n, [](const Entry& a, const Entry& b) {
      return a.first != b.first ? a.first < b.first : a.place < b.place;
    });
    for (std::uint32_t i = 0; i < n; ++i) mPtArray[i] = copy[e[i].place];
  } else {
    // Without room for the keys the groups still form, in facet order.
    std::sort(mPtArray, mPtArray + n, FacetLess);
  }
  std::uint32_t first = 0;
  for (std::uint32_t i = 0; i < mNumInPt; ++i) {
    if (mPtArray[i]->GetFacet() != mPtArray[first]->GetFacet()) first = i;
    mPtArray[i]->mFacetIdx = first;
  }
}

bool CQuadBuilder::BuildJoins() {
  for (std::uint32_t i = 0; i < mNumInPt; ++i) CalcJMask(mPtArray[i]);
  const std::uint32_t count =
      Partition(mPtArray, mNumInPt, [](const CTPoint* p) { return p->mRPoint->layers != 0; });
  if (count == 0) {
    FacetGroups();
    return true;
  }
  mJoinInfos = static_cast<CJoinInfo*>(mPool->Alloc(count * sizeof(CJoinInfo)));
  if (!mJoinInfos) return false;
  mNumJoinInfos = 0;
  for (const JoinDirection& d : kDirections) {
    std::uint32_t j = Partition(mPtArray, count, [&](const CTPoint* p) { return (p->mJoinMask & d.bit) != 0; });
    if (j == 0) continue;
    GICellTest neighbour;
    for (std::uint32_t k = 0; k < j;) {
      CTPoint* p = mPtArray[k];
      neighbour.Init(std::int32_t(p->x), std::int32_t(p->y), mQuadX + d.dx * mSize, mQuadY + d.dy * mSize, mSize);
      p->mTIndex = neighbour.GetLayer(p->mRPoint);
      if (p->mTIndex != 0) {
        ++k;
        continue;
      }
      p->mJoinMask &= std::uint8_t(~d.bit);
      std::swap(mPtArray[k], mPtArray[j - 1]);
      --j;
    }
    if (j == 0) continue;
    std::sort(mPtArray, mPtArray + j, [](const CTPoint* a, const CTPoint* b) {
      if (a->mTIndex != b->mTIndex) return a->mTIndex < b->mTIndex;
      return JoinLess(a->mJoinInfo, b->mJoinInfo);
    });
    for (std::uint32_t k = 0; k < j; ++k) {
      CTPoint* P = mPtArray[k];
      const CTPoint* Q = k ? mPtArray[k - 1] : nullptr;
      if (Q && P->mTIndex == Q->mTIndex) {
        CJoinInfo* J = Q->mJoinInfo;
        if (CJoinInfo* K = P->mJoinInfo) {
          if (K != J && !(K->mDirMask & J->mDirMask)) P->MergeJoinInfo(J);
        } else {
          P->SetJoinInfo(J);
        }
      } else if (!P->mJoinInfo) {
        CJoinInfo* record = &mJoinInfos[mNumJoinInfos++];
        *record = CJoinInfo{nullptr, 0};
        P->SetJoinInfo(record);
      }
      P->mJoinInfo->mDirMask |= d.bit;
    }
  }
  auto** joined = static_cast<CTPoint**>(mPool->Alloc(count * sizeof(CTPoint*)));
  if (!joined) return false;
  std::copy(mPtArray, mPtArray + count, joined);
  FacetGroups();
  if (!UnionJoins(joined, count)) return false;
  // A point of the joined set left without a record opens no joined layer;
  // the plain scan layers it.
  const std::uint32_t withRecord = Partition(joined, count, [](const CTPoint* p) { return p->mJoinInfo != nullptr; });
  std::sort(joined, joined + withRecord,
            [](const CTPoint* a, const CTPoint* b) { return JoinLess(a->mJoinInfo, b->mJoinInfo); });
  std::uint32_t i = 0;
  for (;;) {
    while (i < withRecord && joined[i]->mLayer) ++i;
    if (i == withRecord) break;
    const CJoinInfo* run = joined[i]->mJoinInfo;
    if (!StartLayer(joined[i])) return false;
    for (; i < withRecord; ++i) {
      CTPoint* e = joined[i];
      if (e->mLayer) continue;
      if (e->mJoinInfo != run) break;
      const CTPoint* head = CellOf(e);
      if (!(head && head->mLayer == mLayer) && !AddFacet(e)) return false;
    }
    if (!FinishLayer()) return false;
  }
  return true;
}

bool CQuadBuilder::UnionJoins(CTPoint** points, std::uint32_t count) {
  count = Partition(points, count, [](const CTPoint* p) { return p->mJoinInfo != nullptr; });
  std::sort(points, points + count, FacetJoinLess);
  if (count <= 1) return true;
  struct Run {
    std::uint32_t first, end;
    bool merged;
  };
  std::uint32_t runs = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (i == 0 || points[i]->GetFacet() != points[i - 1]->GetFacet() ||
        points[i]->mJoinInfo != points[i - 1]->mJoinInfo)
      ++runs;
  if (runs <= 1) return true;
  auto* table = static_cast<Run*>(mPool->Alloc(runs * sizeof(Run)));
  if (!table) return false;
  std::uint32_t r = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (i == 0 || points[i]->GetFacet() != points[i - 1]->GetFacet() ||
        points[i]->mJoinInfo != points[i - 1]->mJoinInfo) {
      if (r) table[r - 1].end = i;
      table[r++] = Run{i, count, false};
    }
  for (std::uint32_t seed = 0;;) {
    std::int64_t next = -1;
    const CTPoint* s = points[table[seed].first];
    for (std::uint32_t l = seed + 1; l < runs; ++l) {
      const CTPoint* v = points[table[l].first];
      if (v->GetFacet() != s->GetFacet()) {
        if (next < 0) next = l;
        break;
      }
      if (table[l].merged) continue;
      CJoinInfo* S = s->mJoinInfo;
      CJoinInfo* R = v->mJoinInfo;
      if (S != R && !(S->mDirMask & R->mDirMask)) {
        S->mDirMask |= R->mDirMask;
        table[l].merged = true;
        for (CTPoint *m = R->mHead, *after; m; m = after) {
          after = m->mJoinNext;
          m->SetJoinInfo(S);
        }
      } else if (next < 0) {
        next = l;
      }
    }
    if (next < 0) break;
    seed = std::uint32_t(next);
  }
  for (std::uint32_t k = 0; k < runs; ++k) {
    CTPoint* v = points[table[k].first];
    for (std::uint32_t i = v->mFacetIdx; i < mNumInPt && mPtArray[i]->GetFacet() == v->GetFacet(); ++i)
      if (!mPtArray[i]->mJoinInfo) mPtArray[i]->SetJoinInfo(v->mJoinInfo);
  }
  return true;
}
