// The gather pass's side of the GI buffer: every visible sample of the slab
// is filed into the cell of its pixel, merged into the point of its surface
// there or as a new point.  The gather pass shades on one thread, so the
// grid is written without locks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/SecondaryGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"

namespace {

constexpr float kNearlyTransparent = 0.003921569f;  // 1/255
constexpr std::uint32_t kTempBlockMinimum = 65504;
constexpr std::uint32_t kTempHeader = 16;  // next block, block size

// Rounds toward minus infinity, where plain division rounds toward zero. With b = 4, a = -1 gives
// -((1 + 3) / 4) = -1, so a sample just left of the window fails the x < 0 test in Update instead
// of landing in column 0.
std::int32_t FloorDivGI(std::int32_t a, std::int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A coverage record, marked by kPointRemoved, keeps its mask where a full point keeps its
// position, so the flags must be set before the mask is asked for.
std::uint8_t* MaskOf(CAPoint* a) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(a);
  return bytes + ((a->flags & kPointRemoved) ? offsetof(CAPoint, position) : gPointSizes.maskOffset);
}

void Normalise(float n[3]) {
  const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (l > 0)
    for (int k = 0; k < 3; ++k) n[k] /= l;
}

}  // namespace

// Cuts pieces from the newest block. The 64-bit word at offset 8 holds the bytes used in its high
// half and the capacity in its low half. When a piece does not fit, a new block goes to the front
// of the list and the rest of the old one stays unused. Returns null when memory runs out.
void* CBufferGI::AllocTemporary(std::uint32_t size) {
  size = (size + 3) & ~3u;
  if (mTempBlocks) {
    std::uint64_t used = 0, total = 0;
    std::memcpy(&total, mTempBlocks + 8, 8);
    used = total >> 32;
    total &= 0xFFFFFFFFu;
    if (used + size <= total) {
      std::uint64_t word = ((used + size) << 32) | total;
      std::memcpy(mTempBlocks + 8, &word, 8);
      return mTempBlocks + kTempHeader + used;
    }
  }
  const std::uint32_t total = std::max(kTempBlockMinimum, size);
  auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(std::uint64_t(total) + kTempHeader));
  if (!block) return nullptr;
  std::memcpy(block, &mTempBlocks, sizeof mTempBlocks);
  const std::uint64_t word = (std::uint64_t(size) << 32) | total;
  std::memcpy(block + 8, &word, 8);
  mTempBlocks = block;
  return block + kTempHeader;
}

// Pointers from AllocTemporary are invalid afterwards, among them the nearly transparent points
// that Update puts into cells.
void CBufferGI::ReleaseTemporary() {
  while (mTempBlocks) {
    unsigned char* next = nullptr;
    std::memcpy(&next, mTempBlocks, sizeof next);
    ReleaseMemoryBlock(mTempBlocks);
    mTempBlocks = next;
  }
}

