// The plug-in through the animation program's own host: pluginrun makes a
// group of it and sends the selectors as the program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "plugins/kit/tests/program/plugin_test_program.h"
#include "plugins/vehicle/tests/vehicle_host.h"

namespace vehicle_test {
namespace {

std::string PluginRun(const std::string& arguments) {
  const fs::path folder = Home().parent_path() / "sockets";
  fs::create_directories(folder);
  fs::copy_file(VEHICLE_PLUGIN, folder / "Vehicle.plm", fs::copy_options::overwrite_existing);
  fs::copy_file(VEHICLE_RESOURCES, folder / "Vehicle.rsc", fs::copy_options::overwrite_existing);
  return plugin_test::CommandOutput(std::string(PLUGINRUN_PATH) + " " + folder.string() + " Vehicle.plm " + arguments + " 2>&1");
}

TEST(VehicleThroughTheProgram, ItLoadsAndNamesItself) {
  const std::string out = PluginRun("INIT INFO SETM GENM FINI");
  for (const char* line : {"INIT -> true", "INFO VEHC 1 \"Vehicle\" flags 0x4000000f", "SETM -> true", "GENM -> true",
                           "FINI -> true"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// The first opening explains, the second opens the settings dialog; its OK
// is the answer, and the generation that follows draws no proxy.
TEST(VehicleThroughTheProgram, TheDialogOpensAfterTheExplanation) {
  const std::string out = PluginRun("--answer ok --mesh INIT SETM INTF INTF GENM FINI");
  const std::string expected =
      "dialog : The Vehicle plug-in prepares proxy shapes (chassis & wheels) for Bullet simulation. Please link child "
      "objects to the plug-in and then open it at frame 0\nINTF -> true\ndialog Vehicle 1.0: \nINTF -> true\n"
      "mesh 0 vertices 0 faces\nGENM -> true\n";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
}

}  // namespace
}  // namespace vehicle_test
