#pragma once
// The ray tracer's state for one frame, valid between InitRays and
// FinishRays.  Every per-thread array is indexed by the OpenMP thread number.
#include <cstdint>

#include "renderer/Source/RayTracer/BSPLayout.h"

struct RayRecord;

// One entry of a thread's traversal stack: a subtree still to walk with its
// parameter interval.
struct TraversalEntry {
  double entry;
  double exit;
  std::uintptr_t node;  // tagged: bit 0 set for an inner node; in the walk's layout a BSPFlatNode*
};
constexpr std::uint32_t kTraversalDepth = 400;

// The surfaces of shadow-casting groups that a translucent shadow ray
// crossed, from the point towards the light: each entry's length runs from
// the previous entry's point; its weight is the filter the surface applied.
// A longer path keeps its first entries.
struct GroupRec;
constexpr std::uint32_t kDistanceSegments = 8192;
struct DistanceList {
  double lastPoint[3];
  std::uint32_t count;
  struct Entry {
    GroupRec* group;
    float length;
    float weight;
  } entry[kDistanceSegments];
};

// One corner of the antialiased secondary rays' row cache: the colours its
// rays brought back, and the facet and sub-sample row that stamp it; and one
// cell of the antialiased shadows' cache (one per ray-shadow light).
struct Facet;
struct SampleCorner {
  float reflection[3];
  float refraction[3];
  const Facet* facet;
  std::int32_t row;
};
struct ShadowCell {
  float colour[3];
  const Facet* facet;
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
  BSPLayout layout;                           // the walk's copy of the tree, when made
  std::uint8_t effectWritten = 0;
};
extern RayTracerFrame theRayFrame;
