// The movie-opener fuzz target's seeds and deterministic mutations of them:
// a frame added to a damaged movie leaves it byte for byte, or the movie
// reads back with one sample more (the sanitizer watches the reads).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/tests/append_fuzz_driver.h"

namespace {

using namespace Atlas;

std::vector<std::uint8_t> Movie(const std::string& path, std::initializer_list<FourCC> codecs) {
  std::remove(path.c_str());
  for (FourCC codec : codecs) {
    Mov_MovieAppend movie{FS_Locator(path.c_str())};
    if (movie.IsNew()) movie.StartNew(3000, 6, 4);
    const Mov_SampleDescription d = Mov_DescriptionFor(codec, 24, 6, 4);
    Mov_Frame f;
    f.Allocate(6, 4);
    for (auto& p : f.pixels) p = 0xFF204060;
    movie.AddSample(d, Mov_EncodeSample(d, f, 90), 100);
    movie.AddSample(d, Mov_EncodeSample(d, f, 90), 100);
    movie.Commit(0);
  }
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(AppendSeeds, SeedsAndTheirMutationsAreRefusedOrGrowByOneSample) {
  const std::string folder = ::testing::TempDir();
  const std::vector<std::vector<std::uint8_t>> seeds = {
      Movie(folder + "append_seed1.mov", {kMov_Rle}),
      Movie(folder + "append_seed2.mov", {kMov_Raw, kMov_Png}),
  };
  const std::string path = folder + "append_fuzz.mov";
  for (const auto& seed : seeds) ASSERT_TRUE(AppendFuzz::AppendChecked(seed.data(), seed.size(), path));
  std::mt19937 random(89);
  const std::uint32_t interesting[] = {0, 1, 7, 8, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x10000};
  for (int i = 0; i < 600; ++i) {
    std::vector<std::uint8_t> m = seeds[random() % seeds.size()];
    // Mostly the movie atom at the end, where the tables are.
    const std::size_t moov = LoadBE32(m.data());
    const int changes = 1 + int(random() % 3);
    for (int c = 0; c < changes; ++c) {
      const std::size_t from = random() % 4 ? moov : 0;
      const std::size_t at = from + random() % (m.size() - from - 4);
      if (random() % 2)
        StoreBE32(&m[at], interesting[random() % 8]);
      else
        m[at] = std::uint8_t(random());
    }
    if (random() % 10 == 0) m.resize(random() % m.size());
    ASSERT_TRUE(AppendFuzz::AppendChecked(m.data(), m.size(), path)) << i;
  }
}

}  // namespace
