#pragma once
// The GI state of one render thread: its copies of the ray sets, its stores
// and scratch blocks, the buffers of its ray casts, the displacement record
// of the sample it shades and its statistics.  A thread finds its record by
// its OpenMP thread number; nothing in it is locked.
#include <cstdint>

#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/QuadMesh.h"
#include "renderer/Source/GI/RayArray.h"
#include "renderer/services/memory/ChunkArray.h"
#include "renderer/services/memory/TVector.h"

constexpr std::uint32_t kScratchBlockSize = 8176;

// Short-lived records of the quad and mesh phases: blocks chained newest
// first, never freed one by one.
struct CScratchGI {
  std::uint32_t blockSize = kScratchBlockSize;
  std::uint32_t used = 0;
  unsigned char* block = nullptr;  // 16-byte header: next block, data size
  CScratchGI() = default;
  CScratchGI(const CScratchGI&) = delete;
  CScratchGI& operator=(const CScratchGI&) = delete;
  CScratchGI(CScratchGI&& o) noexcept : blockSize(o.blockSize), used(o.used), block(o.block) { o.block = nullptr; }
  // n bytes rounded up to 8, so records carved in turn stay aligned.
  void* Alloc(std::uint32_t n);
  void Reset();
  // Between quads: blocks that grew into a chain become one block of their
  // total size, so the next quad fits at once; false without memory.
  bool Recycle();
};

// Where the edges of one triangulated quad begin in its thread's array: the
// mesh merges the threads' edges in quad order.
struct CEdgeRunGI {
  std::int32_t x, y;
  std::uint32_t first;
};

struct CCastContextGI {
  std::uint8_t bytes[32];
};

struct CThreadGI {
  float mViewDir[3] = {};
  TVector<CRayArray> mRayArrays;  // one per ray count of the list
  float mShadeWeight = 1.0f;
  CScratchGI mScratch;
  CChunkArray<COctagon> mOctagons;
  CChunkArray<CREdge> mEdges;  // the mesh edges of the quads it triangulated
  TVector<CEdgeRunGI> mEdgeRuns;
  TVector<CCastContextGI> mCastContexts;  // o^2 entries
  struct {
    std::int32_t x, y;  // x = GI window left - 1: none
    float normal[3];
  } mDisplacement{};
  std::uint32_t mStatistics[50] = {};
  std::uint8_t mFlag = 0;

  CThreadGI();
  ~CThreadGI() { mScratch.Reset(); }
  CThreadGI(const CThreadGI&) = delete;
  CThreadGI& operator=(const CThreadGI&) = delete;
  CThreadGI(CThreadGI&&) = default;
};

// The ray counts a thread holds a ray set for: the ray count, then the
// secondary count s when not 0 and, from s = 11, s - d, s - 2d, ... and 10
// with d = max((s - 10) / 5, 25).  Empty with a ray count of 0.
bool RayCountList(std::int32_t rays, std::int32_t secondary, TVector<std::int32_t>* list);

// What the ray tracer's shading of GI hits applies: the diffuse bias (at
// least 0.0001), the luminance bias and 1 - saturation.
struct RevIllumBias {
  float diffuse = 1, luminance = 1, desaturation = 0;
};
extern RevIllumBias gRevIllumBias;
void SetRevIllumBias(float diffuse, float luminance, float saturation);
