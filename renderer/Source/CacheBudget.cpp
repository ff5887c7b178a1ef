// Sizing the buffer cache's page pool against the memory budget, and the
// pool's life cycle.  All sizes are budget bytes: a page costs pageCharge.
#include <algorithm>

#include "base/fourcc.h"
#include "renderer/Source/BufferCacheState.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/ShadowCache.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kCacheTag = Atlas::MakeFourCC("CACB");

// Read without the cache lock, so the figure may be out of date by the time it is used; code that
// acts on it checks again under the lock.
std::int64_t PoolBytes() { return std::int64_t(gCache.pageCount.load(std::memory_order_relaxed)) * gCache.pageCharge; }
std::int64_t MinSize() { return gCache.minSize.load(std::memory_order_relaxed); }

// Removes count pages, free ones first, down to the minimum size.  Bulk
// removals wait for a page's readers; they run while no reader works.
void DeleteCachePages(std::int64_t count) {
  AcquireCacheLock();
  for (std::int64_t i = 0; i < count && !UEAborted(); ++i) {
    if (PoolBytes() <= MinSize()) break;
    CachePage* page = gCache.freePages.head;
    PageList* list = &gCache.freePages;
    bool claimed = false;
    if (!page) {
      list = &gCache.resident;
      // A single removal lets ScanPage choose the victim, which comes back with its owner already
      // write-locked. The claimed flag records that, since locking the owner a second time would
      // wait for ourselves. Bulk removals take the list head instead.
      if (count == 1) {
        page = ScanPage();
        claimed = page != nullptr;
      }
      if (!page) page = gCache.resident.head;
    }
    if (!page) break;
    // Free pages have no owner and go straight to release. An owned page must first be written
    // back if dirty and detached, or its entry would point to freed memory.
    if (page->owner) {
      if (!claimed) LockPageOwner(page->owner);
      EvictCachePage(page);
    }
    ReleaseCachePageBlock(page, *list);
    if (count > 1) HostProgressCheckpoint();
  }
  ReleaseCacheLock();
}

// Counts the pages of whole images, resident or not: the pool size at which all cached textures
// and shadow maps would fit in memory.
std::int64_t CachedImagePages() {
  std::int64_t pages = 0;
  for (CacheTexture* t = gTextureCache.head; t; t = t->next)
    if (t->slot) pages += t->slot->pageCount;
  for (ShadowCacheEntry* s = gShadowCache.head; s; s = s->next)
    if (s->slot) pages += s->slot->pageCount;
  return pages;
}

}  // namespace

// Drops the lists without releasing any page, so the pool must already be empty. It also sets
// pageCharge, by which the sizing functions divide, so it has to run before them.
void InitCachePages() {
  gCache.freePages = PageList{};
  gCache.resident = PageList{};
  gCache.dirty = PageList{};
  gCache.pageCount.store(0, std::memory_order_relaxed);
  gCache.locked.store(false, std::memory_order_relaxed);
  gCache.budgetBusy.store(false, std::memory_order_relaxed);
  gCache.clock.store(0, std::memory_order_relaxed);
  gCache.lowStamp = 0;
  gCache.minSize.store(0, std::memory_order_relaxed);
  gCache.prefSize = gCache.reserveSize = 0;
  gCache.pageCharge = static_cast<std::int64_t>(GetAllocationSize(kCachePageBlockSize));
}

void AllocateCacheMemory() {
  const std::int64_t charge = gCache.pageCharge;
  // Five pages per thread, but at least 128: 16 threads give 80 and so 128, while 32 threads give
  // 160.
  std::int64_t minPages = 5 * std::int64_t(HostRecordGet32(kHRThreadCount));
  if (minPages <= 128) minPages = 128;
  const std::int64_t minSize = charge * minPages;
  gCache.minSize.store(minSize, std::memory_order_relaxed);
  gCache.prefSize = gCache.reserveSize = minSize;
  std::uint64_t total = 0;
  GetMemoryStats(&total, nullptr, nullptr, nullptr);
  // The pool's own bytes count as available, so that a pool kept from earlier does not shrink its
  // own share.
  const std::int64_t available = static_cast<std::int64_t>(MaxFreeSize()) + PoolBytes();
  const std::int64_t others = std::max<std::int64_t>(0, static_cast<std::int64_t>(total) - available);
  const auto cap = static_cast<std::int64_t>(std::min<std::uint64_t>(GetPhysicalMemorySize(), total));
  if (cap > others + minSize) {
    // Takes half of what the others leave, rounded down to whole pages. With a cap of 10,000 pages
    // and 2,000 used by others, the preferred size is 4,000 pages.
    const std::int64_t pref = std::max(minSize, (cap - others) / 2);
    gCache.prefSize = gCache.reserveSize = pref / charge * charge;
  }
  const std::int64_t target = std::max(gCache.prefSize / charge, minPages);
  const std::int64_t count = gCache.pageCount.load(std::memory_order_relaxed);
  if (target < count) {
    DeleteCachePages(count - target);
  } else {
    // Grows to the minimum here, not to the preferred size. The lock is taken per page and is free
    // again before an error is reported.
    for (std::int64_t n = count; n < minPages && !UEAborted(); ++n) {
      AcquireCacheLock();
      const bool added = AddCachePageBlock();
      ReleaseCacheLock();
      if (!added) {
        UEMemoryError(kCacheTag, 2, static_cast<std::int64_t>(kCachePageBlockSize), nullptr);
        break;
      }
    }
  }
}

