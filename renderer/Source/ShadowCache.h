#pragma once
// The shadow cache: shadow maps kept as 128 x 128 tiles of 32-bit depths in
// the buffer cache, one entry per shadow file.  The page file keeps the
// entries from job to job; loading and purging come with the shadow buffers.
#include <cstdint>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/ValueHelpers.h"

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
};

struct ShadowCacheList {
  ShadowCacheEntry* head;  // newest
  ShadowCacheEntry* tail;
  std::int32_t count;
};

extern ShadowCacheList gShadowCache;

LATER_STAGE void PurgeCacheShadow(UFFileRec* file);
LATER_STAGE void PurgeCacheShadows();
// Prepares a facet's corners (eye space) in the shadow space of every light
// with shadow data that gives diffuse light, for one render thread.
LATER_STAGE void SetupFacetShadows(std::int32_t count, const double corners[][3], bool flag, std::uint32_t thread);
