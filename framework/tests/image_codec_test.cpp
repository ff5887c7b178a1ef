/*
 * Tests the disk image formats, mostly by round trips: a generated image is written as a PNG,
 * compiled by the resource encoders into a kind such as PICT or cicn, decoded again and compared
 * pixel by pixel. Hand-written byte vectors cover small known cases and damaged input. Some tests
 * patch fields of a compiled picture at offsets summed from the sizes of the parts before them, so
 * they depend on the exact layout the encoder writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <unistd.h>

#include "base/byte_order.h"
#include "base/files/resource_source.h"
#include "framework/image_codec/disk_image_decoders.h"
#include "framework/image_codec/disk_image_encoders.h"
#include "framework/image_codec/mac_palettes.h"
#include "base/movie/mov_packbits.h"
#include "framework/image_codec/png_file.h"

namespace {

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Bytes = std::vector<std::uint8_t>;

// The generator is seeded and its sequence is fixed by the C++ standard, so equal arguments give
// equal images, and a test may build the same one again instead of keeping it. With colours at 0
// every pixel is random; otherwise there are at most that many colours, and they repeat.
FWDecodedImage Pixels(int width, int height, std::uint32_t seed, bool someTransparent = false, int colours = 0) {
  FWDecodedImage image;
  image.Allocate(FWRect(0, 0, width, height));
  std::mt19937 random(seed);
  for (std::uint32_t& p : image.pixels) {
    // Multiplying spreads the small index over the three channels, so index 2 becomes 0x060A0E. Up
    // to index 84 the product stays within 24 bits and the colours remain distinct.
    p = colours ? 0xFF000000u | (random() % std::uint32_t(colours)) * 0x030507u : random() | 0xFF000000u;
    // About a quarter of the pixels become clear or half transparent (alpha 0 or 0x80) and keep
    // their colour bits, which the round trips must bring back too.
    if (someTransparent && random() % 4 == 0) p = (p & 0x00FFFFFF) | (random() % 2 ? 0 : 0x80000000u);
  }
  return image;
}

class ImageCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder, which TearDown deletes whole.
    folder_ = std::filesystem::temp_directory_path() / ("codec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    RegisterDiskImageEncoders(encoders_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string WritePng(const std::string& name, const FWDecodedImage& image) {
    std::string error;
    // On a little-endian machine a 0xAARRGGBB word lies in memory as blue, green, red, alpha, the
    // order this writer takes.
    EXPECT_TRUE(FWWritePngBGRA(folder_ / name, reinterpret_cast<const std::uint8_t*>(image.pixels.data()),
                               image.Width(), image.Height(), image.Width() * 4, error))
        << error;
    // Returns the bare name, not the path: the resource text refers to the PNG by name alone.
    return name;
  }

  // What the resource compiler makes of `body` for a kind.
  Bytes Compile(const char* kind, const std::string& body) {
    // No such file is written. The path only places the text in the test's folder, where the PNG
    // it names lies.
    const std::string source = (folder_ / "images.r").string();
    Atlas::ResourceSourceCursor cursor(Atlas::TokenizeResourceSource(body, source), source, 1);
    // The cast views kind as a literal of five characters, so it must be exactly four letters and
    // the terminator, and a kind that has a registered encoder.
    const FourCC type = Atlas::MakeFourCC(*reinterpret_cast<const char(*)[5]>(kind));
    return encoders_.Find(type)->encode(cursor);
  }

  Bytes FromPng(const char* kind, const FWDecodedImage& image) {
    return Compile(kind, "png \"" + WritePng(std::string(kind) + ".png", image) + "\"");
  }

  std::filesystem::path folder_;
  Atlas::ResourceEncoderRegistry encoders_;
};

TEST(PackBits, RunsLiteralsAndNoOperations) {
  Bytes out(6, 0);
  // 0xFE is -2 and repeats the next byte 3 times, 0x80 does nothing, and 0x01 copies 2 literals: 5
  // bytes in all, so the sixth keeps its 0.
  EXPECT_EQ(UnpackBits(Bytes{0xFE, 0xAA, 0x80, 0x01, 0x01, 0x02}, out), 5u);
  EXPECT_EQ(out, (Bytes{0xAA, 0xAA, 0xAA, 0x01, 0x02, 0x00}));
  Bytes words(6, 0);
  // With a unit of 2 the counts are in words: 0xFF repeats 0x1234 twice and 0x00 copies the single
  // word 0x5678.
  EXPECT_EQ(UnpackBits(Bytes{0xFF, 0x12, 0x34, 0x00, 0x56, 0x78}, words, 2), 6u);
  EXPECT_EQ(words, (Bytes{0x12, 0x34, 0x12, 0x34, 0x56, 0x78}));
}

TEST(PackBits, CountsFromTheDataNeverReachPastEitherBuffer) {
  Bytes small(3, 0);
  EXPECT_EQ(UnpackBits(Bytes{0x81, 0x55}, small), 3u);          // a run of 128 into 3 bytes
  // Literals that are not all there are left out altogether, whereas the run above was cut to the
  // room in the output.
  EXPECT_EQ(UnpackBits(Bytes{0x7F, 1, 2}, small), 0u);          // 128 literals announced, 2 there
  EXPECT_EQ(UnpackBits(Bytes{0x00, 9, 0xFF}, small), 1u);       // a run without its byte
  EXPECT_EQ(small[0], 9);
}

TEST(PackBits, PackedBytesUnpackToThemselves) {
  std::mt19937 random(7);
  // The lengths lie around 128, the most that one flag byte can cover, and include the empty
  // input.
  for (int n : {0, 1, 2, 3, 127, 128, 129, 300, 1000}) {
    Bytes bytes(static_cast<std::size_t>(n), 0);
    // Two bytes in three come from only four values, so the data mix short runs with literals.
    for (auto& b : bytes) b = random() % 3 ? std::uint8_t(random() % 4) : std::uint8_t(random());
    const Bytes packed = PackBits(bytes);
    Bytes out(bytes.size());
    EXPECT_EQ(UnpackBits(packed, out), bytes.size());
    EXPECT_EQ(out, bytes) << n;
  }
}

TEST(RunLengthImage, TheDocumentedExampleDecodes) {
  // After the two 32-bit sizes, 0x02 repeats the next pixel 3 times and 0x80 announces 1 literal
  // pixel. Here the high bit marks literals, the reverse of PackBits.
  const Bytes data{0, 0, 0, 2, 0, 0, 0, 2, 0x02, 0xFF, 0x10, 0x20, 0x30, 0x80, 0xFF, 0x40, 0x50, 0x60};
  FWDecodedImage image;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("argb"), data, image));
  EXPECT_EQ(image.rect, FWRect(0, 0, 2, 2));
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF102030, 0xFF102030, 0xFF102030, 0xFF405060}));
}

TEST(RunLengthImage, TruncatedDataGiveNoPixels) {
  // The last pixel lacks two of its four bytes. The three pixels before it are complete, yet the
  // image must come back without any.
  const Bytes data{0, 0, 0, 2, 0, 0, 0, 2, 0x02, 0xFF, 0x10, 0x20, 0x30, 0x80, 0xFF, 0x40};
  FWDecodedImage image;
  EXPECT_FALSE(FWDecodeDiskImage(MakeFourCC("argb"), data, image));
  EXPECT_FALSE(image.HasPixels());
  const Bytes huge{0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};  // 65535 x 65535
  EXPECT_FALSE(FWDecodeDiskImage(MakeFourCC("argb"), huge, image));
}

TEST_F(ImageCodecTest, RunLengthImagesFromPngKeepEveryPixel) {
  const FWDecodedImage png = Pixels(37, 5, 3, true, 3);
  FWDecodedImage image;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("argb"), FromPng("argb", png), image));
  EXPECT_EQ(image.pixels, png.pixels);
}

TEST_F(ImageCodecTest, PicturesWithPackType4DecodeToTheirPngPixels) {
  struct Case {
    int width, height;
    bool alpha;
    int colours;
  };
  // Widths fall on different row formats: 1 pixel is 4 bytes, below the 8 from which QuickDraw
  // packs rows; 40 is 160 bytes with an 8-bit count; 70 and 300 are 280 and 1200 bytes, above 250,
  // and take a 16-bit count.
  for (Case c : {Case{40, 9, false, 0}, Case{40, 9, true, 5}, Case{1, 3, false, 0}, Case{1, 2, true, 0},
                 Case{70, 4, false, 2}, Case{300, 2, true, 0}}) {
    const FWDecodedImage png = Pixels(c.width, c.height, std::uint32_t(c.width), c.alpha, c.colours);
    const Bytes picture = FromPng("PICT", png);
    // The 2-byte size and the 8-byte frame come first; 0x0011 at offset 10 is the version opcode
    // of a version 2 picture.
    ASSERT_EQ(Atlas::LoadBE16(&picture[10]), 0x0011);
    FWDecodedImage image;
    ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("PICT"), picture, image)) << c.width;
    EXPECT_EQ(image.rect, FWRect(0, 0, c.width, c.height));
    EXPECT_EQ(image.pixels, png.pixels) << c.width << " x " << c.height;
    FWDecodedImage preview;
    ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("TWPV"), FromPng("TWPV", png), preview));
    EXPECT_EQ(preview.pixels, png.pixels);
  }
}

TEST_F(ImageCodecTest, PicturesOfOtherVersionsOrCutShortGiveNoPixels) {
  FWDecodedImage image;
  const Bytes version1{0, 20, 0, 0, 0, 0, 0, 4, 0, 4, 0x11, 0x01, 0xFF};
  // A well-formed picture of the older version is accepted but yields no pixels, unlike the cuts
  // below, which make the decoder answer false.
  EXPECT_TRUE(FWDecodeDiskImage(MakeFourCC("PICT"), version1, image));
  EXPECT_FALSE(image.HasPixels());
  const Bytes picture = FromPng("PICT", Pixels(90, 6, 1, true));
  // Every cut is refused without reading past the data.
  for (std::size_t n = 0; n < picture.size(); ++n) {
    EXPECT_FALSE(FWDecodeDiskImage(MakeFourCC("PICT"), std::span(picture.data(), n), image)) << n;
    EXPECT_FALSE(image.HasPixels());
  }
}

TEST_F(ImageCodecTest, APackedRowThatExpandsTooFarStaysInItsRow) {
  Bytes picture = FromPng("PICT", Pixels(64, 2, 9));
  // The first row's data, after the opcodes up to the pixel map's transfer
  // mode: its byte count (16-bit: rowBytes 256 is above 250), then runs.
  const std::size_t header = 2 + 8 + 4 + 2 + 24 + 2 + 2 + 10 + 2 + 4 + 2 + 8 + 36 + 8 + 8 + 2;
  const std::size_t count = Atlas::LoadBE16(&picture[header]);
  // Every flag byte of the row becomes a run of 128.
  for (std::size_t i = header + 2; i + 1 < header + 2 + count; i += 2) {
    picture[i] = 0x81;
    picture[i + 1] = 0x77;
  }
  FWDecodedImage image;
  EXPECT_TRUE(FWDecodeDiskImage(MakeFourCC("PICT"), picture, image));
  ASSERT_TRUE(image.HasPixels());
  // The last pixel of the row is filled from the runs, and what the runs have left over must not
  // spill into row 1.
  EXPECT_EQ(image.At(63, 0), 0xFF777777u);
  EXPECT_EQ(image.At(0, 1), Pixels(64, 2, 9).At(0, 1));  // the next row reads as written
}

TEST_F(ImageCodecTest, RowsOutsideThePictureFrameAreLeftOut) {
  const FWDecodedImage png = Pixels(40, 3, 4);
  Bytes picture = FromPng("PICT", png);
  // The destination rectangle, just before the transfer mode that ends the
  // opcode's header, moves up a row: the first row falls above the frame.
  const std::size_t destination = 2 + 8 + 4 + 2 + 24 + 2 + 2 + 10 + 2 + 4 + 2 + 8 + 36 + 8;
  // The rectangle is stored as top, left, bottom, right, 2 bytes each, so offset 4 is the bottom.
  // The check also proves that the sum above still points at the right place.
  ASSERT_EQ(Atlas::LoadBE16(&picture[destination + 4]), 3);
  // 0xFFFF is -1 as a signed top. With the bottom at 2 the height stays 3, so the rows move
  // without being scaled.
  Atlas::StoreBE16(&picture[destination], 0xFFFF);
  Atlas::StoreBE16(&picture[destination + 4], 2);
  FWDecodedImage image;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("PICT"), picture, image));
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(image.At(x, 0), png.At(x, 1)) << x;
    EXPECT_EQ(image.At(x, 1), png.At(x, 2)) << x;
    // No source row lands on the frame's last row any more, so it keeps the cleared value.
    EXPECT_EQ(image.At(x, 2), 0u) << x;
  }
}

TEST_F(ImageCodecTest, PixelSizesNoPixelMapHasAreRefused) {
  // Rows of such a size would be unpacked into buffers of width x size bits:
  // up to half a gigabyte a row for a few bytes of picture.
  Bytes picture = FromPng("PICT", Pixels(64, 2, 9));
  // After the opening, the header and the clip region: the pixel image
  // opcode, its base address, rowBytes, bounds, and the fields from the
  // version to the pixel type.
  const std::size_t pixelSize = 2 + 8 + 4 + 2 + 24 + 2 + 2 + 10 + 2 + 4 + 2 + 8 + 18;
  // Guards the computed offset: if the encoder's layout moved, the loop would be patching some
  // other field.
  ASSERT_EQ(Atlas::LoadBE16(&picture[pixelSize]), 32);
  for (std::uint16_t size : {0, 3, 24, 64, 0xFFFF}) {
    Atlas::StoreBE16(&picture[pixelSize], size);
    FWDecodedImage image;
    EXPECT_FALSE(FWDecodeDiskImage(MakeFourCC("PICT"), picture, image)) << size;
    EXPECT_FALSE(image.HasPixels());
  }
}

TEST_F(ImageCodecTest, IconsTakeTheFixedColoursAndTheFamilyMask) {
  FWDecodedImage png;
  png.Allocate(FWRect(0, 0, 32, 32));
  // All 256 palette entries occur, four times each. The image holds palette colours only, so
  // nothing is lost when they become indices.
  for (int i = 0; i < 1024; ++i) png.pixels[std::size_t(i)] = FWIconPalette256()[std::size_t(i % 256)];
  FWDecodedImage icon;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("icl8"), FromPng("icl8", png), icon));
  EXPECT_EQ(icon.pixels, png.pixels);  // opaque without a mask

  FWDecodedImage shape;
  shape.Allocate(FWRect(0, 0, 32, 32));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) shape.At(x, y) = x < 16 ? (y < 8 ? 0xFF000000u : 0xFFFFFFFFu) : 0;
  const Bytes oneBit = FromPng("ICN#", shape);
  // Two planes of 32 x 32 bits at 128 bytes each: the icon, then its mask.
  ASSERT_EQ(oneBit.size(), 256u);
  FWDecodedImage bits;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("ICN#"), oneBit, bits));
  EXPECT_EQ(bits.At(0, 0), 0xFF000000u);
  EXPECT_EQ(bits.At(0, 20), 0xFFFFFFFFu);
  // White and transparent differ only in alpha here, so the mask plane decides and not the icon
  // bits.
  EXPECT_EQ(bits.At(20, 0), 0x00FFFFFFu);
  FWApplyIconFamilyMask(oneBit, icon);
  EXPECT_EQ(icon.At(3, 3) >> 24, 255u);
  EXPECT_EQ(icon.At(20, 3) >> 24, 0u);
  EXPECT_EQ(FWIconFamilyMaskKind(MakeFourCC("ics4")), MakeFourCC("ics#"));

  FWDecodedImage small;
  small.Allocate(FWRect(0, 0, 16, 16));
  for (int i = 0; i < 256; ++i) small.pixels[std::size_t(i)] = FWIconPalette16()[std::size_t(i % 15)];
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("ics4"), FromPng("ics4", small), icon));
  EXPECT_EQ(icon.pixels, small.pixels);
  EXPECT_EQ(FWIconPalette256()[0], 0xFFFFFFFFu);
  // A 6 x 6 x 6 colour cube has 216 entries; without black, which sits at 255, it fills 0 to 214,
  // and the red ramp starts at 215.
  EXPECT_EQ(FWIconPalette256()[215], 0xFFEE0000u);
  EXPECT_EQ(FWIconPalette256()[255], 0xFF000000u);
  EXPECT_EQ(FWIconPalette16()[5], 0xFF460041u);
}

TEST_F(ImageCodecTest, ColourIconsAndPatternsKeepTheirColoursAndTransparency) {
  // 40 colours stay below the 256 that a colour icon can hold.
  const FWDecodedImage png = Pixels(21, 13, 5, false, 40);
  FWDecodedImage withHoles = png;
  withHoles.At(0, 0) &= 0x00FFFFFF;
  withHoles.At(20, 12) &= 0x00FFFFFF;
  FWDecodedImage icon;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("cicn"), FromPng("cicn", withHoles), icon));
  // Whole words are compared, so the colour under a transparent pixel has to survive as well.
  EXPECT_EQ(icon.pixels, withHoles.pixels);

  FWDecodedImage pattern;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("ppat"), FromPng("ppat", png), pattern));
  EXPECT_EQ(pattern.pixels, png.pixels);

  // The 8 x 8 kinds: black and white bits, and one colour.
  Bytes bw(28, 0);
  bw[22] = 0x80;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("ppat"), bw, pattern));
  EXPECT_EQ(pattern.At(0, 6), 0xFF000000u);
  EXPECT_EQ(pattern.At(1, 6), 0xFFFFFFFFu);
  Bytes solid(22, 0);
  solid[1] = 2;
  // The colour is three 16-bit components from offset 16, of which the high bytes count: 0x1200
  // becomes 0x12.
  solid[16] = 0x12, solid[18] = 0x34, solid[20] = 0x56;
  ASSERT_TRUE(FWDecodeDiskImage(MakeFourCC("ppat"), solid, pattern));
  EXPECT_EQ(pattern.At(7, 7), 0xFF123456u);

  Bytes cut = FromPng("cicn", png);
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(FWDecodeDiskImage(MakeFourCC("cicn"), cut, icon));
}

TEST_F(ImageCodecTest, SourcesThatDoNotFitTheKindAreErrors) {
  // This kind has a fixed size of 32 x 32, and a smaller PNG is not padded to fit.
  EXPECT_THROW(FromPng("icl8", Pixels(16, 16, 1)), Atlas::ResourceSourceError);
  EXPECT_THROW(FromPng("cicn", Pixels(20, 20, 1)), Atlas::ResourceSourceError);  // more than 256 colours
  EXPECT_THROW(Compile("PICT", "png \"missing.png\""), Atlas::ResourceSourceError);
  EXPECT_THROW(Compile("PICT", "file \"x.png\""), Atlas::ResourceSourceError);
}

TEST_F(ImageCodecTest, PngFilesLargerThanAnImageAreRefused) {
  // 65544 pixels wide: what a 16-bit rectangle would take for 8.
  for (auto [width, height] : {std::pair{65544, 1}, std::pair{9000, 1}, std::pair{1, 65537}}) {
    const std::vector<std::uint32_t> row(std::size_t(width) * std::size_t(height), 0xFF336699u);
    std::string error;
    const std::string path = (folder_ / "wide.png").string();
    ASSERT_TRUE(FWWritePngBGRA(path, reinterpret_cast<const std::uint8_t*>(row.data()), width, height,
                               std::ptrdiff_t(width) * 4, error))
        << error;
    FWDecodedImage image;
    EXPECT_FALSE(FWReadPng(path, image, error)) << width << " x " << height;
    EXPECT_FALSE(image.HasPixels());
  }
}

}  // namespace
