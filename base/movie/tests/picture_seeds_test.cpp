// The picture fuzz target's seeds, each codec's compressed picture and a
// packed pixel map, and deterministic mutations of them through the reader:
// every picture read as good keeps its frame's size, and nothing is read
// past the data (the sanitizer watches).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/byte_order.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_compressed_picture.h"
#include "base/movie/mov_picture_reader.h"
#include "base/movie/tests/picture_fuzz_driver.h"

namespace {

using namespace Atlas;

std::vector<std::uint8_t> Compressed(FourCC codec, std::int32_t depth) {
  Mov_Frame f;
  f.Allocate(9, 5);
  for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = 0x80000000u | std::uint32_t(i * 0x030507);
  const Mov_SampleDescription d = Mov_DescriptionFor(codec, depth, 9, 5);
  return Mov_CompressedPicture(FWRect(0, 0, 9, 5), d, Mov_EncodeSample(d, f, 90));
}

// A picture of one packed 8-bit pixel map with its colour table.
std::vector<std::uint8_t> PackedMap() {
  std::vector<std::uint8_t> p = Mov_PictureHeader(FWRect(0, 0, 12, 3));
  auto u16 = [&](std::uint32_t v) {
    p.push_back(std::uint8_t(v >> 8));
    p.push_back(std::uint8_t(v));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  };
  auto rect = [&] {
    for (std::uint32_t v : {0u, 0u, 3u, 12u}) u16(v);
  };
  u16(0x0098);
  u16(0x8000 | 12);
  rect();
  u16(0);
  u16(0);  // pack type: the default, packed bytes
  u32(0);
  u32(0x00480000);
  u32(0x00480000);
  u16(0);
  u16(8);
  u16(1);
  u16(8);
  u32(0);
  u32(0);
  u32(0);
  u32(0);  // colour table: seed
  u16(0);  // flags
  u16(1);  // two entries
  for (std::uint32_t i = 0; i < 2; ++i) {
    u16(i);
    for (int c = 0; c < 3; ++c) u16(i ? 0xFFFF : 0x1234);
  }
  rect();
  rect();
  u16(0);
  for (int row = 0; row < 3; ++row) {
    p.push_back(2);  // the row's byte count
    p.push_back(0xF5);  // twelve of index 1
    p.push_back(1);
  }
  if (p.size() & 1) p.push_back(0);
  u16(0x00FF);
  return p;
}

TEST(PictureSeeds, SeedsAndTheirMutationsReadSafely) {
  const std::vector<std::vector<std::uint8_t>> seeds = {
      Compressed(kMov_Raw, 32), Compressed(kMov_Rle, 24), Compressed(kMov_Jpeg, 24),
      Compressed(kMov_Png, 32), PackedMap(),
  };
  // Every seed is a picture the reader draws whole.
  for (const auto& seed : seeds) {
    FWDecodedImage image;
    ASSERT_TRUE(FWReadPicture(seed, image));
    ASSERT_TRUE(image.HasPixels());
    EXPECT_NE(image.At(image.Width() - 1, image.Height() - 1) & 0xFFFFFF, 0u);
    EXPECT_TRUE(PictureFuzz::ReadChecked(seed.data(), seed.size()));
  }
  std::mt19937 random(89);
  const std::uint32_t interesting[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x10000, 86, 0xFFFF};
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::uint8_t> p = seeds[random() % seeds.size()];
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const std::size_t at = random() % (p.size() - 4);
      if (random() % 2)
        StoreBE32(&p[at], interesting[random() % 8]);
      else
        p[at] = std::uint8_t(random());
    }
    if (random() % 8 == 0) p.resize(random() % p.size());
    ASSERT_TRUE(PictureFuzz::ReadChecked(p.data(), p.size())) << i;
  }
}

}  // namespace
