// OpenEXR pictures written by the library's own writer: data windows, alpha,
// values outside 0..1, bands, the cache, and files the library fails on.
#include <ImfCRgbaFile.h>
#include <gtest/gtest.h>

#include <cmath>

#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_cache.h"
#include "animator/media/vid_engine_exr.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_input.h"
#include "animator/feedback/progress_services.h"

namespace {

using namespace EngineTest;
using namespace VideoImage;

// Pixel (x, y) of the test pictures, as red, green, blue, alpha.
void Colour(int x, int y, float out[4]) {
  // Alpha runs through 0.5, 1 and 0 as x grows. Green is -0.5 in row 0, -0.25 in row 1 and reaches
  // 0 in row 2.
  out[0] = float(x) / 8.0f;
  out[1] = float(y) / 4.0f - 0.5f;  // below 0 in the first rows
  out[2] = float(x + y) * 0.75f;     // above 1 in most pixels
  out[3] = float((x + 1) % 3) / 2.0f;
}

// An EXR of width x height whose data window starts at (xMin, yMin).
bool WriteExr(const std::string& path, int xMin, int yMin, int width, int height, bool alpha) {
  ImfHeader* header = ImfNewHeader();
  // Window corners are inclusive, hence the - 1: 9 pixels from 10 end at 18.
  ImfHeaderSetDataWindow(header, xMin, yMin, xMin + width - 1, yMin + height - 1);
  // The display window starts at (0, 0) and so is larger than a shifted data window. A reader that
  // took its size from here would report 19 x 25 instead of 9 x 5.
  ImfHeaderSetDisplayWindow(header, 0, 0, xMin + width - 1, yMin + height - 1);
  ImfHeaderSetCompression(header, IMF_ZIP_COMPRESSION);
  ImfOutputFile* out = ImfOpenOutputFile(path.c_str(), header, alpha ? IMF_WRITE_RGBA : IMF_WRITE_RGB);
  // Deleted before the result is looked at, so a failed open does not leak the header.
  ImfDeleteHeader(header);
  if (!out) return false;
  std::vector<ImfRgba> pixels(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float c[4];
      Colour(x, y, c);
      ImfRgba& p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      ImfFloatToHalf(c[0], &p.r);
      ImfFloatToHalf(c[1], &p.g);
      ImfFloatToHalf(c[2], &p.b);
      ImfFloatToHalf(c[3], &p.a);
    }
  // The library finds pixel (x, y) at base + x + y * width in window coordinates, so the base is
  // moved back until (xMin, yMin) falls on the first element. For a window at (10, 20) and width 9
  // that is 10 + 20 * 9 = 190 pixels.
  const bool written = ImfOutputSetFrameBuffer(out, pixels.data() - xMin - std::ptrdiff_t(yMin) * width, 1,
                                               std::size_t(width)) &&
                       ImfOutputWritePixels(out, height);
  // The close comes first in the condition, so the file is closed even when writing failed.
  return ImfCloseOutputFile(out) && written;
}

// Rounds a value the way the file stores it, so that the tests can compare exactly.
float Half(float v) {
  ImfHalf h;
  ImfFloatToHalf(v, &h);
  return ImfHalfToFloat(h);
}

class EXR : public EngineTestBase {
 protected:
  Atlas::FS_Locator Written(int xMin, int yMin, int width, int height, bool alpha) {
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. Each call overwrites the same picture.exr.
    EXPECT_TRUE(WriteExr(folder.Path("picture.exr"), xMin, yMin, width, height, alpha));
    return folder.Locator("picture.exr");
  }
};

TEST_F(EXR, ADataWindowReadsFromItsFirstPixel) {
  const auto file = Written(10, 20, 9, 5, true);
  // Where the tool is installed, it confirms that the file itself has the shifted window, so a
  // wrong result below is the reader's and not the writer's.
  if (HaveTool("exrheader")) {
    auto header = RunTool("exrheader " + Quoted(folder.Path("picture.exr")));
    ASSERT_TRUE(header);
    EXPECT_NE(std::string(header->begin(), header->end()).find("(10 20) - (18 24)"), std::string::npos);
  }
  Vid_Input input(file);
  EXPECT_EQ(input.Width(), 9);
  EXPECT_EQ(input.Height(), 5);
  EXPECT_EQ(input.Depth(), 32);
  EXPECT_TRUE(input.IsDynamic());
  std::vector<float> floats(9 * 5 * 4);
  input.Open(1, 9);
  // The row step is in bytes: 9 pixels of four floats, 16 bytes each.
  input.ReadRowsFloat(floats.data(), 5, 9 * 16);
  std::vector<std::uint32_t> words(9 * 5);
  input.Close();
  // Opened anew so that the second read begins at the first row again.
  input.Open(1, 9);
  input.ReadRows(words.data(), 5, 9 * 4);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      float c[4];
      Colour(x, y, c);
      // The reader gives alpha first, Colour gives it last, so f[0] belongs to c[3] and f[1] to
      // c[0].
      const float* f = &floats[std::size_t(y * 9 + x) * 4];
      // Floats keep values above 1 and lose those below 0.
      EXPECT_EQ(f[0], Half(c[3]));
      EXPECT_EQ(f[1], Half(c[0]));
      EXPECT_EQ(f[2], std::max(0.0f, Half(c[1])));
      EXPECT_EQ(f[3], Half(c[2]));
      // Clamps and then truncates, without rounding: 0.5 gives 127, and 1.5 gives 255.
      auto byte = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
      EXPECT_EQ(words[std::size_t(y * 9 + x)],
                byte(Half(c[3])) << 24 | byte(Half(c[0])) << 16 | byte(Half(c[1])) << 8 | byte(Half(c[2])));
    }
}

