/*
 * Keeps loaded images in one doubly linked list, gTextureCache, so that maps asking for the same
 * image, effect, face count and frame can share an entry. AddCacheTexture searches the list and
 * either restamps a usable entry or has CreateCacheTexture put an empty one at the head for the
 * caller to load. The frame and run stamps later decide which entries may be deleted. The last
 * functions copy and release what a map record owns itself, apart from the cache.
 */
#include "renderer/Source/TextureCache.h"

#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

TextureCacheList gTextureCache{};

namespace {

constexpr ModuleTag kTextureTag = Atlas::MakeFourCC("TRTN");

void Sums(const MapBuffer* buffer, std::uint32_t file[2], std::uint32_t alpha[2]) {
  UFGetChecksum(buffer->file, file);
  UFGetChecksum(buffer->alphaFile, alpha);
}

bool SamePair(const std::uint32_t a[2], const std::uint32_t b[2]) { return a[0] == b[0] && a[1] == b[1]; }

void Stamp(CacheTexture* entry) {
  entry->lastFrame = gJob.frameIndex;
  entry->jobStamp = CacheRunId();
}

// Repairs head or tail when the entry is at an end of the list. The entry's own links keep their
// old values, so it must not be walked from afterwards.
void Unlink(CacheTexture* entry) {
  if (entry->prev) {
    entry->prev->next = entry->next;
  } else {
    gTextureCache.head = entry->next;
  }
  if (entry->next) {
    entry->next->prev = entry->prev;
  } else {
    gTextureCache.tail = entry->prev;
  }
  --gTextureCache.count;
}

// The successor is read before the test because DeleteCacheTexture frees the entry. An abort ends
// the walk early, so matching entries can remain.
template <class Doomed>
void DeleteWhere(Doomed doomed) {
  for (CacheTexture* e = gTextureCache.head; e && !UEAborted();) {
    CacheTexture* next = e->next;
    if (doomed(e)) DeleteCacheTexture(e);
    e = next;
  }
}

}  // namespace

// Returns null for a count below 1 as well as for failed memory, and reports neither.
CachePageEntry* AllocatePageEntries(std::int64_t count) {
  if (count < 1) return nullptr;
  const auto bytes = static_cast<std::uint64_t>(count) * sizeof(CachePageEntry);
  auto* entries = static_cast<CachePageEntry*>(AllocatePermBlock(bytes));
  if (entries) InitializeFilePages(entries, 0, count);
  return entries;
}

bool CreateCacheTexture(MapBuffer* buffer) {
  auto* e = static_cast<CacheTexture*>(AllocatePermBlock(sizeof(CacheTexture)));
  if (!e) {
    UEMemoryError(kTextureTag, 24, sizeof(CacheTexture), nullptr);
    return false;
  }
  // Zeroing marks the entry as not loaded: slot, page tables and palettes are null, and so is
  // prev, as the new head needs.
  std::memset(e, 0, sizeof *e);
  e->next = gTextureCache.head;
  if (gTextureCache.head) {
    gTextureCache.head->prev = e;
  } else {
    gTextureCache.tail = e;
  }
  gTextureCache.head = e;
  ++gTextureCache.count;
  e->noAlpha = buffer->alphaFile == nullptr;
  Sums(buffer, e->fileSum, e->alphaSum);
  e->reserved[0] = buffer->reserved[0];
  e->reserved[1] = buffer->reserved[1];
  e->effectId = buffer->effectId;
  e->frameIndex = buffer->frameIndex;
  e->faceCount = buffer->faceCount;
  e->imageRect = buffer->imageRect;
  Stamp(e);
  buffer->entry = e;
  return true;
}

bool AddCacheTexture(TextureMapRec* map, MapBuffer* buffer) {
  buffer->entry = nullptr;
  if (!buffer->file) return false;
  // The stamps must be in the buffer before the search compares them; CreateCacheTexture also
  // copies them from there into a new entry.
  buffer->reserved[0] = UFGetStamp(buffer->file);
  buffer->reserved[1] = UFGetStamp(buffer->alphaFile);
  std::uint32_t fileSum[2], alphaSum[2];
  Sums(buffer, fileSum, alphaSum);
  for (CacheTexture* e = gTextureCache.head; e && !UEAborted();) {
    CacheTexture* next = e->next;
    if (SamePair(e->fileSum, fileSum) && SamePair(e->alphaSum, alphaSum) && SamePair(e->reserved, buffer->reserved)) {
      if (ConvertedNumSides(map, e, buffer) == e->faceCount && e->effectId == buffer->effectId) {
        // A refusal by UseCache is handled like a wrong frame index. For example, an entry holding
        // image frame 4, last used in job frame 10, is deleted when job frame 11 asks for image
        // frame 5; had another map used it in job frame 11, it would stay and the search would go
        // on.
        if (e->frameIndex == buffer->frameIndex && UseCache(map, e)) {
          buffer->entry = e;
          Stamp(e);
          return false;
        }
        // An animated sequence drops the frame it no longer shows, unless
        // another map used it in this frame.
        if (e->lastFrame != gJob.frameIndex) DeleteCacheTexture(e);
      }
    }
    e = next;
  }
  // An abort can stop the search before a match is reached, so no entry is made and the buffer's
  // entry stays null.
  if (UEAborted()) return false;
  return CreateCacheTexture(buffer);
}

