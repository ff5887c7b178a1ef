/*
 * Supplies the memory of the grid's lines. Each line hands out records from a chain of equal
 * blocks, newest first, and frees them only as a whole, so a slab shift can move a line by passing
 * on its chain. CSlabSwap lends the frame's line buffers back to the budget: PushSlab releases
 * them and PopSlab allocates new ones, without their old contents.
 */
#include "renderer/Source/GI/BufferGI_Alloc.h"

#include <cstring>
#include <utility>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

struct BlockHeader {
  unsigned char* next;
  std::uint32_t used;  // header included
};
static_assert(sizeof(BlockHeader) == kLineBlockHeader);

BlockHeader* Header(unsigned char* block) { return reinterpret_cast<BlockHeader*>(block); }

}  // namespace

// Frees its own chain before taking the other's and leaves the source empty, so each block keeps
// one owner.
CLineGI& CLineGI::operator=(CLineGI&& o) noexcept {
  if (this != &o) {
    Release();
    mHead = std::exchange(o.mHead, nullptr);
  }
  return *this;
}

void CLineGI::Release() {
  while (mHead) {
    unsigned char* next = Header(mHead)->next;
    ReleaseMemoryBlock(mHead);
    mHead = next;
  }
}

void* CLineGI::Alloc(std::uint32_t size) {
  // Rounds up to a multiple of 4, so 13 becomes 16; in 64 bits a size near the 32-bit limit cannot
  // wrap to a small one.
  const std::uint64_t n = (std::uint64_t(size) + 3) & ~std::uint64_t(3);
  if (!mHead || Header(mHead)->used + n > kLineBlockBytes) {
    auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(kLineBlockBytes));
    if (!block) return nullptr;
    *Header(block) = BlockHeader{mHead, kLineBlockHeader};
    mHead = block;
    // A request too large for even a fresh block fails, but the empty block stays at the head for
    // later records.
    if (kLineBlockHeader + n > kLineBlockBytes) return nullptr;
  }
  BlockHeader* h = Header(mHead);
  void* p = mHead + h->used;
  h->used += static_cast<std::uint32_t>(n);
  return p;
}

std::uint32_t CLineGI::BlockCount() const {
  std::uint32_t n = 0;
  for (unsigned char* b = mHead; b; b = Header(b)->next) ++n;
  return n;
}

void CAllocatorGI::MoveDown(std::int32_t n) {
  const std::uint32_t count = mLines.Count();
  if (n <= 0) return;
  const std::uint32_t k = std::uint32_t(n) < count ? std::uint32_t(n) : count;
  for (std::uint32_t i = 0; i < k; ++i) mLines[i].Release();
  for (std::uint32_t i = 0; i + k < count; ++i) mLines[i] = std::move(mLines[i + k]);
}

std::uint64_t CAllocatorGI::GetMemUsage() const {
  std::uint64_t blocks = 0;
  for (const CLineGI& l : mLines) blocks += l.BlockCount();
  return blocks * (kLineBlockBytes + kMemoryBlockHeaderSize);
}

CSlabSwap::CSlabSwap(GILineBuffers* buffers) : mBuffers(buffers) {
  unsigned char** const* a = buffers->arrays;
  mSeparate[0] = a[0] != nullptr;
  for (int i = 1; i < 4; ++i) {
    mSeparate[i] = a[i] != nullptr;
    // An array that aliases an earlier one is left out, or its lines would be released twice.
    for (int j = 0; j < i; ++j)
      if (a[i] == a[j]) mSeparate[i] = false;
  }
}

void CSlabSwap::PushSlab() {
  if (UEAborted()) return;
  for (int a = 0; a < 4; ++a) {
    if (!mSeparate[a]) continue;
    for (std::int32_t i = 0; i < mBuffers->lineCount; ++i) {
      ReleaseMemoryBlock(mBuffers->arrays[a][i]);
      mBuffers->arrays[a][i] = nullptr;
    }
  }
  mPushed = true;
}

void CSlabSwap::PopSlab() {
  if (!mPushed || UEAborted()) return;
  // Cleared before allocating, so a failed call is not repeated; the lines it did not reach stay
  // null.
  mPushed = false;
  for (std::int32_t i = 0; i < mBuffers->lineCount; ++i) {
    if ((i + 1) % 1000 == 0) UpdateFreeMemoryInfo();
    for (int a = 0; a < 4; ++a) {
      if (!mSeparate[a]) continue;
      const std::int64_t size = a < 2 ? mBuffers->firstSize : mBuffers->secondSize;
      auto* line = static_cast<unsigned char*>(AllocateMemoryBlock(std::uint64_t(size)));
      if (!line) {
        GIMemoryError(-15, size);
        return;
      }
      mBuffers->arrays[a][i] = line;
    }
  }
  UpdateFreeMemoryInfo();
}
