// Read holds that a thread takes without writing a shared word: each thread
// lists the entries it holds in a record of its own, and the writers that
// claim an entry (eviction, bulk removal) look through every record.  With
// a count in the entry's lock word, threads that read one page (a small map
// under every sample) bounced that word between their cores on each
// sampling operation.
#include <new>

#include "renderer/Source/BufferCacheState.h"

namespace {

// A sampling operation holds up to five entries; the shadow and layer
// readers one each.  A thread past this many counts in the lock word.
constexpr int kHoldSlots = 8;

struct alignas(64) HoldRecord {
  std::atomic<CachePageEntry*> slots[kHoldSlots];
  std::atomic<bool> owned;
  HoldRecord* next;  // the list of records, which only grows
};

std::atomic<HoldRecord*> gHoldRecords{nullptr};
std::atomic<std::int32_t> gHoldRecordCount{0};

// A record is claimed by a thread at its first hold and given back when the
// thread ends, for a later thread to claim.
HoldRecord* ClaimRecord() {
  for (HoldRecord* r = gHoldRecords.load(std::memory_order_acquire); r; r = r->next) {
    bool idle = false;
    if (!r->owned.load(std::memory_order_relaxed) &&
        r->owned.compare_exchange_strong(idle, true, std::memory_order_acquire, std::memory_order_relaxed))
      return r;
  }
  auto* r = new (std::nothrow) HoldRecord{};
  if (!r) return nullptr;
  r->owned.store(true, std::memory_order_relaxed);
  HoldRecord* head = gHoldRecords.load(std::memory_order_relaxed);
  do {
    r->next = head;
  } while (!gHoldRecords.compare_exchange_weak(head, r, std::memory_order_release, std::memory_order_relaxed));
  gHoldRecordCount.fetch_add(1, std::memory_order_relaxed);
  return r;
}

struct ThreadHolds {
  HoldRecord* record = nullptr;
  bool claimed = false;
  // Holds taken after this (a static destructor at exit) count in the lock
  // word: the record may be freed with the library.
  ~ThreadHolds() {
    if (record) record->owned.store(false, std::memory_order_release);
    record = nullptr;
  }
  HoldRecord* Record() {
    if (!claimed) {
      claimed = true;
      record = ClaimRecord();
    }
    return record;
  }
};
thread_local ThreadHolds tHolds;

// The records go with the library: a host that unloads and loads it again
// would otherwise keep each load's list.  The C runtime unloads a library
// only after every thread that holds one of its thread-local records has
// ended, so all are idle then; at process exit, threads still running keep
// theirs.
struct RecordsAtUnload {
  ~RecordsAtUnload() { FreeIdleThreadHoldRecords(); }
} gRecordsAtUnload;

}  // namespace

ThreadHoldResult TakeThreadHold(CachePageEntry* entry) {
  HoldRecord* r = tHolds.Record();
  if (!r) return ThreadHoldResult::kFull;
  for (std::atomic<CachePageEntry*>& slot : r->slots) {
    if (slot.load(std::memory_order_relaxed)) continue;
    // Listed first, then the lock word read: a writer sets its bit first,
    // then reads the lists (both in the one total order of seq_cst
    // operations), so one of the two always sees the other.
    slot.store(entry, std::memory_order_seq_cst);
    if ((entry->lock.load(std::memory_order_seq_cst) & (kLockWriter | kLockPending)) == 0)
      return ThreadHoldResult::kHeld;
    slot.store(nullptr, std::memory_order_release);
    return ThreadHoldResult::kBusy;
  }
  return ThreadHoldResult::kFull;
}

bool DropThreadHold(CachePageEntry* entry) {
  HoldRecord* r = tHolds.record;
  if (!r) return false;
  for (std::atomic<CachePageEntry*>& slot : r->slots)
    if (slot.load(std::memory_order_relaxed) == entry) {
      slot.store(nullptr, std::memory_order_release);
      return true;
    }
  return false;
}

std::int32_t ThreadHoldsOf(const CachePageEntry* entry) {
  std::int32_t holds = 0;
  for (HoldRecord* r = gHoldRecords.load(std::memory_order_acquire); r; r = r->next)
    for (const std::atomic<CachePageEntry*>& slot : r->slots)
      if (slot.load(std::memory_order_seq_cst) == entry) ++holds;
  return holds;
}

std::int32_t ThreadHoldRecords() { return gHoldRecordCount.load(std::memory_order_relaxed); }

std::int32_t PageReadHolds(const CachePageEntry* entry) {
  return ThreadHoldsOf(entry) + std::int32_t((entry->lock.load(std::memory_order_relaxed) & ~(kLockReader - 1)) /
                                             kLockReader);
}

void FreeIdleThreadHoldRecords() {
  HoldRecord* kept = nullptr;
  std::int32_t count = 0;
  for (HoldRecord *r = gHoldRecords.exchange(nullptr, std::memory_order_acquire), *next; r; r = next) {
    next = r->next;
    if (r->owned.load(std::memory_order_acquire)) {
      r->next = kept;
      kept = r;
      ++count;
    } else {
      delete r;
    }
  }
  gHoldRecordCount.store(count, std::memory_order_relaxed);
  gHoldRecords.store(kept, std::memory_order_release);
}
