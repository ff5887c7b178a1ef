#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/Vers8/PhotonJobs.h"
#include "renderer/Util_Libs/DebugText.h"
#include "renderer_fixture.h"

// Doubles of the photon maps' job bodies: each marks its job as run.
namespace {
std::atomic<int> gJobsRun{0};
void MarkJob(ThreadJob* job) {
  reinterpret_cast<std::uint32_t*>(job + 1)[0] += 1;
  ++gJobsRun;
}
}  // namespace
void BakeEdgeJob(ThreadJob* job) { MarkJob(job); }
void BakePhotonJob(ThreadJob* job) { MarkJob(job); }

namespace {

std::vector<std::string> gDebugLines;
void CollectDebug(std::string_view text) { gDebugLines.emplace_back(text); }

class RayThreadsTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    saved_ = RendererPreferences().threadCount;
    RendererPreferences().threadCount = 4;
    gJobsRun = 0;
    gDebugLines.clear();
    ASSERT_EQ(InitThreads(), 4);
  }
  void TearDown() override {
    FinishThreads();
    SetDebugTextSink(nullptr);
    RendererPreferences().threadCount = saved_;
    RendererTest::TearDown();
  }
  std::int32_t saved_ = 0;
};

// Jobs of a kind whose body is the double above.
const std::uint32_t kPhot = Atlas::MakeFourCC("PHBK");

TEST_F(RayThreadsTest, AnEmptyBatchCountsNothingAndSlotsGrowByHalf) {
  EndThreads();
  EXPECT_EQ(theThreadControl.batches, 0);
  EXPECT_EQ(ThreadJobsSize(), 524288u + 8 * 4096u);
  struct Case {
    std::uint32_t jobs, capacity;
  };
  for (const Case& c : {Case{4096, 4096}, Case{4097, 6144}, Case{6145, 9216}}) {
    InitThreads();
    BeginThreads();
    for (std::uint32_t i = 0; i < c.jobs; ++i) {
      ThreadJob* job = PutJob(kPhot, 16);
      ASSERT_NE(job, nullptr);
      std::memset(job + 1, 0, 8);
    }
    EXPECT_EQ(NumThreadJobs(), c.jobs);
    EXPECT_EQ(theThreadControl.capacity, c.capacity) << c.jobs;
    gJobsRun = 0;
    EndThreads();
    EXPECT_EQ(gJobsRun.load(), int(c.jobs));
    EXPECT_EQ(NumThreadJobs(), 0u);
    EXPECT_EQ(theThreadControl.batches, 1);
  }
}

TEST_F(RayThreadsTest, AJobThatDoesNotFitMovesTheBatchAndEveryJobRunsOnce) {
  BeginThreads();
  std::vector<ThreadJob*> first;
  // 64-byte jobs fill the first area after 8192 of them.
  for (int i = 0; i < 8192; ++i) {
    ThreadJob* job = PutJob(kPhot, 64);
    ASSERT_NE(job, nullptr);
    std::memset(job + 1, 0, 56);
    reinterpret_cast<std::uint32_t*>(job + 1)[1] = i;
    first.push_back(job);
  }
  EXPECT_EQ(theThreadControl.dataSize, 524288u);
  ThreadJob* moved = PutJob(kPhot, 64);
  ASSERT_NE(moved, nullptr);
  std::memset(moved + 1, 0, 56);
  EXPECT_EQ(theThreadControl.dataSize, 2u * 524288u);
  EXPECT_NE(theThreadControl.slots[0], first[0]);
  for (int i = 0; i < 8192; ++i) {
    ASSERT_EQ(reinterpret_cast<std::uint32_t*>(theThreadControl.slots[i] + 1)[1], std::uint32_t(i));
  }
  EndThreads();
  EXPECT_EQ(gJobsRun.load(), 8193);
  for (std::uint32_t i = 0; i < 8193; ++i) {
    // The doubles raised the first word of each job once; the slots stay for the next batch.
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(theThreadControl.slots[i] + 1)[0], 1u);
  }
}

