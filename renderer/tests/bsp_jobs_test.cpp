// The BSP build's job pool on plain threads: subtree jobs that put more, and
// ranges run from inside them, each once; a thread leaves only when every
// job is done, or, for a pool kept until closed, at the close.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "renderer/Source/RayTracer/BSPJobs.h"

namespace {

constexpr std::uint32_t kDepth = 9;       // subtree jobs: a binary tree of 2^10 - 1
constexpr std::size_t kItems = 5000;      // of each job's ranges
constexpr std::size_t kRange = 64;

struct Tally {
  std::atomic<std::uint32_t> jobs{0};
  std::vector<std::atomic<std::uint32_t>> items;
  explicit Tally(std::size_t n) : items(n) {}
};

// Runs `threads` threads on the pool; what each saw done when it left.
std::vector<std::uint32_t> RunPool(BSPJobPool* pool, std::uint32_t threads, const Tally& tally) {
  std::vector<std::uint32_t> seen(threads);
  std::vector<std::thread> team;
  for (std::uint32_t t = 0; t < threads; ++t)
    team.emplace_back([pool, &seen, &tally, t] {
      pool->Work();
      seen[t] = tally.jobs.load();
    });
  for (std::thread& t : team) t.join();
  return seen;
}

TEST(BSPJobsTest, EveryJobAndRangeRunsOnceAndNoThreadLeavesBeforeTheLast) {
  for (const std::uint32_t threads : {1u, 4u, 16u}) {
    SCOPED_TRACE(threads);
    Tally tally(kItems);
    BSPJobPool* self = nullptr;
    BSPJobPool pool(threads,
                    [&](const BSPJobPool::Subtree& job) {
                      // lower[0] holds the job's depth; the top jobs take ranges too.
                      const std::uint32_t depth = job.lower[0];
                      if (depth < 3)
                        self->RunRanges(kItems, kRange, [&](std::size_t, std::size_t from, std::size_t to) {
                          for (std::size_t i = from; i < to; ++i) tally.items[i].fetch_add(1);
                        });
                      if (depth < kDepth)
                        for (int child = 0; child < 2; ++child) self->PutSubtree({nullptr, nullptr, {depth + 1}, {}});
                      tally.jobs.fetch_add(1);
                    },
                    false);
    self = &pool;
    pool.PutSubtree({nullptr, nullptr, {0}, {}});
    const std::uint32_t all = (1u << (kDepth + 1)) - 1;
    for (const std::uint32_t done : RunPool(&pool, threads, tally)) EXPECT_EQ(done, all);
    // Seven jobs (depths 0 to 2) ran the ranges.
    for (std::size_t i = 0; i < kItems; ++i) ASSERT_EQ(tally.items[i].load(), 7u) << i;
  }
}

TEST(BSPJobsTest, APoolKeptUntilClosedHelpsWithEveryRunOfRangesAndLeavesAtTheClose) {
  for (const std::uint32_t threads : {2u, 16u}) {
    SCOPED_TRACE(threads);
    Tally tally(kItems);
    BSPJobPool pool(threads, nullptr, true);
    std::thread owner([&] {
      // Between the runs the helpers find no job: they must wait, not leave.
      for (int run = 0; run < 20; ++run)
        pool.RunRanges(kItems, kRange, [&](std::size_t, std::size_t from, std::size_t to) {
          for (std::size_t i = from; i < to; ++i) tally.items[i].fetch_add(1);
        });
      tally.jobs.store(1);
      pool.Close();
    });
    for (const std::uint32_t closed : RunPool(&pool, threads - 1, tally)) EXPECT_EQ(closed, 1u);
    owner.join();
    for (std::size_t i = 0; i < kItems; ++i) ASSERT_EQ(tally.items[i].load(), 20u) << i;
  }
}

// The refinement keeps a subtree itself once as many wait as the pool has
// threads; a take must make room again, and ranges' jobs do not count.
TEST(BSPJobsTest, SubtreesAreWantedWhileFewerWaitThanThePoolHasThreads) {
  BSPJobPool* self = nullptr;
  std::vector<bool> wanted;
  BSPJobPool pool(2,
                  [&](const BSPJobPool::Subtree&) {
                    wanted.push_back(self->WantsSubtrees());
                    self->RunRanges(4, 1, [](std::size_t, std::size_t, std::size_t) {});
                  },
                  false);
  self = &pool;
  EXPECT_TRUE(pool.WantsSubtrees());
  pool.PutSubtree({nullptr, nullptr, {}, {}});
  EXPECT_TRUE(pool.WantsSubtrees());
  pool.PutSubtree({nullptr, nullptr, {}, {}});
  EXPECT_FALSE(pool.WantsSubtrees());
  // One thread takes both, and the range helpers' jobs the first one left.
  pool.Work();
  EXPECT_EQ(wanted, (std::vector<bool>{true, true}));
  EXPECT_TRUE(pool.WantsSubtrees());
}

}  // namespace
