// Radiance pictures: ImageMagick's file, the header and resolution rules,
// the three scan-line codings, and the mended runs.
#include <gtest/gtest.h>

#include <string>

#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_cache.h"
#include "animator/media/vid_engine_hdr.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_input.h"

namespace {

using namespace EngineTest;
using namespace VideoImage;
using Bytes = std::vector<std::uint8_t>;

class HDR : public EngineTestBase {
 protected:
  // Each call overwrites the same picture.hdr, so a locator from an earlier call then names the
  // new contents. Read a picture before writing the next one.
  Atlas::FS_Locator Write(const std::string& header, const Bytes& pixels) {
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    WriteBytes(folder.Path("picture.hdr"), bytes);
    return folder.Locator("picture.hdr");
  }
  // The doubled line end makes the empty line that closes the header; the resolution line follows
  // it, and the pixels start straight after.
  static std::string Header(const std::string& resolution, const std::string& end = "\n") {
    return "#?RADIANCE" + end + "FORMAT=32-bit_rle_rgbe" + end + end + resolution + end;
  }
};

TEST_F(HDR, ImageMagicksPictureWithinRounding) {
  SKIP_WITHOUT("/usr/bin/convert-im6.q16");
  // Taken as they are, without ImageMagick's linear-to-sRGB conversion.
  const auto expected = ConvertWords(Fixture("hdr_rose.hdr"), "-set colorspace sRGB");
  ASSERT_TRUE(expected);
  Vid_Input input(FixtureLocator("hdr_rose.hdr"));
  EXPECT_TRUE(input.IsDynamic());
  EXPECT_EQ(dynamic_cast<Vid_EngineHDR*>(input.Engine())->NewStyle(), true);
  EXPECT_LE(LargestDifference(ReadPicture(FixtureLocator("hdr_rose.hdr")).pixels, *expected), 2);
}

TEST_F(HDR, HeadersAndResolutionLines) {
  // A channel is (mantissa + 0.5) / 255 * 2^(exponent - 128). With exponent 129, 64 gives 64.5 * 2
  // = 129 = 0x81 and 32 gives 65 = 0x41, while 128 gives 257, which is cut to 0xFF.
  const Bytes pixel = {128, 64, 32, 129};
  struct Case {
    const char* what;
    std::string header;
    std::int32_t width, height;
  } cases[] = {
      {"line feeds", Header("-Y 1 +X 1"), 1, 1},
      {"lone carriage returns", Header("-Y 1 +X 1", "\r"), 1, 1},
      {"carriage returns and line feeds", Header("-Y 1 +X 1", "\r\n"), 1, 1},
      {"an exposure line", "#?RADIANCE\nEXPOSURE=2.5\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n", 1, 1},
      {"X first: +X is the scan-line count", Header("+X 1 -Y 1"), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = Write(c.header, pixel);
    EXPECT_EQ(ReadPicture(file).pixels, std::vector<std::uint32_t>{0xFFFF8141u});
  }
  // The first number counts scan lines whichever axis it names, so X 640 becomes the height. No
  // pixels are written: construction and the bounds need the header alone.
  Vid_EngineHDR rotated(Write(Header("+X 640 -Y 480"), {}));
  FWRect bounds;
  rotated.Bounds(bounds);
  EXPECT_EQ(bounds.Width(), 480);
  EXPECT_EQ(bounds.Height(), 640);
  FWDynamicString text;
  rotated.FormatDescription(text);
  EXPECT_EQ(text, "Radiance RGB Format as spectral radiance energy (red/green/blue)");
}

TEST_F(HDR, ChannelValues) {
  // Exponent 0 means zero whatever the mantissa; without that case the half step would leave a
  // tiny value above 0.
  EXPECT_EQ(Vid_RGBEChannel(200, 0), 0.0f);
  EXPECT_NEAR(Vid_RGBEChannel(255, 128), 255.5f / 255.0f, 1e-6);
  EXPECT_NEAR(Vid_RGBEChannel(0, 129), 0.5f / 255.0f * 2.0f, 1e-9);
  // Above 1.0 gives 255 in words and stays above 1.0 in floats.
  const auto file = Write(Header("-Y 1 +X 1"), {255, 0, 10, 128});
  // Red 255.5 is cut to 255, green 0.5 drops to 0 and blue 10.5 drops to 10, so the word is
  // 0xFFFF000A.
  EXPECT_EQ(ReadPicture(file).pixels, std::vector<std::uint32_t>{0xFFFF0000u | (std::uint32_t(10.5f / 255 * 255) & 0xFF)});
  Vid_Input input(file);
  float row[4];
  input.Open(1, 1);
  input.ReadRowsFloat(row, 1, 16);
  // Floats come alpha first. The engine's rows hold 0 there although the words are opaque; the
  // cache's rows hold 1.0.
  EXPECT_EQ(row[0], 0.0f);
  EXPECT_GT(row[1], 1.0f);
}

TEST_F(HDR, OldStyleRunsGrowAndStopAtTheLineEnd) {
  // A 4-wide picture whose first pixel is 2, 2, 0, 4 is flat: the width is
  // below 8.
  EXPECT_FALSE(Vid_EngineHDR(Write(Header("-Y 1 +X 4"), {2, 2, 0, 4, 1, 1, 1, 3})).NewStyle());
  // Runs 1,1,1,3 then 1,1,1,1: 3 + 256 repeats of the pixel before them.
  Bytes line = {10, 20, 30, 128, 1, 1, 1, 3, 1, 1, 1, 1};
  auto file = Write(Header("-Y 1 +X 260"), line);
  std::vector<std::uint32_t> expected(260, Vid_Cache::PlainWord(1.0f, Vid_RGBEChannel(10, 128),
                                                               Vid_RGBEChannel(20, 128), Vid_RGBEChannel(30, 128)));
  EXPECT_EQ(ReadPicture(file).pixels, expected);
  // Many runs in a row: the count grows past 64 bits and is cut at the end.
  Bytes many = {10, 20, 30, 128};
  // Twelve runs at 8 bits each would shift the last count by 88 bits. The first run alone already
  // exceeds the 2 pixels left in the line, so the count has to be limited before it is used.
  for (int i = 0; i < 12; ++i) many.insert(many.end(), {1, 1, 1, 255});
  many.insert(many.end(), {40, 50, 60, 128});
  file = Write(Header("-Y 2 +X 3"), many);
  const Picture picture = ReadPicture(file);
  EXPECT_EQ(picture.pixels[2], expected[0]);
}

TEST_F(HDR, NewStyleLinesAndTheirFaults) {
  // Width 8: components of 8 pixels each, one run and one literal packet.
  Bytes line = {2, 2, 0, 8};
  for (int component = 0; component < 4; ++component) {
    // A count above 128 is a run of count - 128, here 6 copies; the literal packet of 2 then fills
    // the component to 8. The fourth component is the exponent, so pixel 0 is 100, 100, 100 with
    // exponent 128.
    line.insert(line.end(), {128 + 6, std::uint8_t(component == 3 ? 128 : 100)});
    line.insert(line.end(), {2, 50, 60});
  }
  const auto file = Write(Header("-Y 1 +X 8"), line);
  EXPECT_TRUE(Vid_EngineHDR(file).NewStyle());
  const Picture picture = ReadPicture(file);
  ASSERT_EQ(picture.pixels.size(), 8u);
  EXPECT_EQ(picture.pixels[0], Vid_Cache::PlainWord(1, Vid_RGBEChannel(100, 128), Vid_RGBEChannel(100, 128),
                                                    Vid_RGBEChannel(100, 128)));
  struct Case {
    const char* what;
    Bytes bytes;
  } faults[] = {
      {"a count of 0 never advances", {2, 2, 0, 8, 0, 0, 0, 0}},
      {"a line length other than the width", {2, 2, 0, 9, 137, 1}},
  };
  for (const Case& c : faults) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ReadPicture(Write(Header("-Y 1 +X 8"), c.bytes)), Vid_ParsingX);
  }
}

