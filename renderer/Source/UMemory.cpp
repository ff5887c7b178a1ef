/*
 * Hands out heap blocks that carry a hidden header, and keeps the sum of their charges within a
 * byte budget. An allocation passes the injected-failure test, takes the manager lock, makes room
 * through the purge callback if needed, and only then calls malloc and links the block at the head
 * of its list. Release and resize find the header just in front of the caller's pointer, and
 * update the list and the counters under the same lock. InitMemory has to run first, because the
 * budget starts at zero and nothing fits until it is set.
 */
#include "renderer/Source/UMemory.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <limits>
#include <thread>

namespace {

// Sits directly in front of the bytes the caller sees. The links run both ways so that a block can
// be unlinked from the middle of its list without a search.
struct BlockHeader {
  BlockHeader* next;      // next older block of the same list
  BlockHeader* previous;  // next newer block, null for the newest
  std::uint64_t reserved;
  std::uint64_t size;     // the size the caller asked for
};
// HeaderOf, BlockOf and Charge all use the constant, so a field added here must change it too.
// Keeping it a multiple of 16 preserves malloc's alignment for the caller's pointer.
static_assert(sizeof(BlockHeader) == kMemoryBlockHeaderSize);

enum List { kGeneral = 0, kTemporary = 1, kPermanent = 2 };

// The default callback gives up at once, so a request over budget simply fails.
std::uint64_t NoPurge(std::uint64_t) { return 0; }

// The counters are atomic because the figures are read without the lock. The list heads are plain
// pointers and are touched by allocation, release and resize only under it.
struct Manager {
  std::atomic<std::uint64_t> budget{0};
  std::atomic<std::uint64_t> charged{0};
  std::atomic<std::uint64_t> requested{0};
  std::atomic<std::uint64_t> count{0};
  std::atomic<std::uint64_t> physical{0};
  std::atomic<MemoryPurgeCallback> callback{NoPurge};
  BlockHeader* heads[3] = {nullptr, nullptr, nullptr};
  std::atomic<int> lock{0};
  // The thread running the purge callback under the lock.  The real thread
  // identity, so no other thread can pass as the owner.
  std::atomic<std::thread::id> owner{std::thread::id()};
};

Manager gMemory;

// Allocations left before an injected failure; negative when none is armed.
std::atomic<std::int64_t> gFailAfter{-1};

// Counts down once per call and fails on the step from 0 to -1, which also disarms it. Armed with
// 2, two calls pass, the third fails and later ones pass again.
bool InjectedFailure() {
  std::int64_t left = gFailAfter.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (gFailAfter.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return left == 0;
  }
  return false;
}

// Leaves room for the rounding (up to 15) and the header (32), so Charge cannot wrap to a small
// number.
constexpr std::uint64_t kMaxRequest = std::numeric_limits<std::uint64_t>::max() - 64;

// Rounds up to 16 and adds the header: 100 bytes are charged as 112 + 32 = 144.
std::uint64_t Charge(std::uint64_t n) { return ((n + 15) & ~std::uint64_t(15)) + kMemoryBlockHeaderSize; }

// Written as a subtraction, after checking extra against the budget, so that a huge extra cannot
// overflow the sum.
bool Fits(std::uint64_t extra) {
  std::uint64_t budget = gMemory.budget.load(std::memory_order_relaxed);
  std::uint64_t charged = gMemory.charged.load(std::memory_order_relaxed);
  return extra <= budget && charged <= budget - extra;
}

// Takes the manager lock unless the calling thread owns it (it is inside the
// purge callback); the destructor releases only what was taken here.
class LockScope {
 public:
  LockScope() {
    taken_ = gMemory.owner.load(std::memory_order_acquire) != std::this_thread::get_id();
    if (!taken_) return;
    // Waits on plain loads and tries the exchange again only once the lock looks free.
    while (gMemory.lock.exchange(1, std::memory_order_acquire) != 0) {
      while (gMemory.lock.load(std::memory_order_relaxed) != 0) std::this_thread::yield();
    }
  }
  ~LockScope() {
    if (!taken_) return;
    // The owner is cleared while the lock is still held; afterwards it could wipe out the next
    // holder's entry.
    gMemory.owner.store(std::thread::id(), std::memory_order_release);
    gMemory.lock.store(0, std::memory_order_release);
  }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

  // Asks the purge callback until extra bytes fit; false when it gives up.
  bool MakeRoom(std::uint64_t extra, std::uint64_t request) {
    // A non-zero answer only leads to another test, so a callback with nothing left to free must
    // return 0 or this loop never ends.
    while (!Fits(extra)) {
      MemoryPurgeCallback callback = gMemory.callback.load(std::memory_order_relaxed);
      if (!callback) return false;
      // Lets the callback release blocks on this thread without waiting for the lock its own
      // caller holds.
      if (taken_) gMemory.owner.store(std::this_thread::get_id(), std::memory_order_release);
      if (callback(request) == 0) return false;
    }
    return true;
  }

