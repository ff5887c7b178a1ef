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

// A driver that takes render events and reports nothing by itself; with
// Hold, a render blocks until Let.
class FakeDriver : public Comm_QueueThread, public Rm_RenderEventHandler {
 public:
  FakeDriver();
  ~FakeDriver() override;
  void RequestStop() override;
  void HandleAbort(Rm_RenderEventAbort& event) override;
  void HandleRender(Rm_RenderEventRender& event) override;
  // Waits (bounded) until n render events arrived; the orders so far.
  std::vector<RenderOrder> WaitRenders(std::size_t n);
  std::vector<RenderOrder> Renders();
  void Hold();
  void Let();

 protected:
  int Run() override;

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<RenderOrder> renders_;
  bool hold_ = false;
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
  void Post(std::unique_ptr<Comm_Event> event) { control->MainQueue().Post(std::move(event)); }
  void Drain() { control->DrainMainQueue(); }
  // Posts the driver's idle event and drains.
  void Idle(FakeDriver* driver);
  void Finish(FakeDriver* driver);

  std::string scratch;
  std::string oldData, oldConfig;
  Fwg_DisplayState display;
  RecordingDisplay target;
  std::vector<FakeDriver*> drivers;
  std::unique_ptr<Rm_KestrovaControl> control;
  std::int64_t clock = 1328277909;
};

}  // namespace control_test
