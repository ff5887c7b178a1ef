/*
 * Finds how much of a shadow-mapped light reaches a sample and applies it to the light's entry for
 * the sample's thread. A lookup projects the point or its block corners into the map, clips the
 * resulting box, then filters depth tests over its texels, reading each texel in a small box and a
 * jittered grid of them in a large one. The result is blended with the part of the box beyond the
 * map. Paged and plain-array lookups share this path through a reader type. A lookup may change
 * the thread's kept corners and the sample's seed, so its result can depend on the calls before
 * it.
 */
#include "renderer/Source/ShadowBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/JitterTable.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShadowState.h"

namespace {

// Group attribute bits read here.
constexpr std::uint32_t kBlockCorners = 0x4000;  // z-buffer samples carry their block corners
// Depth is compared with the thread's receiver plane at each texel, not with the point's own
// depth; ray-traced samples ignore this bit.
constexpr std::uint32_t kReceiverPlanes = 0x800;
constexpr std::uint32_t kSkipUncovered = 0x200;

// Position in texels, and the reciprocal of w (1 without perspective), so a nearer point has the
// larger d.
struct MapPoint {
  double u, v, d;
};

// Projects an eye-space point into the map; false when it is not in the map
// (behind the near plane, or not finite).
bool Project(const LightShadowState* st, const double p[3], MapPoint* out) {
  const double* m = st->matrix;
  const double x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
  const double y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
  if (st->perspective) {
    const double w = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
    // Written as a negation so that a NaN w is rejected too.
    if (!(w >= st->near)) return false;
    out->u = st->centre[0] + x / w;
    out->v = st->centre[1] + y / w;
    out->d = 1 / w;
  } else {
    out->u = x;
    out->v = y;
    out->d = 1;
  }
  return std::isfinite(out->u) && std::isfinite(out->v) && std::isfinite(out->d);
}

// Truncation towards minus infinity for the map's coordinates.
std::int32_t MapFloor(double x) {
  // Values below zero are shifted before the cast, which truncates towards zero: -0.5 becomes
  // -1.499999992 and gives -1, while -2.0 becomes -2.999999992 and stays -2.
  return static_cast<std::int32_t>(x < 0 ? x - 0.999999992 : x);
}

// Filled in two steps: a point check sets the centre u, v, the half widths hu, hv and d, then
// CheckShadowSample sets the clipped box and either the grid fields or the column and row weights,
// as `grid` says.
struct Footprint {
  const LightShadowState* st;
  ShadowThreadState* thread;
  double d;
  double u, v, hu, hv;
  double left, right, top, bottom;
  double outside;
  bool grid;
  std::int32_t nx, ny;
  double cellW, cellH;
  std::int32_t firstCol, lastCol, firstRow, lastRow;
  double wFirstCol, wLastCol, wFirstRow, wLastRow;
  double boxW, boxH;
};

// The clipped box and its filter; false when the box lies beyond the map.
bool CheckShadowSample(Footprint* f) {
  const LightShadowState* st = f->st;
  const double hu = std::min<double>(f->hu, st->size[0]);
  const double hv = std::min<double>(f->hv, st->size[1]);
  double left = f->u - hu, right = f->u + hu, top = f->v - hv, bottom = f->v + hv;
  const double L0 = st->limits[0], L1 = st->limits[1], T0 = st->limits[2], T1 = st->limits[3];
  if (right < L0 || left > L1 || bottom < T0 || top > T1) return false;
  // Sums the area cut off by the map's limits. Each side is pulled in before the next strip is
  // measured, so corners are not counted twice. A box 4 wide and 2 high with 1 of its width beyond
  // the left limit loses 2 of 8, so outside is 0.25.
  double area = 0;
  if (left < L0) {
    area += (L0 - left) * (bottom - top);
    left = L0;
  }
  if (top < T0) {
    area += (T0 - top) * (right - left);
    top = T0;
  }
  if (right > L1) {
    area += (right - L1) * (bottom - top);
    right = L1;
  }
  if (bottom > T1) {
    area += (bottom - T1) * (right - left);
    bottom = T1;
  }
  const double full = 4 * hu * hv;
  f->outside = full > 0 ? area / full : 0;
  f->left = left;
  f->right = right;
  f->top = top;
  f->bottom = bottom;
  const double W = right - left, H = bottom - top;
  // A box with fewer whole texels of area than maxSamples is read texel by texel; a larger one is
  // sampled on a grid, which bounds the cost.
  f->grid = static_cast<std::int64_t>(W * H) >= static_cast<std::int64_t>(st->maxSamples);
  if (!f->grid) {
    f->firstCol = MapFloor(left);
    f->lastCol = MapFloor(right);
    f->firstRow = MapFloor(top);
    f->lastRow = MapFloor(bottom);
    if (f->firstCol == f->lastCol) {
      f->wFirstCol = f->wLastCol = f->boxW = 1;
    } else {
      // Edge columns weigh by the part of them covered: left 2.25 and right 5.5 give 0.75, 1, 1
      // and 0.5, in sum the width 3.25. A box within one column takes weight 1 instead, so a box
      // of no width still has a divisor.
      f->wFirstCol = 1 - (left - f->firstCol);
      f->wLastCol = right - f->lastCol;
      f->boxW = W;
    }
    if (f->firstRow == f->lastRow) {
      f->wFirstRow = f->wLastRow = f->boxH = 1;
    } else {
      f->wFirstRow = 1 - (top - f->firstRow);
      f->wLastRow = bottom - f->lastRow;
      f->boxH = H;
    }
    return true;
  }
  const auto lo = static_cast<std::int64_t>(std::max(1u, st->minSamples));
  const auto hi = std::max<std::int64_t>(lo, st->maxSamples);
  // Shapes the grid like the box, to keep cells near square: W 8, H 2 and maxSamples 16 give a
  // ratio of 4, so 2 rows and 8 columns if minSamples allows. The lower clamp holds per axis and
  // can push the product above maxSamples.
  const double ratio = W > 0 ? st->maxSamples * H / W : double(hi);
  f->ny = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::llround(std::sqrt(ratio)), lo, hi));
  f->nx = static_cast<std::int32_t>(std::clamp<std::int64_t>(st->maxSamples / f->ny, lo, hi));
  f->cellW = W / f->nx;
  f->cellH = H / f->ny;
  return true;
}