 private:
  bool taken_;
};

BlockHeader* HeaderOf(const void* block) {
  return reinterpret_cast<BlockHeader*>(static_cast<char*>(const_cast<void*>(block)) - kMemoryBlockHeaderSize);
}

void* BlockOf(BlockHeader* h) { return reinterpret_cast<char*>(h) + kMemoryBlockHeaderSize; }

void* Allocate(List list, std::uint64_t n) {
  // Refused sizes are tested first and do not use up the injected-failure countdown.
  if (n == 0 || n > kMaxRequest || InjectedFailure()) return nullptr;
  std::uint64_t charge = Charge(n);
  LockScope scope;
  if (!scope.MakeRoom(charge, n)) return nullptr;
  auto* h = static_cast<BlockHeader*>(UMAllocate(charge));
  if (!h) return nullptr;
  // The head is read only after MakeRoom, since the callback may have changed the list.
  h->next = gMemory.heads[list];
  h->previous = nullptr;
  h->reserved = 0;
  h->size = n;
  if (h->next) h->next->previous = h;
  gMemory.heads[list] = h;
  gMemory.charged.fetch_add(charge, std::memory_order_relaxed);
  gMemory.requested.fetch_add(n, std::memory_order_relaxed);
  gMemory.count.fetch_add(1, std::memory_order_relaxed);
  return BlockOf(h);
}

// The list must be the one the block was allocated from: releasing the newest block rewrites that
// list's head.
void Release(List list, void* block) {
  if (!block) return;
  BlockHeader* h = HeaderOf(block);
  LockScope scope;
  gMemory.count.fetch_sub(1, std::memory_order_relaxed);
  gMemory.requested.fetch_sub(h->size, std::memory_order_relaxed);
  gMemory.charged.fetch_sub(Charge(h->size), std::memory_order_relaxed);
  if (h->next) h->next->previous = h->previous;
  if (h->previous) {
    h->previous->next = h->next;
  } else {
    gMemory.heads[list] = h->next;
  }
  UMFree(h);
}

// The callback must not release the block being resized, as its header is used again afterwards.
// On failure the old block stays valid and charged as before.
void* Resize(List list, void* block, std::uint64_t n) {
  if (n > kMaxRequest) return nullptr;
  BlockHeader* h = HeaderOf(block);
  if (n > h->size && InjectedFailure()) return nullptr;
  LockScope scope;
  std::uint64_t oldSize = h->size;
  std::uint64_t c0 = Charge(oldSize), c1 = Charge(n);
  // Only the growth must fit, and the callback is told that growth: from 100 to 200 bytes it is
  // 240 - 144 = 96.
  if (c1 > c0 && !scope.MakeRoom(c1 - c0, c1 - c0)) return nullptr;
  auto* moved = static_cast<BlockHeader*>(UMRealloc(h, c1));
  if (!moved) return nullptr;
  // realloc copied the header with its links, but the neighbours or the list head still point to
  // the old address.
  if (moved != h) {
    if (moved->next) moved->next->previous = moved;
    if (moved->previous) {
      moved->previous->next = moved;
    } else {
      gMemory.heads[list] = moved;
    }
  }
  moved->size = n;
  gMemory.charged.fetch_add(c1 - c0, std::memory_order_relaxed);  // wraps correctly for a shrink
  gMemory.requested.fetch_add(n - oldSize, std::memory_order_relaxed);
  return BlockOf(moved);
}

void* Reallocate(List list, void* block, std::uint64_t n) {
  if (!block) return n ? Allocate(list, n) : nullptr;
  if (n == 0) {
    Release(list, block);
    return nullptr;
  }
  return Resize(list, block, n);
}

// Releases from the newest block back to downTo, which goes too. With null, or a block not on this
// list, the whole list is emptied.
void Purge(List list, void* downTo) {
  BlockHeader* stop = downTo ? HeaderOf(downTo) : nullptr;
  for (;;) {
    BlockHeader* head;
    {
      LockScope scope;
      head = gMemory.heads[list];
    }
    if (!head) return;
    Release(list, BlockOf(head));
    if (head == stop) return;
  }
}

}  // namespace

void* AllocateMemoryBlock(std::uint64_t size) { return Allocate(kGeneral, size); }
void ReleaseMemoryBlock(void* block) { Release(kGeneral, block); }
void* ReallocateMemoryBlock(void* block, std::uint64_t size) { return Reallocate(kGeneral, block, size); }
void PurgeMemoryBlocks(void* downTo) { Purge(kGeneral, downTo); }

