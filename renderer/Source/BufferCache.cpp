// The buffer cache's page pool: spin locks, the reading protocol, binding
// pages to entries, the victim scan and eviction.
#include <sched.h>

#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/BufferCacheState.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

BufferCacheState gCache;

namespace {

constexpr ModuleTag kCacheTag = Atlas::MakeFourCC("CACB");

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

std::uint64_t NextStamp() { return gCache.clock.fetch_add(1, std::memory_order_relaxed) + 1; }

// Binds a page to the entry (growing the pool within the preferred size,
// else evicting the scan's victim) and appends it to the resident list; the
// caller publishes it in entry->page once its data are in place.  Null when
// the pool has no page to give (reported) or the job is aborted.  Runs under
// the cache lock.
CachePage* AllocateCachePage(CachePageEntry* entry) {
  const std::int64_t charge = gCache.pageCharge;
  if (!gCache.freePages.head &&
      std::int64_t(gCache.pageCount.load(std::memory_order_relaxed)) * charge < gCache.prefSize &&
      static_cast<std::uint64_t>(charge) < MaxFreeSize()) {
    // A failed attempt only ends this attempt: the pool falls back to
    // eviction.  Nothing is reported, so no other thread's report is lost.
    AddCachePageBlock();
  }
  CachePage* page = gCache.freePages.head;
  if (page) {
    UnlinkPage(gCache.freePages, page);
  } else {
    page = ScanPage();
    if (!page) {
      // An empty pool has nothing to evict: the request fails instead of
      // scanning for ever.
      UEMemoryError(kCacheTag, 2, static_cast<std::int64_t>(kCachePageBlockSize), nullptr);
      return nullptr;
    }
    EvictCachePage(page);
    UnlinkPage(gCache.resident, page);
  }
  AppendPage(gCache.resident, page);
  page->owner = entry;
  entry->stamp.store(NextStamp(), std::memory_order_relaxed);
  return page;
}

// Takes a freshly bound page back when its data could not be had.
void UnbindPage(CachePage* page) {
  UnlinkPage(gCache.resident, page);
  page->owner = nullptr;
  PushPage(gCache.freePages, page);
}

void UnlinkDirty(CachePage* page) {
  if (page->dirtyPrevious) {
    page->dirtyPrevious->dirtyNext = page->dirtyNext;
  } else if (gCache.dirty.head == page) {
    gCache.dirty.head = page->dirtyNext;
  }
  if (page->dirtyNext) {
    page->dirtyNext->dirtyPrevious = page->dirtyPrevious;
  } else if (gCache.dirty.tail == page) {
    gCache.dirty.tail = page->dirtyPrevious;
  }
  page->dirtyNext = page->dirtyPrevious = nullptr;
}

void AppendDirty(CachePage* page) {
  page->dirtyNext = nullptr;
  page->dirtyPrevious = gCache.dirty.tail;
  if (gCache.dirty.tail) {
    gCache.dirty.tail->dirtyNext = page;
  } else {
    gCache.dirty.head = page;
  }
  gCache.dirty.tail = page;
}

// Makes the entry resident under the cache lock, reading its data unless the
// file holds none yet.  The entry's lock carries writer and pending while it
// loads, so no reader enters and no scan takes it.
CachePage* MakeResident(CachePageEntry* entry) {
  CachePage* page = entry->page.load(std::memory_order_acquire);
  if (page) return page;
  entry->lock.fetch_add(kLockWriter | kLockPending, std::memory_order_acquire);
  page = AllocateCachePage(entry);
  if (page) {
    if (entry->place & kPlaceUnwritten) {
      std::memset(page->Data(), 0, kCachePageSize);
    } else {
      TransferCachePages(CacheTransfer::kRead, static_cast<std::int64_t>(entry->place & ~kPlaceFlags), page->Data(),
                         1);
    }
    if (UEAborted()) {
      UnbindPage(page);
      page = nullptr;
    } else {
      entry->page.store(page, std::memory_order_release);
    }
  }
  entry->lock.fetch_sub(kLockWriter | kLockPending, std::memory_order_release);
  return page;
}

}  // namespace

void CacheBackOff(int& round) {
  if (round < 5) {
    for (int i = 0; i < (1 << round); ++i) Pause();
    ++round;
  } else {
    sched_yield();
  }
}

