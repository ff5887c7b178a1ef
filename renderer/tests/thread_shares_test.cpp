// The shares of items the BSP layout deals to its threads: cut by weight,
// each thread's own taken from the front, the others' from the back, every
// item once in each pass also when a thread never comes.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "renderer/Source/RayTracer/ThreadShares.h"

namespace {

struct Take {
  std::uint32_t thread, item;
  bool operator==(const Take&) const = default;
};

// What the threads take in turn, one item each, until none is left.
std::vector<Take> RoundRobin(ThreadShares* shares, std::uint32_t threads, std::uint32_t pass) {
  std::vector<Take> taken;
  for (bool any = true; any;) {
    any = false;
    for (std::uint32_t t = 0; t < threads; ++t) {
      std::uint32_t item;
      if (!shares->Next(pass, t, &item)) continue;
      taken.push_back({t, item});
      any = true;
    }
  }
  return taken;
}

struct CutCase {
  const char* name;
  std::uint32_t threads;
  std::vector<std::uint32_t> weights;
  std::vector<Take> taken;  // in turn, one item a thread
};

TEST(ThreadSharesTest, EachThreadTakesItsShareByWeightInOrderThenTheOthersLastItems) {
  const CutCase cases[] = {
      {"even", 4, {1, 1, 1, 1, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {0, 1}, {1, 3}, {2, 5}, {3, 7}}},
      // The heavy first item is the first thread's whole share; it then
      // takes from the back of the second's.
      {"heavy first", 2, {8, 1, 1, 1, 1, 1, 1, 1, 1},
       {{0, 0}, {1, 1}, {0, 8}, {1, 2}, {0, 7}, {1, 3}, {0, 6}, {1, 4}, {0, 5}}},
      // Without weight every item falls to the last share, which the others
      // take from the back.
      {"weightless", 3, {0, 0, 0, 0}, {{0, 3}, {1, 2}, {2, 0}, {0, 1}}},
      {"fewer items than threads", 4, {5, 5}, {{0, 0}, {1, 1}}},
      {"no items", 3, {}, {}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadShares shares(c.threads, static_cast<std::uint32_t>(c.weights.size()),
                        [&c](std::uint32_t i) { return c.weights[i]; });
    EXPECT_EQ(RoundRobin(&shares, c.threads, 0), c.taken);
  }
}

TEST(ThreadSharesTest, AThreadThatNeverComesLeavesItsShareToTheOthersAndEachPassDealsAgain) {
  ThreadShares shares(4, 12, [](std::uint32_t) { return 1; });
  // Threads 1 and 3 never take: 0 and 2 take their own, then the rest.
  std::vector<int> seen(12);
  for (bool any = true; any;) {
    any = false;
    for (const std::uint32_t t : {0u, 2u}) {
      std::uint32_t item;
      if (!shares.Next(0, t, &item)) continue;
      ++seen[item];
      any = true;
    }
  }
  EXPECT_EQ(seen, std::vector<int>(12, 1));
  // The next pass deals the same shares whole.
  std::uint32_t item;
  ASSERT_TRUE(shares.Next(1, 3, &item));
  EXPECT_EQ(item, 9u);
  ASSERT_TRUE(shares.Next(2, 1, &item));
  EXPECT_EQ(item, 3u);
}

TEST(ThreadSharesTest, ThreadsTakingAtOnceTakeEveryItemOnceInEveryPass) {
  constexpr std::uint32_t kThreads = 8, kItems = 20000;
  std::mt19937 rng(5);
  std::vector<std::uint32_t> weights(kItems);
  for (std::uint32_t& w : weights) w = rng() % 300;
  ThreadShares shares(kThreads, kItems, [&weights](std::uint32_t i) { return weights[i]; });
  std::vector<std::atomic<int>> seen(ThreadShares::kPasses * kItems);
  std::vector<std::thread> threads;
  // Thread 0 starts late, as a region's thread may wake late: its share goes
  // to the others.
  for (std::uint32_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (std::uint32_t pass = 0; pass < ThreadShares::kPasses; ++pass) {
        if (t == 0) std::this_thread::yield();
        for (std::uint32_t item; shares.Next(pass, t, &item);) seen[pass * kItems + item].fetch_add(1);
      }
    });
  for (std::thread& t : threads) t.join();
  std::uint32_t wrong = 0;
  for (const std::atomic<int>& s : seen) wrong += s.load() != 1;
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