void CBufferGI::Update(ShaderVarsRec* v) {
  if (UEAborted() || !v->facet || !v->facet->group) return;
  const std::int32_t o = std::max(1, gRenderScene.SubsampleCount);
  const std::int32_t x = FloorDivGI(v->pixelX - gGIWindow.left, o);
  std::int32_t y = FloorDivGI(v->pixelY - gGIWindow.top, o);
  if (mFirstLine != 0) y += mRowOffset - mRowOffset0;
  if (x < 0 || x >= mNumCols || y < 0 || y >= mNumLines || y >= std::int32_t(mLines.Count())) return;

  // A displaced surface files the normal it had before displacement.
  float normal[3] = {v->normal[0], v->normal[1], v->normal[2]};
  if ((v->facet->group->mapFlags & kMapsDisplace) && v->threadIndex < mThreads.Count()) {
    // The stored normal counts only if it was recorded for this very pixel; the thread may still
    // hold that of another one.
    const auto& d = mThreads[v->threadIndex].mDisplacement;
    if (d.x == v->pixelX && d.y == v->pixelY) std::memcpy(normal, d.normal, sizeof normal);
  }
  const bool clear = v->coverage <= kNearlyTransparent;
  CRPoint*& cell = mLines[std::uint32_t(y)][x];
  const bool sources = settings.secondaryRays != 0;
  const bool lastLines = mNumLines - y <= mQuadSize;

  double w = 0.5;
  CAPoint* e = nullptr;
  CRPoint* p = Lookup(cell, &w, &e, v->facet, v->position, normal, kPointTemporary, clear);
  if (p && ((p->flags & 0xFF) == std::uint32_t(mPassId & 0xFF) || e->facet == v->facet || w >= 0.9)) {
    // The normal becomes the average weighted by sample counts: 3 layers filed and 1 new sample
    // give 3 * old + new, normalised. The old one is kept for the cache source test below.
    const float before[3] = {p->normal[0], p->normal[1], p->normal[2]};
    const float n = float(p->layers), m = float(NumVisBits(v));
    for (int k = 0; k < 3; ++k) p->normal[k] = n * p->normal[k] + m * normal[k];
    Normalise(p->normal);
    if (e->facet == v->facet) {
      p->layers += std::uint32_t(AddVisBits(v, MaskOf(e)));
    } else if (!UEAborted()) {
      const std::uint32_t size = gPointSizes.coverage;
      auto* c = static_cast<CAPoint*>(clear ? AllocTemporary(size) : mLineStore.Alloc(size, y));
      if (!c) {
        GIMemoryError(-2, size);
      } else {
        std::memset(c, 0, size);
        c->link = p->link;
        // Set before MaskOf, which picks the mask's place from kPointRemoved.
        c->flags = kPointRemoved | (std::uint32_t(mPassId) & 0xFF) | (clear ? kPointTemporary : 0);
        c->facet = v->facet;
        p->layers += std::uint32_t(AddVisBits(v, MaskOf(c)));
        p->link = c;
      }
    }
    const float dot = before[0] * normal[0] + before[1] * normal[1] + before[2] * normal[2];
    if (sources && dot < 0.9998477f) MakeIrradCacheSource(v, lastLines);
    return;
  }

  // Coverage 0.37 counts in class 3 and full coverage in class 10, so eleven classes are needed.
  ++mCoverageClasses[std::int32_t(std::clamp(v->coverage, 0.0f, 1.0f) * 10)];
  ++mNewPoints[clear ? 0 : 1];
  if (UEAborted()) return;
  const std::uint32_t size = gPointSizes.point;
  auto* q = static_cast<CRPoint*>(clear ? AllocTemporary(size) : mLineStore.Alloc(size, y));
  if (!q) {
    GIMemoryError(-2, size);
    return;
  }
  std::memset(q, 0, size);
  CAPoint* head = cell;
  const bool several = IsPointLink(head);
  // The flag makes a cell count once: later points carry it too when they become the head.
  if (several && !(head->flags & kPointSeveral)) {
    ++mMultiCells;
    head->flags |= kPointSeveral;
  }
  q->flags = std::uint32_t(mPassId) & 0xFF;
  q->facet = v->facet;
  q->radius = 1000000;
  q->layers = std::uint32_t(AddVisBits(v, MaskOf(q)));
  std::memcpy(q->position, v->position, sizeof q->position);
  std::memcpy(q->normal, v->normal, sizeof q->normal);
  // InitOctagon gets the point with the shading normal and the view vector in place; the normal to
  // be filed replaces the first afterwards. CalcLight overwrites the second when it lights a point
  // that is still dark.
  std::memcpy(q->lightDirection, v->view, sizeof q->lightDirection);
  COctagon footprint{};
  InitOctagon(q, &footprint, float(mQuadSize));
  // The footprint is a local, so the point must not keep a pointer to it.
  q->octagon = nullptr;
  if (several) q->flags |= kPointSeveral;
  if (clear) q->flags |= kPointTemporary;
  std::memcpy(q->normal, normal, sizeof q->normal);
  q->link = IsPointLink(head) ? head : nullptr;
  if (sources) MakeIrradCacheSource(v, lastLines);
  // The point enters the cell last, when it is complete.
  cell = q;
}

void UpdateBufferGI(ShaderVarsRec* sample) { theBufferGI.Update(sample); }
