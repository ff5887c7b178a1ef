// Growing, merging and numbering the layers of a quad, and regrouping a
// quad's points by the layer numbers stored in them.
#include "renderer/Source/GI/QuadLayers.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/ThreadGI.h"

namespace {

// Gathers points into a table of cells, splits them into layers and writes each layer's number
// into its points. AddPoint must have filled the cells before BuildQuad runs; BuildQuad floods one
// layer at a time from a cell's first point, merges layers and numbers the result from 1. The head
// of a cell's list carries the flood's state: once its mLayer is set the cell is taken, and
// OutputLayer unlinks that point so that the next one can seed or join a later layer. CQuadLayout
// goes the other way and rebuilds layers from the stored numbers. Both allocate from a scratch
// pool and report failure as false.
std::int32_t PassId(const CTPoint* p) { return std::int32_t(p->mRPoint->flags & 0xFF); }

// Bit of the step from a cell to its neighbour at (dx, dy).
std::int32_t MaskFlag(std::int32_t dx, std::int32_t dy) {
  // Opposite steps have bits that add up to 7: (1, 0) gives 3 and (-1, 0) gives 4. The centre's -1
  // must not reach a shift, so ScanNeighbor skips the cell itself.
  static constexpr std::int8_t bits[3][3] = {{7, 6, 5}, {4, -1, 3}, {2, 1, 0}};  // [dy + 1][dx + 1]
  return bits[dy + 1][dx + 1];
}

void PushFront(CTPoint*& head, CTPoint* p) {
  p->prev = nullptr;
  p->next = head;
  if (head) head->prev = p;
  head = p;
}

CTPoint* Tail(CTPoint* p) {
  while (p && p->next) p = p->next;
  return p;
}

template <class F>
void ForEachPoint(const CQuadLayer* l, F&& f) {
  for (CTPoint *p = l->intrPts, *n; p; p = n) {
    // The successor is read before the call, so a callback may relink the point it is given.
    n = p->next;
    f(p);
  }
  for (CTPoint *p = l->calcPts, *n; p; p = n) {
    n = p->next;
    f(p);
  }
}

}  // namespace

CQuadBuilder::CQuadBuilder(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t quadX,
                           std::int32_t quadY, std::int32_t size, CScratchGI* pool)
    : mRow(y1 - y0 + 1), mCol(x1 - x0 + 1), mSize(size), mQuadX(quadX), mQuadY(quadY), mX0(x0), mY0(y0),
      mPool(pool) {}

std::int32_t CQuadBuilder::GridX(const CTPoint* p) const { return std::int32_t(p->x) - mX0; }
std::int32_t CQuadBuilder::GridY(const CTPoint* p) const { return std::int32_t(p->y) - mY0; }
CTPoint*& CQuadBuilder::CellOf(const CTPoint* p) { return At(GridX(p), GridY(p)); }

bool CQuadBuilder::InQuad(const CTPoint* p) const {
  const std::int32_t x = std::int32_t(p->x), y = std::int32_t(p->y);
  // Both ends count: a quad at 8 with size 4 holds columns 8 to 12, and its last column is the
  // first of the next quad.
  return x >= mQuadX && x <= mQuadX + mSize && y >= mQuadY && y <= mQuadY + mSize;
}

