// The finishing commands' fuzz driver on its seeds and on what the fuzz
// programs found (tests/data/fuzz/frames, views, sound): seeds are taken,
// and nothing breaks the driver's rules or draws a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "finishing_fuzz_driver.h"

namespace {

using FinishingFuzz::Kind;
using FinishingFuzz::Outcome;

TEST(FinishingFuzzSeeds, SeedsAreTakenAndFindingsKeepTheOutput) {
  FinishingFuzz::Initialize(::testing::TempDir());
  struct Folder {
    const char* name;
    Kind kind;
  };
  for (const Folder& f : {Folder{"frames", Kind::kFrames}, Folder{"views", Kind::kViews}, Folder{"sound", Kind::kSound}}) {
    const std::filesystem::path folder = std::filesystem::path(TEST_DATA_DIR) / "fuzz" / f.name;
    int seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      SCOPED_TRACE(e.path().string());
      std::ifstream in(e.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
      const Outcome outcome = FinishingFuzz::Run(f.kind, bytes.data(), bytes.size());
      ASSERT_NE(outcome, Outcome::kBroken);
      // Findings are named after what they hold; the seeds are good files.
      if (e.path().filename().string().rfind("bad_", 0) != 0) {
        EXPECT_EQ(outcome, Outcome::kAccepted);
        ++seeds;
      }
    }
    EXPECT_GT(seeds, 0) << f.name;
  }
}

}  // namespace
