#pragma once
// The paged buffer cache.  Large images (texture pixels, converted environment
// maps, shadow maps, layer buffers) are cut into 64 KB tiles; each tile is one
// page of the page file "CachePageFile", and a budgeted pool of page buffers
// in memory holds the pages in use.  Render threads read pages concurrently
// through per-entry reader/writer spin locks, whose read holds a thread
// lists in a record of its own (a count in the lock word only past eight at
// once); single-threaded set-up code writes whole images.
//
// Reading protocol (any thread):
//   AcquirePageRead(e); if e->page is present TouchCachePage(e) else
//   LoadCachePage(e); read e->page's data (absent only when the job was
//   aborted); ReleasePageRead(e).
#include <atomic>
#include <cstdint>

constexpr std::int64_t kCachePageSize = 65536;

// A run of consecutive pages of the page file that holds one image (all
// faces of a cubic set share one slot).
struct CacheSlot {
  CacheSlot* previous;  // free-slot list links; null while the slot is in use
  CacheSlot* next;
  std::int32_t pageCount;
  std::int64_t offset;  // page i lies at offset + i x 65,536
};

struct CachePage;

// Bits of CachePageEntry::place besides the page-file offset.
constexpr std::uint64_t kPlaceDirty = 1;      // resident data newer than the file; on the dirty list
constexpr std::uint64_t kPlaceUnwritten = 2;  // the file holds nothing for this page yet
constexpr std::uint64_t kPlaceFlags = kPlaceDirty | kPlaceUnwritten;

// Lock word: bit 0 writer, bit 1 writer pending, readers in units of 4.
constexpr std::uint64_t kLockWriter = 1;
constexpr std::uint64_t kLockPending = 2;
constexpr std::uint64_t kLockReader = 4;

// The handle of one page of an image; an image's owner keeps one per tile,
// in tile order.
struct CachePageEntry {
  std::atomic<CachePage*> page;   // resident data, or null
  std::atomic<std::uint64_t> lock;
  std::uint64_t place;            // page-file offset with the place bits; changed under the cache lock
  std::atomic<std::uint64_t> stamp;  // clock value of the last use
};
static_assert(sizeof(CachePageEntry) == 32);

// One page buffer: a 48-byte header followed by the page's data.
struct CachePage {
  CachePageEntry* owner;  // null for a free page
  CachePage* previous;    // resident or free-page list
  CachePage* next;
  CachePage* dirtyNext;
  CachePage* dirtyPrevious;
  std::uint64_t unused;
  unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};
static_assert(sizeof(CachePage) == 48);
constexpr std::uint64_t kCachePageBlockSize = sizeof(CachePage) + kCachePageSize;

// Slots and entries.
CacheSlot* GetCacheSlot(std::int32_t pageCount);
void FreeCacheSlot(CacheSlot* slot);
// Entries for count pages from the file offset on: not resident, unlocked,
// marked unwritten.  Callers that write the pages to the file directly clear
// the unwritten bit afterwards.
void InitializeSlotPages(CachePageEntry* entries, std::int64_t offset, std::int64_t count);
// The same for pages whose data are already in the file (no place bits).
void InitializeFilePages(CachePageEntry* entries, std::int64_t offset, std::int64_t count);

// Reading, from any thread.
void AcquirePageRead(CachePageEntry* entry);
// Releases a writer instead when the writer bit is set.
void ReleasePageRead(CachePageEntry* entry);
void TouchCachePage(CachePageEntry* entry);
// Makes the entry resident; the caller holds its read lock and found no page.
void LoadCachePage(CachePageEntry* entry);

// Writing, from set-up code while no reader works on the same image.
// Makes the entry resident and dirty; its data, or null when the job is aborted.
unsigned char* AccessCachePage(CachePageEntry* entry);
// Copies rowCount rows of sourceRowBytes bytes into the image's tiles; a row
// wider than tilesPerRow tiles is cut there.
void WriteCachePages(CachePageEntry* entries, std::int32_t tilesPerRow, const unsigned char* source,
                     std::int64_t sourceRowBytes, std::int64_t rowCount, std::int32_t depth);
// Copies the alpha byte of 4-byte source pixels into the tiles of a 4-byte image.
void SetCacheAlpha(CachePageEntry* entries, std::int32_t tilesPerRow, const unsigned char* source,
                   std::int64_t sourceRowBytes, std::int64_t rowCount);
// Returns a resident page to the free pages without writing it back; the
// owner entry is not touched (its owner is about to free it).
void FreeCachePage(CachePage* page);
// Whole consecutive pages between a buffer and the page file, past the pool;
// true unless the job is aborted afterwards.
bool ReadCacheBlock(std::int64_t offset, void* buffer, std::int64_t pageCount);
bool WriteCacheBlock(std::int64_t offset, const void* buffer, std::int64_t pageCount);
// Invalidates the page file's header before its first change in a job.
void DirtyCacheFile();
// Whether the page file's header is still valid (no change in this job yet).
bool CacheHeaderValid();

// Budget and life cycle.
void InitCachePages();
void AllocateCacheMemory();
void CalcCachePrefSize();
// The memory budget's callback: bytes released, 0 when nothing more can go.
std::uint64_t ReleaseCacheMemory(std::uint64_t bytesNeeded);
std::int64_t CacheRobberSize();
std::int64_t CacheRobberSize2();
void LockCachePages(bool on);
void FinishCachePages();

// Figures of the pool, for status and tests.
struct CachePoolFigures {
  std::int64_t pageCharge;  // budget bytes of one page
  std::int32_t pageCount;   // page buffers that exist
  std::int32_t freePages;
  std::int32_t residentPages;
  std::int32_t dirtyPages;
  std::int64_t minSize, prefSize, reserveSize;
  std::int32_t freeSlots;
  std::int64_t fileEnd;
};
CachePoolFigures GetCachePoolFigures();
// Read holds of an entry, by all threads.
std::int32_t PageReadHolds(const CachePageEntry* entry);
// Threads' hold records that exist (each thread claims one at its first
// hold and gives it back when it ends).
std::int32_t ThreadHoldRecords();
// Frees the records that no live thread owns; only while no other thread
// takes or drops holds.  The library calls it when it is unloaded.
void FreeIdleThreadHoldRecords();
