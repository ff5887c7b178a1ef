// Stages of a region's work done when their items are: a waiter returns only
// after the last item and sees what every item wrote.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "renderer/Source/RayTracer/WorkStage.h"

namespace {

TEST(WorkStageTest, WaitersReturnAfterTheLastItemAndSeeWhatEveryItemWrote) {
  constexpr std::uint32_t kThreads = 8, kItemsEach = 50;
  for (int round = 0; round < 20; ++round) {
    WorkStage stage(kThreads * kItemsEach);
    std::vector<std::uint32_t> written(kThreads * kItemsEach, 0);
    std::vector<std::uint32_t> missing(kThreads, 0);
    std::vector<std::thread> team;
    for (std::uint32_t t = 0; t < kThreads; ++t)
      team.emplace_back([&, t] {
        // Plain writes, handed over by the stage alone.
        for (std::uint32_t i = 0; i < kItemsEach; ++i) written[t * kItemsEach + i] = t + 1;
        stage.Finish(kItemsEach / 2);
        stage.Finish(kItemsEach - kItemsEach / 2);
        stage.Wait();
        for (std::uint32_t i = 0; i < written.size(); ++i) missing[t] += written[i] != i / kItemsEach + 1;
      });
    for (std::thread& t : team) t.join();
    // A thread that comes after the stage is done takes no item and goes on.
    stage.Finish(0);
    stage.Wait();
    for (std::uint32_t t = 0; t < kThreads; ++t) ASSERT_EQ(missing[t], 0u) << "round " << round << ", thread " << t;
  }
}

}  // namespace
