#pragma once
// The buffer cache's one module state, shared by the cache's source files
// only (pool, slots and transfers, budget, page file).  The page lists, the
// slot list and the page-file fields change only under the cache lock or in
// single-threaded set-up; the fields that threads read without the lock are
// atomics.
#include <atomic>
#include <cstdint>

#include "renderer/Source/BufferCache.h"

struct UFFileRec;

enum class CacheTransfer : std::uint8_t { kNone, kRead, kWrite };

struct PageList {
  CachePage* head = nullptr;
  CachePage* tail = nullptr;
};

struct BufferCacheState {
  std::atomic<std::uint8_t> cacheLock{0};
  std::int64_t pageCharge = 0;
  std::atomic<std::int32_t> pageCount{0};
  std::atomic<std::int64_t> minSize{0};
  std::int64_t prefSize = 0;
  std::int64_t reserveSize = 0;
  std::atomic<bool> locked{false};
  // Set while a holder of the cache lock calls into the memory budget, so that
  // the budget's callback never waits for the cache lock then.
  std::atomic<bool> budgetBusy{false};
  std::atomic<std::uint64_t> clock{0};
  std::uint64_t lowStamp = 0;
  PageList freePages;
  PageList resident;
  PageList dirty;  // head = oldest
  CacheSlot* freeSlotHead = nullptr;
  CacheSlot* freeSlotTail = nullptr;
  std::int32_t freeSlotCount = 0;
  // Page file of the running job.
  std::int64_t fileEnd = 0;
  std::int64_t filePos = 0;
  CacheTransfer lastTransfer = CacheTransfer::kNone;
  bool headerInvalidated = false;
  bool fileOpen = false;
};

extern BufferCacheState gCache;

// The cache lock, with the back-off of all the cache's spin locks.
void AcquireCacheLock();
void ReleaseCacheLock();
// Pauses 1, 2, 4, 8 and 16 times, then yields the processor on every call.
void CacheBackOff(int& round);

// Appends a new page buffer to the free pages; false when the budget has no room.
bool AddCachePageBlock();
// Removes a page from the list it is on (resident or free) and releases its block.
void ReleaseCachePageBlock(CachePage* page, PageList& list);
// Victim scan: a resident page whose owner it has write-locked, or null when
// the pool has no resident page or the job is aborted.
CachePage* ScanPage();
// Writes a dirty page back (owner write-locked), detaches it from its owner
// and releases the owner's lock.
void EvictCachePage(CachePage* page);
// Takes the owner's writer lock, waiting for its readers; for bulk operations
// that run while no reader works.
void LockPageOwner(CachePageEntry* owner);

// Read holds listed in the calling thread's own record (CacheReadHolds.cpp):
// held; refused while a writer has or wants the entry; or no free place in
// the record (the caller counts in the lock word instead).
enum class ThreadHoldResult : std::uint8_t { kHeld, kBusy, kFull };
ThreadHoldResult TakeThreadHold(CachePageEntry* entry);
// Drops one hold of the entry from the thread's record; false when it lists none.
bool DropThreadHold(CachePageEntry* entry);
// Holds of the entry in all threads' records: a writer that has set its bit
// on an entry owns it only when this is 0.
std::int32_t ThreadHoldsOf(const CachePageEntry* entry);

void UnlinkPage(PageList& list, CachePage* page);
void AppendPage(PageList& list, CachePage* page);
void PushPage(PageList& list, CachePage* page);

// Moves whole pages between the page file and memory with the position cache.
void TransferCachePages(CacheTransfer kind, std::int64_t offset, void* buffer, std::int64_t pageCount);
// The page file's record (made when the preferences are read).
UFFileRec* CacheFileRecord();
