// The JPEG engine: grey and CMYK output, rows past the picture, the bounds
// asked before reading, and a library error while lines are read.
#include <gtest/gtest.h>

#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_engine_jpg.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_registry.h"

namespace {

using namespace EngineTest;
using namespace VideoImage;

class JPEG : public EngineTestBase {};

TEST_F(JPEG, EqualsDjpeg) {
  SKIP_WITHOUT("djpeg");
  for (const char* name : {"jpeg_rgb.jpg", "jpeg_grey.jpg", "jpeg_progressive.jpg"}) {
    SCOPED_TRACE(name);
    auto ppm = RunTool("djpeg -pnm " + Quoted(Fixture(name)) + " | pnmtoppm 2>/dev/null || djpeg -pnm " +
                       Quoted(Fixture(name)));
    ASSERT_TRUE(ppm);
    auto expected = PpmWords(*ppm);
    if (!expected) {  // a grey picture comes as PGM
      auto rgb = RunTool("djpeg -pnm " + Quoted(Fixture(name)) + " | pgmtoppm white");
      ASSERT_TRUE(rgb);
      expected = PpmWords(*rgb);
    }
    ASSERT_TRUE(expected);
    Vid_EngineJPG engine(FixtureLocator(name));
    FWRect bounds;
    engine.Bounds(bounds);
    std::vector<std::uint32_t> rows(std::size_t(bounds.Width()) * std::size_t(bounds.Height()));
    engine.Open(1, bounds.Width());
    engine.ReadRows(rows.data(), bounds.Height(), bounds.Width() * 4);
    EXPECT_EQ(rows, *expected);
  }
}

TEST_F(JPEG, GreyAndCmykWords) {
  Vid_Input grey(FixtureLocator("jpeg_grey.jpg"));
  EXPECT_EQ(grey.Depth(), 8);
  for (std::uint32_t w : ReadPicture(FixtureLocator("jpeg_grey.jpg")).pixels) {
    EXPECT_EQ(w >> 24, 0xFFu);
    EXPECT_EQ((w >> 16) & 0xFF, w & 0xFF);
    EXPECT_EQ((w >> 8) & 0xFF, w & 0xFF);
  }
  EXPECT_EQ(ReadPicture(FixtureLocator("jpeg_cmyk_white.jpg")).pixels, std::vector<std::uint32_t>(8, 0xFFFFFFFFu));
  EXPECT_EQ(ReadPicture(FixtureLocator("jpeg_cmyk_black.jpg")).pixels, std::vector<std::uint32_t>(8, 0xFF000000u));
}

TEST_F(JPEG, RowsPastTheLastRepeatItAndTheBoundsLoseNoLine) {
  const Atlas::FS_Locator file = FixtureLocator("jpeg_rgb.jpg");
  Vid_EngineJPG engine(file);
  FWRect bounds;
  engine.Bounds(bounds);  // opens the reader
  ASSERT_EQ(bounds.Width(), 23);
  std::vector<std::uint32_t> rows(23 * 17, 0);
  engine.Open(1, 23);  // does not restart: no line has been read
  engine.ReadRows(rows.data(), 17, 23 * 4);
  const Picture whole = ReadPicture(file);
  EXPECT_TRUE(std::equal(whole.pixels.begin(), whole.pixels.end(), rows.begin()));
  for (int extra = 15; extra < 17; ++extra)
    EXPECT_TRUE(std::equal(rows.begin() + 14 * 23, rows.begin() + 15 * 23, rows.begin() + extra * 23));
}

// The library fails inside later calls too: every call sets its own return
// point, so no error jumps back into a call that has returned.
TEST_F(JPEG, LibraryErrorsAfterTheHeaderEndTheDecodeCleanly) {
  // A second scan found only when the decode finishes.
  const Atlas::FS_Locator late = FixtureLocator("jpeg_late_scan.jpg");
  JpegReader reader;
  ASSERT_TRUE(reader.Open(late.PathString()));
  for (int i = 0; i < 15; ++i) ASSERT_NE(reader.NextLine(), nullptr);
  reader.Close();
  EXPECT_EQ(reader.GetState(), JpegReader::kFinished);
  EXPECT_EQ(ReadPicture(late).pixels, ReadPicture(FixtureLocator("jpeg_rgb.jpg")).pixels);
  // A scan naming a table no DHT defines fails as the decode starts.
  const Atlas::FS_Locator broken = FixtureLocator("jpeg_broken_scan.jpg");
  EXPECT_FALSE(Vid_InventoryProbe(5, broken));
  JpegReader failing;
  EXPECT_FALSE(failing.Open(broken.PathString()));
  EXPECT_EQ(failing.GetState(), JpegReader::kFailed);
  EXPECT_NE(failing.Message().find("Huffman table"), std::string::npos) << failing.Message();
  EXPECT_EQ(failing.NextLine(), nullptr);
}

TEST_F(JPEG, FilesThatAreNoJpegAreRefused) {
  folder.WriteFile("fake.jpg", std::string("\xFF\xD8\xFF\xE0 not really", 15));
  EXPECT_FALSE(Vid_InventoryProbe(5, folder.Locator("fake.jpg")));
  JpegReader reader;
  EXPECT_FALSE(reader.Open(folder.Path("fake.jpg")));
  EXPECT_EQ(reader.GetState(), JpegReader::kFailed);
  EXPECT_EQ(reader.NextLine(), nullptr);
}

}  // namespace
