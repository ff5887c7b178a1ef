/*
 * Sizes a frame's point records, keeps the four layer values of a point, and compares or scales
 * the light that points carry. Layer values sit in the point's own word until one needs more than
 * a byte; then they move to a block in a shared store, and a flag on the point tells later reads
 * and writes which form applies. Emptying the store leaves the indices in flagged points
 * meaningless, so their layers must not be read afterwards.
 */
#include "renderer/Source/GI/PointGI.h"

#include <oneapi/tbb/spin_rw_mutex.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/services/memory/ChunkArray.h"

PointSizesGI gPointSizes{};

namespace {

struct LayerBlock {
  std::uint16_t value[4];
};
CChunkArray<LayerBlock> gLayerIndex;  // 16,376 blocks (32,752 values) per chunk
tbb::spin_rw_mutex gLayerIndexLock;

std::uint8_t Byte(std::uint32_t word, std::int32_t slot) { return std::uint8_t(word >> (8 * slot)); }

bool Store(CAPoint* p, const std::int32_t* slots, std::int32_t n, std::uint16_t value) {
  // Once the flag is set even small values go to the block, because a byte written into the word
  // would corrupt its index.
  if (!(p->flags & kPointLayerIndex) && value < 256) {
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint32_t shift = 8u * std::uint32_t(slots[i]);
      p->layers = (p->layers & ~(0xFFu << shift)) | (std::uint32_t(value) << shift);
    }
    return true;
  }
  // The exclusive lock spans both the allocation and the count, so that Count() - 1 is the index
  // of this block and not of another thread's. With bytes 1, 2, 0, 0, storing 300 in slot 2 leaves
  // a block of 1, 2, 300, 0.
  tbb::spin_rw_mutex::scoped_lock lock(gLayerIndexLock, true);
  if (!(p->flags & kPointLayerIndex)) {
    LayerBlock* block = gLayerIndex.Alloc();
    if (!block) return false;
    for (std::int32_t s = 0; s < 4; ++s) block->value[s] = Byte(p->layers, s);
    p->layers = gLayerIndex.Count() - 1;
    p->flags |= kPointLayerIndex;
  }
  for (std::int32_t i = 0; i < n; ++i) gLayerIndex[p->layers].value[slots[i]] = value;
  return true;
}

constexpr std::uint32_t RoundTo8(std::uint32_t n) { return (n + 7) & ~7u; }

}  // namespace

bool SetDataSize(std::int32_t oversampling, bool glossy) {
  const std::uint32_t o = static_cast<std::uint32_t>(oversampling < 1 ? 1 : oversampling);
  PointSizesGI& s = gPointSizes;
  // One bit per subsample, rounded up to bytes: oversampling 3 gives 9 bits, hence 2 bytes.
  s.maskBytes = (o * o + 7) / 8;
  s.maskOffset = sizeof(CRPoint) + (glossy ? 3 * sizeof(float) : 0);
  // Records follow each other in a line's blocks: keep their pointers aligned.
  s.point = RoundTo8(s.maskOffset + s.maskBytes);
  // Here the bits start where position would, not at maskOffset, so only link, flags and facet may
  // be used in such a record.
  s.coverage = RoundTo8(std::uint32_t(offsetof(CAPoint, position)) + s.maskBytes);
  return glossy;
}

std::uint16_t GetLayer(const CAPoint* p, std::int32_t slot) {
  // The triangle fill marks points while other threads read their layers.
  if (!(LoadFlags(p) & kPointLayerIndex)) return Byte(p->layers, slot);
  tbb::spin_rw_mutex::scoped_lock lock(gLayerIndexLock, false);
  return gLayerIndex[p->layers].value[slot];
}

bool SetLayer(CAPoint* p, std::int32_t slot, std::uint16_t value) { return Store(p, &slot, 1, value); }

bool SetLayer(CAPoint* p, std::int32_t slotA, std::int32_t slotB, std::uint16_t value) {
  const std::int32_t slots[2] = {slotA, slotB};
  return Store(p, slots, 2, value);
}

void ResetLayerIndex() {
  tbb::spin_rw_mutex::scoped_lock lock(gLayerIndexLock, true);
  gLayerIndex.FreeAll();
}

std::uint32_t LayerIndexCount() { return gLayerIndex.Count(); }

CAPoint* NextLive(CAPoint* a, std::int32_t* passed) {
  *passed = 0;
  // At the list's end the count still covers the removed entries seen.
  for (; IsPointLink(a); a = a->link) {
    if (!(a->flags & kPointRemoved)) return a;
    ++*passed;
  }
  return nullptr;
}

namespace {

float LargestDifference(const float a[3], const float b[3]) {
  return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

}  // namespace

float ColorDiff(const CRPoint* a, const CRPoint* b) {
  float d = LargestDifference(a->irradiance, b->irradiance);
  if (gGlossyGI) d += LargestDifference(GlossyColour(a), GlossyColour(b));
  return d;
}

float GlossyDotWeight(double c) {
  constexpr double kCos15 = 0.965925826289068, kCos2 = 0.999390827019096;
  if (c <= kCos15) return 0;
  if (c >= kCos2) return 1;
  // The divisor is kCos2 - kCos15, so a cosine of 0.98 gives about 0.42.
  return float((c - kCos15) / 0.033465000730028005);
}

void BumpLgt(const CRPoint* p, const float* n, float out[3], float* glossyOut) {
  float f = 1;
  if (n) {
    const float* m = p->normal;
    const float* L = p->lightDirection;
    const float g = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
    const float s = float(gSinHalfCone);
    float h = 1;
    // Between s and 0 the table index runs from 0 to 5000; negative cosines never reach the table.
    if (g < 0)
      h = 0.5f;
    else if (g < s)
      h = float(gConeTable[std::clamp(std::int32_t(10000 * ((s - g) / (2 * s))), 0, 10000)]);
    float t = 1;
    const float r = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
    if (r > 1e-5f) {
      // The floor of 0.1 keeps light grazing the point's own surface from inflating the ratio.
      t = std::fabs(n[0] * L[0] + n[1] * L[1] + n[2] * L[2]) / std::max(std::fabs(m[0] * L[0] + m[1] * L[1] + m[2] * L[2]), 0.1f);
      if (g > 0.5f) {
        // A smooth step from g = 0.5 to 1 strengthens the ratio: at 0.75 v is 0.5, and at 1 t
        // becomes t * t.
        const float u = 2 * (g - 0.5f), v = u * u * (3 - 2 * u);
        t *= 1 - v + v * t;
      }
      t += (1 - t) * (1 - r);
    }
    f = h * t;
  }
  for (int k = 0; k < 3; ++k) out[k] = p->irradiance[k] * f;
  if (glossyOut)
    for (int k = 0; k < 3; ++k) glossyOut[k] = GlossyColour(p)[k] * f;
}
