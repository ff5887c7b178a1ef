// Pictures the tools made read back with the pixels the tools decode.
#include <gtest/gtest.h>

#include <optional>

#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_input.h"
#include "base/fourcc.h"

namespace {

using namespace EngineTest;

// The independent decoder a case is compared with.
enum Reference { kConvert, kConvertPremultiplied, kTgaToPpm };

// One picture and how closely it must match. Rows that leave out the last field are compared with
// the decode by convert.
struct StillCase {
  const char* file;
  int tolerance;  // per channel: 16-bit samples are rounded to 8 bits alike only within 1
  std::uint32_t type;  // FileTypeCode
  Reference reference = kConvert;
};

// Colour times alpha / 255: libtiff's RGBA reader hands out premultiplied
// colour, so where alpha is small the straight colour is not kept.
std::vector<std::uint32_t> Premultiplied(std::vector<std::uint32_t> words) {
  for (auto& w : words) {
    // Alpha is the top byte and is kept as it is. A colour of 200 under alpha 128 becomes 200 *
    // 128 / 255 = 100, with the fraction cut; alpha 0 gives black.
    const std::uint32_t a = w >> 24;
    auto c = [&](int shift) { return ((w >> shift) & 0xFF) * a / 255; };
    // The lambda reads w by reference, which works because the whole right side is computed before
    // w is overwritten.
    w = a << 24 | c(16) << 16 | c(8) << 8 | c(0);
  }
  return words;
}

// Empty both when the tool is missing and when it cannot read the picture. The test skips on a
// missing tool first, so there an empty result means a failed decode.
std::optional<std::vector<std::uint32_t>> ReferenceWords(const StillCase& c) {
  if (c.reference == kTgaToPpm) {
    if (!HaveTool("tgatoppm")) return std::nullopt;
    // tgatoppm writes a PPM, which carries no alpha, so the TGA cases take this way through
    // PpmWords.
    auto ppm = RunTool("tgatoppm " + Quoted(Fixture(c.file)));
    return ppm ? PpmWords(*ppm) : std::nullopt;
  }
  if (!HaveTool("/usr/bin/convert-im6.q16")) return std::nullopt;
  auto words = ConvertWords(Fixture(c.file));
  // The convert decode has straight colour; it is multiplied here and the picture in the test, so
  // both sides get the same rounding.
  if (words && c.reference == kConvertPremultiplied) words = Premultiplied(*words);
  return words;
}

// Joins the engine's fixture with gtest's parameter, so each row of the table below runs as a test
// of its own.
class StillPixels : public EngineTestBase, public ::testing::WithParamInterface<StillCase> {};

TEST_P(StillPixels, EqualAnIndependentDecode) {
  const StillCase& c = GetParam();
  // Has to come before the reference decode, or a machine without the tool would fail the
  // assertion instead of skipping.
  SKIP_WITHOUT(c.reference == kTgaToPpm ? "tgatoppm" : "/usr/bin/convert-im6.q16");
  const auto expected = ReferenceWords(c);
  ASSERT_TRUE(expected) << "the reference decoder cannot read " << c.file;
  Picture picture = ReadPicture(FixtureLocator(c.file));
  // Under a small alpha the straight colours may differ widely and still mean the same: with alpha
  // 1 each colour from 0 to 254 becomes 0.
  if (c.reference == kConvertPremultiplied) picture.pixels = Premultiplied(picture.pixels);
  // 23 pixels do not fill whole bytes at 1, 2 or 4 bits (23, 46 and 92 bits), so rows of packed
  // pixels end inside a byte.
  EXPECT_EQ(picture.width, 23);
  EXPECT_EQ(picture.height, 15);
  EXPECT_LE(LargestDifference(picture.pixels, *expected), c.tolerance) << c.file;
  // The file type is asked of a separate input on the same file, apart from the pixels read above.
  VideoImage::Vid_Input input(FixtureLocator(c.file));
  EXPECT_EQ(input.FileTypeCode(), c.type) << Atlas::FourCCText(input.FileTypeCode());
}

// Type codes have exactly four characters, so the shorter ones are filled with a blank.
const Atlas::FourCC kPNG = Atlas::MakeFourCC("PNGf"), kTIFF = Atlas::MakeFourCC("TIFF"),
                    kBMP = Atlas::MakeFourCC("BMP "), kTGA = Atlas::MakeFourCC("TPIC"),
                    kPICT = Atlas::MakeFourCC("PICT"), kJPG = Atlas::MakeFourCC("JPG ");

// Most rows must match exactly. The JPEG rows allow 1, the CMYK one 2, and the 16-bit colour rows
// and the TIFF with alpha 1.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, StillPixels,
    ::testing::Values(StillCase{"png_pal1.png", 0, kPNG}, StillCase{"png_pal2.png", 0, kPNG},
                      StillCase{"png_pal4.png", 0, kPNG}, StillCase{"png_pal8.png", 0, kPNG},
                      StillCase{"png_grey1.png", 0, kPNG}, StillCase{"png_grey2.png", 0, kPNG},
                      StillCase{"png_grey4.png", 0, kPNG}, StillCase{"png_grey8.png", 0, kPNG},
                      StillCase{"png_grey16.png", 0, kPNG}, StillCase{"png_rgb8.png", 0, kPNG},
                      StillCase{"png_rgb16.png", 1, kPNG}, StillCase{"png_rgba8.png", 0, kPNG},
                      StillCase{"png_rgba16.png", 1, kPNG}, StillCase{"png_greyalpha8.png", 0, kPNG},
                      StillCase{"png_interlaced.png", 0, kPNG}, StillCase{"tiff_lzw.tif", 0, kTIFF},
                      StillCase{"tiff_deflate.tif", 0, kTIFF}, StillCase{"tiff_packbits.tif", 0, kTIFF},
                      StillCase{"tiff_16.tif", 1, kTIFF}, StillCase{"tiff_tiles.tif", 0, kTIFF},
                      StillCase{"tiff_alpha.tif", 1, kTIFF, kConvertPremultiplied}, StillCase{"bmp_1.bmp", 0, kBMP},
                      StillCase{"bmp_4.bmp", 0, kBMP}, StillCase{"bmp_8.bmp", 0, kBMP},
                      StillCase{"bmp_rle8.bmp", 0, kBMP}, StillCase{"bmp_16.bmp", 0, kBMP},
                      StillCase{"bmp_24.bmp", 0, kBMP}, StillCase{"bmp_32.bmp", 0, kBMP},
                      StillCase{"tga_1.tga", 0, kTGA, kTgaToPpm}, StillCase{"tga_1_top.tga", 0, kTGA, kTgaToPpm},
                      StillCase{"tga_2.tga", 0, kTGA, kTgaToPpm}, StillCase{"tga_2_top.tga", 0, kTGA, kTgaToPpm},
                      StillCase{"tga_3.tga", 0, kTGA, kTgaToPpm},
                      StillCase{"tga_3_top.tga", 0, kTGA, kTgaToPpm}, StillCase{"tga_9.tga", 0, kTGA, kTgaToPpm},
                      StillCase{"tga_10.tga", 0, kTGA, kTgaToPpm}, StillCase{"tga_11.tga", 0, kTGA, kTgaToPpm},
                      StillCase{"pict_rgb.pict", 0, kPICT}, StillCase{"jpeg_rgb.jpg", 1, kJPG},
                      StillCase{"jpeg_grey.jpg", 1, kJPG}, StillCase{"jpeg_progressive.jpg", 1, kJPG},
                      StillCase{"jpeg_cmyk.jpg", 2, kJPG}),
    [](const auto& info) {
      // gtest takes only letters, digits and underscores in a test name, and names must differ.
      // The extension stays in: png_pal1.png becomes png_pal1_png.
      std::string name = info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
