// The fuzz seeds: the golden stream the writer makes, and every input
// kept after a mend, walked as the fuzz program walks them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "renderer/DeformMgr/source/DeformationWalk.h"
#include "renderer/DeformMgr/tests/support/stream_fixtures.h"

namespace {

// A file that cannot be opened gives an empty vector, so a missing golden file fails the
// comparison instead of throwing.
std::vector<std::uint8_t> Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FuzzSeedsTest, TheGoldenSeedIsTheWritersStreamAndEverySeedWalks) {
  const std::filesystem::path folder(DEFORM_FUZZ_SEEDS);
  const std::filesystem::path golden = folder / "golden_bend.bin";
  if (std::getenv("SUITE_UPDATE_GOLDEN")) {
    const std::vector<std::uint8_t> bytes = GoldenBendStream();
    // The temporary stream closes at the end of this statement, so the read below sees the
    // finished file.
    std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  EXPECT_EQ(Read(golden), GoldenBendStream());
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::vector<std::uint8_t> block = Read(entry.path());
    // The walk converts the block in place, so the second pass runs over what the first one left.
    for (int pass = 0; pass < 2; ++pass) {
      double point[3] = {0.25, 5, -0.5}, normal[3] = {0, 0, 1}, frame[3][3] = {};
      const std::int32_t result = ParseDeformationData(block.data(), block.size(), 0, point, normal, frame);
      // Damaged seeds are welcome: a refusal with 7 or 8 passes just as a full walk with 0 does.
      EXPECT_TRUE(result == 0 || result == 7 || result == 8) << entry.path();
    }
    ++seeds;
  }
  EXPECT_GE(seeds, 1);
}

}  // namespace
