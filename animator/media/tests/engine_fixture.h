#pragma once
// What the format engine tests share: the seven real engines registered,
// fixture files, the outside tools the pixels are compared against, and
// whole frames read through a reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/tests/scratch_folder.h"

namespace EngineTest {

// The path of a file in tests/data.
std::string Fixture(const std::string& name);
Atlas::FS_Locator FixtureLocator(const std::string& name, std::uint32_t kind = 0);

// Whether a program is on the PATH (or is an absolute path that exists).
bool HaveTool(const std::string& program);
// The standard output of a shell command, or nothing when it fails.
std::optional<std::vector<std::uint8_t>> RunTool(const std::string& command);
// A path quoted for the shell.
std::string Quoted(const std::string& path);

// ImageMagick's decode of a file as words 0xAARRGGBB; `options` go between
// the file and the output.
std::optional<std::vector<std::uint32_t>> ConvertWords(const std::string& path, const std::string& options = "");
// Bytes R, G, B (3 a pixel) or R, G, B, A (4) as words; RGB gets alpha 255.
std::vector<std::uint32_t> WordsFromBytes(const std::vector<std::uint8_t>& bytes, int channels);
// The pixels of a binary PPM (P6, 8 bits) as words with alpha 255.
std::optional<std::vector<std::uint32_t>> PpmWords(const std::vector<std::uint8_t>& ppm, int* width = nullptr,
                                                   int* height = nullptr);

struct Picture {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
// Frame n of a file read through a Vid_Input (the registry picks the engine).
Picture ReadPicture(const Atlas::FS_Locator& file, std::int32_t frame = 1);

// The largest difference of any channel between two pictures' words; -1
// when their sizes differ.
int LargestDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// The mean difference of all channels between two pictures' words; -1 when
// their sizes differ.
double MeanDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// Big-endian values appended to bytes, as the hand-made files of the tests
// need them.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v);
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The seven real engines, the file types of the extensions the tests use,
// and a scratch folder.
class EngineTestBase : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScratchFolder folder;
};

}  // namespace EngineTest

#define SKIP_WITHOUT(tool) \
  if (!EngineTest::HaveTool(tool)) GTEST_SKIP() << "needs " << (tool)
