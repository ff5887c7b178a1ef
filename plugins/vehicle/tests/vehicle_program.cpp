// The program's pieces the plug-in reaches through the host API, with
// "Vehicle.rsc" in the plug-in's home.
#include "plugins/kit/tests/program/plugin_test_program.h"
#include "plugins/vehicle/tests/vehicle_host.h"

namespace vehicle_test {

namespace {

[[maybe_unused]] ::testing::Environment* const gProgram =
    ::testing::AddGlobalTestEnvironment(new plugin_test::HostProgram(&Home));

}  // namespace

const fs::path& Home() {
  static const fs::path home = [] {
    const fs::path p = plugin_test::MakePlugInHome("vehicle-home");
    fs::copy_file(VEHICLE_RESOURCES, p / "Vehicle.rsc", fs::copy_options::overwrite_existing);
    return p;
  }();
  return home;
}

}  // namespace vehicle_test