// A traced point takes the smallest footprint, minFootprint to each side, instead of one measured
// from block corners.
bool CheckRTShadowPoint(Footprint* f, const double p[3]) {
  MapPoint q;
  if (!Project(f->st, p, &q)) return false;
  f->u = q.u;
  f->v = q.v;
  f->d = q.d;
  f->hu = f->hv = f->st->minFootprint;
  return true;
}

// A z-buffer sample: the box its block corners cover in the map.  Along a
// row the block to the left shares two corners with this one: their map
// positions are kept in the thread's state, so two projections do.
bool CheckShadowPoint(Footprint* f, const ShaderVarsRec* v) {
  ShadowThreadState* t = f->thread;
  MapPoint q[4];
  for (int i = 0; i < 2; ++i)
    if (!Project(f->st, v->blockCorners[i], &q[i])) return false;
  // The key names the block expected next: block 8 with a sampling grid of 4 leaves key 12. On a
  // match, the left block's corners 1 and 0 serve as this one's 2 and 3. Their d is left 0, as
  // only corner 0's d is used.
  if (t->keyX == v->blockX && t->keyY == v->blockY) {
    q[2] = {t->previousNeighbour[0], t->previousNeighbour[1], 0};
    q[3] = {t->previousPoint[0], t->previousPoint[1], 0};
  } else {
    for (int i = 2; i < 4; ++i)
      if (!Project(f->st, v->blockCorners[i], &q[i])) return false;
  }
  t->previousPoint[0] = static_cast<float>(q[0].u);
  t->previousPoint[1] = static_cast<float>(q[0].v);
  t->previousNeighbour[0] = static_cast<float>(q[1].u);
  t->previousNeighbour[1] = static_cast<float>(q[1].v);
  t->keyX = v->blockX + std::max(1, v->group ? v->group->samplingGrid : 1);
  t->keyY = v->blockY;
  double u0 = q[0].u, u1 = q[0].u, v0 = q[0].v, v1 = q[0].v;
  for (int i = 1; i < 4; ++i) {
    u0 = std::min(u0, q[i].u);
    u1 = std::max(u1, q[i].u);
    v0 = std::min(v0, q[i].v);
    v1 = std::max(v1, q[i].v);
  }
  // The box is centred on corner 0, not on the middle of the four. The corners' whole spread times
  // footprintScale is the half width: a spread of 6 at scale 0.5 reaches 3 texels each way.
  f->u = q[0].u;
  f->v = q[0].v;
  f->d = q[0].d;
  f->hu = std::max<double>(f->st->minFootprint, (u1 - u0) * f->st->footprintScale);
  f->hv = std::max<double>(f->st->minFootprint, (v1 - v0) * f->st->footprintScale);
  return true;
}

