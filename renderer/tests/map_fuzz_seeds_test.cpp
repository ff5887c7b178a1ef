// The fuzz programs' driver on their seeds: every map fixture is read
// whole, and every input kept from fuzzing is refused without a fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "map_fuzz_driver.h"
#include "map_reader_fixture.h"

namespace {

namespace fs = std::filesystem;

class MapFuzzSeedsTest : public MapReaderTest {};

TEST_F(MapFuzzSeedsTest, FixturesAreReadAndKeptInputsRefused) {
  const fs::path maps = fs::path(TEST_DATA_DIR) / "maps";
  for (int r = 0; r < MapFuzz::kReaderCount; ++r) {
    const auto reader = static_cast<MapFuzz::Reader>(r);
    int fixtures = 0;
    for (const auto& entry : fs::directory_iterator(maps)) {
      if (entry.path().extension() != std::string(".") + MapFuzz::Extension(reader)) continue;
      const ByteVector bytes = ReadBytes(entry.path().string());
      EXPECT_TRUE(MapFuzz::ReadAll(reader, bytes.data(), bytes.size())) << entry.path();
      ++fixtures;
    }
    EXPECT_GT(fixtures, 0) << MapFuzz::ReaderName(reader);
    const fs::path kept = maps / "fuzz" / MapFuzz::ReaderName(reader);
    if (!fs::exists(kept)) continue;
    for (const auto& entry : fs::directory_iterator(kept)) {
      const ByteVector bytes = ReadBytes(entry.path().string());
      EXPECT_FALSE(MapFuzz::ReadAll(reader, bytes.data(), bytes.size())) << entry.path();
    }
  }
}

}  // namespace
