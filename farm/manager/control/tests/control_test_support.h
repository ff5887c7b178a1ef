#pragma once
// Doubles and a fixture for the manager's controller: render drivers that
// record the frames they are given, a display that records the log and the
// messages, and published jobs in a jobs root of the test's own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "farm/manager/control/fwg_display_state.h"
#include "farm/manager/control/rm_kestrova_control.h"
#include "farm/manager/rm_render_master.h"

namespace control_test {

std::string ReadText(const std::string& path);

struct RenderOrder {
  std::string job;
  std::uint32_t frame = 0;
  std::int32_t delayMs = 0;
};

// A render driver as a test sees it: the orders it took, a hold on its
// renders, the end of its thread.  The controller owns the driver's thread
// and deletes a removed slave's once it has ended; this record stays the
// fixture's until the test ends, so a test may still ask after a driver the
// controller deleted.
class FakeDriver {
 public:
  FakeDriver();
  ~FakeDriver();
  FakeDriver(const FakeDriver&) = delete;
  FakeDriver& operator=(const FakeDriver&) = delete;

  // The thread for the controller: it takes render events and reports
  // nothing by itself.  One per record.
  std::unique_ptr<Comm_QueueThread> MakeThread();
  // What the driver's events carry as their source.
  const void* Source() const { return source_; }
  // Waits (bounded) until n render events arrived; the orders so far.
  std::vector<RenderOrder> WaitRenders(std::size_t n);
  // The orders of every render posted to the driver so far; a held driver
  // answers with those it took before the hold stopped it.
  std::vector<RenderOrder> Renders();
  // From Hold on, a render blocks until Let.
  void Hold();
  void Let();
  // Waits until the thread has ended; returns at once when the controller
  // has deleted it.
  void Join();

 private:
  class Thread;
  class Marker;
  void Take(const Rm_RenderEventRender& event);
  void Served(std::uint64_t ticket);
  void Ended();

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<RenderOrder> renders_;
  bool hold_ = false;
  bool blocked_ = false;  // a render waits for Let
  bool ended_ = false;
  std::uint64_t posted_ = 0, served_ = 0;
  // Set and cleared on the test's thread, which is the controller's.
  Thread* thread_ = nullptr;
  const void* source_ = nullptr;
};

class RecordingDisplay : public Fwg_DisplayTarget {
 public:
  void Update(Fwg_DisplayState& state) override;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool Logged(const std::string& line) const;
  std::vector<std::string> log;
  std::vector<std::string> messages;
};

// A media double for controller tests: no stitch reads a frame.
std::unique_ptr<Rm_StitchMedia> NoMedia();

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Publishes a job through the hand-off: frames 1..count with control
  // files whose main output is the frame's output file; answers its folder name.
  std::string Publish(const std::string& name, std::int32_t count, std::uint32_t outputType,
                      const std::string& outputLeaf, bool movie = false, bool strips = false,
                      std::int32_t missingInputFrame = 0);
  // The output file of frame n of a job, written with the text.
  std::string WriteFrame(const std::string& job, std::uint32_t n, std::uint32_t outputType, const std::string& text);
  // The controller with the local slave (driver 0) and the remote slaves.
  void Start(const std::vector<std::string>& remotes = {}, const std::string& localFailure = "");
  // A driver for the controller's factories: its record joins `drivers`.
  std::unique_ptr<Comm_QueueThread> NewDriver();
  void Post(std::unique_ptr<Comm_Event> event) { control->MainQueue().Post(std::move(event)); }
  void Drain() { control->DrainMainQueue(); }
  // Posts the driver's idle event and drains.
  void Idle(FakeDriver* driver);
  void Finish(FakeDriver* driver);

  std::string scratch;
  std::string oldData, oldConfig;
  Fwg_DisplayState display;
  RecordingDisplay target;
  // In the order the controller made them; they outlive the controller.
  std::vector<FakeDriver*> drivers;
  std::vector<std::unique_ptr<FakeDriver>> madeDrivers;
  std::unique_ptr<Rm_KestrovaControl> control;
  std::int64_t clock = 1328277909;
};

}  // namespace control_test