// Reads texels through the page cache, holding the read lock of one tile
// while the texels stay in it.
class TexelReader {
 public:
  explicit TexelReader(const LightShadowState* st) : st_(st) {}
  ~TexelReader() {
    if (entry_) ReleasePageRead(entry_);
  }
  TexelReader(const TexelReader&) = delete;
  TexelReader& operator=(const TexelReader&) = delete;

  float At(std::int32_t x, std::int32_t y) {
    CachePageEntry* e = st_->pageRecords + ShadowTileIndex(x, y, st_->tilesPerRow);
    if (e != entry_) {
      // The old tile's lock is released before the next is taken, so a reader holds at most one.
      // The data pointer is used only while its tile's lock is held.
      if (entry_) ReleasePageRead(entry_);
      entry_ = e;
      AcquirePageRead(e);
      CachePage* page = e->page.load(std::memory_order_acquire);
      if (page) {
        TouchCachePage(e);
      } else {
        LoadCachePage(e);
        page = e->page.load(std::memory_order_acquire);
      }
      // A tile that still has no page after loading reads as 0, which the depth test takes as an
      // empty texel.
      data_ = page ? reinterpret_cast<const float*>(page->Data()) : nullptr;
    }
    return data_ ? data_[ShadowTexelIndex(x, y)] : 0.0f;
  }

 private:
  const LightShadowState* st_;
  CachePageEntry* entry_ = nullptr;
  const float* data_ = nullptr;
};

// One texel's depth test: adds its lit weight and its counted weight.
struct DepthTest {
  const Footprint* f;
  bool plane;     // tests 2 and 3
  bool skipping;  // tests 1 and 3
  double lit = 0, count = 0;

  void Texel(float t, double tu, double tv, double weight) {
    const LightShadowState* st = f->st;
    // The bias scales with d and, beyond one texel from the centre, with the larger axis distance:
    // bias 0.01, d 0.1 and distance 3 give 0.003.
    double e = (plane ? st->planeBias : st->bias) * f->d;
    const double distance = std::max(std::fabs(tu - f->u), std::fabs(tv - f->v));
    if (distance > 1) e *= distance;
    const double* p = f->thread->plane;
    // Texels compare negated: at d 0.1 and e 0.001, a texel of -0.2 gives D 0.099, so something
    // nearer hides the point. D at or below 0 is lit.
    const double D = plane ? p[0] * tu + p[1] * tv + p[2] - t - e : -f->d - t - e;
    const double soft = e * st->softness;
    if (!skipping) {
      count += weight;
      if (t == 0 || D <= 0) {
        lit += weight;
      } else if (D < soft) {
        // Light fades out as D nears soft: D 0.001 with soft 0.004 gives 0.75 of the weight. D is
        // above 0 here, so soft cannot be 0 in the division.
        lit += weight * (1 - D / soft);
      }
      return;
    }
    // When skipping, empty texels and those with D below -4e, whose surface lies well behind the
    // point, count neither as lit nor as shadowed.
    if (t == 0) return;
    if (D > 0) {
      count += weight;
      if (D < soft) lit += weight * (1 - D / soft);
    } else if (D >= -4 * e) {
      count += weight;
      lit += weight;
    }
  }

