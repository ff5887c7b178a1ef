// The plug-in through the animation program's own host: pluginrun makes a
// group of it, sends the selectors as the program does and reports the
// group's mesh, built from an image file beside the plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <memory>
#include <string>

#include "plugins/grains/tests/grains_host.h"
#include "plugins/kit/tests/program/plugin_test_program.h"

namespace grains_test {
namespace {

using plugin_test::CommandOutput;

TEST(GrainsThroughTheProgram, AnImageBecomesItsGrains) {
  GrainsHost host;  // makes the home folder empty
  const fs::path folder = Home();
  fs::copy_file(TIDWELL_PLUGIN, folder / "Tidwell.plm");
  fs::copy_file(TIDWELL_RESOURCES, folder / "Tidwell.rsc");
  WriteImage("clip.img", {Uniform(4, 4, 0xFFFFFFFFu), Uniform(4, 4, 0xFF808080u)});
  ImageGrainsParams p;
  ImageGrainsDefaultParams(&p);
  std::strcpy(p.fileName, "clip");
  // pluginrun's element stands before the first frame: 'SETM' carries -1.
  p.firstFrame = -1;
  const fs::path record = folder.parent_path() / "grains.rec";
  WriteBytes(record, std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&p),
                                               reinterpret_cast<std::uint8_t*>(&p) + sizeof p));
  const fs::path obj = folder.parent_path() / "grains.obj";
  const std::string out = CommandOutput(std::string(PLUGINRUN_PATH) + " " + folder.string() + " Tidwell.plm --data " +
                                 record.string() + " --mesh " + obj.string() + " INIT SETM GENM 2>&1");
  EXPECT_NE(out.find("mesh 320 vertices 80 faces"), std::string::npos) << out;
  EXPECT_NE(out.find("GENM -> true"), std::string::npos) << out;
  int tops = 0;
  std::ifstream in(obj);
  for (std::string line; std::getline(in, line);) {
    double x, y, z;
    if (std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z) == 3 && std::abs(y - 7.65) < 1e-6) ++tops;
  }
  EXPECT_EQ(tops, 16 * 12);  // the top face's corners and the sides' upper ones
}

}  // namespace
}  // namespace grains_test
