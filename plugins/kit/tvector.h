#pragma once
// The plug-ins' growable array.  Its memory comes only through the kit's
// allocation hooks (the host's, through the current call).  Plain records
// are copied byte-wise; records that own arrays of their own are copied and
// destroyed one by one, so no array is shared between two vectors.  A new
// element is value-initialised.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "plugins/kit/plugin_memory.h"

template <class T>
class TVector {
  static constexpr bool kPlain = std::is_trivially_copyable_v<T>;

 public:
  TVector() = default;
  explicit TVector(std::int32_t n) {
    if (n != 0) Allocate(n);
  }
  TVector(const TVector& other) { *this = other; }
  TVector& operator=(const TVector& other) {
    if (this == &other) return *this;
    Free();
    if (other.data_) {
      Allocate(other.count_);
      CopyInto(data_, other.data_, other.count_);
      count_ = other.count_;
    }
    return *this;
  }
  ~TVector() { Free(); }

  // Capacity max(n, 16); may shrink, dropping the elements beyond it.
  bool Allocate(std::int32_t n) {
    const std::int32_t wanted = n < 16 ? 16 : n;
    if (wanted == capacity_) return true;
    T* fresh = static_cast<T*>(PlugInAllocate(std::int64_t(sizeof(T)) * wanted));
    if (!fresh) return false;
    const std::int32_t kept = count_ < wanted ? count_ : wanted;
    CopyInto(fresh, data_, kept);
    Destroy(0, count_);
    PlugInRelease(data_);
    data_ = fresh;
    capacity_ = wanted;
    count_ = kept;
    return true;
  }

  // Grows by half the capacity (16, 24, 36, 54, 81, ...).
  T* ElemNew() {
    if (count_ == capacity_ && !Allocate(capacity_ + capacity_ / 2)) return nullptr;
    T* element = data_ + count_++;
    new (element) T{};
    return element;
  }

  // Indices come from the plug-in's own checked loops: callers reject host
  // numbers outside the array before they index.
  T& At(std::int32_t i) {
    assert(i >= 0 && i < count_);
    return data_[i];
  }
  const T& At(std::int32_t i) const {
    assert(i >= 0 && i < count_);
    return data_[i];
  }
  std::int32_t Count() const { return count_; }
  std::int32_t Capacity() const { return capacity_; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }

  // Cuts the count (never grows it).
  void Truncate(std::int32_t n) {
    if (n < 0 || n >= count_) return;
    Destroy(n, count_);
    count_ = n;
  }
  // Removes a run of elements, clamped to the array.
  void Erase(std::int32_t first, std::int32_t n) {
    if (first < 0 || first >= count_ || n <= 0) return;
    if (n > count_ - first) n = count_ - first;
    for (std::int32_t i = first; i + n < count_; ++i) data_[i] = data_[i + n];
    Truncate(count_ - n);
  }

  void Free() {
    Destroy(0, count_);
    PlugInRelease(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
  }

 private:
  static void CopyInto(T* to, const T* from, std::int32_t n) {
    if (n <= 0) return;
    if constexpr (kPlain) {
      std::memcpy(static_cast<void*>(to), from, sizeof(T) * std::size_t(n));
    } else {
      for (std::int32_t i = 0; i < n; ++i) new (to + i) T(from[i]);
    }
  }
  void Destroy(std::int32_t from, std::int32_t to) {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (std::int32_t i = from; i < to; ++i) data_[i].~T();
  }

  T* data_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t capacity_ = 0;
};
