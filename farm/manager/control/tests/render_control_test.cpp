// The controller on driver doubles: handing out frames, the drivers'
// reports, slave and job commands.  Events are posted and drained by the test.
#include "farm/manager/control/tests/control_test_support.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/fourcc.h"

namespace {

using namespace control_test;

const std::uint32_t kPng = Atlas::MakeFourCC("PNGf");

// The slave list starts with the local one, so an accepted address is appended at index `before`
// and a refused one leaves the count as it was. A name without a port is listed with 1616; an
// empty host, an empty or non-numeric port, and 70000, which doesn't fit the 16-bit port handed to
// makeRemote, are refused.
TEST_F(ControlTest, AddressesAreListedWithTheirPortAndUnusableOnesAreRefused) {
  Start();
  struct Case {
    const char* typed;
    bool added;
    const char* listed;
  };
  const Case cases[] = {{"server", true, "server:1616"}, {"server:2000", true, "server:2000"},
                        {":2000", false, ""},            {"server:", false, ""},
                        {"server:x", false, ""},         {"server:70000", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::int32_t before = control->SlaveCount();
    EXPECT_EQ(control->AddSlave(c.typed), c.added);
    ASSERT_EQ(control->SlaveCount(), before + (c.added ? 1 : 0));
    if (c.added) {
      EXPECT_EQ(control->Slave(before).Address(), c.listed);
      // Column 0 of a display row has to match the entry's address; the tests below read the frame
      // from column 1.
      EXPECT_EQ(display.Slave(before)[0], c.listed);
      EXPECT_EQ(control->Slave(before).State(), kSlaveIdle);
    }
  }
  EXPECT_EQ(control->Slave(0).Address(), "local");
}

// StopGoButton is a toggle, pressed three times here: go, stop, go. Stopping only ends the handing
// out of frames; a frame already with a slave is still counted when its driver reports it
// finished.
TEST_F(ControlTest, NothingGoesOutBeforeGoAndFinishedFramesAreRecordedWhileStopped) {
  const std::string job = Publish("A", 3, kPng, "A.png");
  Start({"server"});
  Idle(drivers[0]);
  Idle(drivers[1]);
  // Renders waits until the driver's thread has served everything posted before the call, so an
  // empty answer means that no frame was sent, not that one is still on its way.
  EXPECT_TRUE(drivers[0]->Renders().empty());

  control->StopGoButton();
  // The earlier slave gets the earlier frame.
  EXPECT_EQ(drivers[0]->WaitRenders(1)[0].frame, 1u);
  EXPECT_EQ(drivers[1]->WaitRenders(1)[0].frame, 2u);
  EXPECT_EQ(drivers[0]->Renders()[0].job, job);
  EXPECT_EQ(control->Job(0).State(), kJobRendering);
  EXPECT_EQ(display.Slave(1)[1], "2");

  // Stopped while frames 1 and 2 are both under way; only the first driver finishes.
  control->StopGoButton();
  Finish(drivers[0]);
  EXPECT_TRUE(target.Logged("Slave local finished rendering frame 1 of job A"));
  EXPECT_EQ(control->Job(0).DoneCount(), 1);
  EXPECT_EQ(control->Slave(0).State(), kSlaveIdle);
  EXPECT_EQ(display.Slave(0)[1], "No Frame");
  // The slave is idle and frame 3 is pending, yet the only order is still the first one because
  // the controller is stopped.
  EXPECT_EQ(drivers[0]->Renders().size(), 1u);

  control->StopGoButton();
  // Frame 2 is still with the other driver, so frame 3 is the next one to give.
  EXPECT_EQ(drivers[0]->WaitRenders(2)[1].frame, 3u);
}

// Go gives the slave a frame before its driver's first idle report has been drained. Were that
// report taken as the end of the work, frame 1 would go back to pending and be sent twice.
TEST_F(ControlTest, ADriversLateFirstIdleKeepsTheFrameItWasGiven) {
  Publish("A", 2, kPng, "A.png");
  Start({"server"});
  // With the local slave disabled, frame 1 can only go to the remote one.
  control->SetSlaveEnable(0, false);
  control->StopGoButton();
  ASSERT_EQ(drivers[1]->WaitRenders(1)[0].frame, 1u);
  // The announcement the driver posted when it started comes after the frame.
  Idle(drivers[1]);
  EXPECT_TRUE(control->Slave(1).HasJob());
  EXPECT_EQ(control->Slave(1).State(), kSlaveRendering);
  Finish(drivers[1]);
  EXPECT_EQ(control->Job(0).DoneCount(), 1);
  // The second order is frame 2, which shows that the idle report didn't cause frame 1 to be sent
  // again.
  EXPECT_EQ(drivers[1]->WaitRenders(2)[1].frame, 2u);
}

// The job has a single frame, so the second slave has nothing to do until the first one fails and
// frame 1 returns to it.
TEST_F(ControlTest, AFailingSlaveIsDisabledAndItsFrameGoesToTheNextIdleSlave) {
  Publish("A", 1, kPng, "A.png");
  Start({"server"});
  control->StopGoButton();
  ASSERT_EQ(drivers[0]->WaitRenders(1)[0].frame, 1u);
  // Without the third argument the error counts against the slave;
  // AFrameWhoseOwnFilesFailStopsTheJobNotTheSlave passes true there and the job is stopped
  // instead.
  Post(std::make_unique<Rm_MainEventError>(drivers[0]->Source(), "The local Radeda application crashed."));
  Drain();
  EXPECT_EQ(control->Slave(0).State(), kSlaveError);
  EXPECT_TRUE(control->Slave(0).Disabled());
  EXPECT_FALSE(display.SlaveMark(0));
  EXPECT_TRUE(target.Logged("An error was encountered at slave local: The local Radeda application crashed."));
  EXPECT_EQ(drivers[1]->WaitRenders(1)[0].frame, 1u);

  // Enabling it again makes it idle.
  control->SetSlaveEnable(0, true);
  EXPECT_EQ(control->Slave(0).State(), kSlaveIdle);
  EXPECT_FALSE(control->Slave(0).Disabled());
}

// A busy report is not an error: the slave stays enabled. If no other slave can take the frame,
// the same driver is sent the same frame again with a delay of 3000 ms.
TEST_F(ControlTest, ABusySlaveIsRetriedEvery3000MsUnlessAnotherIsIdle) {
  Publish("A", 2, kPng, "A.png");
  Start({"server", "other"});
  control->SetSlaveEnable(0, false);
  // Only slave 1 is left enabled, so each busy report has to end in a retry there.
  control->SetSlaveEnable(2, false);
  control->StopGoButton();
  ASSERT_EQ(drivers[1]->WaitRenders(1)[0].frame, 1u);
  // n is the total number of orders expected: the first one plus one retry for each report, so 2
  // and then 3.
  for (std::size_t n = 2; n <= 3; ++n) {
    Post(std::make_unique<Rm_MainEventSlaveBusy>(drivers[1]->Source(), 7, "another master"));
    Drain();
    const std::vector<RenderOrder> orders = drivers[1]->WaitRenders(n);
    ASSERT_EQ(orders.size(), n);
    EXPECT_EQ(orders.back().frame, 1u);
    EXPECT_EQ(orders.back().delayMs, 3000);
    EXPECT_EQ(control->Slave(1).State(), kSlaveBusy);
    EXPECT_FALSE(control->Slave(1).Disabled());
  }
  EXPECT_TRUE(target.Logged("Slave server:1616 was busy with another job"));

  // With an idle slave the frame moves there and the busy one is passed over.
  control->SetSlaveEnable(2, true);
  // Frame 1 still belongs to the busy slave, so the newly enabled one gets frame 2.
  ASSERT_EQ(drivers[2]->WaitRenders(1)[0].frame, 2u);
  // This leaves slave 2 idle with no pending frame, the condition under which the next busy report
  // moves frame 1 instead of retrying it.
  Finish(drivers[2]);
  Post(std::make_unique<Rm_MainEventSlaveBusy>(drivers[1]->Source(), 7, "another master"));
  Drain();
  EXPECT_EQ(drivers[2]->WaitRenders(2)[1].frame, 1u);
  EXPECT_TRUE(target.Logged("Frame was reassigned to other:1616"));
  EXPECT_EQ(control->Slave(1).State(), kSlaveBusy);
  EXPECT_FALSE(control->Slave(1).HasJob());
  Idle(drivers[0]);
  // The three orders are the first one and the two retries; the last busy report added none.
  EXPECT_EQ(drivers[1]->Renders().size(), 3u);
}

// After a slave is removed its driver may still be writing, so its frame is kept as rendering
// until that thread has ended. Then the frame goes to another slave, unless the driver had
// reported it finished. The three passes cover a finish, silence and a failure.
TEST_F(ControlTest, ARemovedSlavesFrameStaysOutUntilItsDriverHasEnded) {
  // What the removed slave's driver says before its thread ends.
  enum Report { kNothing, kFinished, kFailed };
  for (Report report : {kFinished, kNothing, kFailed}) {
    SCOPED_TRACE(report);
    // The controller of the pass before goes first, as it owns the threads that refer to the
    // driver records.
    control.reset();
    // Only bare pointers are dropped here, since madeDrivers owns the records. The next Start then
    // fills the list from index 0 again.
    drivers.clear();
    // A jobs root of its own: the job of the pass before, whose frame was
    // never written, would be pending again.
    std::filesystem::remove_all(scratch + "data/Orvane/Kestrova Jobs");
    Publish("A", 1, kPng, "A.png");
    Start({"server"});
    control->SetSlaveEnable(0, false);
    // Kept as a pointer because the slave's index is gone once it is removed, while the reports
    // are still posted with this driver's source.
    FakeDriver* removed = drivers[1];
    // Held before Go: the frame it is sent stays under way, whenever its
    // thread gets to it.
    removed->Hold();
    control->StopGoButton();
    Idle(removed);
    ASSERT_EQ(removed->WaitRenders(1)[0].frame, 1u);

    // The local slave can't be removed, so the count stays at 2 and a message is recorded.
    control->RemoveSlave(0);
    EXPECT_EQ(control->SlaveCount(), 2);
    control->RemoveSlave(1);
    EXPECT_EQ(control->SlaveCount(), 1);
    if (report == kFinished) Post(std::make_unique<Rm_MainEventRendering>(removed->Source(), 1000));
    if (report == kFailed) Post(std::make_unique<Rm_MainEventError>(removed->Source(), "Network error"));
    // The driver may still write the frame: nobody else gets it.
    control->SetSlaveEnable(0, true);
    Drain();
    // A finish is accepted even from a removed slave. A failure doesn't free the frame yet,
    // because the thread is still running.
    EXPECT_EQ(control->Job(0).FrameState(0), report == kFinished ? kFrameDone : kFrameRendering);
    EXPECT_FALSE(control->Slave(0).HasJob());
    EXPECT_TRUE(drivers[0]->Renders().empty());

    // Let ends the held render and Join waits for the thread to finish, so the Drain that follows
    // is the first one at which the controller can find the driver ended.
    removed->Let();
    removed->Join();
    Drain();
    if (report == kFinished) {
      EXPECT_EQ(control->Job(0).DoneCount(), 1);
      EXPECT_FALSE(control->Slave(0).HasJob());
      EXPECT_TRUE(drivers[0]->Renders().empty());
    } else {
      EXPECT_EQ(drivers[0]->WaitRenders(1)[0].frame, 1u);
    }
  }
  // The target outlives the passes and each of them adds a refusal; the front one is from the
  // first pass.
  EXPECT_EQ(target.messages.front(), "You can't remove the local slave.  Please disable it instead.");
}

// The third argument of the error blames the job. Its frame goes back to pending but isn't handed
// out while the job is in error, and the slave stays enabled.
TEST_F(ControlTest, AFrameWhoseOwnFilesFailStopsTheJobNotTheSlave) {
  Publish("A", 2, kPng, "A.png");
  // Gives B a clearly later time than A, so that A is listed as job 0.
  clock += 10;
  Publish("B", 1, kPng, "B.png");
  Start();
  control->StopGoButton();
  ASSERT_EQ(drivers[0]->WaitRenders(1)[0].frame, 1u);
  Post(std::make_unique<Rm_MainEventError>(drivers[0]->Source(), "The input file /x/scene.prj is missing", true));
  Drain();
  EXPECT_EQ(control->Job(0).State(), kJobError);
  EXPECT_EQ(display.Job(0)[2], "Error");
  EXPECT_EQ(control->Job(0).FrameState(0), kFramePending);
  // The slave is rendering again already: the same Drain handed it the frame of job B.
  EXPECT_EQ(control->Slave(0).State(), kSlaveRendering);
  EXPECT_FALSE(control->Slave(0).Disabled());
  EXPECT_TRUE(target.Logged("An error was encountered in job A: The input file /x/scene.prj is missing"));
  // The slave goes on with the next job.
  EXPECT_EQ(drivers[0]->WaitRenders(2)[1].job.substr(0, 1), "B");

  // Disabling and enabling the job is the retry.
  control->SetJobEnable(0, false);
  control->SetJobEnable(0, true);
  EXPECT_EQ(control->Job(0).State(), kJobWaiting);
  Finish(drivers[0]);
  EXPECT_EQ(drivers[0]->WaitRenders(3)[2].job.substr(0, 1), "A");
}

// The only frame is done, so the controller goes on to stitching, here a copy into an output
// folder that no longer exists. The job has to end in error and its folder has to stay, since the
// frames in it are needed for another try.
TEST_F(ControlTest, AStitchErrorLeavesTheJobInError) {
  const std::string job = Publish("A", 1, kPng, "A.png");
  Start();
  control->StopGoButton();
  drivers[0]->WaitRenders(1);
  WriteFrame(job, 1, kPng, "frame");
  std::filesystem::remove_all(scratch + "out");  // the copy has nowhere to go
  Finish(drivers[0]);
  EXPECT_NE(control->Job(0).State(), kJobWaiting);
  // The stitcher's thread reports; its events are drained as they come.
  for (int i = 0; i < 20000 && control->Job(0).State() == kJobStitching; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Drain();
  }
  EXPECT_EQ(control->Job(0).State(), kJobError);
  EXPECT_EQ(display.Job(0)[2], "Error");
  EXPECT_TRUE(target.Logged("An error was encountered: Copying error: file system error"));
  EXPECT_TRUE(std::filesystem::exists(scratch + "data/Orvane/Kestrova Jobs/" + job));
}

// Disabling takes a job out of its error but doesn't interrupt a stitch that is running. All
// frames are done, so enabling it goes straight back to stitching without another render.
TEST_F(ControlTest, AJobWhoseStitchFailedIsStitchedAgainWhenEnabledAndAStitchGoesOnWhenDisabled) {
  const std::string job = Publish("A", 1, kPng, "A.png");
  Start();
  control->StopGoButton();
  drivers[0]->WaitRenders(1);
  WriteFrame(job, 1, kPng, "frame");
  std::filesystem::remove_all(scratch + "out");
  Finish(drivers[0]);
  const auto drainWhileStitching = [&] {
    for (int i = 0; i < 20000 && control->Job(0).State() == kJobStitching; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Drain();
    }
  };
  // Counts the exact log line, so the difference from failedStarts shows how often the stitch was
  // started after the failure.
  const auto started = [&] {
    return std::count(target.log.begin(), target.log.end(), std::string("Started stitching job A"));
  };
  drainWhileStitching();
  ASSERT_EQ(control->Job(0).State(), kJobError);
  const auto failedStarts = started();
  // The cause is mended; disabling and enabling the running job retries it.
  std::filesystem::create_directories(scratch + "out");
  control->SetJobEnable(0, false);
  EXPECT_EQ(control->Job(0).State(), kJobWaiting);
  control->SetJobEnable(0, true);
  EXPECT_EQ(control->Job(0).State(), kJobStitching);
  // Disabled while stitching, it stays stitching: no second stitch starts.
  control->SetJobEnable(0, false);
  EXPECT_EQ(control->Job(0).State(), kJobStitching);
  control->SetJobEnable(0, true);
  drainWhileStitching();
  EXPECT_EQ(control->Job(0).State(), kJobDone);
  EXPECT_EQ(ReadText(scratch + "out/A_0001.png"), "frame");
  EXPECT_EQ(started(), failedStarts + 1);
}

// A failure text given to the setup puts the local slave in error for good: enabling it has no
// effect.
TEST_F(ControlTest, WithoutItsBlockTheLocalSlaveStaysOutAndRemoteSlavesWork) {
  Publish("A", 1, kPng, "A.png");
  Start({"server"}, "the block couldn't be opened");
  EXPECT_EQ(control->Slave(0).State(), kSlaveError);
  EXPECT_TRUE(control->Slave(0).Disabled());
  EXPECT_TRUE(target.Logged("The local slave can't render: the block couldn't be opened"));
  control->SetSlaveEnable(0, true);
  EXPECT_TRUE(control->Slave(0).Disabled());
  control->StopGoButton();
  // No driver is made for the local slave here, so drivers[0] belongs to the remote one, which is
  // slave 1.
  EXPECT_EQ(drivers[0]->WaitRenders(1)[0].frame, 1u);
}

TEST_F(ControlTest, JobsAreRemovedAndReorderedOnlyWhileStoppedAndIdle) {
  Publish("A", 1, kPng, "A.png");
  clock += 10;
  Publish("B", 1, kPng, "B.png");
  Start();
  EXPECT_EQ(control->Job(0).Name(), "A");
  control->StopGoButton();
  drivers[0]->WaitRenders(1);
  EXPECT_FALSE(control->ReorderJobs({1, 0}));
  EXPECT_EQ(control->Job(0).Name(), "A");
  control->RemoveJob(0);
  EXPECT_EQ(control->JobCount(), 2);
  // One message for the refused reordering and one for the refused removal.
  EXPECT_EQ(target.messages.size(), 2u);
  control->StopGoButton();
  // Stopping alone leaves the frame with the slave; the error takes it away, so that no job is
  // being rendered when the reordering is tried again.
  Post(std::make_unique<Rm_MainEventError>(drivers[0]->Source(), "x"));
  Drain();
  EXPECT_TRUE(control->ReorderJobs({1, 0}));
  EXPECT_EQ(control->Job(0).Name(), "B");
  EXPECT_EQ(display.Job(0)[0], "B");
  // After the swap index 1 is job A, so B has to remain.
  control->RemoveJob(1);
  ASSERT_EQ(control->JobCount(), 1);
  EXPECT_EQ(control->Job(0).Name(), "B");
}

}  // namespace
