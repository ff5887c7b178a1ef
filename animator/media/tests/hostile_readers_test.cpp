// Damaged, cut and oversized files for every reader: each gives a clear
// failure or a picture, never a crash, a hang or an allocation past the
// program's limits.  The fuzz targets run the same driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "animator/media/tests/allocation_limit.h"
#include "animator/media/tests/engine_fixture.h"
#include "animator/media/tests/fuzz_driver.h"
#include "animator/media/vid_image_limits.h"

namespace {

using namespace EngineTest;
using MediaFuzz::Reader;

// The largest frame the limits allow, and room for a row table beside it.
constexpr std::size_t kMostMemory = std::size_t(VideoImage::kVid_MaxFramePixels) * 4 + (64u << 20);

struct Seed {
  Reader reader;
  const char* file;
};

class HostileReaders : public EngineTestBase, public ::testing::WithParamInterface<Seed> {
 protected:
  void Read(const std::vector<std::uint8_t>& bytes) {
    AllocationLimitScope limit(kMostMemory);
    MediaFuzz::ReadAll(GetParam().reader, bytes.data(), bytes.size());
    // Libraries that catch their own failures must not have asked either.
    EXPECT_LE(limit.Largest(), kMostMemory);
  }
};

TEST_P(HostileReaders, CutsAtEverySection) {
  const std::vector<std::uint8_t> whole = ReadBytes(Fixture(GetParam().file));
  ASSERT_FALSE(whole.empty());
  Read(whole);
  // Every cut inside the headers, then cuts further apart.
  for (std::size_t length = 0; length < whole.size(); length += length < 160 ? 1 : 1 + length / 16) {
    SCOPED_TRACE(length);
    Read(std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
  }
}

TEST_P(HostileReaders, ChangedBytesAndSizes) {
  const std::vector<std::uint8_t> whole = ReadBytes(Fixture(GetParam().file));
  std::mt19937 random(12345);
  const std::uint8_t extremes[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
  for (int round = 0; round < 160; ++round) {
    std::vector<std::uint8_t> bytes = whole;
    // Header bytes (sizes, counts, kinds) most often; data bytes too.
    const std::size_t span = round % 3 == 0 ? bytes.size() : std::min<std::size_t>(bytes.size(), 128);
    const int changes = 1 + round % 4;
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = random() % span;
      bytes[at] = round % 2 ? extremes[random() % 5] : std::uint8_t(random());
      if (round % 5 == 0 && at + 3 < bytes.size())  // a whole 32-bit field
        for (int k = 1; k < 4; ++k) bytes[at + std::size_t(k)] = bytes[at];
    }
    SCOPED_TRACE(round);
    Read(bytes);
  }
}

// The seeds of the fuzz targets, one folder per reader, join the tests.
TEST_P(HostileReaders, FuzzSeeds) {
  const std::filesystem::path folder =
      std::filesystem::path(TEST_DATA_DIR) / "fuzz" / MediaFuzz::ReaderName(GetParam().reader);
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no seeds for " << MediaFuzz::ReaderName(GetParam().reader);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    Read(ReadBytes(entry.path().string()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, HostileReaders,
    ::testing::Values(Seed{MediaFuzz::kTWDI, "twdi_frames.twd"}, Seed{MediaFuzz::kTWDF, "twdf_delta.twf"},
                      Seed{MediaFuzz::kIFF, "ilbm_indexed_rle.iff"}, Seed{MediaFuzz::kHDR, "hdr_rose.hdr"},
                      Seed{MediaFuzz::kEXR, "exr_window.exr"}, Seed{MediaFuzz::kJPEG, "jpeg_progressive.jpg"},
                      Seed{MediaFuzz::kMOV, "mov_rle24.mov"}, Seed{MediaFuzz::kPNG, "png_interlaced.png"},
                      Seed{MediaFuzz::kTIFF, "tiff_lzw.tif"}, Seed{MediaFuzz::kBMP, "bmp_rle8.bmp"},
                      Seed{MediaFuzz::kTGA, "tga_10.tga"}, Seed{MediaFuzz::kPICT, "pict_rgb.pict"}),
    [](const auto& info) { return std::string(MediaFuzz::ReaderName(info.param.reader)); });

}  // namespace
