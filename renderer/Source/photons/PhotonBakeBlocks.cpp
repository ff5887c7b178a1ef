// Baking a dense group in vertex blocks: points within a quarter radius of a
// block's first point share one gather made there.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/OcTree.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"

namespace {

// Gathers the group's points into blocks, cuts long blocks into shorter ones and bakes the blocks
// in parallel. A block is a chain of points linked through next, and an octree over the blocks'
// first points finds the one a new point belongs to. Grouping and cutting run on one thread and
// must be done before the parallel loop, which takes the number of blocks as fixed. Running out of
// memory raises the abort flag, since the function returns nothing.
constexpr ModuleTag kBakeTag = Atlas::MakeFourCC("PHBK");

// A block is filed under its first point's position.
struct BlockItem {
  CVertexBlock* block;
  // The box is a single point, the position of the block's first point, so the item is filed
  // without any extent.
  void GetBox(COctBox* box) const {
    for (int k = 0; k < 3; ++k) box->min[k] = box->max[k] = float(block->first->pos[k]);
  }
};

// Accepts the first block whose seed lies within q of the point.
struct NearSeed {
  float q2;
  CVertexBlock* found = nullptr;
  bool Found(const float p[3], BlockItem* item) {
    const double* s = item->block->first->pos;
    float d2 = 0;
    for (int k = 0; k < 3; ++k) d2 += (float(s[k]) - p[k]) * (float(s[k]) - p[k]);
    if (d2 > q2) return false;
    found = item->block;
    return true;
  }
};

}  // namespace

// Cuts the first E points off each block of at least 2E and appends the rest as a new block, which
// the same loop reaches later. With E = 10, a block of 35 ends as 10, 10 and 15. An E of 4 or less
// leaves the blocks alone. False when no block could be allocated.
bool SplitVertexBlocks(CChunkArray<CVertexBlock>& blocks, std::uint32_t E) {
  if (E <= 4) return true;
  for (std::uint32_t i = 0; i < blocks.Count(); ++i) {
    if (blocks[i].count < 2 * E) continue;
    CVertexBlock* rest = blocks.Alloc();
    if (!rest) return false;
    CVertexBlock& b = blocks[i];
    CPoint* p = b.first;
    // Stops at the E-th point. At least E more follow it, so the rest is never empty; its first
    // point has to be read before the link is cut.
    for (std::uint32_t k = 1; k < E; ++k) p = p->next;
    *rest = CVertexBlock{p->next, b.last, b.count - E};
    p->next = nullptr;
    b.last = p;
    b.count = E;
  }
  return true;
}

void BakeVertexBlock(CControlBlock& cb, const float box[6], float q) {
  COcTree<BlockItem> tree(8);
  COctBox octBox;
  for (int k = 0; k < 3; ++k) {
    octBox.min[k] = box[k];
    octBox.max[k] = box[3 + k];
  }
  tree.SetBox(octBox);
  CChunkArray<CVertexBlock> blocks;
  CChunkArray<BlockItem> items;
  auto fail = [&]() {
    UEMemoryError(kBakeTag, -2, 24, nullptr);
    UESetAborted(true);
  };
  for (std::uint32_t k = 0; k < cb.mPoint.Count(); ++k) {
    CPoint* p = &cb.mPoint[k];
    CPointData* d = p->data;
    *d = CPointData{{0, 0, 0}, {0, 0, 0}, d->out, 1.0f, 1.0f};
    *d->out = CPointOut{};
    p->next = nullptr;
    const float f[3] = {float(p->pos[0]), float(p->pos[1]), float(p->pos[2])};
    NearSeed near{q * q};
    bool inside = true;
    // Written as a negated test so that a coordinate that is not a number counts as outside. Such
    // points skip the lookup and start a block of their own.
    for (int a = 0; a < 3; ++a)
      if (!(f[a] >= box[a] && f[a] <= box[3 + a])) inside = false;
    if (inside) tree.Lookup(f, near);
    if (near.found) {
      near.found->last->next = p;
      near.found->last = p;
      ++near.found->count;
      continue;
    }
    CVertexBlock* b = blocks.Alloc();
    BlockItem* item = b ? items.Alloc() : nullptr;
    if (!item) return fail();
    *b = CVertexBlock{p, p, 1};
    item->block = b;
    tree.AddPoint(item);  // a block the tree cannot file is still baked, only not found again
  }
  const std::uint32_t threads = static_cast<std::uint32_t>(std::max(1, RendererPreferences().threadCount));
  // Aims at sixteen pieces per thread, so that one long block does not hold up the end of the
  // loop. With 6400 points and 8 threads E is 50, and blocks of 100 or more are cut.
  if (!SplitVertexBlocks(blocks, cb.mPoint.Count() / (threads * 16))) return fail();

  std::atomic<std::uint64_t> done{0};
  std::uint64_t reported = 0;
  const std::int64_t n = blocks.Count();
#pragma omp parallel for schedule(dynamic, 2)
  for (std::int64_t i = 0; i < n; ++i) {
    // A parallel loop cannot be left early, so after an abort the remaining turns are passed over.
    if (UEAborted()) continue;
    CVertexBlock& b = blocks[std::uint32_t(i)];
    const std::uint32_t t = static_cast<std::uint32_t>(omp_get_thread_num());
    if (b.count == 1) {
      BakeAt(cb, b.first->pos, b.first->normal, b.first->data, t);
      done += 1;
    } else {
      thePhotonManager.CalcBakeMulti(cb.mMapEntry, b.first, t);
      done += b.count;
    }
    // Only thread 0 touches the progress counter and reported, so neither needs a lock; done is
    // atomic because all threads add to it.
    if (t == 0 && cb.mProgress) {
      const std::uint64_t now = done.load();
      if (now >= reported + 10) {
        cb.mProgress->current += now - reported;
        reported = now;
        ProgressTick(cb.mProgress);
      }
    }
  }
}
