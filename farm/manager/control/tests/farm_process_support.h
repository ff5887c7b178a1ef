#pragma once
// The farm's programs run by the tests: a fixture that makes their machines
// under the test's scratch folder.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "farm/manager/control/tests/control_test_support.h"
#include "farm/manager/control/tests/support/farm_programs.h"

namespace control_test {

namespace fs = std::filesystem;

using Process = FarmProgram;

class FarmProcessTest : public ControlTest {
 protected:
  using Machine = FarmMachine;
  Machine MakeMachine(const std::string& name, const std::string& programName, const char* programPath) {
    return MakeFarmMachine(scratch + name + "/", programName, programPath, STUB_RADEDA_PATH);
  }
  std::vector<std::string> Counted(const Machine& m) { return CountedFrames(m); }
};

}  // namespace control_test
