#pragma once
// A value that test doubles write from the shading threads and a test reads
// once the frame is done: atomic, yet copied with the record that holds it,
// as tests reset their doubles by assigning a fresh record.  Relaxed order
// does: the threads' join orders their writes before the test's read.
#include <atomic>
#include <concepts>

template <typename T>
class ThreadSharedValue {
 public:
  ThreadSharedValue(T value = T{}) : value_(value) {}
  ThreadSharedValue(const ThreadSharedValue& other) : value_(T(other)) {}
  ThreadSharedValue& operator=(const ThreadSharedValue& other) { return *this = T(other); }
  ThreadSharedValue& operator=(T value) {
    value_.store(value, std::memory_order_relaxed);
    return *this;
  }
  operator T() const { return value_.load(std::memory_order_relaxed); }
  ThreadSharedValue& operator++()
    requires std::integral<T>
  {
    value_.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }

 private:
  std::atomic<T> value_;
};