void CalcCachePrefSize() {
  const std::int64_t charge = gCache.pageCharge;
  std::int64_t needed = CachedImagePages() * charge;
  if (StageReady(LayerCacheNeed)) needed += LayerCacheNeed();
  const std::int64_t want = std::max(MinSize(), needed);
  // The preferred size can shrink here but never grow. With a minimum of 128 pages and 4,000
  // preferred, a need of 1,000 gives 1,000 preferred and 500 reserved; a need of 6,000 keeps 4,000
  // and reserves 3,000.
  if (want < gCache.prefSize) {
    gCache.prefSize = want;
    const std::int64_t excess = gCache.pageCount.load(std::memory_order_relaxed) - want / charge;
    if (excess >= 1) DeleteCachePages(excess);
  }
  gCache.reserveSize = std::max(MinSize(), std::min(want / 2, gCache.prefSize));
}

// Gives up one thing per call, whatever amount is asked for: first the job's frame data, even
// while the pool is locked, then one page at a time.
std::uint64_t ReleaseCacheMemory(std::uint64_t) {
  if (unsigned char* records = gJob.frameData) {
    const std::uint64_t size = GetBlockSize(records);
    gJob.frameData = nullptr;
    ReleaseMemoryBlock(records);
    // A size of 0 is reported as 1, because 0 would tell the caller that nothing more can go.
    return size ? size : 1;
  }
  auto unavailable = [] {
    return gCache.locked.load(std::memory_order_acquire) || gCache.budgetBusy.load(std::memory_order_acquire);
  };
  if (unavailable() || PoolBytes() <= MinSize()) return 0;
  // A holder of the cache lock that is itself waiting for the memory budget
  // (which this thread holds) marks itself busy: give up then.
  int round = 0;
  for (;;) {
    std::uint8_t expected = 0;
    if (gCache.cacheLock.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
      break;
    if (unavailable()) return 0;
    CacheBackOff(round);
  }
  std::uint64_t released = 0;
  // Checked again because another thread may have shrunk the pool while this one waited for the
  // lock.
  if (!UEAborted() && PoolBytes() > MinSize()) {
    CachePage* page = gCache.freePages.head;
    PageList* list = &gCache.freePages;
    if (!page) {
      page = ScanPage();
      list = &gCache.resident;
    }
    if (page) {
      EvictCachePage(page);
      ReleaseCachePageBlock(page, *list);
      released = static_cast<std::uint64_t>(gCache.pageCharge);
    }
  }
  ReleaseCacheLock();
  return released;
}

std::int64_t CacheRobberSize() {
  const std::int64_t spare = PoolBytes() - MinSize();
  return spare > 0 ? spare : 0;
}

// Keeps a third of the reserve as well as the minimum: with 3,000 pages reserved and 1,500 in the
// pool, 500 are spare.
std::int64_t CacheRobberSize2() {
  const std::int64_t spare = PoolBytes() - std::max(MinSize(), gCache.reserveSize / 3);
  return spare >= 0 ? spare : 0;
}

// Stops ReleaseCacheMemory from taking pages; DeleteCachePages does not look at this flag. The
// release store pairs with the acquire load there.
void LockCachePages(bool on) { gCache.locked.store(on, std::memory_order_release); }

void FinishCachePages() {
  AcquireCacheLock();
  // Relies on EvictCachePage taking the page off the dirty list; otherwise the tail would never
  // change and the loop would not end.
  while (CachePage* page = gCache.dirty.tail) {
    if (UEAborted()) break;
    LockPageOwner(page->owner);
    EvictCachePage(page);
  }
  // Every page buffer goes back to the budget; the dirty pages of an aborted
  // job are dropped unwritten.  No reader works at the end of a job.
  for (PageList* list : {&gCache.resident, &gCache.freePages}) {
    while (CachePage* page = list->head) {
      if (CachePageEntry* owner = page->owner) {
        // The entry outlives its page, so it is reset to not resident, clean and unlocked. Its
        // unwritten bit stays, as the file still holds nothing for such a page.
        owner->place &= ~kPlaceDirty;
        owner->page.store(nullptr, std::memory_order_relaxed);
        owner->lock.store(0, std::memory_order_relaxed);
        page->owner = nullptr;
      }
      ReleaseCachePageBlock(page, *list);
    }
  }
  // After an abort this list can still link pages that were just released, so it is emptied
  // without being walked.
  gCache.dirty = PageList{};
  gCache.minSize.store(0, std::memory_order_relaxed);
  gCache.pageCount.store(0, std::memory_order_relaxed);
  gCache.locked.store(false, std::memory_order_relaxed);
  ReleaseCacheLock();
}