bool CQuadBuilder::AddPoint(CTPoint* p) {
  if (!mCells) {
    const std::uint64_t n = std::uint64_t(mRow) * std::uint64_t(mCol);
    // The byte count is formed in 64 bits and checked before it is narrowed to the 32 bits that
    // Alloc is given.
    if (mRow <= 0 || mCol <= 0 || n * sizeof(CTPoint*) > UINT32_MAX - 16) return false;
    mCells = static_cast<CTPoint**>(mPool->Alloc(std::uint32_t(n * sizeof(CTPoint*))));
    // One byte per cell, rounded up to a multiple of 4, so 9 cells take 12 bytes. The bytes stay
    // unset here, since StartLayer clears them before a flood reads them.
    mMask = mCells ? static_cast<std::uint8_t*>(mPool->Alloc(std::uint32_t((n + 3) & ~std::uint64_t(3)))) : nullptr;
    if (!mMask) return false;
    std::fill(mCells, mCells + n, nullptr);
  }
  const std::int32_t gx = GridX(p), gy = GridY(p);
  // A point outside the region is refused with the same false as a failed allocation.
  if (gx < 0 || gx >= mCol || gy < 0 || gy >= mRow) return false;
  p->mLayer = nullptr;
  p->next = nullptr;
  CTPoint*& head = At(gx, gy);
  p->prev = Tail(head);
  if (p->prev)
    p->prev->next = p;
  else
    head = p;
  ++mNumInPt;
  return true;
}

void CQuadBuilder::RemoveFromCell(CTPoint* p) { UnlinkTPoint(CellOf(p), p); }

// The flood looks only at a cell's head to see whether the cell is taken, so a point must stand in
// front before it gets its layer.
void CQuadBuilder::MoveToFront(CTPoint* p) {
  CTPoint*& head = CellOf(p);
  if (head == p) return;
  RemoveFromCell(p);
  PushFront(head, p);
}

void CQuadBuilder::UpdateBounds(const CTPoint* p) {
  const std::int32_t gx = GridX(p), gy = GridY(p);
  mMinX = std::min(mMinX, gx), mMaxX = std::max(mMaxX, gx);
  mMinY = std::min(mMinY, gy), mMaxY = std::max(mMaxY, gy);
}

// The new layer goes to the front of the list, so mLayer is the one being grown until the next
// call.
bool CQuadBuilder::AddNewLayer() {
  auto* l = static_cast<CQuadLayer*>(mPool->Alloc(sizeof(CQuadLayer)));
  if (!l) return false;
  *l = CQuadLayer{nullptr, mLayer, nullptr, nullptr, 0, 0, -1};
  if (mLayer) mLayer->prev = l;
  mLayer = l;
  return true;
}

void CQuadBuilder::ClearMask() { std::memset(mMask, 0, std::size_t(mRow) * std::size_t(mCol)); }

bool CQuadBuilder::Enqueue(CTPoint* p) {
  // ScanNeighbor hands its nodes back to this free list, so the pool grows with the longest queue
  // and not with the number of points queued.
  QueueNode* n = mQueueFree;
  if (n)
    mQueueFree = n->next;
  else if (!(n = static_cast<QueueNode*>(mPool->Alloc(sizeof(QueueNode)))))
    return false;
  *n = QueueNode{nullptr, p};
  if (mQueueTail)
    mQueueTail->next = n;
  else
    mQueueHead = n;
  mQueueTail = n;
  return true;
}

bool CQuadBuilder::StartLayer(CTPoint* seed) {
  if (!AddNewLayer()) return false;
  // The bounds shrink to the seed and UpdateBounds widens them again; OutputLayer visits just this
  // rectangle. The mask bits hold for one layer only, so they are cleared as well.
  mMinX = mMaxX = GridX(seed);
  mMinY = mMaxY = GridY(seed);
  ClearMask();
  // Nodes of a queue left by a failure go back to the free list.
  while (mQueueHead) {
    QueueNode* n = mQueueHead;
    mQueueHead = n->next;
    n->next = mQueueFree;
    mQueueFree = n;
  }
  mQueueTail = nullptr;
  return true;
}

