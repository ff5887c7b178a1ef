#pragma once
// What the renderer's input side and process use of the geometry stage:
// the paged buffer cache and the texture cache.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct UFFileRec;

// Job start: clears the cache's state (its cache-memory setting included).
LATER_STAGE void ResetBufferCache();
// The memory manager's purge callback while the cache runs.
LATER_STAGE std::uint64_t CachePurgeCallback(std::uint64_t size);
// Start and end of the cache's work for one job.
LATER_STAGE void InitCachePages();
LATER_STAGE void ReleaseJobPages();
LATER_STAGE void FinishCachePages();
// Drops the cached textures read from a file, or those the job no longer marks.
LATER_STAGE void PurgeCacheTexture(UFFileRec* file);
LATER_STAGE void PurgeCacheTextures();
