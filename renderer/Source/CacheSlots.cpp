// The buffer cache's slots of the page file and its page transfers.
#include <cstring>
#include <new>

#include "base/fourcc.h"
#include "renderer/Source/BufferCacheState.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr ModuleTag kCacheTag = Atlas::MakeFourCC("CACB");

// Constructs the entries in raw memory. Entry i stands for the page i pages after offset; its
// place word holds that offset and the state bits together, so the bits must not overlap an
// offset.
void FillEntries(CachePageEntry* entries, std::int64_t offset, std::int64_t count, std::uint64_t bits) {
  for (std::int64_t i = 0; i < count; ++i) {
    auto* e = new (&entries[i]) CachePageEntry;
    e->page.store(nullptr, std::memory_order_relaxed);
    e->lock.store(0, std::memory_order_relaxed);
    e->place = static_cast<std::uint64_t>(offset + i * kCachePageSize) | bits;
    e->stamp.store(0, std::memory_order_relaxed);
  }
}

}  // namespace

UFFileRec* CacheFileRecord() { return gCachePageFile; }

bool CacheHeaderValid() { return !gCache.headerInvalidated; }

// Overwrites the magic number, once per job, before the file departs from its directory. If the
// job dies later, the next one rejects the file instead of trusting old records.
void DirtyCacheFile() {
  if (gCache.headerInvalidated) return;
  UFFileRec* file = CacheFileRecord();
  UFSetPos(file, 0);
  const unsigned char zero[4] = {0, 0, 0, 0};
  UFWrite(file, zero, sizeof zero);
  gCache.lastTransfer = CacheTransfer::kNone;
  gCache.headerInvalidated = true;
  // The write left the position behind its four bytes, and kNone makes the next transfer seek.
  gCache.filePos = 4;
}

// Callers need the cache lock, since file position and last kind are shared. Reading 2 pages at
// page 5 leaves filePos at page 7, so a read at page 7 follows without a seek, while a write there
// seeks first.
void TransferCachePages(CacheTransfer kind, std::int64_t offset, void* buffer, std::int64_t pageCount) {
  UFFileRec* file = CacheFileRecord();
  if (gCache.filePos != offset || gCache.lastTransfer != kind) {
    UFSetPos(file, offset);
    gCache.lastTransfer = kind;
  }
  const auto bytes = static_cast<std::uint64_t>(pageCount * kCachePageSize);
  if (kind == CacheTransfer::kRead) {
    const std::uint64_t got = UFRead(file, buffer, bytes);
    // Slots lie inside the file, which grows with every new slot; a page
    // beyond its end (a file cut short by others) reads as zeros.
    if (got < bytes) std::memset(static_cast<unsigned char*>(buffer) + got, 0, bytes - got);
  } else {
    UFWrite(file, buffer, bytes);
  }
  gCache.filePos = offset + pageCount * kCachePageSize;
}

// The result reflects the abort flag, so it is also false when the flag was set before the call.
bool ReadCacheBlock(std::int64_t offset, void* buffer, std::int64_t pageCount) {
  AcquireCacheLock();
  TransferCachePages(CacheTransfer::kRead, offset, buffer, pageCount);
  ReleaseCacheLock();
  return !UEAborted();
}

bool WriteCacheBlock(std::int64_t offset, const void* buffer, std::int64_t pageCount) {
  AcquireCacheLock();
  TransferCachePages(CacheTransfer::kWrite, offset, const_cast<void*>(buffer), pageCount);
  ReleaseCacheLock();
  return !UEAborted();
}

// Reuses a free slot of exactly the requested size and splits none: a request for 3 pages passes
// over a free slot of 4 and extends the file.
CacheSlot* GetCacheSlot(std::int32_t pageCount) {
  if (pageCount < 1) {
    UEInternalError(kCacheTag, 3, pageCount, nullptr);
    return nullptr;
  }
  for (CacheSlot* s = gCache.freeSlotHead; s; s = s->next) {
    if (s->pageCount != pageCount) continue;
    if (s->previous) {
      s->previous->next = s->next;
    } else {
      gCache.freeSlotHead = s->next;
    }
    if (s->next) {
      s->next->previous = s->previous;
    } else {
      gCache.freeSlotTail = s->previous;
    }
    s->previous = s->next = nullptr;
    --gCache.freeSlotCount;
    return s;
  }
  auto* slot = static_cast<CacheSlot*>(AllocatePermBlock(sizeof(CacheSlot)));
  if (!slot) {
    UEMemoryError(kCacheTag, 1, sizeof(CacheSlot), nullptr);
    return nullptr;
  }
  slot->previous = slot->next = nullptr;
  slot->pageCount = pageCount;
  // The new slot begins at the old end: with the end at page 10, 3 pages take offset 10 and move
  // the end to 13.
  slot->offset = gCache.fileEnd;
  gCache.fileEnd += std::int64_t(pageCount) * kCachePageSize;
  UFSetSize(CacheFileRecord(), gCache.fileEnd);
  gCache.lastTransfer = CacheTransfer::kNone;
  // The old directory starts at the former file end, where the new slot's pages will now go.
  if (CacheHeaderValid()) DirtyCacheFile();
  return slot;
}

// Goes to the head, so the slot freed last is tried first. The slot must not be in the list
// already.
void FreeCacheSlot(CacheSlot* slot) {
  if (!slot) return;
  slot->previous = nullptr;
  slot->next = gCache.freeSlotHead;
  if (gCache.freeSlotHead) {
    gCache.freeSlotHead->previous = slot;
  } else {
    gCache.freeSlotTail = slot;
  }
  gCache.freeSlotHead = slot;
  ++gCache.freeSlotCount;
}

// Marks the pages as having no contents in the file yet.
void InitializeSlotPages(CachePageEntry* entries, std::int64_t offset, std::int64_t count) {
  FillEntries(entries, offset, count, kPlaceUnwritten);
}

// No mark: the pages of a restored slot already hold their data in the file.
void InitializeFilePages(CachePageEntry* entries, std::int64_t offset, std::int64_t count) {
  FillEntries(entries, offset, count, 0);
}
