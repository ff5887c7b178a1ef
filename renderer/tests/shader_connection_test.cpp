// Opening and closing shader libraries: the entries bound, the mark that
// makes a library parallel-safe, the explicit unload.
#include "renderer/Source/ShaderConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "renderer_fixture.h"

namespace {

std::string Library(const std::string& name) { return std::string(TEST_SHADER_DIR) + "/" + name + "_64.so"; }

using ShaderConnectionTest = RendererTest;

TEST_F(ShaderConnectionTest, TheMarkBesideTheLibraryDecidesWhetherItIsParallelSafe) {
  struct Case {
    const char* library;
    std::int32_t safe;
  } const cases[] = {
      {"probe_safe", 1},      // 'TWMP' 128 of four bytes of 0
      {"probe_value1", 0},    // of value 1
      {"probe_short", 0},     // of two bytes
      {"probe_unmarked", 0},  // a resource file without it
      {"probe", 0},           // no resource file
  };
  for (const Case& c : cases) {
    ShaderConnection connection;
    ASSERT_EQ(TWShaderOpenConnection(Library(c.library).c_str(), &connection), 0) << c.library;
    EXPECT_EQ(connection.parallelSafe, c.safe) << c.library;
    EXPECT_EQ(connection.lock, 0);
    EXPECT_EQ(connection.owner.load(), -1);
    EXPECT_EQ(TWShaderCloseConnection(&connection), 0);
  }
}

// A resource file that is damaged or cut short beside the library marks
// nothing and stops nothing.
TEST_F(ShaderConnectionTest, ADamagedResourceFileLeavesTheLibraryUnmarked) {
  const std::vector<std::uint8_t> library = ReadBytes(Library("probe_safe"));
  const std::vector<std::uint8_t> marked = ReadBytes(std::string(TEST_SHADER_DIR) + "/probe_safe_64.rsc");
  ASSERT_FALSE(marked.empty());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> rsc;
  } const cases[] = {
      {"garbage", std::vector<std::uint8_t>(300, 0xA5)},
      {"cut in half", std::vector<std::uint8_t>(marked.begin(), marked.begin() + std::ptrdiff_t(marked.size() / 2))},
      {"empty", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Scratch() + "copy" + std::to_string(++n) + "_64.so";
    WriteBytes(path, library);
    WriteBytes(ShaderResourcePath(path), c.rsc);
    ShaderConnection connection;
    ASSERT_EQ(TWShaderOpenConnection(path.c_str(), &connection), 0);
    EXPECT_EQ(connection.parallelSafe, 0);
    EXPECT_EQ(TWShaderCloseConnection(&connection), 0);
  }
}

TEST_F(ShaderConnectionTest, RequiredAndOptionalEntries) {
  ShaderConnection layers;
  EXPECT_EQ(TWShaderOpenConnection(Library("layers_only").c_str(), &layers), 0);
  EXPECT_EQ(layers.shade, nullptr);
  EXPECT_NE(layers.initLayers, nullptr);
  EXPECT_EQ(TWShaderCloseConnection(&layers), 0);
  EXPECT_EQ(layers.initLayers, nullptr);

  // The optional entries are bound even though a required one is missing.
  ShaderConnection noInformation;
  EXPECT_EQ(TWShaderOpenConnection(Library("no_information").c_str(), &noInformation), -1);
  EXPECT_EQ(noInformation.information, nullptr);
  EXPECT_NE(noInformation.hostInfo, nullptr);
  EXPECT_NE(noInformation.reinitialize, nullptr);
  EXPECT_NE(noInformation.initLayers, nullptr);
  EXPECT_EQ(TWShaderCloseConnection(&noInformation), 0);

  ShaderConnection noFinish;
  EXPECT_EQ(TWShaderOpenConnection(Library("no_finish").c_str(), &noFinish), -1);
  EXPECT_EQ(TWShaderCloseConnection(&noFinish), 0);

  ShaderConnection missing;
  EXPECT_EQ(TWShaderOpenConnection((Scratch() + "nothing_64.so").c_str(), &missing), -1);
  EXPECT_EQ(missing.library, nullptr);
  EXPECT_EQ(TWShaderCloseConnection(&missing), 0);  // nothing loaded
}

// Libraries are unloaded every frame: closing a connection unloads its
// library at once.
TEST_F(ShaderConnectionTest, ClosingTheConnectionUnloadsTheLibrary) {
  const std::string log = Scratch() + "load.log";
  setenv("SHADER_TEST_LOG", log.c_str(), 1);
  ShaderConnection c;
  ASSERT_EQ(TWShaderOpenConnection(Library("probe").c_str(), &c), 0);
  EXPECT_EQ(TWShaderCloseConnection(&c), 0);
  unsetenv("SHADER_TEST_LOG");
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"load", "unload"}));
  EXPECT_EQ(c.library, nullptr);
  EXPECT_EQ(c.information, nullptr);
}

TEST_F(ShaderConnectionTest, TheResourceFileReplacesTheExtensionOfTheFileName) {
  EXPECT_EQ(ShaderResourcePath("/s/Wood_64.so"), "/s/Wood_64.rsc");
  EXPECT_EQ(ShaderResourcePath("/s/Wood"), "/s/Wood.rsc");
  EXPECT_EQ(ShaderResourcePath("/s.d/Wood"), "/s.d/Wood.rsc");
}

}  // namespace
