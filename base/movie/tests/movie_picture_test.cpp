// Pictures holding one compressed image, written by the library and drawn
// back by its picture reader, and damaged ones refused.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_compressed_picture.h"
#include "base/movie/mov_picture_reader.h"

namespace {

using namespace Atlas;

// A gentle slope without wraparound, so JPEG can stay within its tolerance: at 13 by 7, red ends
// at 148 and green at 96.
Mov_Frame Ramp(std::int32_t w, std::int32_t h, std::uint32_t alpha) {
  Mov_Frame f;
  f.Allocate(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      f.Row(y)[x] = alpha << 24 | std::uint32_t(40 + 9 * x) << 16 | std::uint32_t(30 + 11 * y) << 8 | 0x50;
  return f;
}

std::vector<std::uint8_t> Picture(const FWRect& frame, FourCC codec, std::int32_t depth, const Mov_Frame& f) {
  const Mov_SampleDescription d = Mov_DescriptionFor(codec, depth, f.width, f.height);
  return Mov_CompressedPicture(frame, d, Mov_EncodeSample(d, f, 100));
}

int Channel(std::uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

TEST(MoviePicture, EachCodecDrawsBackItsPixels) {
  struct Case {
    const char* codec;
    std::int32_t depth;
    int tolerance;
    bool alphaKept;
  };
  // Raw, run-length and PNG must match exactly; JPEG alone may be off, by up to 6 in a channel.
  const Case cases[] = {
      {"raw ", 32, 0, true}, {"raw ", 24, 0, false}, {"rle ", 32, 0, true},
      {"rle ", 24, 0, false}, {"png ", 32, 0, true}, {"png ", 24, 0, false}, {"jpeg", 24, 6, false},
  };
  // Alpha 0x80 is neither of the two fill values tried below, 255 and 0, so a kept alpha cannot be
  // mistaken for a filled one.
  const Mov_Frame f = Ramp(13, 7, 0x80);
  // A frame away from the origin: the image lands at its top left.
  const FWRect frame(20, 10, 33, 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + std::to_string(c.depth));
    const std::vector<std::uint8_t> picture = Picture(frame, LoadBE32(c.codec), c.depth, f);
    FWRect read;
    ASSERT_TRUE(FWPictureFrame(picture, read));
    EXPECT_EQ(read, frame);
    for (FWPictureAlpha missing : {FWPictureAlpha::kOpaque, FWPictureAlpha::kClear}) {
      FWDecodedImage image;
      ASSERT_TRUE(FWReadPicture(picture, image, missing));
      ASSERT_EQ(image.Width(), 13);
      ASSERT_EQ(image.Height(), 7);
      // A 24-bit image carries no alpha, so the caller's choice supplies it; at depth 32 the
      // choice must make no difference.
      const std::uint32_t noAlpha = missing == FWPictureAlpha::kOpaque ? 255 : 0;
      for (std::int32_t y = 0; y < 7; ++y)
        for (std::int32_t x = 0; x < 13; ++x) {
          const std::uint32_t want = f.Row(y)[x], got = image.At(x, y);
          for (int shift : {16, 8, 0}) ASSERT_NEAR(Channel(got, shift), Channel(want, shift), c.tolerance) << x << "," << y;
          ASSERT_EQ(got >> 24, c.alphaKept ? 0x80u : noAlpha);
        }
    }
  }
}

TEST(MoviePicture, DamagedCompressedImagesGiveNoPixels) {
  const std::vector<std::uint8_t> good = Picture(FWRect(0, 0, 6, 4), kMov_Rle, 32, Ramp(6, 4, 0xFF));
  // The opcode's length after the extended header: 10 + 4 + 26 bytes in.
  constexpr std::size_t kLength = 42, kBody = 46, kDesc = kBody + 68;
  // The opcode sits at byte 40, its length at 42 and its body at 46. This check guards the
  // hand-counted offsets: if the header's layout changed, the edits below would hit other fields.
  ASSERT_EQ(LoadBE16(&good[kLength - 2]), 0x8200);
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // Within the description, the width is at 32 and the data size at 44. The width shares its four
  // bytes with the height, so 0xFFFF0004 makes the width 65535 and leaves the height at 4.
  const Case cases[] = {
      {"length past the end", kLength, 0x7FFFFFF0},
      {"length below the header", kLength, 20},
      {"matte past the body", kBody + 38, 0xFFFFFFF0},
      {"mask past the body", kBody + 64, 0x100},
      {"description below 86 bytes", kDesc, 40},
      {"description past the body", kDesc, 0x10000},
      {"data past the body", kDesc + 44, 0x10000},
      {"a huge width", kDesc + 32, 0xFFFF0004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bad = good;
    StoreBE32(&bad[c.at], c.value);
    FWDecodedImage image;
    EXPECT_FALSE(FWReadPicture(bad, image));
    // A refusal must also leave the image empty, so a caller never sees a half-drawn picture.
    EXPECT_FALSE(image.HasPixels());
  }
  // Cut anywhere, the picture is refused, never read past its end.
  for (std::size_t n = 0; n < good.size(); ++n) {
    FWDecodedImage image;
    EXPECT_FALSE(FWReadPicture(std::span(good.data(), n), image)) << n;
  }
  // Data of another codec are stepped over, not drawn.
  std::vector<std::uint8_t> other = good;
  // Only the codec changes, so the lengths still add up and the reader can find the end of the
  // opcode.
  StoreBE32(&other[kDesc + 4], MakeFourCC("cvid"));
  FWDecodedImage image;
  ASSERT_TRUE(FWReadPicture(other, image));
  // Drawn, this pixel would be 0xFF3A3450; 0 shows that nothing touched it.
  EXPECT_EQ(image.At(2, 2), 0u);
}

}  // namespace
