// The BSP build's job pool.
#include "renderer/Source/RayTracer/BSPJobs.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "renderer/Source/RayTracer/WorkStage.h"

// Shares the build's work among threads through one queue of two kinds of job: subtrees, passed to
// refine_, and helper entries for a RunRanges call, whose threads draw range numbers from a common
// counter. Each put changes signal_ under the lock and wakes sleepers after releasing it. Work
// reads signal_ under that same lock before it sleeps, so a job put in between ends the wait at
// once.
struct BSPJobPool::Ranges {
  std::size_t n, range;
  std::uint32_t count;
  std::function<void(std::size_t, std::size_t, std::size_t)> body;
  std::atomic<std::uint32_t> next{0};
  // The caller's last wait is for the helpers' last ranges, a few
  // microseconds: the stage's wait watches that long before it sleeps,
  // where a condition's wait slept at once and took a wake-up to come back.
  WorkStage finished;

  // Runs ranges until none is left to take.
  void Take() {
    for (;;) {
      const std::uint32_t r = next.fetch_add(1, std::memory_order_relaxed);
      if (r >= count) return;
      const std::size_t from = r * range;
      body(r, from, std::min(n, from + range));
      finished.Finish(1);
    }
  }
};

void BSPJobPool::SpinLock::lock() {
  // Only the exchange can take the lock; the inner loop just reads, so waiting threads do not keep
  // pulling the cache line from each other.
  for (std::uint32_t spins = 0; held_.exchange(true, std::memory_order_acquire);) {
    // A holder the system took off its processor is waited for by yielding.
    while (held_.load(std::memory_order_relaxed)) {
      if (++spins % 64 == 0) std::this_thread::yield();
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
}

BSPJobPool::BSPJobPool(std::uint32_t threads, RefineFn refine, bool untilClosed)
    : threads_(std::max<std::uint32_t>(threads, 1)), refine_(std::move(refine)), untilClosed_(untilClosed) {}

void BSPJobPool::PutSubtree(const Subtree& job) {
  {
    std::lock_guard<SpinLock> hold(lock_);
    jobs_.push_back(Job{true, job, nullptr});
    queuedSubtrees_.fetch_add(1, std::memory_order_relaxed);
    Signal();
  }
  signal_.notify_one();
}

void BSPJobPool::RunRanges(std::size_t n, std::size_t range,
                           const std::function<void(std::size_t, std::size_t, std::size_t)>& body) {
  const auto count = static_cast<std::uint32_t>((n + range - 1) / range);
  if (count == 0) return;
  // Shared, with its own copy of `body`, because a helper may take its entry after this call has
  // returned; it then finds no range left and leaves.
  auto work = std::make_shared<Ranges>();
  work->n = n;
  work->range = range;
  work->count = count;
  work->finished.SetItems(count);
  work->body = body;
  // The caller takes ranges too, so 3 ranges on 8 threads queue 2 helpers, and the work completes
  // even if none comes.
  const std::size_t helpers = std::min<std::size_t>(threads_ - 1, count - 1);
  if (helpers > 0) {
    {
      std::lock_guard<SpinLock> hold(lock_);
      for (std::size_t i = 0; i < helpers; ++i) jobs_.push_back(Job{false, {}, work});
      Signal();
    }
    signal_.notify_all();
  }
  work->Take();
  work->finished.Wait();
}

void BSPJobPool::Run(const Job& job) {
  if (job.subtree)
    refine_(job.tree);
  else
    job.ranges->Take();
}

void BSPJobPool::Work() {
  for (;;) {
    Job job{};
    bool taken = false;
    std::uint32_t seen = 0;
    {
      std::lock_guard<SpinLock> hold(lock_);
      if (jobs_.empty()) {
        // An empty queue alone is not the end: a running job may still put more.
        if (untilClosed_ ? closed_ : running_ == 0) return;
        seen = signal_.load(std::memory_order_relaxed);
      } else {
        job = std::move(jobs_.front());
        jobs_.pop_front();
        if (job.subtree) queuedSubtrees_.fetch_sub(1, std::memory_order_relaxed);
        // Raised under the lock that removed the job, so no thread sees an empty queue and nothing
        // running while this one holds work.
        ++running_;
        taken = true;
      }
    }
    if (!taken) {
      WaitForChange(signal_, seen, std::memory_order_relaxed);
      continue;
    }
    Run(job);
    bool finished;
    {
      std::lock_guard<SpinLock> hold(lock_);
      --running_;
      // The last job to end must wake the sleepers, or they would never see that the pool is
      // finished.
      finished = !untilClosed_ && running_ == 0 && jobs_.empty();
      if (finished) Signal();
    }
    if (finished) signal_.notify_all();
  }
}

// Jobs still queued are run first, since Work looks at closed_ only when the queue is empty.
void BSPJobPool::Close() {
  {
    std::lock_guard<SpinLock> hold(lock_);
    closed_ = true;
    Signal();
  }
  signal_.notify_all();
}