// Empties the entry but leaves it in the list. Map buffers hold copies of the page table pointers
// that are not cleared here, so no map may still be sampling the entry.
void ReleaseCacheTextureImage(CacheTexture* entry) {
  FreeCacheSlot(entry->slot);
  entry->slot = nullptr;
  for (int f = kMaxMapFaces - 1; f >= 0; --f) {
    if (CachePageEntry* pages = entry->pages[f]) {
      // The entry stores no table length, so the count comes from the block's size; the pages must
      // be freed before the table that points to them.
      const std::uint64_t count = GetBlockSize(pages) / sizeof(CachePageEntry);
      for (std::uint64_t i = 0; i < count; ++i)
        if (CachePage* page = pages[i].page.load(std::memory_order_relaxed)) FreeCachePage(page);
      ReleasePermBlock(pages);
      entry->pages[f] = nullptr;
    }
    ReleasePermBlock(entry->palettes[f]);
    entry->palettes[f] = nullptr;
  }
}

void DeleteCacheTexture(CacheTexture* entry) {
  if (!entry) return;
  ReleaseCacheTextureImage(entry);
  Unlink(entry);
  ReleasePermBlock(entry);
}

void PurgeCacheTexture(UFFileRec* file) {
  std::uint32_t sum[2];
  UFGetChecksum(file, sum);
  if (!file) return;
  DeleteWhere([&](const CacheTexture* e) { return SamePair(e->fileSum, sum) || SamePair(e->alphaSum, sum); });
}

void PurgeCacheTextures() {
  const std::int32_t run = CacheRunId();
  DeleteWhere([&](const CacheTexture* e) { return e->jobStamp != run; });
}

void FinishComposite(MapBuffer* composite) {
  UFReleaseFile(composite->file);
  UFReleaseFile(composite->alphaFile);
  composite->file = composite->alphaFile = nullptr;
}

bool CopyMapAttachment(TextureMapRec* copy, const TextureMapRec* source) {
  constexpr ModuleTag kGroupTag = Atlas::MakeFourCC("GRPR");
  // Clearing comes before the first allocation, so that a failure part way cannot leave the copy
  // pointing at the source's blocks, which would then be released twice.
  copy->buffer.file = copy->buffer.alphaFile = nullptr;
  copy->threadStates = nullptr;
  copy->buffer.effectData = nullptr;
  copy->attributes = nullptr;
  copy->instanceMatrix = nullptr;
  // A block of the same bytes; false after reporting it with the code.
  auto duplicate = [](const void* block, void** out, std::int32_t code) {
    if (!block) return true;
    const std::uint64_t size = GetBlockSize(block);
    *out = AllocateMemoryBlock(size);
    if (!*out) {
      UEMemoryError(kGroupTag, code, static_cast<std::int64_t>(size), nullptr);
      return false;
    }
    std::memcpy(*out, block, size);
    return true;
  };
  void* states = nullptr;
  if (!duplicate(source->threadStates, &states, 23)) return false;
  copy->threadStates = static_cast<MapThreadState*>(states);
  UFFileRec* const* from[2] = {&source->buffer.file, &source->buffer.alphaFile};
  UFFileRec** to[2] = {&copy->buffer.file, &copy->buffer.alphaFile};
  for (int i = 0; i < 2; ++i) {
    if (!*from[i]) continue;
    *to[i] = UFCopyFile(*from[i]);
    if (!*to[i]) {
      UEMemoryError(kGroupTag, 19, source->recordSize, nullptr);
      return false;
    }
  }
  // Each map's effect data, attribute block and instance matrix are
  // released with it, so the copy keeps blocks of its own.
  void* attributes = nullptr;
  void* instance = nullptr;
  // The chain stops at the first failure, leaving the later pointers null. The two assignments
  // below run either way, so a block already obtained belongs to the copy even when the result is
  // false.
  const bool ok = duplicate(source->buffer.effectData, &copy->buffer.effectData, 19) &&
                  duplicate(source->attributes, &attributes, 19) && duplicate(source->instanceMatrix, &instance, 19);
  copy->attributes = static_cast<GroupAttributes*>(attributes);
  copy->instanceMatrix = static_cast<double*>(instance);
  return ok;
}

// The cache entry stays listed for other maps and frames, and the attribute block and instance
// matrix are not released here.
void FinishMap(TextureMapRec* map) {
  FinishComposite(&map->buffer);
  ReleaseMemoryBlock(map->threadStates);
  map->threadStates = nullptr;
  ReleaseMemoryBlock(map->buffer.effectData);
  map->buffer.effectData = nullptr;
}
