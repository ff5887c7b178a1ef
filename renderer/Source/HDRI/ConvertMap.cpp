// Settling the maps that wait for a converted environment image: when a
// map's image has been read, the maps pending on the same cache entry take
// the map's converted entry when it is their form, or are converted by
// themselves from the entry.
#include <cstring>

#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/TextureCache.h"

namespace {

// The first pending pair at or after `from` whose map draws from `source`; -1 when none.
std::int32_t FindPending(const CacheTexture* source, std::int32_t from) {
  for (std::int32_t i = from; i < theBufCacheVec.count; ++i)
    if (theBufCacheVec.items[i].entry == source) return i;
  return -1;
}

}  // namespace

bool ConvertMap(TextureMapRec* map, bool convert) {
  MapBuffer& b = map->buffer;
  CacheTexture* source = b.entry;
  if (source) {
    b.noAlpha |= source->noAlpha;
    b.depth = source->depth;
    std::memcpy(b.backColour, source->backColour, sizeof b.backColour);
  }
  bool converted = false;
  if (convert && (map->projection == kProjectionAngular || map->projection == kProjectionVerticalCross)) {
    const bool ok = map->projection == kProjectionAngular ? ConvertAngular(&b) : ConvertVCross(&b);
    if (!ok) return false;
    converted = true;
  }
  CacheTexture* result = b.entry;
  if (converted) AttachCacheEntry(map, result);
  std::int32_t i = 0;
  while ((i = FindPending(source, i)) >= 0) {
    TextureMapRec* pending = theBufCacheVec.items[i].map;
    RemoveConversion(i);
    // The map's own wait ended with its conversion just now.
    if (pending == map && converted) continue;
    if (pending != map && ConvertedFormOf(pending, result)) {
      AttachCacheEntry(pending, result);
      continue;
    }
    if (!ConvertMap(pending, true)) return false;
    i = 0;
  }
  return true;
}
