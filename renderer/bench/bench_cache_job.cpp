/*
 * Brings up a renderer job in a scratch folder and takes it down again. The constructor starts the
 * error, memory and file layers before the page file and the cache. The destructor finishes the
 * cache before deleting its page file and the folder.
 */
#include "bench_cache_job.h"

#include <unistd.h>

#include <filesystem>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/BufferCacheState.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

BenchCacheJob::BenchCacheJob(const std::string& name, std::uint64_t memory) {
  folder = "/tmp/renderer-" + name + "-bench-" + std::to_string(getpid()) + "/";
  // Throws when the folder cannot be made, before any layer has started.
  std::filesystem::create_directories(folder);
  UEInitialize();
  InitMemory(memory);
  UFInitialize();
  UFSetDefaultPath((folder + "Rezaro_64").c_str());
  UFGetCacheFile(nullptr, &gCachePageFile);
  InitCachePages();
  SetMemoryCallback(ReleaseCacheMemory);
  ResetControlJob();
  gJob.header.cacheKey = -1;
  InitCacheFile();
  AllocateCacheMemory();
}

BenchCacheJob::~BenchCacheJob() {
  FinishCachePages();
  FinishCacheFile();
  UFDelete(gCachePageFile);
  std::filesystem::remove_all(folder);
}