  // Equality also covers a count of 0, when every texel was skipped: the point is then lit, and 0
  // / 0 is avoided.
  double Result() const { return lit == count ? 1.0 : lit / count; }
};

// The same texels from a plain row-major array.
class ArrayReader {
 public:
  ArrayReader(const float* texels, std::int32_t width) : texels_(texels), width_(width) {}
  float At(std::int32_t x, std::int32_t y) const { return texels_[std::int64_t(y) * width_ + x]; }

 private:
  const float* texels_;
  std::int32_t width_;
};

// Tests at texel centres, hence the 0.5. The first row or column is matched before the last, so a
// single one gets its weight of 1.
template <class Reader>
double BoxFilter(const Footprint& f, DepthTest& test, Reader& reader) {
  for (std::int32_t y = f.firstRow; y <= f.lastRow; ++y) {
    const double wy = y == f.firstRow ? f.wFirstRow : y == f.lastRow ? f.wLastRow : 1;
    for (std::int32_t x = f.firstCol; x <= f.lastCol; ++x) {
      const double wx = x == f.firstCol ? f.wFirstCol : x == f.lastCol ? f.wLastCol : 1;
      test.Texel(reader.At(x, y), x + 0.5, y + 0.5, wx * wy);
    }
  }
  if (!test.skipping) test.count = f.boxW * f.boxH;
  return test.Result();
}

template <class Reader>
double JitterFilter(const Footprint& f, DepthTest& test, std::uint32_t* seed, Reader& reader) {
  const float* jitter = JitterTable();
  // Two steps of the generator give separate starting places in the jitter table, from the top 8
  // bits of each. The seed is stored back so that the sample's next grid lookup uses other
  // offsets.
  const std::uint32_t s1 = *seed * 1103515245u + 12345u;
  const std::uint32_t s2 = s1 * 1103515245u + 12345u;
  *seed = s2;
  std::uint32_t ix = s1 >> 24, iy = s2 >> 24;
  const LightShadowState* st = f.st;
  for (std::int32_t j = 0; j < f.ny; ++j) {
    for (std::int32_t i = 0; i < f.nx; ++i) {
      // The upper limits are enforced again, so that a jittered position in the last cell cannot
      // pass the map's edge.
      const double x = std::min<double>(f.left + (i + jitter[ix]) * f.cellW, st->limits[1]);
      const double y = std::min<double>(f.top + (j + jitter[iy]) * f.cellH, st->limits[3]);
      ix = (ix + 1) & 255;
      iy = (iy + 1) & 255;
      test.Texel(reader.At(MapFloor(x), MapFloor(y)), x, y, 1);
    }
  }
  return test.Result();
}

// True for samples with a parent, without a group, or whose group does not supply block corners;
// these are looked up by position alone.
bool RayTracedContext(const ShaderVarsRec* v) {
  return v->parent || !v->group || !(v->group->attributeFlags & kBlockCorners);
}

