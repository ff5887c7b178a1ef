#pragma once
// The jobs of the BSP build's threads: subtrees to refine and ranges of a
// large leaf's facets to classify.  The threads of one parallel region take
// jobs until none is left and none is running (or the pool is closed);
// a thread without a job waits on the pool's signal (WaitForChange).  The
// pool's lock is held only to put or take a job.  Its atomics are what
// ThreadSanitizer sees hand a job over; OpenMP tasks would hand their data
// through the uninstrumented runtime.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

struct BSPLeaf;

class BSPJobPool {
 public:
  // A subtree job: what the pool's owner refines for it.
  struct Subtree {
    BSPLeaf* leaf;
    std::uintptr_t* slot;
    std::uint32_t lower[6], upper[6];  // the children counts of the nodes above (see BSPTaskBuild)
  };
  using RefineFn = std::function<void(const Subtree&)>;

  // `threads` take part; `refine` runs subtree jobs.  A pool `untilClosed`
  // keeps its threads until Close, for jobs put by a thread that does not
  // call Work; else the threads leave when no job is left or running.
  BSPJobPool(std::uint32_t threads, RefineFn refine, bool untilClosed);

  void PutSubtree(const Subtree& job);
  // Whether a thread may be short of work: fewer subtree jobs wait than the
  // pool has threads.  Read without the lock, so only a hint: a subtree the
  // caller keeps instead is the same work done by another thread.
  bool WantsSubtrees() const { return queuedSubtrees_.load(std::memory_order_relaxed) < threads_; }
  // Runs body(r, from, to) for the ranges of `range` items of [0, n) on the
  // calling thread and on the idle ones; returns when all are done.
  void RunRanges(std::size_t n, std::size_t range, const std::function<void(std::size_t, std::size_t, std::size_t)>& body);
  // Takes and runs jobs until the pool is finished.  The region's threads
  // call it (all of them, or all but the one that puts jobs and closes).
  void Work();
  void Close();
  std::uint32_t Threads() const { return threads_; }

 private:
  struct Ranges;
  struct Job {
    bool subtree;
    Subtree tree;
    std::shared_ptr<Ranges> ranges;
  };
  // Held for a put or a take alone, which never sleep: a spin keeps the
  // threads a wake-up woke at once from queueing behind each other, one
  // wake-up after another, as they did on a mutex.
  class SpinLock {
   public:
    void lock();
    void unlock() { held_.store(false, std::memory_order_release); }

   private:
    std::atomic<bool> held_{false};
  };
  void Run(const Job& job);
  // Under the lock, at a new job or the pool's end; the sleepers are woken after.
  void Signal() { signal_.fetch_add(1, std::memory_order_relaxed); }

  const std::uint32_t threads_;
  const RefineFn refine_;
  SpinLock lock_;
  // Changed under the lock at every put and at the end; an idle thread waits
  // until it changes from what it saw under the lock.
  std::atomic<std::uint32_t> signal_{0};
  std::deque<Job> jobs_;
  std::atomic<std::uint32_t> queuedSubtrees_{0};  // of jobs_, changed under the lock
  std::uint32_t running_ = 0;
  const bool untilClosed_;
  bool closed_ = false;
};
