// Radiance maps: the header grammar, flat and run-length scan lines, XYZE
// pixels, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "map_reader_fixture.h"
#include "renderer/Source/HDRI/HDRImport.h"

namespace {

// Import reads header and pixels, while Info stops after the header, so header cases need no valid
// scan lines.
class HDRImportTest : public MapReaderTest {
 protected:
  // Info, then Frame into a buffer of the picture's size.
  bool Import(const std::string& path, HDRImageInfo* info, ByteVector* pixels) {
    // Both calls get the same file record and the same info, because the frame step has only what
    // the header step left in info, such as dataStart and the directions.
    UFFileRec* file = File(path);
    LRect bounds{};
    std::int32_t depth = 0;
    // A refused header returns before the pixel buffer is sized, so the vector keeps its former
    // contents.
    if (!ImportHDRInfo(file, info, &bounds, &depth)) return false;
    // EXPECT is used because gtest's ASSERT macros return void and do not compile in a function
    // that returns bool.
    EXPECT_EQ(depth, 34);
    EXPECT_EQ(std::memcmp(&bounds, &info->bounds, sizeof bounds), 0);
    // The 0xEE fill exposes bytes the frame reader does not write: the case of a marker before any
    // pixel expects zeros, which can only come from the reader. The cast comes first so that the
    // product is computed in std::size_t.
    pixels->assign(std::size_t(info->bounds.width) * info->bounds.height * 4, 0xEE);
    // The vector keeps ownership of the buffer; it must not be resized between here and the end of
    // the frame call.
    info->pixels = pixels->data();
    return ImportHDRFrame(file, info);
  }
  bool Info(const std::string& name, const ByteVector& bytes, HDRImageInfo* info) {
    LRect bounds{};
    std::int32_t depth = 0;
    return ImportHDRInfo(File(Write(name, bytes)), info, &bounds, &depth);
  }
};

// The bytes carry no terminating null, so a header's size is also the offset at which its pixel
// data start.
ByteVector Text(const std::string& s) { return ByteVector(s.begin(), s.end()); }
ByteVector operator+(ByteVector a, const ByteVector& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A wrong order of rows, columns or channels shows up here, since another decoder supplies the
// expected values.
TEST_F(HDRImportTest, RunLengthPixelsEqualImageMagick) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  HDRImageInfo info{};
  ByteVector pixels;
  ASSERT_TRUE(Import(Fixture("rle.hdr"), &info, &pixels));
  EXPECT_EQ(info.bounds.width, 13);
  EXPECT_EQ(info.bounds.height, 7);
  EXPECT_EQ(info.format, 0);
  EXPECT_EQ(info.xDirection, 1);
  EXPECT_EQ(info.yDirection, -1);
  // ImageMagick decodes mantissa / 256 x 2^(e - 128); the table's / 255.
  const ByteVector raw = ToolOutput("convert '" + Fixture("rle.hdr") +
                                    "' -set colorspace sRGB -define quantum:format=floating-point -depth 32 rgb:-");
  // 13 x 7 pixels of three 4-byte floats make 1092 bytes. The check must stop the test, because
  // the loop below indexes raw without a bound.
  ASSERT_EQ(raw.size(), 13u * 7u * 3u * 4u);
  for (std::size_t i = 0; i < 13 * 7; ++i)
    for (int c = 0; c < 3; ++c) {
      float want;
      std::memcpy(&want, &raw[(i * 3 + c) * 4], 4);
      // Exchanges the divisor 255 for 256. Mantissa 128 with exponent 129 gives 128 x 2 / 255 from
      // the table and exactly 1 after the factor.
      const float got = pixels[4 * i + c] * HDRExpTable[pixels[4 * i + 3]] * 255 / 256;
      ASSERT_NEAR(got, want, 1e-5) << i << " " << c;  // a byte off is 1 / 256 of the value
    }
}

TEST_F(HDRImportTest, Headers) {
  // For refused headers the numbers are what was parsed before the refusal: "-Y twice" keeps
  // height 2 and has no width. Directions are the signs in the file, so the usual "-Y +X" is x 1,
  // y -1.
  struct Case {
    const char* name;
    std::string header;
    bool ok;
    std::int32_t width, height, format, x, y;
  };
  // Ends with the blank line, so a case appends only what follows it. "gamma after" uses this to
  // put variables between the blank line and the resolution.
  const std::string rgbe = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";
  const Case cases[] = {
      {"usual", rgbe + "-Y 2 +X 3\n", true, 3, 2, 0, 1, -1},
      {"x first", rgbe + "+X 3 -Y 2\n", true, 3, 2, 0, 1, -1},
      {"mirrored", rgbe + "+Y 2 -X 3\n", true, 3, 2, 0, -1, 1},
      {"spaced capitals", "#?RADIANCE\n  FORMAT = 32-BIT_RLE_RGBE  \n\n-Y 2 +X 3\n", true, 3, 2, 0, 1, -1},
      {"first line any case", "  #?radiance \r\nformat=32-bit_rle_xyze\r\n\r\n-Y 2 +X 3\r\n", true, 3, 2, 1, 1, -1},
      {"gamma before", "#?RADIANCE\nGAMMA=2.2\n# comment\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n", true, 3, 2, 0, 1,
       -1},
      {"gamma after", rgbe + "GAMMA=2.2\nEXPOSURE=1\n-Y 2 +X 3\n", true, 3, 2, 0, 1, -1},
      {"value one short", "#?RADIANCE\nFORMAT=32-bit_rle_rgb\n\n-Y 2 +X 3\n", false, 0, 0, 0, 0, 0},
      {"other format", "#?RADIANCE\nFORMAT=32-bit_rle_xyz\n\n-Y 2 +X 3\n", false, 0, 0, 0, 0, 0},
      {"-Y twice", rgbe + "-Y 2 -Y 3\n", false, 0, 2, 0, 0, -1},
      {"no format line", "#?RADIANCE\n\n-Y 2 +X 3\n", false, 0, 0, 0, 0, 0},
      {"other first line", "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n", false, 0, 0, 0, 0, 0},
      {"no resolution", rgbe, false, 0, 0, 0, 0, 0},
      {"empty", "", false, 0, 0, 0, 0, 0},
      {"zero height", rgbe + "-Y 0 +X 3\n", false, 3, 0, 0, 1, -1},
      {"negative width", rgbe + "-Y 2 +X -3\n", false, -3, 2, 0, 1, -1},
      {"over the limit", rgbe + "-Y 70000 +X 70000\n", false, 70000, 70000, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDRImageInfo info{};
    // Format 0 is a valid result, so the field starts at -1 to show that the reader wrote it.
    info.format = -1;
    // The 64 zero bytes take the place of pixel data; dataStart must still equal the length of the
    // header alone.
    const bool ok = Info("h.hdr", Text(c.header) + ByteVector(64, 0), &info);
    EXPECT_EQ(ok, c.ok);
    // Refused cases with both sizes 0 are not examined further. One size that is not 0 is enough,
    // as in "-Y twice".
    if (c.ok || c.width || c.height) {
      EXPECT_EQ(info.bounds.width, c.width);
      EXPECT_EQ(info.bounds.height, c.height);
      EXPECT_EQ(info.bounds.bottom, c.height);
      EXPECT_EQ(info.bounds.right, c.width);
      EXPECT_EQ(info.xDirection, c.x);
      EXPECT_EQ(info.yDirection, c.y);
    }
    if (c.ok) {
      EXPECT_EQ(info.format, c.format);
      EXPECT_EQ(info.dataStart, static_cast<std::int32_t>(c.header.size()));
      EXPECT_EQ(info.pixels, nullptr);
    }
  }
}

// The content is the same valid 1 x 1 picture each time, so the name alone decides. The dot
// belongs to the ending: ".hdr" is taken and "hdr" is not.
TEST_F(HDRImportTest, NamesEndingInHDROrPIC) {
  const ByteVector file = Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") + ByteVector(4, 0);
  struct Name {
    const char* name;
    bool taken;
  };
  for (const Name& n : {Name{"picture.hdr", true}, Name{"PICTURE.Pic", true}, Name{".hdr", true}, Name{"hdr", false},
                        Name{"a.hdri", false}, Name{"b.exr", false}}) {
    HDRImageInfo info{};
    EXPECT_EQ(Info(n.name, file, &info), n.taken) << n.name;
  }
}

ByteVector Header(int w, int h, const char* format = "32-bit_rle_rgbe") {
  return Text(std::string("#?RADIANCE\nFORMAT=") + format + "\n\n-Y " + std::to_string(h) + " +X " +
              std::to_string(w) + "\n");
}

TEST_F(HDRImportTest, FlatScanLines) {
  // Neither pixel starts with 1, 1, 1, which would make it a marker, or with 2, 2, which opens a
  // run-length line.
  const ByteVector P = {10, 20, 30, 128}, Q = {40, 50, 60, 129};
  // A marker's fourth byte is its count. Each further marker in a row shifts its count 8 bits
  // more, so marker1 twice adds 1 + 256 copies, and marker0 adds none but still advances the
  // shift.
  const ByteVector marker1 = {1, 1, 1, 1}, marker2 = {1, 1, 1, 2}, marker0 = {1, 1, 1, 0};
  struct Case {
    const char* name;
    int width, height;
    ByteVector data;
    ByteVector pixels;  // expected
  };
  auto times = [](const ByteVector& p, int n) {
    ByteVector out;
    for (int i = 0; i < n; ++i) out = out + p;
    return out;
  };
  const Case cases[] = {
      {"a marker repeats the pixel before it", 3, 1, P + marker2, times(P, 3)},
      // 1 + 256 copies, cut at the line's end; the next line reads on after them.
      {"two markers in a row", 10, 2, P + marker1 + marker1 + Q + times(P, 9), times(P, 10) + Q + times(P, 9)},
      // The previous pixel carries over to the next line.
      {"a line starting with a marker", 2, 2, P + Q + marker2, P + Q + Q + Q},
      // Counts of 0 << 0, 0 << 8, ..., then 1 << 32: cut at the line's end.
      {"five markers in a row", 5, 2, P + marker0 + marker0 + marker0 + marker0 + marker1 + times(Q, 5),
       times(P, 5) + times(Q, 5)},
      {"a marker before any pixel", 2, 1, marker2, ByteVector(8, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDRImageInfo info{};
    ByteVector pixels;
    ASSERT_TRUE(Import(Write("flat.hdr", Header(c.width, c.height) + c.data), &info, &pixels));
    EXPECT_EQ(pixels, c.pixels);
  }
}

TEST_F(HDRImportTest, RunLengthScanLines) {
  // Width 8: red from the packets 131, 5 and 5, 1, 2, 3, 4, 6 (with an empty
  // literal packet between); green one run of 8; blue 128-byte literal rules
  // allow literals of any size up to the line; exponent a run.
  const ByteVector line = {2, 2, 0, 8, 131, 5, 0, 5, 1, 2, 3, 4, 6, 136, 7, 8, 9, 9, 9, 9, 9, 9, 9, 9, 136, 128};
  // A packet byte above 128 is a run of that byte less 128, so 131 repeats 5 three times; a
  // smaller one counts literal bytes. The bytes 0, 8 after 2, 2 are the width, high byte first.
  HDRImageInfo info{};
  ByteVector pixels;
  ASSERT_TRUE(Import(Write("rle.hdr", Header(8, 1) + line), &info, &pixels));
  // The components are stored one after another in the file but interleaved in the buffer, so each
  // pixel takes one byte from each of the four sequences.
  const std::uint8_t red[8] = {5, 5, 5, 1, 2, 3, 4, 6};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(ByteVector(pixels.begin() + 4 * x, pixels.begin() + 4 * x + 4),
                                        (ByteVector{red[x], 7, 9, 128}))
                                  << x;
  struct Bad {
    const char* name;
    ByteVector data;
    bool shortData;
  };
  // 137 is a run of 9 and the literal count is 9, each one more than the line's 8. The last case
  // ends after 3 of the 8 red bytes.
  const Bad bad[] = {
      {"a run past the line", {2, 2, 0, 8, 137, 5}, false},
      {"a literal past the line", {2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
      {"a component cut short", {2, 2, 0, 8, 131, 5}, true},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Clears the error state, so that UEAborted below speaks for this case alone.
    UEInitialize();
    EXPECT_FALSE(Import(Write("bad.hdr", Header(8, 1) + b.data), &info, &pixels));
    // Malformed packets fail by the return value only, while running out of bytes also raises a
    // file error.
    EXPECT_EQ(UEAborted(), b.shortData);
    if (b.shortData) {
      EXPECT_EQ(ErrorId().substr(0, 4), "BFIO");
    }
  }
}

TEST_F(HDRImportTest, XYZEPixelsBecomeRGBE) {
  // X = Y = Z = 128 x 2 / 255: R 1.2095, G 0.9520, B 0.9125; frexp gives
  // 0.6048 x 2^1, so the scale is about 128.
  HDRImageInfo info{};
  ByteVector pixels;
  ASSERT_TRUE(Import(Write("xyze.hdr", Header(2, 1, "32-bit_rle_xyze") + ByteVector{128, 128, 128, 129, 0, 0, 0, 0}),
                     &info, &pixels));
  EXPECT_EQ(info.format, 1);
  // The products are cut, not rounded: 1.2095 x 128 = 154.8 gives 154. The exponent byte is 1 +
  // 128 = 129, and the black pixel stays all zero.
  EXPECT_EQ(pixels, (ByteVector{154, 121, 116, 129, 0, 0, 0, 0}));
}

TEST_F(HDRImportTest, ExponentTable) {
  // Exponent 0 is no power of two but black, whatever the mantissas. Other entries follow 2^(e -
  // 128) / 255, so 136 gives 2^8 / 255.
  EXPECT_EQ(HDRExpTable[0], 0.0f);
  EXPECT_FLOAT_EQ(HDRExpTable[128], 1.0f / 255);
  EXPECT_FLOAT_EQ(HDRExpTable[136], 256.0f / 255);
  EXPECT_EQ(255 * HDRExpTable[128], 1.0f);
}

TEST_F(HDRImportTest, FilesCutAnywhereFail) {
  const ByteVector whole = FixtureBytes("rle.hdr");
  // The whole file is left out, since it must succeed. Early cuts fail in the header and later
  // ones in the pixel data.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    UEInitialize();
    HDRImageInfo info{};
    ByteVector pixels;
    ASSERT_FALSE(Import(Write("cut.hdr", ByteVector(whole.begin(), whole.begin() + cut)), &info, &pixels));
  }
}

}  // namespace
