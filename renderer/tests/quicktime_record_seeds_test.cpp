// The 'QTIM' record driver of the fuzz program on its seeds (records of
// every read-only command on real files) and on many deterministic
// mutations of them: no answer but 0, 1 or 'UNKN', and nothing the
// sanitizers report.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_png.h"
#include "base/movie/mov_writer.h"
#include "quicktime_record_driver.h"
#include "renderer/bridge/BridgeBlock.h"

namespace {

using Record = std::vector<std::uint8_t>;

Record InfoRecord(std::uint32_t code, const std::string& path) {
  Record r(292 + path.size() + 1, 0);
  Atlas::StoreLE32(r.data(), code);
  std::memcpy(r.data() + 292, path.c_str(), path.size() + 1);
  return r;
}

Record ImageRecord(std::uint32_t code, const std::string& path, std::int32_t w, std::int32_t h, std::int32_t depth) {
  Record r(320 + path.size() + 1, 0);
  Atlas::StoreLE32(r.data(), code);
  const std::int32_t rect[6] = {0, 0, h, w, w, h};
  for (int i = 0; i < 6; ++i) Atlas::StoreLE32(r.data() + 264 + 4 * i, static_cast<std::uint32_t>(rect[i]));
  Atlas::StoreLE32(r.data() + 288, static_cast<std::uint32_t>(depth));
  Atlas::StoreLE32(r.data() + 292, static_cast<std::uint32_t>(w * 8));
  const double seconds = 0.5;
  std::memcpy(r.data() + 296, &seconds, 8);
  std::memcpy(r.data() + 320, path.c_str(), path.size() + 1);
  return r;
}

TEST(QuickTimeRecordSeeds, SeedsAndTheirMutationsAreAnsweredSafely) {
  const std::string folder = ::testing::TempDir() + "quicktime_seeds/";
  std::filesystem::create_directories(folder);
  QuickTimeFuzz::Initialize(folder);
  Atlas::Mov_Frame f;
  f.Allocate(6, 4);
  for (auto& p : f.pixels) p = 0x80406080;
  const std::vector<std::uint8_t> png = Atlas::Mov_EncodePng(f, true);
  std::ofstream(folder + "seed.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  {
    Atlas::Strm_FileStream out(Atlas::FS_Locator((folder + "seed.mov").c_str()), Atlas::kStrmWrite);
    const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Rle, 24, 6, 4);
    Atlas::Mov_Writer writer(out, d, 600, 300);
    writer.AddSample(Atlas::Mov_EncodeSample(d, f, 100));
    writer.AddSample(Atlas::Mov_EncodeSample(d, f, 100));
    writer.Finish(0);
    out.Flush();
  }
  std::vector<Record> seeds = {
      InfoRecord(kQTGraphicsInfo, folder + "seed.png"),
      InfoRecord(kQTMovieInfo, folder + "seed.mov"),
      InfoRecord(kQTExrInfo, folder + "seed.png"),
      ImageRecord(kQTLoadGraphics, folder + "seed.png", 6, 4, 32),
      ImageRecord(kQTLoadMovieFrame, folder + "seed.mov", 6, 4, 64),
      ImageRecord(kQTLoadExr, folder + "seed.png", 6, 4, 65),
      InfoRecord(kQTFinish, ""),
  };
  // The seeds reach the readers: the PNG and the movie are read, a PNG is
  // no OpenEXR file, and 'FINI' answers 0.
  const std::int32_t expected[] = {1, 1, 0, 1, 1, 0, 0};
  for (std::size_t i = 0; i < seeds.size(); ++i)
    EXPECT_EQ(QuickTimeFuzz::RunRecord(seeds[i].data(), seeds[i].size()), expected[i]) << i;
  // Mutations: numbers of the fields and bytes anywhere before the paths.
  std::mt19937 random(89);
  const std::uint32_t interesting[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x10000, 7, 0xFFFF};
  for (int i = 0; i < 3000; ++i) {
    Record r = seeds[random() % seeds.size()];
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const std::size_t at = 4 + 4 * (random() % ((std::min<std::size_t>(r.size(), 330) - 4) / 4));
      if (random() % 2) {
        Atlas::StoreLE32(r.data() + at, interesting[random() % 8]);
      } else {
        r[at + random() % 4] = static_cast<std::uint8_t>(random());
      }
    }
    if (random() % 8 == 0) r.resize(random() % r.size());  // cut records end with zeros
    const std::int32_t answer = QuickTimeFuzz::RunRecord(r.data(), r.size());
    ASSERT_TRUE(answer == 0 || answer == 1 || answer == static_cast<std::int32_t>(kCmdUnknown)) << i;
  }
}

}  // namespace