bool CQuadBuilder::AddFacet(CTPoint* p) {
  // This relies on mPtArray keeping the points of a facet group side by side, with mFacetIdx as
  // the position of the group's first point.
  for (std::uint32_t i = p->mFacetIdx; i < mNumInPt && mPtArray[i]->mFacetIdx == p->mFacetIdx; ++i) {
    CTPoint* q = mPtArray[i];
    if (q->mLayer) continue;
    const CTPoint* head = CellOf(q);
    // A head with a layer means the cell is taken, which keeps a layer to one point per cell.
    if (head && head->mLayer) continue;
    // Other members of the group must join p directly; p itself has been chosen by the caller and
    // is exempt.
    if (q != p && JoinWeight(p->mRPoint, q->mRPoint) == 0) continue;
    MoveToFront(q);
    q->mLayer = mLayer;
    if (!q->mJoinInfo && p->mJoinInfo) q->SetJoinInfo(p->mJoinInfo);
    if (!Enqueue(q)) return false;
    UpdateBounds(q);
  }
  return true;
}

bool CQuadBuilder::ScanNeighbor() {
  QueueNode* node = mQueueHead;
  // False stands for an empty queue as well as for failed memory; FinishLayer checks the queue
  // first, so there it can only mean the latter.
  if (!node) return false;
  mQueueHead = node->next;
  if (!mQueueHead) mQueueTail = nullptr;
  node->next = mQueueFree;
  mQueueFree = node;
  CTPoint* c = node->point;
  const std::int32_t cx = GridX(c), cy = GridY(c);
  for (std::int32_t nx = std::max(cx - 1, 0); nx <= std::min(cx + 1, mCol - 1); ++nx)
    for (std::int32_t ny = std::max(cy - 1, 0); ny <= std::min(cy + 1, mRow - 1); ++ny) {
      if (nx == cx && ny == cy) continue;
      CTPoint* head = At(nx, ny);
      if (!head || head->mLayer == mLayer) continue;
      const std::int32_t dx = nx - cx, dy = ny - cy;
      const std::uint8_t bit = std::uint8_t(1u << MaskFlag(dx, dy));
      // Each pair of neighbouring cells is tried once per layer. Going from (2, 2) to (3, 2) sets
      // bit 3 in (3, 2) and bit 4 in (2, 2), so a later scan from (3, 2) finds the way back
      // already marked.
      if (Mask(nx, ny) & bit) continue;
      Mask(nx, ny) |= bit;
      Mask(cx, cy) |= std::uint8_t(1u << MaskFlag(-dx, -dy));
      if (head->mLayer) continue;
      CTPoint* b = nullptr;
      double best = 0;
      for (CTPoint* q = head; q; q = q->next) {
        if (PassId(q) != PassId(c)) continue;
        const double w = JoinWeight(c->mRPoint, q->mRPoint);
        // As best starts at 0 and the test is strict, a point of weight 0 is not taken, and among
        // equals the first in the cell wins.
        if (w > best) best = w, b = q;
      }
      if (!b) continue;
      MoveToFront(b);
      if (CJoinInfo* J = c->mJoinInfo) {
        if (CJoinInfo* K = b->mJoinInfo) {
          // Records that share a direction bit cannot meet in one layer. Masks 01 and 10 combine
          // to 11, while 01 and 11 share a bit and b is left for another layer.
          if (J->mDirMask & K->mDirMask) continue;
          J->mDirMask |= K->mDirMask;
          for (CTPoint *m = K->mHead, *next; m; m = next) {
            // Read before SetJoinInfo puts m under another record, so the walk does not depend on
            // what becomes of the chain.
            next = m->mJoinNext;
            if (m->mLayer) continue;
            m->SetJoinInfo(J);
            const CTPoint* mh = CellOf(m);
            if (!(mh && mh->mLayer) && !AddFacet(m)) return false;
          }
          continue;
        }
        b->SetJoinInfo(J);
      }
      if (!AddFacet(b)) return false;
    }
  return true;
}

