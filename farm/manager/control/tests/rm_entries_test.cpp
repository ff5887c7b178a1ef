// The job entry's frame states and counters, and the slave entry's states.
#include <gtest/gtest.h>

#include "farm/manager/control/rm_job_entry.h"
#include "farm/manager/control/rm_slave_entry.h"

namespace {

// Frames are numbered from 1 but addressed by index from 0. Frames 1 to 3, indexes 0 to 2, start
// as done, which leaves 7 pending.
Rm_JobEntry TenFrames() {
  std::vector<std::pair<std::uint32_t, bool>> frames;
  for (std::uint32_t n = 1; n <= 10; ++n) frames.emplace_back(n, n <= 3);
  return Rm_JobEntry("Shot20261218000000", "Shot", "20261218000000", "Shot.png", frames, 0);
}

TEST(JobEntryTest, CountersStartFromTheExistingOutputsAndFollowEveryTransition) {
  Rm_JobEntry job = TenFrames();
  EXPECT_EQ(job.DoneCount(), 3);
  EXPECT_EQ(job.PendingCount(), 7);
  EXPECT_FLOAT_EQ(job.FractionDone(), 0.3f);
  EXPECT_EQ(job.State(), kJobWaiting);

  struct Step {
    std::int32_t frame, to, done, pending;
  };
  // From every state to every other one, and to itself.
  const Step steps[] = {
      {0, kFrameDone, 3, 7},        {0, kFrameRendering, 2, 7}, {0, kFrameRendering, 2, 7},
      {0, kFrameDone, 3, 7},        {0, kFramePending, 2, 8},   {0, kFramePending, 2, 8},
      {0, kFrameRendering, 2, 7},   {0, kFramePending, 2, 8},   {0, kFrameDone, 3, 7},
  };
  // The steps share one job, so each row builds on the row before. A rendering frame counts as
  // neither done nor pending: from 3 and 7, done to rendering gives 2 and 7, and going on to
  // pending gives 2 and 8.
  for (const Step& s : steps) {
    job.SetFrameState(s.frame, s.to);
    EXPECT_EQ(job.FrameState(s.frame), s.to);
    EXPECT_EQ(job.DoneCount(), s.done);
    EXPECT_EQ(job.PendingCount(), s.pending);
  }
}

TEST(JobEntryTest, RenderingMarksTheJobEvenWhenTheFrameWasRenderingAlready) {
  Rm_JobEntry job = TenFrames();
  job.SetFrameState(5, kFrameRendering);
  job.SetState(kJobWaiting);
  // The frame doesn't change state here, but the job was put back to waiting and has to be marked
  // again. The pending count drops only once, from 7 to 6.
  job.SetFrameState(5, kFrameRendering);
  EXPECT_EQ(job.State(), kJobRendering);
  EXPECT_EQ(job.PendingCount(), 6);
  // Indexes 3 to 9 are the seven frames without an output, among them index 5, which is rendering
  // already.
  for (std::int32_t i = 3; i < 10; ++i) {
    job.SetFrameState(i, kFrameRendering);
    job.SetFrameState(i, kFrameDone);
  }
  EXPECT_EQ(job.DoneCount(), job.FrameCount());
  EXPECT_EQ(job.PendingCount(), 0);
  EXPECT_STREQ(Rm_JobStateText(kJobError), "Error");
}

TEST(SlaveEntryTest, AssignAndReleaseKeepTheLastFrame) {
  Rm_SlaveEntry slave("server:1616", nullptr);
  EXPECT_EQ(slave.State(), kSlaveIdle);
  EXPECT_FALSE(slave.HasJob());
  EXPECT_FALSE(slave.Disabled());
  slave.Assign(2, 7);
  EXPECT_EQ(slave.State(), kSlaveRendering);
  EXPECT_EQ(slave.Job(), 2);
  slave.Release();
  EXPECT_EQ(slave.State(), kSlaveIdle);
  EXPECT_FALSE(slave.HasJob());
  // Release drops the job but not the frame number, so HasJob has to be asked before Frame is
  // taken as current work.
  EXPECT_EQ(slave.Frame(), 7);
  EXPECT_STREQ(Rm_SlaveStateText(kSlaveTransferring), "Transferring File");
}

}  // namespace
