// The BSP build's job pool.
#include "renderer/Source/RayTracer/BSPJobs.h"

#include <algorithm>
#include <atomic>

struct BSPJobPool::Ranges {
  std::size_t n, range, count;
  std::function<void(std::size_t, std::size_t, std::size_t)> body;
  std::atomic<std::size_t> next{0}, finished{0};
  std::mutex lock;
  std::condition_variable done;

  // Runs ranges until none is left to take.
  void Take() {
    for (;;) {
      const std::size_t r = next.fetch_add(1, std::memory_order_relaxed);
      if (r >= count) return;
      const std::size_t from = r * range;
      body(r, from, std::min(n, from + range));
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        std::lock_guard<std::mutex> hold(lock);
        done.notify_all();
      }
    }
  }
};

BSPJobPool::BSPJobPool(std::uint32_t threads, RefineFn refine, bool untilClosed)
    : threads_(std::max<std::uint32_t>(threads, 1)), refine_(std::move(refine)), untilClosed_(untilClosed) {}

void BSPJobPool::PutSubtree(const Subtree& job) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    jobs_.push_back(Job{true, job, nullptr});
  }
  ready_.notify_one();
}

void BSPJobPool::RunRanges(std::size_t n, std::size_t range,
                           const std::function<void(std::size_t, std::size_t, std::size_t)>& body) {
  const std::size_t count = (n + range - 1) / range;
  if (count == 0) return;
  auto work = std::make_shared<Ranges>();
  work->n = n;
  work->range = range;
  work->count = count;
  work->body = body;
  const std::size_t helpers = std::min<std::size_t>(threads_ - 1, count - 1);
  if (helpers > 0) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (std::size_t i = 0; i < helpers; ++i) jobs_.push_back(Job{false, {}, work});
    }
    ready_.notify_all();
  }
  work->Take();
  std::unique_lock<std::mutex> hold(work->lock);
  work->done.wait(hold, [&] { return work->finished.load(std::memory_order_acquire) == count; });
}

void BSPJobPool::Run(const Job& job) {
  if (job.subtree)
    refine_(job.tree);
  else
    job.ranges->Take();
}

void BSPJobPool::Work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    ready_.wait(hold, [&] { return !jobs_.empty() || (untilClosed_ ? closed_ : running_ == 0); });
    if (jobs_.empty()) break;
    const Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++running_;
    hold.unlock();
    Run(job);
    hold.lock();
    --running_;
    if (!untilClosed_ && running_ == 0 && jobs_.empty()) ready_.notify_all();
  }
}

void BSPJobPool::Close() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
  }
  ready_.notify_all();
}
