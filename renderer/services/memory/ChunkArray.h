#pragma once
// A chunked array of fixed-size records whose records never move: records
// point at each other by address while the array grows.  Every chunk is one
// 65,504-byte block (with the budget's 32-byte header it fills 64 KiB, so
// the budget recycles chunks between arrays of any record type).  Storage
// comes from the renderer's allocation hooks (TVectorAllocator).  No lock:
// an array filled from several threads is guarded by its owner.
#include <cstdint>
#include <new>
#include <type_traits>

#include "renderer/services/memory/TVector.h"

constexpr std::uint32_t kChunkBytes = 65504;

template <class T>
class CChunkArray {
  static_assert(std::is_trivially_destructible_v<T>, "chunk records are released with their chunks, unrun");
  static_assert(sizeof(T) <= kChunkBytes);

 public:
  static constexpr std::uint32_t kPerChunk = kChunkBytes / sizeof(T);

  CChunkArray() = default;
  ~CChunkArray() { FreeAll(); }
  CChunkArray(const CChunkArray&) = delete;
  CChunkArray& operator=(const CChunkArray&) = delete;
  // Moving hands the chunks over; their records keep their addresses.
  CChunkArray(CChunkArray&& o) noexcept
      : mCount(o.mCount), mChunks(o.mChunks), mChunkCount(o.mChunkCount), mCapacity(o.mCapacity) {
    o.mCount = 0;
    o.mChunks = nullptr;
    o.mChunkCount = o.mCapacity = 0;
  }

  std::uint32_t Count() const { return mCount; }
  std::int32_t ChunkCount() const { return mChunkCount; }
  std::int32_t Capacity() const { return mCapacity; }

  T& At(std::uint32_t i) { return mChunks[i / kPerChunk][i % kPerChunk]; }
  const T& At(std::uint32_t i) const { return mChunks[i / kPerChunk][i % kPerChunk]; }
  T& operator[](std::uint32_t i) { return At(i); }
  const T& operator[](std::uint32_t i) const { return At(i); }

  // A new value-initialised record at index Count(); null without memory.
  T* Alloc() {
    if (!Append(1)) return nullptr;
    return new (&At(mCount - 1)) T{};
  }

  // Appends n records (contents unset).  A failure leaves the count as it
  // was; chunks it allocated stay and serve later appends.
  bool Append(std::uint32_t n) {
    const std::uint64_t need = std::uint64_t(mCount) + n;
    if (need > UINT32_MAX) return false;
    while (std::uint64_t(mChunkCount) * kPerChunk < need) {
      if (mChunkCount == mCapacity && !GrowTable()) return false;
      void* chunk = TVectorAllocator().allocate(kChunkBytes);
      if (!chunk) return false;
      mChunks[mChunkCount++] = static_cast<T*>(chunk);
    }
    mCount = static_cast<std::uint32_t>(need);
    return true;
  }

  // n consecutive records within one chunk (n at most kPerChunk): when the
  // current chunk has fewer free slots, they are skipped and stay empty.
  T* AllocLinear(std::uint32_t n) {
    if (n == 0 || n > kPerChunk) return nullptr;
    const std::uint32_t used = mCount % kPerChunk;
    const std::uint32_t free = used == 0 ? 0 : kPerChunk - used;
    const std::uint32_t start = free < n ? mCount + free : mCount;
    if (!Append(start - mCount + n)) return nullptr;
    return &At(start);
  }

  // Rolls the count back; the chunks stay for later appends.
  void SetCount(std::uint32_t n) {
    if (n < mCount) mCount = n;
  }

  // Resizes the chunk table to n entries, keeping the first min(chunks, n)
  // chunks and releasing the others; 0 releases every chunk and the table.
  bool ResizeTable(std::int32_t n) {
    if (n <= 0) {
      FreeAll();
      return true;
    }
    T** table = static_cast<T**>(TVectorAllocator().allocate(std::uint64_t(n) * sizeof(T*)));
    if (!table) return false;
    const std::int32_t kept = mChunkCount < n ? mChunkCount : n;
    for (std::int32_t i = 0; i < kept; ++i) table[i] = mChunks[i];
    for (std::int32_t i = kept; i < mChunkCount; ++i) TVectorAllocator().release(mChunks[i]);
    if (mChunks) TVectorAllocator().release(mChunks);
    mChunks = table;
    mChunkCount = kept;
    mCapacity = n;
    if (std::uint64_t(mCount) > std::uint64_t(kept) * kPerChunk) mCount = kept * kPerChunk;
    return true;
  }

  void FreeAll() {
    for (std::int32_t i = 0; i < mChunkCount; ++i) TVectorAllocator().release(mChunks[i]);
    if (mChunks) TVectorAllocator().release(mChunks);
    mChunks = nullptr;
    mCount = 0;
    mChunkCount = 0;
    mCapacity = 0;
  }

  // Forgets the chunks without releasing them: for an array whose blocks
  // already went with the frame's other memory.
  void Abandon() {
    mChunks = nullptr;
    mCount = 0;
    mChunkCount = 0;
    mCapacity = 0;
  }

  // Calls f(record) for every record in index order.
  template <class F>
  void ForEach(F&& f) {
    for (std::uint32_t i = 0; i < mCount; ++i) f(At(i));
  }

 private:
  bool GrowTable() {
    const std::int64_t grown = mCapacity + mCapacity / 2;
    const std::int64_t n = grown < 16 ? 16 : grown;
    if (n > INT32_MAX) return false;
    T** table = static_cast<T**>(TVectorAllocator().allocate(std::uint64_t(n) * sizeof(T*)));
    if (!table) return false;
    for (std::int32_t i = 0; i < mChunkCount; ++i) table[i] = mChunks[i];
    if (mChunks) TVectorAllocator().release(mChunks);
    mChunks = table;
    mCapacity = static_cast<std::int32_t>(n);
    return true;
  }

  std::uint32_t mCount = 0;
  T** mChunks = nullptr;
  std::int32_t mChunkCount = 0;
  std::int32_t mCapacity = 0;
};
