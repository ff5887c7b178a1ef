// The plug-in through the animation program's own host: pluginrun makes a
// group of it and sends the selectors as the program does.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "plugins/kit/tests/program/plugin_test_program.h"
#include "plugins/vehicle/tests/vehicle_fixture.h"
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

// Damaged blocks in the program's own instance: each selector still goes
// through, with the dialogs answered OK or Cancel.
TEST(VehicleThroughTheProgram, DamagedBlocksGoThroughEverySelector) {
  const std::vector<unsigned char> record = BigEndian(DefaultRecordWords());
  std::vector<Word> nan = DefaultRecordWords();
  nan[5] = std::numeric_limits<float>::quiet_NaN();
  nan[2] = std::numeric_limits<float>::infinity();
  nan.back() = 10000;
  std::vector<Word> newer = DefaultRecordWords();
  newer[1] = 0x00020000;
  std::vector<std::vector<unsigned char>> blocks;
  for (std::size_t cut : {std::size_t(2), std::size_t(13), std::size_t(60), record.size() - 1})
    blocks.emplace_back(record.begin(), record.begin() + std::ptrdiff_t(cut));
  blocks.push_back(BigEndian(nan));
  blocks.push_back(BigEndian(newer));
  const fs::path file = Home().parent_path() / "damaged.bin";
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    std::vector<unsigned char> block(4, 0x5A);  // a key no instance has
    block.insert(block.end(), blocks[i].begin(), blocks[i].end());
    {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    }
    for (const char* answer : {"ok", "cancel"}) {
      const std::string out = PluginRun("--data " + file.string() + " --answer " + answer +
                                        " --mesh INIT ICHN LCHN SETM INTF GENM LCHN FINI");
      for (const char* line : {"INIT -> true", "ICHN -> true", "SETM -> true", "GENM -> true", "FINI -> true"})
        EXPECT_NE(out.find(line), std::string::npos) << "block " << i << " " << answer << ": " << line << "\n" << out;
      EXPECT_NE(out.find("INTF -> " + std::string(answer[0] == 'o' ? "true" : "false")), std::string::npos)
          << "block " << i << " " << answer << "\n" << out;
    }
  }
}

}  // namespace
}  // namespace vehicle_test
