#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <deque>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/services/errors/DebugText.h"
#include "renderer_fixture.h"

namespace {

std::vector<std::string> gDebugLines;
void CollectDebug(std::string_view text) { gDebugLines.emplace_back(text); }

// Jobs of the baker's edge kind over a bare edge of two points: each run
// blurs the two ends once, which raises the first end's weight by 1.
const std::uint32_t kPhot = Atlas::MakeFourCC("BKEG");

struct MarkedEdge {
  CPoint point[2];
  CPointData data[2];
  CPointOut out[2];
  CPoint* list[2];
};

class RayThreadsTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    saved_ = RendererPreferences().threadCount;
    RendererPreferences().threadCount = 4;
    gDebugLines.clear();
    ASSERT_EQ(InitThreads(), 4);
    gBakeControl = &control_;
  }
  void TearDown() override {
    gBakeControl = nullptr;
    FinishThreads();
    SetDebugTextSink(nullptr);
    RendererPreferences().threadCount = saved_;
    RendererTest::TearDown();
  }
  // Fills a queued job (of at least 24 bytes) with an edge of its own.
  void Mark(ThreadJob* job) {
    MarkedEdge& e = edges_.emplace_back();
    for (int k = 0; k < 2; ++k) {
      e.data[k] = CPointData{{0, 0, 0}, {0, 0, 0}, &e.out[k], 1, 1};
      e.point[k] = CPoint{nullptr, nullptr, 0, nullptr, &e.data[k]};
      e.list[k] = &e.point[k];
    }
    CPoint** list = e.list;
    std::memcpy(job + 1, &list, sizeof list);
    const std::uint32_t two = 2;
    std::memcpy(reinterpret_cast<unsigned char*>(job + 1) + 8, &two, 4);
  }
  ThreadJob* MarkedJob(std::uint32_t size) {
    ThreadJob* job = PutJob(kPhot, size);
    if (job) Mark(job);
    return job;
  }
  // Runs of the job marked k-th, and of all of them.
  int RunsOf(std::size_t k) const { return int(edges_[k].data[0].acc) - 1; }
  int Runs() const {
    int n = 0;
    for (std::size_t k = 0; k < edges_.size(); ++k) n += RunsOf(k);
    return n;
  }
  std::int32_t saved_ = 0;
  GroupRec group_{};
  CControlBlock control_{1, 0, &group_, 0, nullptr};
  std::deque<MarkedEdge> edges_;
};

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
    edges_.clear();
    for (std::uint32_t i = 0; i < c.jobs; ++i) ASSERT_NE(MarkedJob(24), nullptr);
    EXPECT_EQ(NumThreadJobs(), c.jobs);
    EXPECT_EQ(theThreadControl.capacity, c.capacity) << c.jobs;
    EndThreads();
    EXPECT_EQ(Runs(), int(c.jobs));
    EXPECT_EQ(NumThreadJobs(), 0u);
    EXPECT_EQ(theThreadControl.batches, 1);
  }
}

TEST_F(RayThreadsTest, AJobThatDoesNotFitMovesTheBatchAndEveryJobRunsOnce) {
  BeginThreads();
  std::vector<ThreadJob*> first;
  // 64-byte jobs fill the first area after 8192 of them.
  for (int i = 0; i < 8192; ++i) {
    ThreadJob* job = MarkedJob(64);
    ASSERT_NE(job, nullptr);
    reinterpret_cast<std::uint32_t*>(job + 1)[6] = i;
    first.push_back(job);
  }
  EXPECT_EQ(theThreadControl.dataSize, 524288u);
  ASSERT_NE(MarkedJob(64), nullptr);
  EXPECT_EQ(theThreadControl.dataSize, 2u * 524288u);
  EXPECT_NE(theThreadControl.slots[0], first[0]);
  for (int i = 0; i < 8192; ++i) {
    ASSERT_EQ(reinterpret_cast<std::uint32_t*>(theThreadControl.slots[i] + 1)[6], std::uint32_t(i));
  }
  EndThreads();
  for (std::size_t k = 0; k < 8193; ++k) ASSERT_EQ(RunsOf(k), 1) << k;
}

TEST_F(RayThreadsTest, AnUnknownKindIsReportedAndTheRestRun) {
  SetDebugTextSink(CollectDebug);
  BeginThreads();
  for (const char* kind : {"BKEG", "XXXX", "BKEG"}) {
    ThreadJob* job = PutJob(Atlas::FourCC(std::uint32_t(kind[0]) << 24 | std::uint32_t(kind[1]) << 16 |
                                          std::uint32_t(kind[2]) << 8 | std::uint32_t(kind[3])),
                            24);
    Mark(job);
  }
  EndThreads();
  EXPECT_EQ(Runs(), 2);
  EXPECT_EQ(RunsOf(1), 0);
  EXPECT_EQ(gDebugLines, std::vector<std::string>{"Unkbown Job"});
}

TEST_F(RayThreadsTest, AFailedPutJobKeepsTheCountAndReportsItsSize) {
  BeginThreads();
  for (int i = 0; i < 8192; ++i) ASSERT_NE(MarkedJob(64), nullptr);
  FailAllocationAfter(0);
  EXPECT_EQ(PutJob(kPhot, 64), nullptr);
  EXPECT_EQ(NumThreadJobs(), 8192u);
  EXPECT_EQ(ErrorId(), "THRD 2");
  EXPECT_NE(ErrorText().find("  Allocation size: 1048576"), std::string::npos) << ErrorText();
  UESetAborted(false);
  EndThreads();
  EXPECT_EQ(Runs(), 8192);
  // A failed slot array: its size is 16 per queued job.
  UEInitialize();
  ASSERT_EQ(InitThreads(), 4);
  BeginThreads();
  for (int i = 0; i < 4096; ++i) ASSERT_NE(PutJob(kPhot, 24), nullptr);
  FailAllocationAfter(0);
  EXPECT_EQ(PutJob(kPhot, 24), nullptr);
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
  for (int i = 0; i < 5000; ++i) ASSERT_NE(MarkedJob(64), nullptr);
  ASSERT_EQ(InitThreads(), 4);
  EXPECT_EQ(NumThreadJobs(), 0u);
  EndThreads();
  EXPECT_EQ(Runs(), 0);
  EXPECT_EQ(theThreadControl.batches, 0);
  // The queue works as in any frame.
  BeginThreads();
  ASSERT_NE(MarkedJob(64), nullptr);
  EndThreads();
  EXPECT_EQ(Runs(), 1);
}

}  // namespace
