// PNG decoding against headers that claim more than their data can hold.
#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/movie/mov_png.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocation hooks (its allocator_interface.h).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#define MOVIE_PNG_COUNTS_ALLOCATIONS 1
#endif

namespace {

using namespace Atlas;

#if MOVIE_PNG_COUNTS_ALLOCATIONS
// The largest block asked for while counting.
std::atomic<bool> counting{false};
std::atomic<std::size_t> largest{0};
void OnMalloc(const volatile void*, std::size_t size) {
  if (counting && size > largest) largest = size;
}
void OnFree(const volatile void*) {}
#endif

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  std::uint8_t word[4];
  StoreBE32(word, std::uint32_t(data.size()));
  out.insert(out.end(), word, word + 4);
  const std::size_t from = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  StoreBE32(word, std::uint32_t(crc32(0, out.data() + from, uInt(out.size() - from))));
  out.insert(out.end(), word, word + 4);
}

// An RGB PNG of the size whose image data are `raw` compressed.
std::vector<std::uint8_t> Png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header(13);
  StoreBE32(&header[0], width);
  StoreBE32(&header[4], height);
  header[8] = 8, header[9] = 2;
  Chunk(out, "IHDR", header);
  uLongf packed = compressBound(uLong(raw.size()));
  std::vector<std::uint8_t> data(packed);
  EXPECT_EQ(compress2(data.data(), &packed, raw.data(), uLong(raw.size()), 9), Z_OK);
  data.resize(packed);
  Chunk(out, "IDAT", data);
  Chunk(out, "IEND", {});
  return out;
}

TEST(MoviePng, AHeaderClaimingMoreThanItsDataCanHoldIsRefusedBeforeItsPixelsAreMade) {
#if MOVIE_PNG_COUNTS_ALLOCATIONS
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  ASSERT_TRUE(hooked);
#endif
  // 16000 x 16000 within the size limits, from 69 bytes: a gigabyte of
  // pixels that no such file can hold.
  const std::vector<std::uint8_t> claim = Png(16000, 16000, std::vector<std::uint8_t>(100, 0));
#if MOVIE_PNG_COUNTS_ALLOCATIONS
  largest = 0;
  counting = true;
#endif
  Mov_Frame frame;
  EXPECT_THROW(Mov_DecodePng(claim.data(), claim.size(), Mov_SizeLimits(), frame), Mov_FormatX);
  std::int32_t w = 0, h = 0;
  std::vector<std::uint8_t> deep;
  EXPECT_THROW(Mov_DecodePngDeep(claim.data(), claim.size(), Mov_SizeLimits(), &w, &h, deep), Mov_FormatX);
#if MOVIE_PNG_COUNTS_ALLOCATIONS
  counting = false;
  EXPECT_LT(largest.load(), std::size_t(1) << 20) << "no block of the claimed size";
#endif
  EXPECT_TRUE(frame.pixels.empty());

  // An image that packs as tightly as deflate can still reads whole.
  const std::uint32_t side = 1024;
  const std::vector<std::uint8_t> zeros(std::size_t(side) * (1 + side * 3), 0);
  const std::vector<std::uint8_t> tight = Png(side, side, zeros);
  ASSERT_LT(tight.size() * 900, zeros.size()) << "packed near deflate's limit";
  Mov_DecodePng(tight.data(), tight.size(), Mov_SizeLimits(), frame);
  EXPECT_EQ(frame.width, std::int32_t(side));
  EXPECT_EQ(frame.pixels.size(), std::size_t(side) * side);
}

}  // namespace
