/*
 * Serves rows from an image cache in place of a format engine, whose answers are copied at
 * construction. Open, the row reads and Close are passed on to the cache, and the width given to
 * Open is ignored. Float and byte backgrounds are stored apart: setting one leaves the other as it
 * was.
 */
#include "animator/media/vid_engine_cache.h"

#include <algorithm>

#include "animator/media/vid_cache.h"

namespace VideoImage {

// The lock gives null for a cache that no shared_ptr owns; then only the plain pointer remains,
// and the cache's owner must keep it alive longer than this engine.
Vid_EngineCache::Vid_EngineCache(const Vid_Engine& engine, Vid_Cache& cache)
    : cache_(&cache),
      keepAlive_(cache.weak_from_this().lock()),
      frameTime_(engine.FrameTime()),
      depth_(engine.Depth()),
      alphaDepth_(engine.AlphaDepth()),
      frameCount_(engine.FrameCount()),
      dynamic_(engine.IsDynamic()),
      fileTypeCode_(engine.FileTypeCode()),
      formatVersion_(engine.FormatVersion()) {
  engine.FormatDescription(description_);
  engine.DescribeDepth(depthDescription_);
}

void Vid_EngineCache::Bounds(FWRect& out) const { out = cache_->Bounds(); }

void Vid_EngineCache::SetBackgroundColor(const float bgra[4]) { std::copy_n(bgra, 4, backgroundFloats_); }

void Vid_EngineCache::SetBackgroundColor(const std::uint8_t bgra[4]) { std::copy_n(bgra, 4, backgroundBytes_); }

void Vid_EngineCache::GetBackgroundColor(float bgra[4]) const { std::copy_n(backgroundFloats_, 4, bgra); }

void Vid_EngineCache::GetBackgroundColor(std::uint8_t bgra[4]) const { std::copy_n(backgroundBytes_, 4, bgra); }

void Vid_EngineCache::Open(std::int32_t, std::int32_t) { cache_->Rewind(); }

void Vid_EngineCache::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  cache_->ReadRowsFloat(rows, count, rowStep);
}

void Vid_EngineCache::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  cache_->ReadRows(rows, count, rowStep);
}

void Vid_EngineCache::Close() { cache_->FixRange(); }

}  // namespace VideoImage
