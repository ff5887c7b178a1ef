// Writing stills: the PNG writer, and the kinds the movie engine writes as
// PNG or TIFF files or refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_output.h"
#include "animator/media/vid_write_png.h"
#include "base/fourcc.h"
#include "framework/draw/image_buffer.h"

namespace {

using namespace EngineTest;
using namespace VideoImage;

std::unique_ptr<ImageBuffer> Image(int width, int height, std::uint32_t pixel) {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
  for (int y = 0; y < height; ++y) std::fill_n(image->Row32(y), width, pixel);
  return image;
}

class Writes : public EngineTestBase {};

TEST_F(Writes, PngFilesHoldEightBitRgbaAndNothingElse) {
  const auto image = Image(1, 1, 0x00336699u);  // alpha 0, red 0x33, blue 0x99
  Atlas::FS_Locator file = folder.Locator("one.png");
  FWStr<255> error;
  ASSERT_TRUE(WritePNG(*image, file, &error));
  EXPECT_EQ(file.Kind(), Atlas::MakeFourCC("PNGf"));
  if (HaveTool("pngcheck")) {
    auto report = RunTool("pngcheck -v " + Quoted(folder.Path("one.png")));
    ASSERT_TRUE(report);
    const std::string text(report->begin(), report->end());
    // 8 bits a channel: 32 a pixel; IHDR, IDAT and IEND only.
    EXPECT_NE(text.find("32-bit RGB+alpha, non-interlaced"), std::string::npos) << text;
    EXPECT_NE(text.find("No errors detected"), std::string::npos) << text;
    EXPECT_NE(text.find("(3 chunks"), std::string::npos) << text;
  }
  if (HaveTool("/usr/bin/convert-im6.q16")) {
    const auto words = ConvertWords(folder.Path("one.png"));
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, std::vector<std::uint32_t>{0x00336699u});  // red and blue in place, alpha kept
  }
  const std::vector<std::uint8_t> bytes = ReadBytes(folder.Path("one.png"));
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 6);  // RGBA
}

TEST_F(Writes, PngFailuresAnswerFalseWithTheirTextAndKeepTheOldFile) {
  folder.WriteFile("old.png", "the good picture");
  Atlas::FS_Locator file = folder.Locator("old.png");
  FWStr<255> error;
  ImageBuffer empty(FWRect(0, 0, 0, 5), 32);
  EXPECT_FALSE(WritePNG(empty, file, &error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_NE(error, "Unknown error");  // libpng's own message
  EXPECT_EQ(folder.ReadFile("old.png"), "the good picture");

  ASSERT_EQ(::mkdir(folder.Path("locked").c_str(), 0500), 0);
  Atlas::FS_Locator locked = folder.Locator("locked/new.png");
  const auto image = Image(2, 2, 0xFF000000u);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(WritePNG(*image, locked, &error));
    EXPECT_EQ(error, "Unknown error");
  }
  Atlas::FS_Locator missing = folder.Locator("no such folder/new.png");
  EXPECT_FALSE(WritePNG(*image, missing, &error));
  EXPECT_EQ(error, "Unknown error");
  EXPECT_FALSE(WritePNG(*image, missing, nullptr));
}

TEST_F(Writes, StillKindsOfTheMovieEngine) {
  const auto image = Image(5, 3, 0x80102030u);
  {
    Vid_Output png(folder.Locator("out.png"));
    png.WriteFrame(*image, 1.0f);
    EXPECT_THROW(png.WriteFrame(*image, 1.0f), Vid_QuickTimeX);  // a still holds one frame
  }
  if (HaveTool("pngcheck")) EXPECT_TRUE(RunTool("pngcheck " + Quoted(folder.Path("out.png"))));
  EXPECT_EQ(ReadPicture(folder.Locator("out.png")).pixels, std::vector<std::uint32_t>(15, 0x80102030u));
  {
    Atlas::FS_Locator tiff(folder.Path("out.tif").c_str());
    Vid_Output output(tiff);
    output.WriteFrame(*image, 1.0f);
  }
  if (HaveTool("tiffinfo")) {
    auto info = RunTool("tiffinfo " + Quoted(folder.Path("out.tif")));
    ASSERT_TRUE(info);
    const std::string text(info->begin(), info->end());
    EXPECT_NE(text.find("Bits/Sample: 8"), std::string::npos) << text;
    EXPECT_NE(text.find("Samples/Pixel: 4"), std::string::npos) << text;
    EXPECT_NE(text.find("unassoc-alpha"), std::string::npos) << text;
  }
  EXPECT_EQ(ReadPicture(folder.Locator("out.tif")).pixels, std::vector<std::uint32_t>(15, 0x80102030u));
  for (const char* kind : {"BMP ", "JPEG", "PICT", "SWFL", "TPIC"}) {
    SCOPED_TRACE(kind);
    Atlas::FS_Locator file = folder.Locator("refused");
    file.SetKind(Atlas::FourCC(kind[0]) << 24 | Atlas::FourCC(kind[1]) << 16 | Atlas::FourCC(kind[2]) << 8 |
                 Atlas::FourCC(kind[3]));
    EXPECT_THROW(Vid_Output output(file), Vid_ExceptionX);
    EXPECT_FALSE(folder.Exists("refused"));
  }
}

TEST_F(Writes, AMovieThatFailsKeepsTheFileBefore) {
  folder.WriteFile("old.mov", "an earlier movie");
  {
    Vid_Output output(folder.Locator("old.mov"));
    output.WriteFrame(*Image(4, 4, 0xFF000000u), 1.0f);
    // A frame of another size cannot join the movie.
    EXPECT_THROW(output.WriteFrame(*Image(5, 4, 0xFF000000u), 1.0f), Vid_QuickTimeX);
  }
  EXPECT_EQ(folder.ReadFile("old.mov"), "an earlier movie");
  { Vid_Output output(folder.Locator("nothing.mov")); }  // no frames: no file
  EXPECT_FALSE(folder.Exists("nothing.mov"));
}

TEST_F(Writes, EightBitFramesUseTheGreyRamp) {
  Vid_CompressorQTV::Instance().Init();
  Vid_CompressorQTV::Instance().codecType = Atlas::MakeFourCC("raw ");
  {
    Vid_Output output(folder.Locator("grey.mov"));
    std::uint32_t row = 0x00FF8000u;  // indices 0, 0x80, 0xFF, 0
    output.BeginWrite(4, 1, 8, 1.0f);
    output.WriteRows(&row, 1, 4);
    output.EndWrite();
  }
  EXPECT_EQ(ReadPicture(folder.Locator("grey.mov")).pixels,
            (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFF7F7F7Fu, 0xFF000000u, 0xFFFFFFFFu}));
}

}  // namespace