// The lit fraction; false when the point is not in the map.
template <class MakeReader>
bool LitFraction(ShaderVarsRec* v, const LightShadowState* st, double* fraction, MakeReader makeReader) {
  Footprint f{};
  f.st = st;
  f.thread = &st->threadStates[std::min<std::uint32_t>(v->threadIndex, st->threadCount - 1)];
  const bool traced = RayTracedContext(v);
  if (!(traced ? CheckRTShadowPoint(&f, v->position) : CheckShadowPoint(&f, v))) return false;
  if (!CheckShadowSample(&f)) return false;
  const std::uint32_t flags = v->group ? v->group->attributeFlags : 0;
  DepthTest test{&f, (flags & kReceiverPlanes) && !traced, (flags & kSkipUncovered) != 0};
  // The reader is built in place from the returned temporary, which is why TexelReader can be
  // returned though it cannot be copied. Its last tile lock is released when this function
  // returns.
  auto reader = makeReader();
  double c = f.grid ? JitterFilter(f, test, &v->seed, reader) : BoxFilter(f, test, reader);
  // The part beyond the map counts as fully lit or fully dark: c 0.8 with 0.25 outside becomes
  // 0.85 when outsideLit is 1, otherwise 0.6.
  if (f.outside > 0) c = c * (1 - f.outside) + (f.thread->outsideLit == 1 ? f.outside : 0);
  *fraction = c;
  return true;
}

bool LitFraction(ShaderVarsRec* v, const LightShadowState* st, double* fraction) {
  // Without page records the point is treated like one outside the map, so outsideLit decides.
  if (!st->pageRecords || st->tilesPerRow < 1) return false;
  return LitFraction(v, st, fraction, [st] { return TexelReader(st); });
}

const ShadowThreadState& ThreadOf(const LightShadowState* st, const ShaderVarsRec* v) {
  return st->threadStates[std::min<std::uint32_t>(v->threadIndex, st->threadCount - 1)];
}

}  // namespace

// The temporary reader lives until the return expression ends, so the lock spans just this one
// read.
float ReadShadowTexel(const LightShadowState* st, std::int32_t x, std::int32_t y) {
  return TexelReader(st).At(x, y);
}

// A light without shadow state is fully lit.
float SampleShadow(ShaderVarsRec* v, LightRec* light) {
  const LightShadowState* st = light->shadow ? light->shadow->state : nullptr;
  if (!st) return 1;
  double c;
  if (!LitFraction(v, st, &c)) return ThreadOf(st, v).outsideLit == 1 ? 1.0f : 0.0f;
  return static_cast<float>(c);
}

// The array must be as wide as size[0]. A large footprint advances the sample's seed, so comparing
// with SampleShadow needs the same seed set before both calls.
float SampleShadowArray(ShaderVarsRec* v, LightRec* light, const float* texels) {
  const LightShadowState* st = light->shadow ? light->shadow->state : nullptr;
  if (!st) return 1;
  const auto width = static_cast<std::int32_t>(st->size[0]);
  double c;
  if (!LitFraction(v, st, &c, [texels, width] { return ArrayReader(texels, width); }))
    return ThreadOf(st, v).outsideLit == 1 ? 1.0f : 0.0f;
  return static_cast<float>(c);
}

bool CalcShadow(ShaderVarsRec* v, LightRec* light) {
  const LightShadowState* st = light->shadow ? light->shadow->state : nullptr;
  if (!st || !light->threadSlots) return true;
  double c;
  if (!LitFraction(v, st, &c)) {
    if (ThreadOf(st, v).outsideLit == 1) return true;
    // Outside the map and not lit counts as full shadow, but goes on, since a coloured shadow may
    // still let light through.
    c = 0;
  }
  if (c == 1) return true;
  LightPixel& e = light->threadSlots[v->threadIndex];
  // Each channel is scaled by shadowColour * c + baseColour: 0.8 and 0.2 at c 0.5 give 0.6. Full
  // shadow leaves baseColour, so the light still counts and the result is true.
  if (st->coloured) {
    for (int k = 0; k < 3; ++k)
      e.colour[k] *= c != 0 ? static_cast<float>(st->shadowColour[k] * c + st->baseColour[k]) : st->baseColour[k];
    return true;
  }
  if (c > 0) {
    e.attenuation *= static_cast<float>(c);
    return true;
  }
  // In full shadow the entry is left unscaled; the caller must go by the false result.
  return false;
}
