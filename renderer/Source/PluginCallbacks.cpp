// The lens-flare plug-ins' callback and the memory handlers the model
// plug-ins' callback shares.
#include "renderer/Source/PluginCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"

namespace {

// Answers the requests plug-ins make while they run. RunCallback finds the code in a table and
// runs its handler, which checks the size of the record, reads its request from it and writes the
// answer back. Memory requests go through MemAlloc and MemFree, which serve either of two block
// lists and keep a set of the pointers given out. After a run, ReleasePluginTempBlocks frees what
// is left of the temporary list, while ForgetPluginPermBlocks only clears the other set.
constexpr std::int32_t kDone = 0, kNoMemory = 1, kUnsupported = 2, kInvalid = 3, kAborted = 4;

// The blocks each allocation code gave out: a plug-in may resize or release
// those and no other pointer.
struct IssuedBlocks {
  // Guards the set; a std::mutex is not recursive, so code that holds it must not call Has or
  // Swap.
  std::mutex lock;
  std::unordered_set<void*> blocks;
  bool Has(void* b) {
    std::lock_guard<std::mutex> g(lock);
    return blocks.count(b) != 0;
  }
  // A null old pointer records a new block and a null new one a release. Erasing comes first so
  // that a block resized in place, with old equal to now, stays in the set.
  void Swap(void* old, void* now) {
    std::lock_guard<std::mutex> g(lock);
    if (old) blocks.erase(old);
    if (now) blocks.insert(now);
  }
};
// Kept apart so that a block of one list is refused by the handlers of the other.
IssuedBlocks gTempBlocks, gPermBlocks;

struct MemoryList {
  IssuedBlocks& issued;
  void* (*allocate)(std::uint64_t);
  void* (*reallocate)(void*, std::uint64_t);
  void (*release)(void*);
};
const MemoryList kTempList{gTempBlocks, AllocateTempBlock, ReallocateTempBlock, ReleaseTempBlock};
const MemoryList kPermList{gPermBlocks, AllocateMemoryBlock, ReallocateMemoryBlock, ReleaseMemoryBlock};

// One request covers four cases: no block and a size allocates, a block and a size resizes, a
// block and size 0 releases, and neither succeeds with a null pointer.
std::int32_t MemAlloc(const MemoryList& list, std::uint32_t size, void* block) {
  if (size < 24) return kInvalid;
  auto* b = static_cast<HostMemAllocBlock*>(block);
  // Tested before the cast, which would turn -1 into a huge unsigned size.
  if (b->size < 0) return kInvalid;
  if (b->block && !list.issued.Has(b->block)) return kInvalid;
  const auto bytes = static_cast<std::uint64_t>(b->size);
  void* now = nullptr;
  if (!b->block) {
    now = bytes ? list.allocate(bytes) : nullptr;
  } else if (bytes == 0) {
    list.release(b->block);
  } else {
    now = list.reallocate(b->block, bytes);
  }
  // Leaves before the set and the record change, so both keep the old pointer when memory runs
  // out.
  if (bytes != 0 && !now) return kNoMemory;
  list.issued.Swap(b->block, now);
  b->block = now;
  return kDone;
}

std::int32_t MemFree(const MemoryList& list, std::uint32_t size, void* block) {
  if (size < 16) return kInvalid;
  auto* b = static_cast<HostMemFreeBlock*>(block);
  if (!b->block) return kDone;
  if (!list.issued.Has(b->block)) return kInvalid;
  list.release(b->block);
  list.issued.Swap(b->block, nullptr);
  // Clearing the pointer makes a second call with the same record succeed without releasing
  // anything.
  b->block = nullptr;
  return kDone;
}

// Declared ahead because the table holds this handler and the handler searches the table.
std::int32_t DoFlareCheck(std::uint32_t size, void* block);

// Rounds up to a multiple of 8: 13 becomes 16, while 16 and 0 stay. The addition is unsigned
// because signed overflow is undefined.
std::int32_t RoundUp8(std::int32_t n) { return static_cast<std::int32_t>((static_cast<std::uint32_t>(n) + 7u) & ~7u); }

std::int32_t DoFlareAllocate(std::uint32_t size, void* block) {
  if (size < 40) return kInvalid;
  auto* b = static_cast<HostAllocBlock*>(block);
  auto* context = static_cast<FlarePluginContext*>(b->refcon);
  return context ? ResizeCallBlocks(b, &context->header) : kInvalid;
}

const CallbackHandler kFlareTable[] = {
    {kHost_CHEK, DoFlareCheck},   {kHost_CREA, DoCreator},       {kHost_FREE, DoFree},
    {kHost_MMAL, DoMemMalloc},    {kHost_MFRE, DoMemFree},       {kHost_ALOC, DoFlareAllocate},
    {kHost_STAT, DoStatus},       {kHost_ORES, DoResourceStub},  {kHost_CRES, DoResourceStub},
};

// Answers from the table itself, so a code added there is reported as supported without a change
// here.
std::int32_t DoFlareCheck(std::uint32_t size, void* block) {
  if (size < 16) return kInvalid;
  return FindCallbackHandler(kFlareTable, static_cast<HostCheckBlock*>(block)->code) ? kDone : kInvalid;
}

}  // namespace

const CallbackHandler* FindCallbackHandler(std::span<const CallbackHandler> table, std::uint32_t code) {
  for (const CallbackHandler& h : table)
    if (h.code == code) return &h;
  return nullptr;
}

