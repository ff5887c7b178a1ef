// The cache file of a slab: the hits of the re-traced sources go to a
// temporary file through the buffered big-endian writer from every thread,
// and come back as cache points in one sequential read.  The file has a
// unique name in the job's temporary folder and is deleted on every path.
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/SecondaryGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"

std::atomic<bool> gICacheCapture{false};

namespace {

constexpr std::uint32_t kGroupGIPassState = kGroupTransparent;  // second flag word 0x4000
constexpr std::uint32_t kGroupRefractive = 0x4000000;           // attribute flags
constexpr float kMinRecordWeight = 0.003921569f;                 // 1/255

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A fresh file of unique name in the job's temporary folder, as a record
// of the file layer; null after a report.
UFFileRec* MakeCacheFile() {
  std::string path = UFGetTempFolderPath();
  if (!path.empty() && path.back() != '/') path += '/';
  path += "IrradianceCache.XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    UESystemError(kGITag, -10, errno, nullptr);
    return nullptr;
  }
  close(fd);
  UFFileRec* f = nullptr;
  if (!UFGetExactPathFile(path.c_str(), &f)) {
    if (f) UFReleaseFile(f);
    unlink(path.c_str());
    if (!UEAborted()) GIMemoryError(-10, 1024);
    return nullptr;
  }
  return f;
}

void DeleteCacheFile(IrradianceCacheState& c) {
  if (!c.file) return;
  if (c.file->stream && c.file->stream->kind == kBufferedInput) CloseInFile(c.file);
  if (c.file->stream && c.file->stream->kind == kBufferedOutput) CloseOutFile(c.file);
  UFClose(c.file);
  // A failed job still removes its file, with the abort flag set.
  unlink(c.file->path);
  UFReleaseFile(c.file);
  c.file = nullptr;
  c.records = 0;
}

// The temporary blocks of the gather pass stay until the frame ends:
// the evaluation has unlinked their points, but releasing is the frame's.
void ReleaseSources(CBufferGI& b) { b.mCache.sources.FreeAll(); }

// Traces sources [first, end) on the frame's threads, one contiguous block
// per thread.
void TraceSources(CBufferGI& b, std::uint32_t first, std::uint32_t end) {
  const std::int32_t n = std::int32_t(end) - std::int32_t(first);
  if (n <= 0) return;
#pragma omp parallel for schedule(static) num_threads(b.TeamSize())
  for (std::int32_t i = 0; i < n; ++i) SecondaryRayGI(&b.mCache.sources[first + std::uint32_t(i)]);
}

}  // namespace

bool NumberGroups(IrradianceCacheState& c) {
  c.groups.Clear();
  std::int32_t n = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    g->groupIndex = n++;
    if (!c.groups.Append(g)) {
      GIMemoryError(-10, 8);
      return false;
    }
  }
  return true;
}

bool FacetReference(const Facet* f, std::uint32_t* group, std::uint32_t* index) {
  const GroupRec* g = f ? f->group : nullptr;
  if (!g || g->groupIndex < 0 || g->facetSize == 0) return false;
  const auto* a = reinterpret_cast<const unsigned char*>(f);
  std::uint32_t base = 0;
  for (const FacetChunk* c = g->firstFacetChunk; c && base < g->facetCount; c = c->next, base += kChunkRecords) {
    const auto* slots = reinterpret_cast<const unsigned char*>(c) + kChunkHeaderSize;
    if (a >= slots && a < slots + std::uint64_t(kChunkRecords) * g->facetSize) {
      const std::uint64_t offset = std::uint64_t(a - slots);
      if (offset % g->facetSize) return false;
      *group = std::uint32_t(g->groupIndex);
      *index = base + std::uint32_t(offset / g->facetSize);
      return *index < g->facetCount;
    }
  }
  return false;
}

Facet* FacetAt(const GroupRec* g, std::uint32_t index) {
  if (index >= g->facetCount) return nullptr;
  const FacetChunk* c = g->firstFacetChunk;
  for (std::uint32_t k = index / kChunkRecords; c && k > 0; --k) c = c->next;
  if (!c) return nullptr;
  auto* slots = reinterpret_cast<unsigned char*>(const_cast<FacetChunk*>(c)) + kChunkHeaderSize;
  return reinterpret_cast<Facet*>(slots + std::uint64_t(index % kChunkRecords) * g->facetSize);
}

