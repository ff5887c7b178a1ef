#include "animator/media/vid_cache_registry.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "animator/media/vid_cache.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "base/files/fs_actions.h"

namespace VideoImage {

namespace {

// Owned here; a reader's cache engine may keep a cache alive after it leaves.
std::vector<std::shared_ptr<Vid_Cache>>& Caches() {
  static std::vector<std::shared_ptr<Vid_Cache>> caches;
  return caches;
}

bool Matches(const Vid_Cache& cache, const Atlas::FS_Locator* file, const std::int32_t* frame) {
  return (!file || cache.Key().locator.Equals(*file)) && (!frame || cache.Key().frame == *frame);
}

// Removing the last id takes the cache out of the registry.
void RemoveUser(const std::shared_ptr<Vid_Cache>& cache, std::uint32_t userId) {
  if (!cache->RemoveUser(userId) || !cache->Users().empty()) return;
  auto& caches = Caches();
  caches.erase(std::remove(caches.begin(), caches.end(), cache), caches.end());
}

std::vector<std::shared_ptr<Vid_Cache>> Collect(const Atlas::FS_Locator* file, const std::int32_t* frame) {
  std::vector<std::shared_ptr<Vid_Cache>> found;
  for (const auto& cache : Caches()) {
    if (Matches(*cache, file, frame)) found.push_back(cache);
  }
  return found;
}

// The frame decoded through the reader; every failure gives null.
Vid_Cache* Decode(Vid_FileLocator& source, Vid_Input* reader, Vid_Cache* candidate, std::int32_t frame) {
  try {
    std::unique_ptr<Vid_Input> opened;
    if (!reader) {
      opened = source.OpenInput();
      reader = opened.get();
    }
    return reader ? reader->CacheImage(candidate, frame) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

Vid_Cache* Vid_CacheAcquire(Vid_FileLocator& source, Vid_Input* reader, std::int32_t frame, std::uint32_t userId,
                            bool matchNumber, bool matchLocator) {
  Vid_CacheKey key;
  source.FrameLocator(frame - 1, key.locator);
  if (key.locator.IsEmpty() || !Atlas::FS_FileExists(key.locator) || !Vid_ReadFileStamp(key.locator, key.stamp))
    return nullptr;
  key.frame = frame;

  std::shared_ptr<Vid_Cache> candidate;
  for (const auto& cache : Collect(matchLocator ? &key.locator : nullptr, matchNumber ? &key.frame : nullptr)) {
    const bool same = cache->Key().locator.Equals(key.locator) && cache->Key().frame == key.frame;
    if (same && !candidate) {
      candidate = cache;
    } else {
      RemoveUser(cache, userId);
    }
  }
  if (candidate && candidate->Key().stamp == key.stamp) {
    candidate->AddUser(userId);
    return candidate.get();
  }

  Vid_Cache* decoded = Decode(source, reader, candidate.get(), frame);
  if (!decoded) return nullptr;
  auto& caches = Caches();
  auto registered = std::find_if(caches.begin(), caches.end(), [&](const auto& c) { return c.get() == decoded; });
  if (registered == caches.end()) {
    std::shared_ptr<Vid_Cache> owned(decoded);  // a new cache, ours from here on
    caches.push_back(std::move(owned));
  }
  decoded->SetKey(key);
  decoded->AddUser(userId);
  return decoded;
}

std::int32_t Vid_CacheRelease(const Atlas::FS_Locator* file, const std::int32_t* frame, std::uint32_t userId) {
  std::int32_t matched = 0;
  for (const auto& cache : Collect(file, frame)) {
    if (!cache->HasUser(userId)) continue;
    ++matched;
    RemoveUser(cache, userId);
  }
  return matched;
}

std::int32_t Vid_CacheInvalidate(std::uint32_t userId) { return Vid_CacheRelease(nullptr, nullptr, userId); }

std::int32_t Vid_CacheCount() { return std::int32_t(Caches().size()); }

void Vid_CacheDisposeAll() { Caches().clear(); }

}  // namespace VideoImage