void CQuadBuilder::OutputLayer() {
  for (std::int32_t x = mMinX; x <= mMaxX; ++x)
    for (std::int32_t y = mMinY; y <= mMaxY; ++y) {
      CTPoint* p = At(x, y);
      if (!p || p->mLayer != mLayer) continue;
      // The first point output decides the pass id of the layer, by which MergeLayers sorts.
      if (mLayer->NumPt() == 0) mLayer->passId = PassId(p);
      // Unlinking uncovers the next point of the cell, which BuildQuad finds when it looks at the
      // cell again.
      RemoveFromCell(p);
      if (p->mRPoint->flags & kPointComputed) {
        PushFront(mLayer->calcPts, p);
        ++mLayer->numCalc;
      } else {
        PushFront(mLayer->intrPts, p);
        ++mLayer->numIntr;
      }
    }
}

bool CQuadBuilder::FinishLayer() {
  while (mQueueHead)
    if (!ScanNeighbor()) return false;
  OutputLayer();
  return true;
}

bool CQuadBuilder::ExecLayer(CTPoint* seed) {
  if (!StartLayer(seed) || !AddFacet(seed)) return false;
  return FinishLayer();
}

void CQuadBuilder::PutLayer2Tbl(CQuadLayer* l) {
  // Once the flood has emptied the cells, the table serves as a map from cell to point for one
  // layer, which MergeTest uses to find overlaps.
  ForEachPoint(l, [&](CTPoint* p) { CellOf(p) = p; });
}

bool CQuadBuilder::MergeTest(CQuadLayer* m, CQuadLayer* l) {
  const CTPoint* rm = m->Representative();
  const CTPoint* rl = l->Representative();
  if (rm->Group() != rl->Group()) return false;
  if (rm->mJoinInfo && rl->mJoinInfo && rm->mJoinInfo != rl->mJoinInfo &&
      (rm->mJoinInfo->mDirMask & rl->mJoinInfo->mDirMask))
    return false;
  bool overlap = false;
  ForEachPoint(m, [&](CTPoint* p) {
    CTPoint*& entry = CellOf(p);
    // Two layers with a point in the same cell cannot merge. Entries left by m do no harm after a
    // refusal, as their mLayer is not l; after a merge Append relabels them, so the table already
    // shows the grown layer.
    if (entry && entry->mLayer == l) overlap = true;
    if (!overlap) entry = p;
  });
  if (overlap) return false;
  std::uint32_t n = 0;
  auto copy = [&](CTPoint* list) {
    // mPtArray is reused as work space and loses the facet order that AddFacet needs, so no layer
    // may be grown after the first merge test.
    for (CTPoint* p = list; p && n < mNumInPt; p = p->next) mPtArray[n++] = p;
  };
  copy(m->calcPts), copy(m->intrPts), copy(l->calcPts), copy(l->intrPts);
  if (n < 2) return false;
  std::sort(mPtArray, mPtArray + n, [](const CTPoint* a, const CTPoint* b) {
    const std::int32_t ax = std::int32_t(a->x), bx = std::int32_t(b->x);
    return ax != bx ? ax < bx : std::int32_t(a->y) < std::int32_t(b->y);
  });
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    const CTPoint* a = mPtArray[i];
    std::int64_t D = std::int64_t(mRow) * mRow + std::int64_t(mCol) * mCol;
    double W = 0;
    const CTPoint* candidate = nullptr;
    for (std::uint32_t j = i + 1; j < n; ++j) {
      const CTPoint* b = mPtArray[j];
      const std::int64_t dx = std::int32_t(b->x) - std::int32_t(a->x);
      // D is a squared distance, yet stopping here loses nothing: for whole numbers dx > D implies
      // dx * dx > D. With D = 25 and dx = 6 the loop goes on, and the test on d2 rejects the
      // point.
      if (dx > D) break;
      if (a->mLayer == b->mLayer) continue;
      const std::int64_t dy = std::int32_t(b->y) - std::int32_t(a->y);
      const std::int64_t d2 = dx * dx + dy * dy;
      if (d2 > D) continue;
      D = d2;
      const double w = JoinWeight(a->mRPoint, b->mRPoint);
      if (w > W) W = w, candidate = b;
    }
    // One pair above 0.5 is enough to join the layers.
    if (candidate && W > 0.5) return true;
  }
  return false;
}

