// Loading flare and model plug-ins by their 64-bit build's name, and the
// texts of their result codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files/shared_library.h"
#include "renderer/Source/PluginConnection.h"
#include "renderer_fixture.h"

namespace {

constexpr std::uint32_t kTest = Atlas::MakeFourCC("TEST");

class PluginConnectionTest : public RendererTest {
 protected:
  // The test plug-in <built>_64.plf copied into the scratch folder as `name`.
  std::string Install(const std::string& built, const std::string& name) {
    const std::string to = Scratch() + name;
    std::filesystem::copy_file(std::string(TEST_PLUGIN_DIR) + "/" + built + "_64.plf", to,
                               std::filesystem::copy_options::overwrite_existing);
    return to;
  }
  // Opens the path; the entry's answer to 'TEST' (0 without an entry) and the result.
  std::pair<std::int32_t, std::int32_t> Open(const std::string& path, std::int32_t result = 0) {
    PlugInEntryProc entry = reinterpret_cast<PlugInEntryProc>(1);
    Atlas::SharedLibrary* library = reinterpret_cast<Atlas::SharedLibrary*>(1);
    OpenPluginFileConnection(path.c_str(), &entry, &library, &result);
    const std::int32_t answer = entry ? entry(kTest, 0, nullptr) : 0;
    if (result == 1) EXPECT_NE(library, nullptr) << path;  // loaded without an entry: the caller closes it
    if (library) EXPECT_TRUE(ClosePluginConnection(&library, &result));
    EXPECT_EQ(library, nullptr);
    return {answer, result};
  }
};

TEST_F(PluginConnectionTest, TheSixtyFourBitBuildsName) {
  struct Case {
    const char* path;
    const char* loads;
  } cases[] = {
      {"/p/Shape.plf", "/p/Shape_64.plf"},
      {"/p/Shape_64.plf", "/p/Shape_64.plf"},
      {"/p/Shape", "/p/Shape_64"},
      {"/p/Shape.plug", "/p/Shape_64.plug"},
      {"/p/v1.2/Shape", "/p/v1.2/Shape_64"},
      {"/p/Sha*pe?.plf", "/p/Sha*pe?_64.plf"},  // nothing is dropped
      {"/p/a.b.plf", "/p/a.b_64.plf"},
  };
  for (const Case& c : cases) EXPECT_EQ(Plugin64Path(c.path), c.loads) << c.path;
}

TEST_F(PluginConnectionTest, LoadsTheBuildAndFindsItsEntry) {
  Install("Upper", "Shape_64.plf");
  Install("Upper", "Shape_64");
  Install("Mixed", "Mixed_64.plf");
  Install("Capital", "Capital_64.plf");
  Install("NoEntry", "NoEntry_64.plf");
  struct Case {
    std::string path;
    std::int32_t answer, result;
  } cases[] = {
      {Scratch() + "Shape.plf", 3, 0},       // only "MAIN"
      {Scratch() + "Shape_64.plf", 3, 0},
      {Scratch() + "Shape", 3, 0},
      {Scratch() + "Mixed.plf", 1, 0},       // "main" before "Main"
      {Scratch() + "Capital.plf", 2, 0},
      {Scratch() + "NoEntry.plf", 0, 1},
      // No 64-bit build: there is no 32-bit build to run instead.
      {Scratch() + "Missing.plf", 0, 2},
      {"", 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.path), std::make_pair(c.answer, c.result)) << c.path;
  }
  // A pending failure is never overwritten, and nothing is loaded.
  EXPECT_EQ(Open(Scratch() + "Shape.plf", 5), std::make_pair(0, 5));
}

std::int32_t gDescCalls = 0;
std::int32_t CountingEntry(std::uint32_t, std::uint32_t, void*) {
  ++gDescCalls;
  return 2;
}

TEST_F(PluginConnectionTest, ResultTexts) {
  gDescCalls = 0;
  PlugInEntryProc described = nullptr;
  Atlas::SharedLibrary* library = nullptr;
  std::int32_t result = 0;
  OpenPluginFileConnection(Install("Mixed", "Mixed_64.plf").c_str(), &described, &library, &result);
  ASSERT_NE(described, nullptr);
  const PlugInCallHeader header{};
  auto text = [&](std::int32_t code, PlugInEntryProc entry) {
    unsigned char t[256] = {};
    DescribePluginResult(code, header, entry, t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
  };
  EXPECT_EQ(text(3, CountingEntry), "Incompatible plug-in parameter record was received");
  EXPECT_EQ(text(0, CountingEntry), "No plug-in error");
  EXPECT_EQ(gDescCalls, 0);
  EXPECT_EQ(text(12, nullptr), "");
  EXPECT_EQ(text(-7, nullptr), "");
  EXPECT_EQ(text(12, described), "Unknown plug-in error reported");
  EXPECT_EQ(text(13, described), std::string(255, 'x'));
  EXPECT_EQ(text(12, CountingEntry), "Unknown plug-in error reported");
  EXPECT_EQ(gDescCalls, 1);
  EXPECT_TRUE(ClosePluginConnection(&library, &result));
  // A close with a failure already recorded keeps it.
  result = 5;
  EXPECT_FALSE(ClosePluginConnection(&library, &result));
  EXPECT_EQ(result, 5);
}

}  // namespace