void* AllocateTempBlock(std::uint64_t size) { return Allocate(kTemporary, size); }
void ReleaseTempBlock(void* block) { Release(kTemporary, block); }
void* ReallocateTempBlock(void* block, std::uint64_t size) { return Reallocate(kTemporary, block, size); }
void PurgeTempBlocks(void* downTo) { Purge(kTemporary, downTo); }

void* AllocatePermBlock(std::uint64_t size) { return Allocate(kPermanent, size); }
void ReleasePermBlock(void* block) { Release(kPermanent, block); }

void InitMemory(std::uint64_t budget) {
  if (budget == 0) budget = UMFreeMemorySize(0);
  // Frames free their buffers and take them again: kept by the C heap, up to
  // the budget, instead of going back to the system, they are not faulted in
  // anew (and cleared by the system) every frame, nor unmapped, which one
  // thread did for a fifth of a large frame of many.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  // mallopt takes an int, so larger budgets are clamped.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::uint64_t>(budget, std::numeric_limits<int>::max())));
  std::uint64_t physical = UMPhysicalFigureFor(UMPhysicalMemorySize());
  gMemory.budget.store(budget);
  gMemory.physical.store(physical ? physical : budget);
  gMemory.callback.store(NoPurge);
  gFailAfter.store(-1);
  // Forgets what the lists held without releasing it: a new job starts clean.
  for (BlockHeader*& head : gMemory.heads) head = nullptr;
  gMemory.charged.store(0);
  gMemory.requested.store(0);
  gMemory.count.store(0);
}

void SetMemoryCallback(MemoryPurgeCallback callback) { gMemory.callback.store(callback); }

// The largest request that fits without a purge, header included: with a budget of 1024 and 144
// charged, 1024 - 176 = 848.
std::uint64_t MaxFreeSize() {
  std::uint64_t budget = gMemory.budget.load(std::memory_order_relaxed);
  std::uint64_t used = ((gMemory.charged.load(std::memory_order_relaxed) + 15) & ~std::uint64_t(15)) +
                       kMemoryBlockHeaderSize;
  return used < budget ? budget - used : 0;
}

void GetMemoryStats(std::uint64_t* budget, std::uint64_t* charged, std::uint64_t* requested,
                    std::uint64_t* count) {
  if (budget) *budget = gMemory.budget.load(std::memory_order_relaxed);
  if (charged) *charged = gMemory.charged.load(std::memory_order_relaxed);
  if (requested) *requested = gMemory.requested.load(std::memory_order_relaxed);
  if (count) *count = gMemory.count.load(std::memory_order_relaxed);
}

std::uint64_t GetBlockSize(const void* block) { return block ? HeaderOf(block)->size : 0; }
std::uint64_t GetAllocationSize(std::uint64_t size) { return Charge(size); }
std::uint64_t GetTotalMemorySize() { return gMemory.budget.load(std::memory_order_relaxed); }
std::uint64_t GetPhysicalMemorySize() { return gMemory.physical.load(std::memory_order_relaxed); }
void FinishMemory() { gMemory.count.store(0); }

std::int64_t FailAllocationAfter(std::int64_t successes) { return gFailAfter.exchange(successes < 0 ? -1 : successes); }

void* UMAllocate(std::uint64_t size) { return std::malloc(size); }
void* UMRealloc(void* address, std::uint64_t size) { return std::realloc(address, size); }
void UMFree(void* address) { std::free(address); }

std::uint64_t UMPhysicalMemorySize() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return std::uint64_t(pages) * std::uint64_t(pageSize);
}

// Four fifths of physical memory less the reserve, multiplied in 128 bits to avoid overflow:
// 1000000 bytes give 800000 - 131072 = 668928.
std::uint64_t UMFreeMemoryFor(std::uint64_t physical, std::uint64_t reserve) {
  if (reserve == 0) reserve = 131072;
  std::uint64_t usable = static_cast<std::uint64_t>((static_cast<unsigned __int128>(physical) * 4) / 5);
  return usable < reserve ? 1 : usable - reserve;
}

// Holds back a quarter, but at most 1 GiB: 2 GiB give 1.5, 16 GiB give 15.
std::uint64_t UMPhysicalFigureFor(std::uint64_t physical) {
  constexpr std::uint64_t kGiB = 1073741824;
  std::uint64_t quarter = physical / 4;
  return physical - (quarter < kGiB ? quarter : kGiB);
}

std::uint64_t UMFreeMemorySize(std::uint64_t reserve) {
  static const std::uint64_t figure = UMFreeMemoryFor(UMPhysicalMemorySize(), reserve);
  return figure;
}