void CQuadBuilder::Append(CQuadLayer* l, CQuadLayer* m) {
  CJoinInfo* J = l->Representative()->mJoinInfo;
  CJoinInfo* K = m->Representative()->mJoinInfo;
  if (J) {
    if (K) J->mDirMask |= K->mDirMask;
    ForEachPoint(m, [&](CTPoint* p) { p->SetJoinInfo(J); });
  } else if (K) {
    ForEachPoint(l, [&](CTPoint* p) { p->SetJoinInfo(K); });
  }
  // The walks over m come before the splice, because afterwards its chains run on into those of l.
  // The caller must then take m off the layer list.
  ForEachPoint(m, [&](CTPoint* p) { p->mLayer = l; });
  l->numCalc += m->numCalc;
  l->numIntr += m->numIntr;
  auto join = [](CTPoint*& front, CTPoint* back) {
    if (CTPoint* t = Tail(front)) {
      t->next = back;
      if (back) back->prev = t;
    } else {
      front = back;
    }
  };
  CTPoint* calc = m->calcPts;
  join(calc, l->calcPts);
  l->calcPts = calc;
  CTPoint* intr = m->intrPts;
  join(intr, l->intrPts);
  l->intrPts = intr;
}

std::int32_t CQuadBuilder::MergeLayers() {
  // Layers of border points alone leave the list.
  for (CQuadLayer *l = mLayer, *next; l; l = next) {
    next = l->next;
    // A single point that is not computed keeps the layer, wherever it lies.
    if (l->numIntr != 0) continue;
    bool inside = false;
    ForEachPoint(l, [&](CTPoint* p) { inside = inside || InQuad(p); });
    if (inside) continue;
    if (l->prev)
      l->prev->next = l->next;
    else
      mLayer = l->next;
    if (l->next) l->next->prev = l->prev;
  }
  std::uint32_t n = 0;
  for (CQuadLayer* l = mLayer; l; l = l->next) ++n;
  if (n < 2) return 0;
  auto** layers = static_cast<CQuadLayer**>(mPool->Alloc(n * sizeof(CQuadLayer*)));
  if (!layers) return -1;
  n = 0;
  for (CQuadLayer* l = mLayer; l; l = l->next) layers[n++] = l;
  // Sorting puts equal pass ids next to each other, so the first merging round can stop at the
  // first layer with another id.
  std::sort(layers, layers + n, [](const CQuadLayer* a, const CQuadLayer* b) { return a->passId < b->passId; });
  for (std::uint32_t i = 0; i < n; ++i) {
    layers[i]->prev = i ? layers[i - 1] : nullptr;
    layers[i]->next = i + 1 < n ? layers[i + 1] : nullptr;
  }
  mLayer = layers[0];
  std::int32_t merges = 0;
  auto remove = [](CQuadLayer* m) {
    m->prev->next = m->next;  // never the head: it follows L
    if (m->next) m->next->prev = m->prev;
  };
  for (CQuadLayer* l = mLayer; l; l = l->next) {
    PutLayer2Tbl(l);
    for (CQuadLayer *m = l->next, *next; m && m->passId == l->passId; m = next) {
      next = m->next;
      if (MergeTest(m, l)) {
        Append(l, m);
        remove(m);
        ++merges;
      }
    }
  }
  for (CQuadLayer* l = mLayer; l; l = l->next) {
    PutLayer2Tbl(l);
    for (CQuadLayer *m = l->next, *next; m; m = next) {
      next = m->next;
      // The second round tries only pairs from different passes, as those of the same pass had
      // their turn. The merged layer keeps the pass id of l.
      if (m->passId != l->passId && MergeTest(m, l)) {
        Append(l, m);
        remove(m);
        ++merges;
      }
    }
  }
  return merges;
}

