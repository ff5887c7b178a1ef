/*
 * Prepares the frame's GI buffer and manages its memory. InitTbl first drops what an earlier frame
 * left, then derives the ray steps, the grid's extent, the GI window and the two lookup tables.
 * AllocateSlab relies on that extent: it lowers the line count to what memory allows and allocates
 * the grid lines together with the frame's sample lines. Destroy gives back the grid, stores and
 * tables, while the sky groups are released separately.
 */
#include "renderer/Source/GI/BufferGI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/fourcc.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/services/errors/DebugText.h"
#include "renderer/services/errors/UError.h"

CBufferGI theBufferGI;
double* gJoinTable = nullptr;
double* gConeTable = nullptr;
double gCosTolerance = 0;
double gSinHalfCone = 0;
float gAccuracyScale = 0;
bool gGlossyGI = false;
bool gGILightsGlossy[2] = {};
GIWindow gGIWindow{};

namespace {

constexpr std::uint64_t kTableBytes = kJoinTableSize * sizeof(double);

// Rounds towards minus infinity for positive b, where plain division would round towards zero:
// FloorDiv(-7, 4) is -2 and CeilDiv(-7, 4) is -1. Windows that begin left of or above the origin
// need this to stay aligned to the grid.
std::int32_t FloorDiv(std::int32_t a, std::int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
std::int32_t CeilDiv(std::int32_t a, std::int32_t b) { return -FloorDiv(-a, b); }
std::int32_t DownTo(std::int32_t v, std::int32_t q) { return FloorDiv(v, q) * q; }

double* NewTable() {
  auto* t = static_cast<double*>(AllocateMemoryBlock(kTableBytes));
  if (!t) GIMemoryError(-4, std::int64_t(kTableBytes));
  return t;
}

// Falls from 1 at entry 0 to 0 at entry 10000, passing about 0.38 at entry 5000. The last nine
// entries repeat the end value, so an index slightly past 10000 still reads 0.
void FillJoinTable(double* t) {
  const double norm = 1 - std::exp(-1.953);
  for (int i = 0; i <= 10000; ++i) {
    const double r = (1 - std::exp(-1.953 * i / 10000)) / norm;
    t[i] = 1 - std::pow(r, 1.5);
  }
  for (int i = 10001; i < kJoinTableSize; ++i) t[i] = t[10000];
}

// The cone falloff by the sine of the angle off the cone's axis, smoothed
// over the cone; entries no angle lands on are interpolated.
void FillConeTable(double* b, double h) {
  // -1 marks an entry that no angle has reached yet; real values lie between 0 and 1.
  for (int i = 0; i <= 10000; ++i) b[i] = -1;
  const double sinH = std::sin(h);
  for (int u = 1; u <= 9999; ++u) {
    const double a = h - 2 * h * u / 10000;
    // Steps the angle from h down to -h and maps its sine to 0 to 10000. At u = 5000 the angle is
    // 0, the index 5000 and the smoothed value 0.5. h must be above 0, as sinH divides.
    const auto index = static_cast<std::int64_t>(std::floor((sinH - std::sin(a)) * 10000 / (2 * sinH)));
    if (index < 0 || index > 10000) {
      DebugText("tbl");
      continue;
    }
    // Near the cone's rim the sine changes slowly and several angles can share an entry; the first
    // one keeps it.
    if (b[index] < 0) {
      const double v = 1 - u / 10000.0;
      b[index] = v * v * (3 - 2 * v);
    }
  }
  // Both ends are fixed before the gaps are filled, so that each unset entry has a known value on
  // either side.
  b[0] = 1;
  b[10000] = 0;
  int before = 0;
  for (int i = 1; i <= 10000; ++i) {
    if (b[i] < 0) continue;
    // Linear between the known neighbours: with entries 4 and 7 known, 5 and 6 get one and two
    // thirds of the difference.
    for (int k = before + 1; k < i; ++k) b[k] = b[before] + (b[i] - b[before]) * (k - before) / (i - before);
    before = i;
  }
  for (int i = 10001; i < kJoinTableSize; ++i) b[i] = 0;
}

void ColourOf(ARGB c, float out[3]) {
  out[0] = c.red / 255.0f;
  out[1] = c.green / 255.0f;
  out[2] = c.blue / 255.0f;
}

// The colour step shrinks with the square root of the ray count: 100 rays at tolerance 1 give
// 0.153, and no rays give 0.1. The smoothing along the mesh accepts colours up to twice the
// primary step apart.
float RayStep(std::int32_t rays, float tolerance) {
  return float((rays > 0 ? 1.53 / std::sqrt(double(rays)) : 0.1) / tolerance);
}

void ReleaseTables() {
  ReleaseMemoryBlock(gJoinTable);
  ReleaseMemoryBlock(gConeTable);
  gJoinTable = gConeTable = nullptr;
}

}  // namespace

// Returns 0 so that a caller can report and fail in one expression, as in "return
// GIMemoryError(...) != 0".
std::int32_t GIMemoryError(std::int32_t code, std::int64_t size) {
  UEMemoryError(kGITag, code, size, nullptr);
  return 0;
}

bool CBufferGI::InitTbl() {
  const RenderScene& scene = gRenderScene;
  const GIBufferSettings& s = settings;
  // Step 1: nothing of an earlier frame survives.
  Destroy();
  mMultiCells = mFirstLine = mPassId = 0;
  std::fill(std::begin(mCoverageClasses), std::end(mCoverageClasses), 0u);
  std::fill(std::begin(mNewPoints), std::end(mNewPoints), 0u);
  mLastFrame = mSlabInFrame = -1;
  gRayCellStore = &mRayCells;
  SetDataSize(scene.SubsampleCount, gGlossyGI);

  gAccuracyScale = float(4 / std::sqrt(double(s.reverseAccuracy)));
  ColourOf(s.samplesColor, mSamplesColor);
  ColourOf(s.skyColor, mSkyColor);
  mRayStep = RayStep(s.rayCount, s.colorTolerance);
  mRayStep2 = RayStep(s.secondaryRays, s.colorTolerance);
  mMode = (s.skyEnabled ? 1 : 0) | (s.reverseLevel >= 1 ? 2 : 0);
  mDetails1 = 1 + s.detailsFactor;
  mDetails2 = 2 * mDetails1;
  // Holds the cosine plus 1, not the bare cosine: a tolerance of 60 degrees is stored as 1.5.
  gCosTolerance = std::cos(double(s.angleTolerance) * std::numbers::pi / 180) + 1;

  std::int32_t q = 1 << std::clamp(s.sampleArea, 0, 5);
  // A sample area of 0 still works on quads of 2, since a quad needs a middle; m1x1 remembers the
  // difference.
  m1x1 = q == 1;
  if (m1x1) q = 2;
  mQuadSize = q;

  const std::int32_t o = std::max(1, scene.SubsampleCount);
  const FrameWindow& w = scene.frameWindow;
  const std::int32_t L = FloorDiv(w.firstColumn, o), R = CeilDiv(w.endColumn, o);
  const std::int32_t T = FloorDiv(w.firstRow, o), B = CeilDiv(w.endRow, o);
  // Adds a margin of at least one quad on each side and one closing line, so the count is a
  // multiple of q plus 1. With q = 4, lo = 5 and hi = 21, the origin is 0, the end 24 and the
  // count 29. The floor of 3q + 1 equals GetMinLines, which AllocateSlab depends on.
  auto span = [q](std::int32_t lo, std::int32_t hi, std::int32_t* origin) {
    *origin = DownTo(lo, q) - q;
    const std::int32_t end = hi % q == 0 ? hi + q : DownTo(hi, q) + q;
    return std::max(end - *origin + q, 3 * q) + 1;
  };
  std::int32_t c0 = 0, r0 = 0;
  mNumCols = span(L, R, &c0);
  mNumLines = span(T, B, &r0);
  mColOffset = L - c0;
  mRowOffset = mRowOffset0 = T - r0;

  // Half the cone angle in radians, hence 360 and not 180.
  const double h = double(s.coneAngle) * std::numbers::pi / 360;
  gSinHalfCone = std::sin(h);
  mCosHalfCone = float(std::cos(h));
  mCos80 = float(std::cos(80 * std::numbers::pi / 180));

  gJoinTable = NewTable();
  if (!gJoinTable) return false;
  FillJoinTable(gJoinTable);
  gConeTable = NewTable();
  if (!gConeTable) return false;
  FillConeTable(gConeTable, h);

  GIWindow g{};
  if (o == 1) {
    g = {r0, c0, r0 + mNumLines, c0 + mNumCols, mNumCols, mNumLines};
  } else {
    g.width = mNumCols * o;
    g.height = mNumLines * o;
    // Steps back from the frame's first column by whole cells of o samples: with o = 4, q = 2 and
    // first column 10, mColOffset is 2 and left is 2.
    g.left = w.firstColumn - mColOffset * o;
    g.top = w.firstRow - mRowOffset * o;
    g.right = g.left + g.width;
    g.bottom = g.top + g.height;
  }
  mWindow = gGIWindow = g;
  return true;
}

std::int64_t CBufferGI::GetLineSize() const {
  // A frame that keeps extra sample lines per slab holds more points a cell
  // as its oversampling grows, and never fewer than one.
  std::int64_t s = gPointSizes.point;
  // The integer division makes 16 subsamples count as 8 points a cell; below 4 it yields 0 and the
  // maximum restores one point.
  if (Supersampling()) s = std::max<std::int64_t>(s, std::int64_t(std::max(1, gRenderScene.SubsampleCount) / 4) * 2 * s);
  return (std::int64_t(mNumCols) * (s + 8) + 16) * 2;
}

bool CBufferGI::Alloc1Line() {
  const std::uint64_t bytes = std::uint64_t(std::max(mNumCols, 1)) * sizeof(CRPoint*);
  auto* cells = static_cast<CRPoint**>(AllocateMemoryBlock(bytes));
  if (!cells) return false;
  // A null head means an empty cell, so the line must be cleared before anything walks it.
  std::memset(cells, 0, bytes);
  if (!mLines.Append(cells)) {
    ReleaseMemoryBlock(cells);
    return false;
  }
  // A failure below leaves one more cell line than chain; the frame stops
  // and Destroy releases both.
  return mLineStore.mLines.AppendNew() != nullptr;
}

bool CBufferGI::AllocOctagon(std::int32_t line, CRPoint* point, CChunkArray<COctagon>* threadStore) {
  const bool lastSlab = mWindow.bottom >= gGIWindow.bottom;
  COctagon* o = nullptr;
  if (!lastSlab && line >= mNumLines - mQuadSize - 1) {
    LockSpin(&mStoreLock);
    o = mStore[1]->Alloc();
    UnlockSpin(&mStoreLock);
  } else {
    o = threadStore->Alloc();
  }
  point->octagon = o;
  if (!o) return GIMemoryError(-2, sizeof(COctagon)) != 0;
  return true;
}

bool CBufferGI::RaysActive(bool secondary) const {
  return (secondary ? settings.secondaryRays : settings.rayCount) != 0 || gGILights || gGIAreaLights;
}

// Divides the usable memory by the cost of one grid line, then trims the result to whole quads.
// Returns false without a report. mNumLines must still hold the full height from InitTbl, because
// it caps the result.
bool CBufferGI::AllocateSlab(GILineBuffers* buffers) {
  const RenderScene& scene = gRenderScene;
  const std::int32_t o = std::max(1, scene.SubsampleCount);
  const CachePoolFigures cache = GetCachePoolFigures();
  std::uint64_t usable = MaxFreeSize() + std::uint64_t(std::max<std::int64_t>(cache.freePages, 0) *
                                                       std::max<std::int64_t>(cache.pageCharge, 0));
  // The shading pass that follows each gather needs its band contexts.
  const std::uint64_t reserve = kSlabReserve + ShadingPassReserve();
  // Tested before the subtraction, which is unsigned and would wrap to a huge size.
  if (usable < reserve) return false;
  usable -= reserve;
  // Each grid line also takes a pixel row of the frame's layers.
  const std::int64_t perLine =
      GetLineSize() + std::int64_t(SlabLineSize()) * o + std::max<std::int64_t>(buffers->layerBytes, 0);
  const std::int64_t minLines = GetMinLines();
  std::int64_t n = std::int64_t(usable / std::uint64_t(perLine));
  if (n < minLines) return false;
  // The cache's free pages count, but the cache takes pages again while the
  // slab renders: when the free memory alone holds a slab of the least
  // size, the slab takes no more of it, so that the shading pass finds its
  // band contexts.
  const std::uint64_t free = MaxFreeSize();
  if (free > reserve) {
    const std::int64_t fromFree = std::int64_t((free - reserve) / std::uint64_t(perLine));
    if (fromFree >= minLines) n = std::min(n, fromFree);
  }
  const std::uint64_t limit = GetPhysicalMemorySize(), budget = GetTotalMemorySize();
  // When the budget exceeds physical memory, the excess comes off the usable bytes; if it is
  // larger than they are, the slab falls back to the least size.
  if (limit < budget) {
    const std::uint64_t excess = budget - limit;
    n = minLines;
    if (excess <= usable) n = std::max<std::int64_t>(n, std::int64_t((usable - excess) / std::uint64_t(perLine)));
  }
  n = std::max(n, minLines);
  const std::int64_t q = mQuadSize;
  // Keeps q + 1 lines plus whole quads, so that no quad is cut at the bottom: with q = 4, 31 lines
  // become 5 + 24 = 29.
  n = std::min<std::int64_t>(q + 1 + (n - q - 1) / q * q, mNumLines);
  mNumLines = static_cast<std::int32_t>(n);

  // The grid starts the frame empty.
  for (CRPoint** cells : mLines) ReleaseMemoryBlock(cells);
  mLines.SetCapacity(0);
  mLineStore.Destroy();
  if (!mLines.SetCapacity(std::uint32_t(n)) || !mLineStore.mLines.SetCapacity(std::uint32_t(n))) return false;

  const std::int64_t samples = n * o;
  if (samples > buffers->lineCount) return false;  // the record has no room for the lines
  for (std::int64_t i = 0; i < samples; ++i) {
    // One grid line and one layer row serve o sample lines, so they are made only at the first
    // sample line of each group.
    if (i % o == 0 && ((buffers->layerLines && !buffers->layerLines(std::int32_t(i / o))) || !Alloc1Line()))
      return false;
    auto line = [&](int a, std::int64_t size) {
      buffers->arrays[a][i] = static_cast<unsigned char*>(AllocateMemoryBlock(std::uint64_t(size)));
      return buffers->arrays[a][i] != nullptr;
    };
    if (!line(0, buffers->firstSize)) return false;
    if (buffers->wide) {
      if (buffers->arrays[1] && !line(1, buffers->firstSize)) return false;
      if (buffers->arrays[2] && !line(2, buffers->secondSize)) return false;
      if (buffers->arrays[3] && !line(3, buffers->secondSize)) return false;
    } else if (buffers->arrays[2] && buffers->arrays[2] != buffers->arrays[0]) {
      if (!line(2, buffers->secondSize)) return false;
      std::memset(buffers->arrays[2][i], 0, std::size_t(buffers->secondSize));
    }
  }
  // Lowered to the lines really allocated, which is the range CSlabSwap later releases and
  // allocates again. A failure above leaves the old count.
  buffers->lineCount = static_cast<std::int32_t>(samples);
  return true;
}

void CBufferGI::Destroy() {
  ResetLayerIndex();
  ReleaseTemporary();
  mCache.Release();
  mThreads.SetCapacity(0);
  mRayCells.FreeAll();
  for (CRPoint** cells : mLines) ReleaseMemoryBlock(cells);
  mLines.SetCapacity(0);
  mLineStore.Destroy();
  mSharedStores[0].FreeAll();
  mSharedStores[1].FreeAll();
  // The slab shift exchanges the two pointers, so they are put back in their starting order for
  // the next frame.
  mStore[0] = &mSharedStores[0];
  mStore[1] = &mSharedStores[1];
  ReleaseTables();
}

void CBufferGI::ReleaseSkyGroups() {
  for (GroupRec*& g : mSkyGroup) {
    if (g) DeleteGroup(g);
    g = nullptr;
  }
}

// The budget is gone at exit; DoneBufferGI has released the frame's blocks.
CBufferGI::~CBufferGI() = default;