TEST_F(RayThreadsTest, AnUnknownKindIsReportedAndTheRestRun) {
  SetDebugTextSink(CollectDebug);
  BeginThreads();
  for (const char* kind : {"BKEG", "XXXX", "PHBK"}) {
    ThreadJob* job = PutJob(Atlas::FourCC(std::uint32_t(kind[0]) << 24 | std::uint32_t(kind[1]) << 16 |
                                          std::uint32_t(kind[2]) << 8 | std::uint32_t(kind[3])),
                            16);
    std::memset(job + 1, 0, 8);
  }
  EndThreads();
  EXPECT_EQ(gJobsRun.load(), 2);
  EXPECT_EQ(gDebugLines, std::vector<std::string>{"Unkbown Job"});
}

TEST_F(RayThreadsTest, AFailedPutJobKeepsTheCountAndReportsItsSize) {
  BeginThreads();
  for (int i = 0; i < 8192; ++i) ASSERT_NE(PutJob(kPhot, 64), nullptr);
  for (std::uint32_t i = 0; i < 8192; ++i) std::memset(theThreadControl.slots[i] + 1, 0, 56);
  FailAllocationAfter(0);
  EXPECT_EQ(PutJob(kPhot, 64), nullptr);
  EXPECT_EQ(NumThreadJobs(), 8192u);
  EXPECT_EQ(ErrorId(), "THRD 2");
  EXPECT_NE(ErrorText().find("  Allocation size: 1048576"), std::string::npos) << ErrorText();
  UESetAborted(false);
  EndThreads();
  EXPECT_EQ(gJobsRun.load(), 8192);
  // A failed slot array: its size is 16 per queued job.
  UEInitialize();
  ASSERT_EQ(InitThreads(), 4);
  BeginThreads();
  for (int i = 0; i < 4096; ++i) ASSERT_NE(PutJob(kPhot, 16), nullptr);
  FailAllocationAfter(0);
  EXPECT_EQ(PutJob(kPhot, 16), nullptr);
  EXPECT_EQ(NumThreadJobs(), 4096u);
  EXPECT_NE(ErrorText().find("  Allocation size: 65536"), std::string::npos) << ErrorText();
}

TEST_F(RayThreadsTest, SpinLockAndCounterAreExactUnderSixteenThreads) {
  // Plain threads, so that ThreadSanitizer sees every hand-over.
  std::int32_t lock = 0;
  std::int64_t total = 0;
  std::atomic<std::uint32_t> counter{0};
  std::vector<std::uint8_t> seen(16 * 1000, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000000; ++i) {
        LockSpin(&lock);
        ++total;
        UnlockSpin(&lock);
      }
      for (int i = 0; i < 1000; ++i) seen[AtomicIncC(&counter)] += 1;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(total, 16000000);
  EXPECT_EQ(lock, 0);
  for (std::uint8_t s : seen) ASSERT_EQ(s, 1);
}

}  // namespace

namespace {

// A frame that ended before its batch ran (a cancel between PutJob and
// EndThreads): the next frame's set-up frees the data area, so it must not
// keep the old jobs, whose slots point into it.
TEST_F(RayThreadsTest, ANewFrameForgetsTheJobsOfAnUnfinishedBatch) {
  BeginThreads();
  for (int i = 0; i < 5000; ++i) {
    ThreadJob* job = PutJob(kPhot, 64);
    ASSERT_NE(job, nullptr);
    std::memset(job + 1, 0, 56);
  }
  ASSERT_EQ(InitThreads(), 4);
  EXPECT_EQ(NumThreadJobs(), 0u);
  EndThreads();
  EXPECT_EQ(gJobsRun.load(), 0);
  EXPECT_EQ(theThreadControl.batches, 0);
  // The queue works as in any frame.
  BeginThreads();
  ASSERT_NE(PutJob(kPhot, 64), nullptr);
  std::memset(theThreadControl.slots[0] + 1, 0, 56);
  EndThreads();
  EXPECT_EQ(gJobsRun.load(), 1);
}

}  // namespace