TEST_F(HDR, TheCacheKeepsRawPixelsAndTheirRange) {
  const auto file = Write(Header("-Y 1 +X 2"), {255, 0, 0, 129, 0, 0, 64, 128});
  Vid_Input input(file);
  std::unique_ptr<Vid_Cache> cache(input.CacheImage(nullptr, 1));
  ASSERT_NE(dynamic_cast<Vid_CacheHDR*>(cache.get()), nullptr);
  cache->Rewind();
  float rows[8];
  cache->ReadRowsFloat(rows, 1, 32);
  // Opaque alpha is supplied by the cache, since the file's fourth byte is an exponent and holds
  // no alpha.
  EXPECT_EQ(rows[0], 1.0f);
  EXPECT_NEAR(rows[1], 255.5f / 255.0f * 2.0f, 1e-5);
  cache->FixRange();
  float low = 0, high = 0;
  ASSERT_TRUE(cache->GetRange(low, high));
  // The lowest value comes from the second pixel: a mantissa of 0 gives 0.5 / 255 at exponent 128
  // but 1 / 255 at 129.
  EXPECT_EQ(low, Vid_RGBEChannel(0, 128));
  EXPECT_NEAR(high, 255.5f / 255.0f * 2.0f, 1e-5);
  std::uint32_t words[2];
  cache->ReadPixels(words, 0, 0, 2);
  // Words are still cut at 1.0 after FixRange, not scaled to the range: red at about 2.004 gives
  // 0xFF and green at 1 / 255 stays 0x01.
  EXPECT_EQ(words[0], 0xFFFF0101u);
  // A cut picture gives no cache.
  EXPECT_EQ(Vid_Input(Write(Header("-Y 2 +X 2"), {1, 2, 3, 4})).CacheImage(nullptr, 1), nullptr);
}

}  // namespace