TEST_F(EXR, WithoutAlphaEveryWordIsOpaque) {
  const auto file = Written(0, 0, 4, 2, false);
  Vid_Input input(file);
  // The missing alpha shows in three ways: 24 bits instead of 32, an alpha depth of 0, and three
  // channels in the description.
  EXPECT_EQ(input.Depth(), 24);
  EXPECT_EQ(input.AlphaDepth(), 0);
  DepthDescription depth;
  input.DescribeDepth(depth);
  EXPECT_EQ(depth.total, "16 x 3  EXR");
  for (std::uint32_t w : ReadPicture(file).pixels) EXPECT_EQ(w >> 24, 255u);
}

TEST_F(EXR, RowsPastTheHeightAndBandSizes) {
  // The wider the picture, the fewer lines a band holds, but at least one. A small picture is read
  // in one band of its own height, here 5.
  EXPECT_EQ(Vid_EngineEXR::BandLines(10000, 20000), 78);
  EXPECT_EQ(Vid_EngineEXR::BandLines(1000000, 20000), 1);
  EXPECT_EQ(Vid_EngineEXR::BandLines(10, 5), 5);
  const auto file = Written(0, 0, 3, 2, true);
  Vid_Input input(file);
  // Room for four rows of a picture that has two. Index 3 begins the second row and must be
  // written; index 6 begins the third and must keep its pattern.
  std::vector<std::uint32_t> rows(3 * 4, 0xDEADBEEFu);
  input.Open(1, 3);
  input.ReadRows(rows.data(), 4, 12);
  EXPECT_NE(rows[3], 0xDEADBEEFu);
  EXPECT_EQ(rows[6], 0xDEADBEEFu);
}

// Writes pushes and pops into one list of texts, so a single comparison covers both their contents
// and their order.
class PhaseJournal : public ProgressServices {
 public:
  void User_PushProgressPhase(const char* text, const char* unit, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t refresh) override {
    calls.push_back(std::string("push ") + text + "/" + unit + " " + std::to_string(minimum) + ".." +
                    std::to_string(maximum) + " " + std::to_string(refresh));
  }
  void User_PopProgressPhase() override { calls.push_back("pop"); }
  std::vector<std::string> calls;
};

TEST_F(EXR, TheCacheHoldsHalvesAndReportsItsPhase) {
  PhaseJournal journal;
  Progress::Install(&journal);
  const auto file = Written(3, 4, 5, 6, true);
  Vid_Input input(file);
  std::unique_ptr<Vid_Cache> cache(input.CacheImage(nullptr, 1));
  // Taken out before the first ASSERT, whose early return would leave the slot pointing at a
  // journal that no longer exists.
  Progress::Install(nullptr);
  ASSERT_NE(dynamic_cast<Vid_CacheEXR*>(cache.get()), nullptr);
  // One phase for the whole picture, counted in its 6 lines, and closed again by a single pop.
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"push Reading Image/Line 0..6 60", "pop"}));
  float c[4], pixel[4];
  Colour(2, 5, c);
  // Cache coordinates count from the data window's corner, so (2, 5) is (5, 9) in the file, whose
  // window starts at (3, 4). Red is 0.25 and blue 5.25.
  cache->ReadPixelsFloat(pixel, 2, 5, 1);
  EXPECT_EQ(pixel[1], Half(c[0]));
  EXPECT_EQ(pixel[3], Half(c[2]));  // pixel reads are not clamped
  Colour(0, 0, c);
  cache->ReadPixelsFloat(pixel, 0, 0, 1);
  // Green is -0.5 here. Reading rows from the file would have given 0.
  EXPECT_LT(pixel[2], 0.0f);
}

TEST_F(EXR, FilesTheLibraryFailsOnGiveNoPixels) {
  Written(0, 0, 64, 64, true);
  std::vector<std::uint8_t> bytes = ReadBytes(folder.Path("picture.exr"));
  // Cut inside the pixel data: the header opens, the lines do not.
  bytes.resize(bytes.size() - 40);
  WriteBytes(folder.Path("cut.exr"), bytes);
  Vid_Input input(folder.Locator("cut.exr"));
  std::vector<std::uint32_t> rows(64 * 64);
  // Opening still works on the cut file; the failure comes only when the lines are read.
  input.Open(1, 64);
  EXPECT_THROW(input.ReadRows(rows.data(), 64, 256), Vid_ParsingX);
  // The same damage gives a null cache here, where reading rows throws.
  EXPECT_EQ(input.CacheImage(nullptr, 1), nullptr);
  // Garbage: the probe refuses it, an engine on it has no file.
  WriteBytes(folder.Path("junk.exr"), {0x76, 0x2f, 0x31, 0x01, 1, 2, 3});
  Vid_EngineEXR engine(folder.Locator("junk.exr"));
  FWRect bounds;
  engine.Bounds(bounds);
  // An engine without a file still gives bounds, 256 wide, so the size does not tell that nothing
  // was opened; IsValid does.
  EXPECT_EQ(bounds.Width(), 256);
  EXPECT_FALSE(engine.IsValid());
  FWDynamicString text;
  engine.FormatDescription(text);
  EXPECT_EQ(text, "N/A");
}

}  // namespace