void AcquireCacheLock() {
  int round = 0;
  for (;;) {
    std::uint8_t expected = 0;
    if (gCache.cacheLock.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
      return;
    CacheBackOff(round);
  }
}

void ReleaseCacheLock() { gCache.cacheLock.store(0, std::memory_order_release); }

void UnlinkPage(PageList& list, CachePage* page) {
  if (page->previous) {
    page->previous->next = page->next;
  } else if (list.head == page) {
    list.head = page->next;
  }
  if (page->next) {
    page->next->previous = page->previous;
  } else if (list.tail == page) {
    list.tail = page->previous;
  }
  page->previous = page->next = nullptr;
}

void AppendPage(PageList& list, CachePage* page) {
  page->next = nullptr;
  page->previous = list.tail;
  if (list.tail) {
    list.tail->next = page;
  } else {
    list.head = page;
  }
  list.tail = page;
}

void PushPage(PageList& list, CachePage* page) {
  page->previous = nullptr;
  page->next = list.head;
  if (list.head) {
    list.head->previous = page;
  } else {
    list.tail = page;
  }
  list.head = page;
}

bool AddCachePageBlock() {
  gCache.budgetBusy.store(true, std::memory_order_release);
  auto* page = static_cast<CachePage*>(AllocatePermBlock(kCachePageBlockSize));
  gCache.budgetBusy.store(false, std::memory_order_release);
  if (!page) return false;
  std::memset(page, 0, sizeof *page);
  AppendPage(gCache.freePages, page);
  gCache.pageCount.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void ReleaseCachePageBlock(CachePage* page, PageList& list) {
  UnlinkPage(list, page);
  gCache.budgetBusy.store(true, std::memory_order_release);
  ReleasePermBlock(page);
  gCache.budgetBusy.store(false, std::memory_order_release);
  gCache.pageCount.fetch_sub(1, std::memory_order_relaxed);
}

CachePage* ScanPage() {
  int round = 0;
  for (;;) {
    if (UEAborted()) return nullptr;
    const std::uint64_t clock = gCache.clock.load(std::memory_order_relaxed);
    const std::uint64_t low = gCache.lowStamp <= clock ? gCache.lowStamp : clock;
    const std::uint64_t threshold = low + (clock - low) / 4;
    CachePage* candidate = nullptr;
    CachePage* oldest = nullptr;
    std::uint64_t oldestStamp = 0;
    for (CachePage* p = gCache.resident.head; p; p = p->next) {
      if (!p->owner) continue;
      const std::uint64_t stamp = p->owner->stamp.load(std::memory_order_relaxed);
      if (stamp < threshold) {
        candidate = p;
        break;
      }
      if (!oldest || stamp < oldestStamp) {
        oldest = p;
        oldestStamp = stamp;
      }
    }
    if (!candidate) {
      gCache.lowStamp = oldest ? oldestStamp : clock;
      candidate = oldest;
    }
    if (!candidate) return nullptr;
    // Claim the page only while nobody uses it: one swap from idle straight
    // to writer, so no reader can slip in between and a busy page is never
    // waited for while the cache lock is held.
    std::uint64_t idle = 0;
    if (candidate->owner->lock.compare_exchange_strong(idle, kLockWriter, std::memory_order_seq_cst,
                                                       std::memory_order_relaxed)) {
      if (ThreadHoldsOf(candidate->owner) == 0) return candidate;
      candidate->owner->lock.fetch_and(~kLockWriter, std::memory_order_release);
    }
    candidate->owner->stamp.store(gCache.clock.load(std::memory_order_relaxed), std::memory_order_relaxed);
    CacheBackOff(round);
  }
}

void LockPageOwner(CachePageEntry* owner) {
  int round = 0;
  for (;;) {
    std::uint64_t state = owner->lock.load(std::memory_order_relaxed);
    if ((state & ~kLockPending) == 0) {
      if (owner->lock.compare_exchange_weak(state, kLockWriter, std::memory_order_seq_cst,
                                            std::memory_order_relaxed)) {
        // New readers stay out now; those listed in the threads' records go.
        while (ThreadHoldsOf(owner) != 0) CacheBackOff(round);
        return;
      }
    } else if (!(state & kLockPending)) {
      owner->lock.fetch_or(kLockPending, std::memory_order_relaxed);
    }
    CacheBackOff(round);
  }
}

void EvictCachePage(CachePage* page) {
  CachePageEntry* owner = page->owner;
  if (!owner) return;
  if (owner->place & kPlaceDirty) {
    // A dirty page of an aborted job is dropped unwritten.
    owner->place &= ~kPlaceDirty;
    UnlinkDirty(page);
    if (!UEAborted()) {
      if (CacheHeaderValid()) DirtyCacheFile();
      TransferCachePages(CacheTransfer::kWrite, static_cast<std::int64_t>(owner->place & ~kPlaceFlags),
                         page->Data(), 1);
    }
  }
  owner->page.store(nullptr, std::memory_order_relaxed);
  owner->lock.fetch_and(~(kLockWriter | kLockPending), std::memory_order_release);
  page->owner = nullptr;
}

void AcquirePageRead(CachePageEntry* entry) {
  int round = 0;
  for (;;) {
    const ThreadHoldResult held = TakeThreadHold(entry);
    if (held == ThreadHoldResult::kHeld) return;
    if (held == ThreadHoldResult::kBusy) {
      CacheBackOff(round);
      continue;
    }
    if ((entry->lock.load(std::memory_order_relaxed) & (kLockWriter | kLockPending)) == 0) {
      const std::uint64_t before = entry->lock.fetch_add(kLockReader, std::memory_order_acquire);
      if (!(before & kLockWriter)) return;
      entry->lock.fetch_sub(kLockReader, std::memory_order_relaxed);
    }
    CacheBackOff(round);
  }
}

void ReleasePageRead(CachePageEntry* entry) {
  // A listed hold first: a writer's bit may be set for the moment it takes
  // to find the hold, and is not this reader's to clear.
  if (DropThreadHold(entry)) return;
  if (entry->lock.load(std::memory_order_relaxed) & kLockWriter) {
    entry->lock.fetch_and(~(kLockWriter | kLockPending), std::memory_order_release);
  } else {
    entry->lock.fetch_sub(kLockReader, std::memory_order_release);
  }
}

void TouchCachePage(CachePageEntry* entry) {
  // An entry that holds the newest stamp is already the most recent: a fresh
  // one changes no order, and skipping it keeps the clock and the entry's
  // line from bouncing between threads that read one page.
  if (entry->stamp.load(std::memory_order_relaxed) == gCache.clock.load(std::memory_order_relaxed)) return;
  entry->stamp.store(NextStamp(), std::memory_order_relaxed);
}

void LoadCachePage(CachePageEntry* entry) {
  AcquireCacheLock();
  MakeResident(entry);
  ReleaseCacheLock();
}

unsigned char* AccessCachePage(CachePageEntry* entry) {
  AcquireCacheLock();
  CachePage* page = MakeResident(entry);
  if (page) {
    entry->place &= ~kPlaceUnwritten;
    if (!(entry->place & kPlaceDirty)) {
      entry->place |= kPlaceDirty;
      AppendDirty(page);
    }
  }
  ReleaseCacheLock();
  return page ? page->Data() : nullptr;
}

void FreeCachePage(CachePage* page) {
  if (!page) return;
  AcquireCacheLock();
  UnlinkPage(gCache.resident, page);
  if (page->owner && (page->owner->place & kPlaceDirty)) {
    page->owner->place &= ~kPlaceDirty;
  }
  if (page->dirtyNext || page->dirtyPrevious || gCache.dirty.head == page) UnlinkDirty(page);
  page->owner = nullptr;
  PushPage(gCache.freePages, page);
  ReleaseCacheLock();
}

CachePoolFigures GetCachePoolFigures() {
  CachePoolFigures f{};
  AcquireCacheLock();
  f.pageCharge = gCache.pageCharge;
  f.pageCount = gCache.pageCount.load(std::memory_order_relaxed);
  for (CachePage* p = gCache.freePages.head; p; p = p->next) ++f.freePages;
  for (CachePage* p = gCache.resident.head; p; p = p->next) ++f.residentPages;
  for (CachePage* p = gCache.dirty.head; p; p = p->dirtyNext) ++f.dirtyPages;
  f.minSize = gCache.minSize.load(std::memory_order_relaxed);
  f.prefSize = gCache.prefSize;
  f.reserveSize = gCache.reserveSize;
  f.freeSlots = gCache.freeSlotCount;
  f.fileEnd = gCache.fileEnd;
  ReleaseCacheLock();
  return f;
}
