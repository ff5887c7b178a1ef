// The art parsers' seed corpus (animator/vectorart/tests/data/fuzz/art,
// written by its make_seeds.py) replayed: every file reads through the art
// parser, translator and importer without any other failure escaping, and
// through File > Import Model... either imports or ends with the road's
// format error alert, leaving no object file behind when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animator/translators/tests/all_modules_road.h"
#include "animator/translators/tests/art_fuzz_driver.h"

namespace {

namespace fs = std::filesystem;

class ArtFuzzCorpus : public road_test::AllModulesRoad {};

TEST_F(ArtFuzzCorpus, EveryFileReadsOrFailsWithAFormatError) {
  std::vector<fs::path> seeds;
  for (const auto& e : fs::directory_iterator(ART_FUZZ_CORPUS)) seeds.push_back(e.path());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_GE(seeds.size(), 50u) << "the corpus is missing: run make_seeds.py";
  int imported = 0, refused = 0;
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    std::ifstream in(seed, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string bytes = read.str();
    const std::string name = seed.filename().string();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool sound =
        ArtFuzz::ReadChecked(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), name);
    fs::copy_file(seed, folder_ / name, fs::copy_options::overwrite_existing);
    const std::string outcome = ImportFile(folder_ / name);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sound);
    fs::remove(folder_ / name);
    if (outcome.rfind("/", 0) == 0) {
      ++imported;
      fs::remove(outcome);
      continue;
    }
    ++refused;
    // A file no importer claims gets the road's own answer.
    EXPECT_TRUE(outcome.rfind("File Format Error: ", 0) == 0 || outcome == "Unsupported file format") << outcome;
    EXPECT_EQ(ObjectFiles(), 0) << outcome;
  }
  // The corpus reaches past the reader's refusals into translation.
  EXPECT_GT(imported, int(seeds.size()) / 2) << refused << " refused";
}

}  // namespace
