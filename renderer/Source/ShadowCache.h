#pragma once
// The shadow cache: shadow maps kept as 128 x 128 tiles of 32-bit depths in
// the buffer cache, one entry per shadow file.  The page file keeps the
// entries from job to job; loading and purging come with the shadow buffers.
#include <cstdint>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/LaterStage.h"
#include "renderer/services/math/ValueHelpers.h"

struct UFFileRec;

struct ShadowCacheEntry {
  ShadowCacheEntry* prev;
  ShadowCacheEntry* next;
  CacheSlot* slot;              // null until loaded
  CachePageEntry* pageRecords;  // one per tile
  double matrix[16];
  double near;
  double zInverse;
  double projectionScale;
  double offset[2];
  double xScale, pixelAspect;
  float depthMin, depthMax;
  std::int32_t checksum[2];
  LRect bounds;
  std::int32_t tilesPerRow;
  std::int32_t frameStamp;
  std::int32_t clockStamp;  // the job's run identifier at the last use
  std::uint32_t fileStamp;  // size and time of the file the map was read from (UFGetStamp), 0 for none
};

struct ShadowCacheList {
  ShadowCacheEntry* head;  // newest
  ShadowCacheEntry* tail;
  std::int32_t count;
};

extern ShadowCacheList gShadowCache;

// A new entry at the head of the list, without pages; null after a report
// with the caller's tag and code.
ShadowCacheEntry* NewCacheShadow(const std::uint32_t checksum[2], std::uint32_t tag, std::int32_t code);
// Frees the entry's slot and pages; the entry stays linked.
void ReleaseShadowImage(ShadowCacheEntry* entry);
// Frees the entry's slot and pages and unlinks it.
void DeleteCacheShadow(ShadowCacheEntry* entry);
// Drops the entries made from the file, before a render command rewrites it.
void PurgeCacheShadow(UFFileRec* file);
// Drops the entries the running job did not use.
void PurgeCacheShadows();
struct LightShadowState;
// The receiver plane of a facet (corners in eye space) in the light's map:
// depth(u, v) = a u + b v + c, moved |a| + |b| towards the light so that the
// facet does not shadow its own samples; (0, 0, -1e20) when the facet lies
// behind the near plane, (0, 0, 1e20) when it is edge-on to the light.
void ReceiverPlane(const LightShadowState* state, const double lightPosition[3], std::int32_t count,
                   const double corners[][3], bool twoSided, double plane[3]);
// Gives the thread the facet's receiver plane in the map of every shadowed
// light that takes receiver planes.
void SetupFacetShadows(std::int32_t count, const double corners[][3], bool flag, std::uint32_t thread);
