#pragma once
// The ray tracer's state for one frame, valid between InitRays and
// FinishRays.  Every per-thread array is indexed by the OpenMP thread number.
#include <cstdint>

struct RayRecord;

// One entry of a thread's traversal stack: a subtree still to walk with its
// parameter interval.
struct TraversalEntry {
  double entry;
  double exit;
  std::uintptr_t node;  // tagged: bit 0 set for an inner node
};
constexpr std::uint32_t kTraversalDepth = 400;

// The segments a translucent shadow ray finds inside closed objects.
constexpr std::uint32_t kDistanceSegments = 8192;
struct DistanceList {
  std::uint32_t count;
  struct Segment {
    double start, end;
  } segment[kDistanceSegments];
};

// One corner of the antialiased secondary rays' row cache, and one cell of
// the antialiased shadows' cache (one per ray-shadow light).
struct SampleCorner {
  float colour[4];
  std::int32_t row;
  std::int32_t state;
};
struct ShadowCell {
  float colour[3];
  std::int32_t row;
};

struct RayTracerFrame {
  std::uint32_t recursionDepth = 0;           // N: records per pool less the spare
  std::uint32_t threadCount = 0;              // T of the pools
  RayRecord** rayPools = nullptr;             // per thread: N + 1 records
  std::uint32_t* poolDepth = nullptr;         // per thread: records in use
  std::uint8_t shadeFlag = 0;
  TraversalEntry** traversalStacks = nullptr; // per thread: kTraversalDepth entries
  DistanceList** distanceLists = nullptr;
  std::uint32_t cacheRows = 0;                // R: the oversampling, even, or 0
  SampleCorner** sampleRowCache = nullptr;    // T x R rows of W / 2 corners
  ShadowCell** shadowCellCache = nullptr;     // T x R rows of W / 2 x S cells
  double sceneBoxMin[3] = {0, 0, 0};
  double sceneBoxMax[3] = {0, 0, 0};
  double sceneDiameter = 0;
  std::uintptr_t bspRoot = 0;                 // tagged pointer, 0 for no tree
  std::uint8_t effectWritten = 0;
};
extern RayTracerFrame theRayFrame;
