/*
 * Prepares the record that each render thread works from during GI, and carries the small
 * allocator those records use. InitArrays makes one record per thread, builds the ray sets once in
 * record 0 from the list of RayCountList, copies them to the others and then resets scratch,
 * octagons and statistics. Displ2BufferGI later writes into the record chosen by the shading
 * thread's index, so no locks are taken. The illumination biases are shared by all threads and set
 * once per InitArrays.
 */
#include "renderer/Source/GI/ThreadGI.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightCustomize.h"

RevIllumBias gRevIllumBias{};

namespace {

struct ScratchHeader {
  unsigned char* next;
  std::uint64_t size;
};
// Records start right behind the header, so its size must stay a multiple of 8 to keep them
// aligned.
static_assert(sizeof(ScratchHeader) == 16);

}  // namespace

void* CScratchGI::Alloc(std::uint32_t n) {
  // Near the top of the range the rounding below would wrap to a tiny size.
  if (n > UINT32_MAX - 8) return nullptr;
  n = (n + 7) & ~7u;
  // The sum is taken in 64 bits so it cannot wrap. When a request does not fit, the rest of the
  // current block stays unused, as only the newest block is carved.
  if (!block || reinterpret_cast<ScratchHeader*>(block)->size < std::uint64_t(used) + n) {
    const std::uint64_t size = std::max(blockSize, n);
    auto* b = static_cast<unsigned char*>(AllocateMemoryBlock(sizeof(ScratchHeader) + size));
    if (!b) return nullptr;
    *reinterpret_cast<ScratchHeader*>(b) = ScratchHeader{block, size};
    block = b;
    used = 0;
  }
  void* p = block + sizeof(ScratchHeader) + used;
  used += n;
  return p;
}

void CScratchGI::Reset() {
  while (block) {
    unsigned char* next = reinterpret_cast<ScratchHeader*>(block)->next;
    ReleaseMemoryBlock(block);
    block = next;
  }
  used = 0;
  blockSize = kScratchBlockSize;
}

// With a single block only the fill mark goes back, so records handed out earlier are overwritten
// by the next ones.
bool CScratchGI::Recycle() {
  if (!block) return true;
  const auto* h = reinterpret_cast<ScratchHeader*>(block);
  if (!h->next) {
    used = 0;
    return true;
  }
  std::uint64_t total = 0;
  for (unsigned char* b = block; b; b = reinterpret_cast<ScratchHeader*>(b)->next)
    total += reinterpret_cast<ScratchHeader*>(b)->size;
  Reset();
  // Must follow Reset, which puts the default size back. Two blocks of 8176 bytes give 16356.
  blockSize = std::uint32_t(std::min<std::uint64_t>(total + 4, UINT32_MAX - 8));
  return Alloc(8) != nullptr;
}

// The mark is taken from the GI window as it stands now, so the window must be set before the
// records are made.
CThreadGI::CThreadGI() { mDisplacement.x = gGIWindow.left - 1; }

void Displ2BufferGI(ShaderVarsRec* v) {
  CBufferGI& b = theBufferGI;
  if (v->threadIndex >= b.mThreads.Count()) return;
  auto& d = b.mThreads[v->threadIndex].mDisplacement;
  d.x = v->pixelX;
  d.y = v->pixelY;
  for (int k = 0; k < 3; ++k) d.normal[k] = v->baseNormal[k];
}

bool RayCountList(std::int32_t rays, std::int32_t s, TVector<std::int32_t>* list) {
  list->Clear();
  if (rays == 0) return true;
  if (!list->Append(rays)) return false;
  if (s == 0) return true;
  if (!list->Append(s)) return false;
  if (s < 11) return true;
  const std::int32_t d = std::max((s - 10) / 5, 25);
  // With rays = 200 and s = 100, d is 25 and the list is 200, 100, 75, 50, 25, 10. Stopping at d +
  // 10 keeps each step above 10, so the closing 10 is never a repeat.
  for (std::int32_t v = s; v > d + 10;) {
    v -= d;
    if (!list->Append(v)) return false;
  }
  return list->Append(10);
}