void IrradianceCacheState::Release() {
  if (file) {
    IrradianceCacheState& c = *this;
    DeleteCacheFile(c);
  }
  sources.FreeAll();
  keptSources = 0;
  records = 0;
  traced = 0;
  points.FreeAll();
  octree.FreeAll();
  refraction.Free();
  refractionState = -1;
  refractionHidden = false;
  groups.Free();
  computed = 0;
}

std::int32_t HideRefraction(CBufferGI& b, bool hide) {
  IrradianceCacheState& c = b.mCache;
  // Showing brings back exactly the groups hiding took away; hiding needs
  // secondary rays (or GI lights), without which nothing looks behind glass.
  if (!hide) {
    if (!c.refractionHidden) return 0;
  } else if (c.refractionHidden || !b.RaysActive(true)) {
    return 0;
  }
  if (c.refractionState == 0) return 0;
  if (c.refractionState < 0) {
    c.refractionState = 0;
    for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
      if (!(g->attributeFlags & kGroupRefractive) || (g->flags & kGroupGIPassState)) continue;
      if (!c.refraction.Append(g)) {
        UEMemoryError(kGITag, 39, 8, nullptr);
        c.refraction.Free();
        c.refractionState = -1;
        return 0;
      }
      ++c.refractionState;
    }
    std::sort(c.refraction.begin(), c.refraction.end(), std::less<GroupRec*>());
  }
  for (GroupRec* g : c.refraction) {
    if (hide) {
      g->attributeFlags &= ~kGroupRefractive;
      g->flags |= kGroupGIPassState;
    } else {
      g->attributeFlags |= kGroupRefractive;
      g->flags &= ~kGroupGIPassState;
    }
    FacetWalk walk = WalkFacets(g);
    for (std::uint32_t i = 0; i < g->facetCount; ++i) {
      Facet* f = walk.At(i);
      f->flags = hide ? (f->flags | kFacetTransparentGroup) : (f->flags & ~kFacetTransparentGroup);
    }
  }
  c.refractionHidden = hide;
  return c.refractionState;
}

bool OpenIrradCacheFile(CBufferGI& b) {
  IrradianceCacheState& c = b.mCache;
  if (c.file) DeleteCacheFile(c);
  c.records = 0;
  c.traced = 0;
  c.file = MakeCacheFile();
  if (!c.file) return false;
  if (!OpenOutFile(c.file) || UEAborted() || !NumberGroups(c)) {
    DeleteCacheFile(c);
    return false;
  }
  return true;
}

void CloseIrradCacheFile(CBufferGI& b) {
  IrradianceCacheState& c = b.mCache;
  if (!c.file) return;
  CloseOutFile(c.file);
  // An empty file, or one a failure cut, goes at once.
  if (c.records == 0 || UEAborted()) DeleteCacheFile(c);
}

void FillIrradCache(CBufferGI& b) {
  IrradianceCacheState& c = b.mCache;
  if (!OpenIrradCacheFile(b)) return;
  HideRefraction(b, false);
  gICacheCapture = true;
  const std::uint32_t n = c.sources.Count();
  if (b.mWindow.bottom < gGIWindow.bottom) {
    // The sources the next slab keeps go first, in their order.
    c.keptSources = 0;
    for (std::uint32_t i = 0; i < n; ++i)
      if (c.sources[i].flags & kIPointKeptSource) std::swap(c.sources[i], c.sources[std::uint32_t(c.keptSources++)]);
    const std::uint32_t kept = std::uint32_t(c.keptSources);
    TraceSources(b, 0, kept);
    c.keptSources = 0;
    TraceSources(b, kept, n);
  } else {
    c.keptSources = 0;
    TraceSources(b, 0, n);
  }
  gICacheCapture = false;
  HideRefraction(b, true);
  CloseIrradCacheFile(b);
  ReleaseSources(b);
}