std::int32_t RunCallback(std::span<const CallbackHandler> table, std::uint32_t code, std::uint32_t size, void* block) {
  // The order decides the answer: an abort hides an unknown code, and an unknown code hides a null
  // record. The handlers test only the size, so the null test here must come before they run.
  if (UEAborted()) return kAborted;
  const CallbackHandler* h = FindCallbackHandler(table, code);
  if (!h) return kUnsupported;
  if (!block) return kInvalid;
  return h->run(size, block);
}

std::int32_t FlareHost(std::uint32_t code, std::uint32_t size, void* block) {
  return RunCallback(kFlareTable, code, size, block);
}

std::int32_t DoCreator(std::uint32_t size, void* block) {
  if (size < 16) return kInvalid;
  static_cast<HostCreatorBlock*>(block)->kind = Atlas::MakeFourCC("TWAR");
  return kDone;
}

std::int32_t DoFree(std::uint32_t size, void* block) {
  if (size < 16) return kInvalid;
  // Offers half of the free size, capped: 3000000000 free gives 1024000000, and 1000000000 gives
  // 500000000.
  static_cast<HostFreeMemoryBlock*>(block)->limit =
      static_cast<std::int64_t>(std::min<std::uint64_t>(MaxFreeSize() / 2, 1024000000));
  return kDone;
}

std::int32_t DoMemMalloc(std::uint32_t size, void* block) { return MemAlloc(kTempList, size, block); }
std::int32_t DoMemFree(std::uint32_t size, void* block) { return MemFree(kTempList, size, block); }

std::int32_t ResizeCallBlocks(HostAllocBlock* b, PlugInCallHeader* header) {
  PlugInCallHeader& h = *header;
  // The record must name the blocks the header holds now; a stale pointer is refused before
  // anything is resized.
  if (b->data != h.data || b->secondData != h.secondData || b->dataSize < 0 || b->secondSize < 0) return kInvalid;
  std::int32_t result = kDone;
  const std::int32_t n = RoundUp8(b->dataSize);
  // Sizes are compared after rounding, so going from 13 to 16 bytes keeps the block.
  if (n != h.dataSize) {
    void* now = n ? ReallocateMemoryBlock(h.data, static_cast<std::uint64_t>(n)) : nullptr;
    if (n && !now) {
      result = kNoMemory;
    } else {
      if (!n) ReleaseMemoryBlock(h.data);
      h.data = now;
      h.dataSize = n;
    }
  }
  const std::int32_t m = RoundUp8(b->secondSize);
  if (result == kDone && m != h.secondSize) {
    void* now = nullptr;
    if (m > h.secondSize) {
      now = ReallocateMemoryBlock(h.secondData, static_cast<std::uint64_t>(m));
    } else if (m > 0) {
      // A smaller second block is a fresh one with the first m bytes copied; the old block is
      // released only once the new one exists.
      now = AllocateMemoryBlock(static_cast<std::uint64_t>(m));
      if (now) std::memcpy(now, h.secondData, static_cast<std::size_t>(m));
    }
    if (m && !now) {
      result = kNoMemory;
    } else {
      // Only shrinking releases here, including to 0; when growing, the reallocation has already
      // dealt with the old block.
      if (m < h.secondSize) ReleaseMemoryBlock(h.secondData);
      h.secondData = now;
      h.secondSize = m;
    }
  }
  // Runs on failure too: the first block may have moved before the second ran out of memory, and
  // the record must show the header's current pointers.
  b->data = h.data;
  b->secondData = h.secondData;
  return result;
}

std::int32_t DoStatus(std::uint32_t size, void* block) {
  if (size < 544) return kInvalid;
  auto* b = static_cast<HostStatusBlock*>(block);
  // A NaN or infinite fraction counts as 0, so lround gets a value it can convert; 0.5 gives 8192
  // of 16384.
  const double f = std::isfinite(b->fraction) ? std::clamp(double(b->fraction), 0.0, 1.0) : 0.0;
  const auto done = static_cast<std::uint32_t>(std::lround(f * 16384));
  // The first call with a record sets the status up; the 1 written below makes later calls plain
  // checkpoints.
  if (b->nextUpdate == 0) {
    StatusSetup(b->firstLine, b->secondLine, b->minimum, b->maximum, b->current, 16384, done);
  } else {
    StatusCheckpoint(done, b->current);
  }
  b->nextUpdate = 1;
  // Tested again after the report, so an abort raised meanwhile reaches the plug-in with this
  // answer.
  return UEAborted() ? kAborted : kDone;
}

std::int32_t DoResourceStub(std::uint32_t size, void* block) {
  if (size < 8) return kInvalid;
  return static_cast<HostCallbackBlock*>(block)->refcon ? kDone : kInvalid;
}

std::int32_t DoPermMalloc(std::uint32_t size, void* block) { return MemAlloc(kPermList, size, block); }
std::int32_t DoPermFree(std::uint32_t size, void* block) { return MemFree(kPermList, size, block); }

void CopyRecordMatrix(const Matrix4& m, double out[16], bool rotationOnly) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[4 * r + c] = m.m[r][c];
  if (!rotationOnly) return;
  // This also zeroes the corner, so the 1 has to be written afterwards.
  for (int k = 0; k < 4; ++k) out[12 + k] = out[4 * k + 3] = 0;
  out[15] = 1;
}

void ReleasePluginTempBlocks() {
  std::lock_guard<std::mutex> g(gTempBlocks.lock);
  for (void* b : gTempBlocks.blocks) ReleaseTempBlock(b);
  // The set must be emptied with the release, or Has would still accept pointers to freed blocks.
  gTempBlocks.blocks.clear();
}

void ForgetPluginPermBlocks() {
  std::lock_guard<std::mutex> g(gPermBlocks.lock);
  // Nothing is released here; from now on a resize or release of these pointers is refused.
  gPermBlocks.blocks.clear();
}
