#pragma once
// A stage of a parallel region's work that is done when its items are, not
// when every thread has reached a barrier.  A thread that has run out of the
// stage's items waits until the last one is done; a thread that enters the
// region late (on a busy machine a woken thread may wait a scheduler tick for
// its processor) finds the stages before done and joins the one under way,
// where a barrier had every other thread wait for it.  The counter's release
// and acquire hand over what the stage's items wrote, also to
// ThreadSanitizer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Returns once `word` holds another value than `seen`.  A waiter that slept
// costs its waker a wake-up of some microseconds, one sleeper after another
// (waking 15 took the BSP pool 0.1 to 0.3 ms, longer than the gaps between
// the large leaves' passes), so it first watches the word a short while,
// giving its processor to any thread that wants it, and sleeps only after.
// Longer watches took the cores from the working threads on a loaded machine.
constexpr std::chrono::microseconds kWatchBeforeSleep{50};

template <class T>
void WaitForChange(const std::atomic<T>& word, T seen, std::memory_order order) {
  const auto until = std::chrono::steady_clock::now() + kWatchBeforeSleep;
  while (word.load(order) == seen) {
    if (std::chrono::steady_clock::now() >= until) {
      word.wait(seen, order);
      return;
    }
    std::this_thread::yield();
  }
}

class WorkStage {
 public:
  explicit WorkStage(std::uint64_t items = 0) : items_(items) {}
  // Items are counted before any thread finishes one.
  void SetItems(std::uint64_t items) { items_ = items; }

  // `done` items finished by the calling thread (0 is allowed).
  void Finish(std::uint64_t done) {
    if (done && done_.fetch_add(done, std::memory_order_acq_rel) + done == items_) done_.notify_all();
  }

  // Returns when every item is finished.
  void Wait() const {
    for (std::uint64_t seen; (seen = done_.load(std::memory_order_acquire)) != items_;)
      WaitForChange(done_, seen, std::memory_order_acquire);
  }

 private:
  std::uint64_t items_;
  std::atomic<std::uint64_t> done_{0};
};
