// The plug-in through the animation program's own host: pluginrun makes a
// group of it and sends the selectors as the program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "plugins/vehicle/tests/vehicle_host.h"

namespace vehicle_test {
namespace {

std::string Output(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

TEST(VehicleThroughTheProgram, ItLoadsAndNamesItself) {
  const fs::path folder = Home().parent_path() / "sockets";
  fs::create_directories(folder);
  fs::copy_file(VEHICLE_PLUGIN, folder / "Vehicle.plm", fs::copy_options::overwrite_existing);
  fs::copy_file(VEHICLE_RESOURCES, folder / "Vehicle.rsc", fs::copy_options::overwrite_existing);
  const std::string out =
      Output(std::string(PLUGINRUN_PATH) + " " + folder.string() + " Vehicle.plm INIT INFO SETM GENM FINI 2>&1");
  for (const char* line : {"INIT -> true", "INFO VEHC 1 \"Vehicle\" flags 0x4000000f", "SETM -> true", "GENM -> true",
                           "FINI -> true"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

}  // namespace
}  // namespace vehicle_test
