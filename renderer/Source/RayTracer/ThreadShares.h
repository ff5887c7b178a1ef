#pragma once
// Items [0, n) dealt to a region's threads as one contiguous share each, cut
// where the items' running weight passes each thread's part, for a few passes
// over the same items.  A thread takes its share from the front, in order,
// then the other shares' last items one at a time: a thread that wakes late
// or a share heavier than its weight said holds the others up for one item
// at most.  Every pass deals the same shares, so that a thread finds in its
// cache what it left there in the pass before.
#include <atomic>
#include <cstdint>
#include <memory>

class ThreadShares {
 public:
  static constexpr std::uint32_t kPasses = 3;

  // `weight(i)` of each of the `count` items.
  template <class Weight>
  ThreadShares(std::uint32_t threads, std::uint32_t count, Weight weight)
      : threads_(threads ? threads : 1), shares_(new Share[threads_]) {
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) total += weight(i);
    std::uint64_t sum = 0;
    std::uint32_t item = 0;
    for (std::uint32_t t = 0; t < threads_; ++t) {
      const std::uint32_t from = item;
      // Each share ends at the item whose weight crosses its part's end.
      const std::uint64_t end = total * (t + 1) / threads_;
      while (item < count && (t + 1 == threads_ || sum < end)) sum += weight(item++);
      for (auto& span : shares_[t].span) span.store(Pack(from, item), std::memory_order_relaxed);
    }
  }

  // The next item of the pass for thread `t`; false when none is left.
  bool Next(std::uint32_t pass, std::uint32_t t, std::uint32_t* item) {
    if (Take(pass, t, true, item)) return true;
    for (std::uint32_t k = 1; k < threads_; ++k)
      if (Take(pass, (t + k) % threads_, false, item)) return true;
    return false;
  }

 private:
  struct alignas(64) Share {
    std::atomic<std::uint64_t> span[kPasses];  // what is left of the share: front, back
  };
  static std::uint64_t Pack(std::uint32_t front, std::uint32_t back) { return std::uint64_t(back) << 32 | front; }
  static std::uint32_t Front(std::uint64_t span) { return static_cast<std::uint32_t>(span); }
  static std::uint32_t Back(std::uint64_t span) { return static_cast<std::uint32_t>(span >> 32); }

  // The front item of share `s` for its owner, the back one for the others.
  bool Take(std::uint32_t pass, std::uint32_t s, bool owner, std::uint32_t* item) {
    std::atomic<std::uint64_t>& span = shares_[s].span[pass];
    std::uint64_t seen = span.load(std::memory_order_relaxed);
    while (Front(seen) < Back(seen)) {
      const std::uint32_t front = Front(seen), back = Back(seen);
      const std::uint64_t left = owner ? Pack(front + 1, back) : Pack(front, back - 1);
      if (span.compare_exchange_weak(seen, left, std::memory_order_relaxed)) {
        *item = owner ? front : back - 1;
        return true;
      }
    }
    return false;
  }

  const std::uint32_t threads_;
  const std::unique_ptr<Share[]> shares_;
};