void SetRevIllumBias(float diffuse, float luminance, float saturation) {
  gRevIllumBias.diffuse = std::max(diffuse, 0.0001f);
  gRevIllumBias.luminance = luminance;
  // A saturation above 1 gives a negative value here; one below 0 counts as 0 and gives 1.
  gRevIllumBias.desaturation = 1 - std::max(saturation, 0.0f);
}

bool CBufferGI::MakeRayArrays() {
  if (settings.rayCount == 0) return true;
  TVector<std::int32_t> counts;
  if (!RayCountList(settings.rayCount, settings.secondaryRays, &counts))
    return GIMemoryError(-7, std::int64_t(sizeof(std::int32_t)) * 16) != 0;
  TVector<CRayArray>& arrays = mThreads[0].mRayArrays;
  if (!arrays.SetCapacity(counts.Count()))
    return GIMemoryError(-7, std::int64_t(counts.Count()) * std::int64_t(sizeof(CRayArray))) != 0;
  for (std::int32_t n : counts) {
    CRayArray* a = arrays.AppendNew();
    if (!a) return GIMemoryError(-7, sizeof(CRayArray)) != 0;
    a->requestedCount = n;
  }
  return true;
}

bool CBufferGI::InitArrays() {
  const std::int32_t T = std::max(RendererPreferences().threadCount, 1);
  gRayCellStore = &mRayCells;
  mThreads.SetCapacity(0);
  if (!mThreads.SetCapacity(std::uint32_t(T)))
    return GIMemoryError(-7, std::int64_t(T) * std::int64_t(sizeof(CThreadGI))) != 0;
  for (std::int32_t t = 0; t < T; ++t) mThreads.AppendNew();
  if (!MakeRayArrays()) return false;
  TVector<CRayArray>& first = mThreads[0].mRayArrays;
  for (CRayArray& a : first)
    if (a.Init(a.requestedCount, settings.coneAngle, settings) == 0) return GIMemoryError(-7, 584) != 0;
  // Copying has to wait until every set of thread 0 is built.
  for (std::int32_t t = 1; t < T; ++t) {
    TVector<CRayArray>& mine = mThreads[std::uint32_t(t)].mRayArrays;
    if (!mine.SetCapacity(first.Count())) return GIMemoryError(-7, 584) != 0;
    for (const CRayArray& a : first) {
      CRayArray* copy = mine.AppendNew();
      if (!copy || !copy->CopyFrom(a)) return GIMemoryError(-7, 584) != 0;
    }
  }
  const std::int32_t o = std::max(1, gRenderScene.SubsampleCount);
  for (std::int32_t t = 0; t < T; ++t) {
    CThreadGI& th = mThreads[std::uint32_t(t)];
    // Set after the copying and for thread 0 too, so each set names the thread that holds it.
    for (CRayArray& a : th.mRayArrays) a.threadIndex = t;
    th.mShadeWeight = 1.0f;
    th.mCastContexts.SetCapacity(0);
    if (!th.mCastContexts.SetCapacity(std::uint32_t(o * o)))
      return GIMemoryError(-7, std::int64_t(o) * o * 32) != 0;
    th.mScratch.Reset();
    th.mOctagons.FreeAll();
    std::memset(th.mStatistics, 0, sizeof th.mStatistics);
  }
  SetRevIllumBias(settings.diffuseBias, settings.luminanceBias, settings.saturation);
  // Room for each bounced-light entry's share of every ray a point can cast.
  if (CustomBouncedActive()) {
    // Thread 0's sets stand for all threads here, since the others hold copies.
    std::int32_t rays = 0;
    for (const CRayArray& a : first) rays = std::max(rays, a.baseCount + a.glossyCount);
    if (!AllocCustomRevIllumBuffers(rays)) return GIMemoryError(-7, std::int64_t(rays) * 12) != 0;
  }
  return true;
}
