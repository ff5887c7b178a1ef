#pragma once
// The renderer's growable array: an element pointer, a 32-bit count and a
// 32-bit capacity.  Storage comes from two hooks that default to the memory
// budget, so a vector's blocks are swept with the frame's other blocks.
// A failed allocation leaves the vector as it was and shows in the result.
// Appending may move the elements: hold references into a growing vector
// as indices.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// The allocation hooks of every TVector (tests replace them).
struct TVectorHooks {
  void* (*allocate)(std::uint64_t size);
  void (*release)(void* block);
};
// The hooks in force; the defaults are AllocateMemoryBlock and ReleaseMemoryBlock.
TVectorHooks& TVectorAllocator();

template <class T>
class TVector {
 public:
  TVector() = default;
  ~TVector() { SetCapacity(0); }
  TVector(const TVector&) = delete;
  TVector& operator=(const TVector&) = delete;
  TVector(TVector&& other) noexcept
      : mData(std::exchange(other.mData, nullptr)),
        mCount(std::exchange(other.mCount, 0)),
        mCapacity(std::exchange(other.mCapacity, 0)) {}
  TVector& operator=(TVector&& other) noexcept {
    if (this != &other) {
      SetCapacity(0);
      mData = std::exchange(other.mData, nullptr);
      mCount = std::exchange(other.mCount, 0);
      mCapacity = std::exchange(other.mCapacity, 0);
    }
    return *this;
  }

  std::uint32_t Count() const { return mCount; }
  std::uint32_t Capacity() const { return mCapacity; }
  T* Data() { return mData; }
  const T* Data() const { return mData; }
  T& operator[](std::uint32_t i) { return mData[i]; }
  const T& operator[](std::uint32_t i) const { return mData[i]; }
  T* begin() { return mData; }
  T* end() { return mData + mCount; }
  const T* begin() const { return mData; }
  const T* end() const { return mData + mCount; }

  // Makes room for exactly `capacity` elements, keeping the first
  // min(count, capacity); capacity 0 frees the array.  False when the new
  // array could not be had (nothing changed then).
  bool SetCapacity(std::uint32_t capacity) {
    if (capacity == mCapacity) return true;
    T* data = nullptr;
    if (capacity != 0) {
      data = static_cast<T*>(TVectorAllocator().allocate(std::uint64_t(capacity) * sizeof(T)));
      if (!data) return false;
    }
    const std::uint32_t kept = std::min(mCount, capacity);
    for (std::uint32_t i = 0; i < kept; ++i) new (data + i) T(std::move(mData[i]));
    for (std::uint32_t i = 0; i < mCount; ++i) mData[i].~T();
    if (mData) TVectorAllocator().release(mData);
    mData = data;
    mCount = kept;
    mCapacity = capacity;
    return true;
  }

  // Appends a value; a full vector first grows to max(16, capacity * 1.5).
  // False when it could not grow.
  template <class U>
  bool Append(U&& value) {
    if (mCount == mCapacity) {
      // The value may be one of our own elements: take it before growth
      // moves and releases the array.
      T held(std::forward<U>(value));
      if (!Grow()) return false;
      new (mData + mCount) T(std::move(held));
      ++mCount;
      return true;
    }
    new (mData + mCount) T(std::forward<U>(value));
    ++mCount;
    return true;
  }

  // Appends a value-initialised element and answers it; null when it could not grow.
  T* AppendNew() {
    if (!Append(T{})) return nullptr;
    return mData + mCount - 1;
  }

  // Forgets the array without releasing it: for a vector whose blocks were
  // already swept with the frame's other memory.
  void Abandon() {
    mData = nullptr;
    mCount = 0;
    mCapacity = 0;
  }

  // Frees the array: no elements, no capacity.
  void Free() { SetCapacity(0); }

  // Makes the vector an element-by-element copy of other, with other's
  // capacity; an element that owns a buffer (CopyFrom) gets its own.  False
  // when memory is missing (the vector is then empty).
  bool CopyFrom(const TVector& other) {
    if (this == &other) return true;
    SetCapacity(0);
    if (!SetCapacity(other.mCapacity)) return false;
    for (std::uint32_t i = 0; i < other.mCount; ++i) {
      if constexpr (requires(T& t, const T& o) { { t.CopyFrom(o) } -> std::same_as<bool>; }) {
        new (mData + i) T();
        ++mCount;
        if (!mData[i].CopyFrom(other.mData[i])) {
          SetCapacity(0);
          return false;
        }
      } else {
        new (mData + i) T(other.mData[i]);
        ++mCount;
      }
    }
    return true;
  }

  // Drops the elements; the array stays.
  void Clear() {
    for (std::uint32_t i = 0; i < mCount; ++i) mData[i].~T();
    mCount = 0;
  }

 private:
  bool Grow() {
    const std::uint64_t next = std::max<std::uint64_t>(16, std::uint64_t(mCapacity) + mCapacity / 2);
    if (mCapacity == UINT32_MAX) return false;
    return SetCapacity(static_cast<std::uint32_t>(std::min<std::uint64_t>(next, UINT32_MAX)));
  }

  T* mData = nullptr;
  std::uint32_t mCount = 0;
  std::uint32_t mCapacity = 0;
};