void Write2ICacheFile(CBufferGI& b, RayRecord* r) {
  IrradianceCacheState& c = b.mCache;
  if (UEAborted() || !c.file || !r->hitFacet) return;
  if (!(r->weightMax > kMinRecordWeight)) return;
  const std::int32_t kind = ShadeModeOfKind(r->kindMask);
  std::uint32_t flags;
  if (kind == kShadeReflection)
    flags = kIPointGIAllowed | kIPointReflected;
  else if (kind == kShadeRefraction)
    flags = kIPointGIAllowed | kIPointRefracted;
  else
    return;
  const ShaderVarsRec& v = r->shade;
  std::uint32_t group = 0, index = 0;
  if (!FacetReference(r->hitFacet, &group, &index)) return;
  const double s = double(b.mQuadSize);
  float A[3], B[3];
  for (int k = 0; k < 3; ++k) {
    A[k] = float((v.differential[0].point[k] - r->hitPoint[k]) * s);
    B[k] = float((v.differential[1].point[k] - r->hitPoint[k]) * s);
  }
  float a = Length(A), e = Length(B);
  // A hit seen edge-on has no footprint: it would cover nothing.
  if (!(a > 1e-20f) || !(e > 1e-20f) || !std::isfinite(a) || !std::isfinite(e)) return;
  if (std::max(a, e) / std::min(a, e) > 20) {
    float* longer = a > e ? A : B;
    const float f = 20 * std::min(a, e) / std::max(a, e);
    for (int k = 0; k < 3; ++k) longer[k] *= f;
  }
  const float cosine = std::abs(v.normal[0] * v.view[0] + v.normal[1] * v.view[1] + v.normal[2] * v.view[2]);
  if (cosine > 0.5f)
    for (int k = 0; k < 3; ++k) {
      A[k] *= cosine + 0.5f;
      B[k] *= cosine + 0.5f;
    }
  if (c.keptSources != 0) flags |= kIPointKeptSource;
  LockSpin(&c.fileLock);
  if (c.file && !UEAborted()) {
    UFFileRec* f = c.file;
    WriteLong(f, std::int32_t(flags));
    WriteLong(f, std::int32_t(group));
    WriteLong(f, std::int32_t(index));
    for (int k = 0; k < 3; ++k) WriteDouble(f, r->hitPoint[k]);
    for (const float* w : {v.normal, static_cast<const float*>(A), static_cast<const float*>(B), v.view})
      for (int k = 0; k < 3; ++k) WriteReal(f, w[k]);
    ++c.records;
  }
  UnlockSpin(&c.fileLock);
  if (v.threadIndex < b.mThreads.Count()) ++b.mThreads[v.threadIndex].mStatistics[30];
}

bool LoadIrradCache(CBufferGI& b) {
  IrradianceCacheState& c = b.mCache;
  struct Cleanup {
    IrradianceCacheState& c;
    ~Cleanup() { DeleteCacheFile(c); }
  } cleanup{c};
  if (!c.file) return false;
  COctBox box;
  for (int k = 0; k < 3; ++k) {
    box.min[k] = float(theRayFrame.sceneBoxMin[k]);
    box.max[k] = float(theRayFrame.sceneBoxMax[k]);
  }
  c.octree.FreeAll();
  c.octree.SetBox(box);
  if (!OpenInFile(c.file) || UEAborted()) return false;
  const std::int32_t count = c.records;
  b.BeginCalcPhase(5, count);
  // The records come in the order the threads wrote them: the points are
  // put in point order afterwards, so nothing depends on it.
  for (std::int32_t j = 0; j < count; ++j) {
    if (UEAborted()) return false;
    CIPoint* p = c.points.Alloc();
    if (!p) {
      GIMemoryError(-11, sizeof(CIPoint));
      return false;
    }
    p->flags = std::uint32_t(ReadLong(c.file));
    const std::uint32_t group = std::uint32_t(ReadLong(c.file));
    const std::uint32_t index = std::uint32_t(ReadLong(c.file));
    for (int k = 0; k < 3; ++k) p->position[k] = ReadDouble(c.file);
    for (int k = 0; k < 3; ++k) p->normal[k] = ReadReal(c.file);
    for (int k = 0; k < 3; ++k) p->octagon.U[k] = ReadReal(c.file);
    for (int k = 0; k < 3; ++k) p->octagon.V[k] = ReadReal(c.file);
    for (int k = 0; k < 3; ++k) p->view[k] = ReadReal(c.file);
    if (UEAborted()) return false;
    GroupRec* g = group < c.groups.Count() ? c.groups[group] : nullptr;
    p->facet = g ? FacetAt(g, index) : nullptr;
    p->mILink = nullptr;
    p->link = nullptr;
    std::fill(p->irradiance, p->irradiance + 3, 0.0f);
    p->octagon.SetFromFootprint(p->normal, &p->radius);
    // A record that names no facet of this frame, or covers nothing, is dropped.
    if (!p->facet || !(p->radius > 0)) c.points.SetCount(c.points.Count() - 1);
    if ((j + 1) % 1000 == 0 || j + 1 == count) b.UpdateCalcPhase((j + 1) % 1000 == 0 ? 1000 : (j + 1) % 1000);
  }
  CloseInFile(c.file);
  return true;
}