bool CQuadBuilder::BuildQuad() {
  // Without points the cell table may not exist, so nothing below may run.
  if (mNumInPt == 0) return true;
  mPtArray = static_cast<CTPoint**>(mPool->Alloc(mNumInPt * sizeof(CTPoint*)));
  if (!mPtArray) return false;
  std::uint32_t n = 0;
  for (std::int32_t i = 0; i < mRow * mCol; ++i)
    for (CTPoint* p = mCells[i]; p; p = p->next) mPtArray[n++] = p;
  BuildJoins();  // what it leaves the plain scan layers
  const std::uint32_t cells = std::uint32_t(mRow * mCol);
  while (mScanPos < cells && !mCells[mScanPos]) ++mScanPos;
  while (mScanPos < cells) {
    // The scan position stays where it is, since a run takes just one point out of the seed's
    // cell. A cell with three stacked points can seed up to three layers before the scan moves on.
    if (!ExecLayer(mCells[mScanPos])) return false;
    while (mScanPos < cells && !mCells[mScanPos]) ++mScanPos;
  }
  if (MergeLayers() < 0) return false;
  std::uint16_t number = 1;
  for (CQuadLayer* l = mLayer; l; l = l->next, ++number) {
    bool stored = true;
    ForEachPoint(l, [&](CTPoint* p) {
      GICellTest test;
      test.Init(std::int32_t(p->x), std::int32_t(p->y), mQuadX, mQuadY, mSize);
      // After one failed store the rest of the layer is passed over, and BuildQuad returns false.
      stored = stored && test.SetLayer(p->mRPoint, number);
    });
    if (!stored) return false;
  }
  return true;
}

bool CQuadLayout::AddPoint(CTPoint* p) {
  p->prev = nullptr;
  p->next = mList;
  if (mList) mList->prev = p;
  mList = p;
  return true;
}

bool CQuadLayout::CreateLayers(CQuadLayer** out, std::int32_t quadX, std::int32_t quadY, std::int32_t size) {
  *out = nullptr;
  std::uint32_t n = 0;
  for (CTPoint* p = mList; p; p = p->next) ++n;
  if (n == 0) return true;
  auto** points = static_cast<CTPoint**>(mPool->Alloc(n * sizeof(CTPoint*)));
  if (!points) return false;
  n = 0;
  for (CTPoint *p = mList, *next; p; p = next) {
    next = p->next;
    GICellTest test;
    test.Init(std::int32_t(p->x), std::int32_t(p->y), quadX, quadY, size);
    p->mTIndex = test.GetLayer(p->mRPoint);
    points[n++] = p;
  }
  // The points' links are about to be reused by the layer lists, so the layout gives up its own
  // list and can be filled afresh.
  mList = nullptr;
  std::sort(points, points + n, [](const CTPoint* a, const CTPoint* b) { return a->mTIndex < b->mTIndex; });
  CQuadLayer* layer = nullptr;
  for (std::uint32_t i = 0; i < n; ++i) {
    CTPoint* p = points[i];
    // Each run of equal numbers becomes one layer, pushed to the front: sorted numbers 1, 1, 2
    // give the layer of 2 first and then that of 1.
    if (i == 0 || p->mTIndex != points[i - 1]->mTIndex) {
      layer = static_cast<CQuadLayer*>(mPool->Alloc(sizeof(CQuadLayer)));
      if (!layer) return false;
      *layer = CQuadLayer{nullptr, *out, nullptr, nullptr, 0, 0, -1};
      if (*out) (*out)->prev = layer;
      *out = layer;
    }
    p->mLayer = layer;
    // Neighbouring quads mark their shared points meanwhile.
    if (LoadFlags(p->mRPoint) & kPointComputed) {
      PushFront(layer->calcPts, p);
      ++layer->numCalc;
    } else {
      PushFront(layer->intrPts, p);
      ++layer->numIntr;
    }
  }
  return true;
}
