#pragma once
// The manager's window on the headless window system, with the framework's
// resources of the test program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farm/manager/window/fwg_window.h"
#include "framework/headless/headless_window_system.h"

namespace window_test {

// Records what the window's controls ask for.
class RecordingCommands : public Fwg_Commands {
 public:
  void StopGo() override { calls.push_back("go"); }
  void RemoveJob(std::int32_t i) override { calls.push_back("remove job " + std::to_string(i)); }
  void ReorderJobs(const std::vector<std::int32_t>& order) override;
  void ToggleJob(std::int32_t i) override { calls.push_back("toggle job " + std::to_string(i)); }
  void AddSlave() override { calls.push_back("add slave"); }
  void RemoveSlave(std::int32_t i) override { calls.push_back("remove slave " + std::to_string(i)); }
  void ToggleSlave(std::int32_t i) override { calls.push_back("toggle slave " + std::to_string(i)); }
  void Quit() override { calls.push_back("quit"); }
  std::vector<std::string> calls;
};

class HeadlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A press at a point of the window's content, the pointer then released
  // there; the event goes to the view.
  bool Click(FWView* view, FWPoint point);

  FWHeadlessWindowSystem* ws = nullptr;
  int resources = 0;
};

}  // namespace window_test
