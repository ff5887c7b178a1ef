/*
 * Exercises the media readers, the writer, the image loader, the matte merge and the numbered-file
 * reader on tiny files written into the fixture's folder. The tests make their inputs with Tiny or
 * Solid, call the entry point under test, and compare sizes and packed 0xAARRGGBB pixels with
 * values worked out by hand. What an engine was asked to do is read from the shared
 * TinyFormat::TheJournal(). Small in-memory images further down stand in as destinations for
 * whole-frame reads. The sequence tests open files 1, 2 and 5 of a numbered set and tell from the
 * pixel read which file it came from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/media/tests/media_fixture.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_load_image.h"
#include "animator/media/vid_merge_matte.h"
#include "animator/media/vid_minput.h"
#include "animator/media/vid_output.h"
#include "framework/draw/image_buffer.h"

namespace {

using namespace VideoImage;

class ReaderTest : public MediaTest {};

TEST_F(ReaderTest, FileInfoFillsWhatIsAskedOrNothing) {
  const Atlas::FS_Locator file = Tiny("clip.twd", TinyFormat::kTWDI, 4, 3,
                                      {TinyFormat::Filled(4, 3, 1), TinyFormat::Filled(4, 3, 2)});
  FWRect bounds;
  FWPoint size;
  std::int16_t depth = 0, alpha = 0;
  std::int32_t frames = 0;
  DepthDescription description;
  ASSERT_TRUE(Vid_GetLocatorInfo(file, &bounds, &size, &depth, &alpha, &frames, &description));
  EXPECT_EQ(bounds, FWRect(0, 0, 4, 3));
  // FWPoint takes the vertical value first, so a frame 4 wide and 3 high is (3, 4), while FWRect
  // lists left, top, right, bottom.
  EXPECT_EQ(size, FWPoint(3, 4));
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(alpha, 8);
  EXPECT_EQ(frames, 2);
  EXPECT_STREQ(description.total.CString(), "32");
  EXPECT_STREQ(description.colour.CString(), "24");
  EXPECT_STREQ(description.alpha.CString(), "8");
  // Outputs are optional: with null for all of them the call still answers whether the file can be
  // read.
  EXPECT_TRUE(Vid_GetLocatorInfo(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

  // Marker values no file here would produce. A failed query must leave them standing, so callers
  // can keep their defaults.
  const FWRect untouched(1, 2, 3, 4);
  bounds = untouched;
  depth = alpha = 99;
  frames = 99;
  for (const Atlas::FS_Locator& bad : {Solid("junk.twd", "junk", 4, 3, 0), folder.Locator("missing.twd")}) {
    EXPECT_FALSE(Vid_GetLocatorInfo(bad, &bounds, &size, &depth, &alpha, &frames, &description));
    EXPECT_EQ(bounds, untouched);
    EXPECT_EQ(depth, 99);
    EXPECT_EQ(frames, 99);
  }
}

TEST_F(ReaderTest, FileInfoOfASequenceCountsItsFrameFiles) {
  std::filesystem::create_directories(folder.Path("seq"));
  // The numbers 3 and 4 are left out on purpose. The length runs from the first number to the
  // last, 5 - 1 + 1 = 5, not the three files present.
  for (const char* name : {"seq/f1.tga", "seq/f2.tga", "seq/f5.tga"}) Solid(name, TinyFormat::kMOOV, 6, 2, 0);
  Vid_FileLocator source(folder.Locator("seq/f1.tga"), true);
  FWPoint size;
  std::int32_t frames = 0;
  ASSERT_TRUE(Vid_GetFileInfo(source, nullptr, &size, nullptr, nullptr, &frames, nullptr));
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(size, FWPoint(2, 6));
  // Without the sequence flag the same path is one picture, although its numbered neighbours are
  // still in the folder.
  Vid_FileLocator single(folder.Locator("seq/f1.tga"));
  ASSERT_TRUE(Vid_GetFileInfo(single, nullptr, nullptr, nullptr, nullptr, &frames, nullptr));
  EXPECT_EQ(frames, 1);
}

TEST_F(ReaderTest, LoadImageBufferFitsScalesAndPlacesTheCrop) {
  // Left half red, right half blue.
  TinyFormat::Frame frame(100 * 50);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = i % 100 < 50 ? 0xFFFF0000u : 0xFF0000FFu;
  const Atlas::FS_Locator file = Tiny("halves.twd", TinyFormat::kTWDI, 100, 50, {frame});
  // The crop is 100 x 50, so the smaller of 200 / 100 and 200 / 50 sets the scale: 2. That fills
  // the width and leaves 200 - 100 = 100 rows free, half of them above the image.
  const FWRect fit(0, 0, 200, 200);
  std::unique_ptr<ImageBuffer> image;
  ASSERT_TRUE(Vid_LoadImageBuffer(file, 1, FWRect(0, 0, 100, 50), &fit, image));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetRect(), FWRect(0, 50, 200, 150));  // 200 x 100, 50 down
  // Rows are counted from the image's own top, so they run from 0 to 99 although the rectangle
  // starts at 50.
  for (int y : {0, 50, 99}) {
    EXPECT_EQ(image->Row32(y)[0], 0xFFFF0000u);
    // The colours meet at column 100. Columns 97 and 103 lie just far enough from it that blending
    // across the seam does not reach them.
    EXPECT_EQ(image->Row32(y)[97], 0xFFFF0000u);  // source pixel 48
    EXPECT_EQ(image->Row32(y)[103], 0xFF0000FFu);  // source pixel 51
    EXPECT_EQ(image->Row32(y)[199], 0xFF0000FFu);
  }
}

TEST_F(ReaderTest, LoadImageBufferCropsWithZerosOutsideTheFrame) {
  TinyFormat::Frame frame(4 * 4);
  // The low byte is the pixel's index, row * 4 + column, so 0xFF000006 can only be row 1, column
  // 2.
  for (std::uint32_t i = 0; i < 16; ++i) frame[i] = 0xFF000000u | i;
  const Atlas::FS_Locator file = Tiny("grid.twd", TinyFormat::kTWDI, 4, 4, {frame});
  std::unique_ptr<ImageBuffer> image;
  // Columns 2..5 and rows -1..2: the crop hangs over the right and top edges.
  ASSERT_TRUE(Vid_LoadImageBuffer(file, 1, FWRect(2, -1, 6, 3), nullptr, image));
  ASSERT_EQ(image->GetRect(), FWRect(2, -1, 6, 3));
  // The first row here is frame row -1. Columns 4 and 5 do not exist in the frame, so the right
  // half stays zero.
  const std::uint32_t expected[4][4] = {{0, 0, 0, 0},
                                        {0xFF000002u, 0xFF000003u, 0, 0},
                                        {0xFF000006u, 0xFF000007u, 0, 0},
                                        {0xFF00000Au, 0xFF00000Bu, 0, 0}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image->Row32(y)[x], expected[y][x]) << x << "," << y;
}

TEST_F(ReaderTest, LoadImageBufferOfAnUnreadableFileAnswersFalseWithTheClearedImage) {
  const FWRect crop(0, 0, 8, 4);
  // Foreign content, no file, and a file cut after its header.
  const Atlas::FS_Locator cut = Tiny("cut.twd", TinyFormat::kTWDI, 8, 4, {});
  for (const Atlas::FS_Locator& bad : {Solid("junk.twd", "junk", 8, 4, 0xFFFFFFFFu), folder.Locator("none.twd"), cut}) {
    // A fresh pointer for each file, so a non-null image afterwards must come from this very call.
    std::unique_ptr<ImageBuffer> image;
    EXPECT_FALSE(Vid_LoadImageBuffer(bad, 1, crop, nullptr, image));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetRect(), crop);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(image->Row32(y)[x], 0u);
  }
  // An empty fit rectangle has no shape to fit into.
  const FWRect none;
  std::unique_ptr<ImageBuffer> image;
  // The file itself is readable, so the failure comes from the fit rectangle. Unlike an unreadable
  // file, this case leaves no image at all.
  EXPECT_FALSE(Vid_LoadImageBuffer(Solid("ok.twd", TinyFormat::kTWDI, 8, 4, 0), 1, crop, &none, image));
  EXPECT_EQ(image, nullptr);
}

TEST_F(ReaderTest, WritersDropAlphaOnRequestAndTakeOnly32BitImages) {
  ImageBuffer image(FWRect(0, 0, 3, 2), 32);
  // Alpha is the last argument but the top byte of the packed pixel, hence 0x04010203 below.
  image.Fill(FWColor::RGB(1, 2, 3, 4));
  Atlas::FS_Locator out = folder.Locator("out.twd");
  for (bool dropAlpha : {false, true}) {
    Vid_Output output(out, dropAlpha);
    output.WriteFrame(image, 0.0f);
    // The request shows in the depth handed to the engine. The tiny format stores the whole 32-bit
    // pixel either way, so the alpha byte 4 is read back in both passes.
    EXPECT_EQ(TinyFormat::TheJournal().beginWriteDepth, dropAlpha ? 24 : 32);
    TinyFormat::Frame pixels;
    const TinyFormat::Header header = TinyFormat::ReadBack(folder.Path("out.twd"), &pixels);
    EXPECT_EQ(header.width, 3u);
    EXPECT_EQ(header.height, 2u);
    EXPECT_EQ(pixels, TinyFormat::Filled(3, 2, 0x04010203u));
  }
  ImageBuffer grey(FWRect(0, 0, 3, 2), 8);
  Vid_Output output(out);
  // The refusal comes from WriteFrame, not from opening the output: the depth is known once an
  // image is handed over.
  EXPECT_THROW(output.WriteFrame(grey, 0.0f), Vid_ExceptionX);
}

TEST_F(ReaderTest, MergeMatteScalesBothAndTakesAlphaFromTheMatteLuminance) {
  // The alpha byte is 0 here, so an alpha of 255 in the result can only have come from the matte.
  const Atlas::FS_Locator colour = Solid("colour.twd", TinyFormat::kTWDI, 100, 100, 0x00123456u);
  TinyFormat::Frame matte(200 * 50, 0xFFFFFFFFu);  // white
  for (std::size_t x = 100; x < 200; ++x) matte[x] = 0xFF0000FFu;  // pure blue in the first row's right half
  const Atlas::FS_Locator mattes = Tiny("matte.twd", TinyFormat::kTWDI, 200, 50, {matte});
  Vid_MergeMatte(colour, mattes, folder.Locator("merged.twd"));
  TinyFormat::Frame pixels;
  const TinyFormat::Header header = TinyFormat::ReadBack(folder.Path("merged.twd"), &pixels);
  // The result takes the larger of the two widths and the larger of the two heights: 100 x 100 and
  // 200 x 50 give 200 x 100.
  ASSERT_EQ(header.width, 200u);
  ASSERT_EQ(header.height, 100u);
  EXPECT_EQ(pixels[0], 0xFF123456u);     // white: alpha 255, the colour kept
  // Blue contributes about 0.114 to luminance, and 0.114 * 255 is 29, or 0x1D. The matte is
  // already 200 wide and output row 0 falls exactly on matte row 0, so no white is mixed in.
  EXPECT_EQ(pixels[150], 0x1D123456u);   // pure blue: alpha 29
  EXPECT_EQ(pixels[99 * 200 + 150], 0xFF123456u);
}

TEST_F(ReaderTest, MergeMatteOfOnePixelWidthCopiesTheColumn) {
  const Atlas::FS_Locator colour =
      Tiny("column.twd", TinyFormat::kTWDI, 1, 3, {{0x00000000u, 0x00000040u, 0x00000080u}});
  // Both inputs are one pixel wide, so there is no horizontal span to interpolate over, and just
  // the height is scaled.
  const Atlas::FS_Locator matte = Solid("matte.twd", TinyFormat::kTWDI, 1, 5, 0xFFFFFFFFu);
  Vid_MergeMatte(colour, matte, folder.Locator("merged.twd"));
  TinyFormat::Frame pixels;
  const TinyFormat::Header header = TinyFormat::ReadBack(folder.Path("merged.twd"), &pixels);
  ASSERT_EQ(header.width, 1u);
  ASSERT_EQ(header.height, 5u);
  // First and last rows line up, so 3 rows over 5 advance by half a source row. Row 1 lies midway
  // between 0x00 and 0x40, giving 0x20, and row 3 between 0x40 and 0x80, giving 0x60.
  EXPECT_EQ(pixels, (TinyFormat::Frame{0xFF000000u, 0xFF000020u, 0xFF000040u, 0xFF000060u, 0xFF000080u}));
}

TEST_F(ReaderTest, MergeMatteWritesNothingWhenAnInputCannotBeRead) {
  const Atlas::FS_Locator colour = Solid("colour.twd", TinyFormat::kTWDI, 2, 2, 0);
  EXPECT_THROW(Vid_MergeMatte(colour, folder.Locator("none.twd"), folder.Locator("merged.twd")), Vid_ExceptionX);
  // A failed merge must not leave an empty or half-written result behind.
  EXPECT_FALSE(folder.Exists("merged.twd"));
}

// A one-channel image in memory.
class ChannelImage : public Vid_ChannelImage {
 public:
  // Samples start at -1, which no conversion here yields, so a sample the reader skipped shows up
  // in the comparison.
  ChannelImage(std::int32_t w, std::int32_t h) : w_(w), h_(h), pixels_(std::size_t(w * h), -1.0f) {}
  std::int32_t Width() const override { return w_; }
  std::int32_t Height() const override { return h_; }
  float* Pixels() override { return pixels_.data(); }
  // Counted in floats, one per pixel, whereas FloatImage below answers in bytes.
  std::ptrdiff_t RowStep() const override { return w_; }
  std::int32_t w_, h_;
  std::vector<float> pixels_;
};

// Hands back the red byte unscaled: 0xFF336699 gives 0x33 = 51, not 0.2.
class RedConverter : public Vid_ChannelConverter {
 public:
  float Convert(std::uint32_t pixel) const override { return float((pixel >> 16) & 0xFF); }
};

class RedChannelImage : public ChannelImage {
 public:
  using ChannelImage::ChannelImage;
  const Vid_ChannelConverter* Converter() const override { return &converter_; }
  // Held by value because Converter() hands out a pointer to it, which stays good as long as the
  // image lives.
  RedConverter converter_;
};

// Four floats per pixel in the order alpha, red, green, blue, in rows without padding.
class FloatImage : public Vid_RBuffer {
 public:
  FloatImage(std::int32_t w, std::int32_t h) : w_(w), h_(h), pixels_(std::size_t(w * h * 4), -1.0f) {}
  std::int32_t Width() const override { return w_; }
  std::int32_t Height() const override { return h_; }
  float* Pixels() override { return pixels_.data(); }
  // Four floats of four bytes make 16 bytes per pixel.
  std::ptrdiff_t RowStep() const override { return std::ptrdiff_t(w_) * 16; }
  std::int32_t w_, h_;
  std::vector<float> pixels_;
};

TEST_F(ReaderTest, WholeFramesReadIntoChannelFloatAndPixelImages) {
  const Atlas::FS_Locator file =
      Tiny("two.twd", TinyFormat::kTWDI, 2, 1, {{0xFF336699u, 0x80FF00FFu}, {0xFF000000u, 0xFF00FF00u}});
  Vid_Input input(file);
  ChannelImage green(2, 1);
  input.ReadFrameChannel(2, green);
  // Without a converter of its own the image receives green scaled to 0..1, so the opaque black
  // pixel gives 0 and the pure green one 1.
  EXPECT_EQ(green.pixels_, (std::vector<float>{0.0f, 1.0f}));
  RedChannelImage red(2, 1);
  input.ReadFrameChannel(1, red);
  EXPECT_EQ(red.pixels_, (std::vector<float>{51.0f, 255.0f}));
  FloatImage floats(2, 1);
  input.ReadFrameFloat(1, floats);
  // Pixel 1 starts at float 1 * 4 = 4, and its alpha byte 0x80 is 128.
  EXPECT_FLOAT_EQ(floats.pixels_[4], 128.0f / 255.0f);  // alpha first
  EXPECT_FLOAT_EQ(floats.pixels_[5], 1.0f);
  ImageBuffer image(FWRect(0, 0, 2, 1), 32);
  input.ReadFrame(1, image);
  EXPECT_EQ(image.Row32(0)[1], 0x80FF00FFu);
}

// Writes files 1, 2 and 5, each filled with its own number as the pixel value, so a read tells
// which file served it.
class SequenceReaderTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    std::filesystem::create_directories(folder.Path("seq"));
    for (std::uint32_t n : {1u, 2u, 5u}) Solid("seq/f" + std::to_string(n) + ".tga", TinyFormat::kMOOV, 2, 1, n);
  }
  std::unique_ptr<Vid_Input> Open() {
    // The locator is gone when this returns, while the tests go on using the reader.
    Vid_FileLocator source(folder.Locator("seq/f1.tga"), true);
    return source.OpenInput();
  }
  // The first pixel of reader frame n; 0xDEADBEEF when nothing was read.
  static std::uint32_t FirstPixel(Vid_Input& reader, std::int32_t n) {
    ImageBuffer image(FWRect(0, 0, 2, 1), 32);
    // No frame file holds this value, so finding it afterwards means the read left the image
    // untouched.
    image.Row32(0)[0] = 0xDEADBEEFu;
    reader.ReadFrame(n, image);
    return image.Row32(0)[0];
  }
};

TEST_F(SequenceReaderTest, FramesCountFromTheFirstFileAndGapsRepeatTheFrameBefore) {
  std::unique_ptr<Vid_Input> reader = Open();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->FrameCount(), 5);
  EXPECT_EQ(reader->Width(), 2);
  EXPECT_FALSE(reader->IsValid());
  // Pairs of the frame asked for and the pixel expected. Frames 3 and 4 fall in the gap and repeat
  // 2, while 0 and 9 lie outside and take the nearest end.
  const std::pair<std::int32_t, std::uint32_t> cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {0, 1}, {9, 5}};
  for (const auto& [n, pixel] : cases) EXPECT_EQ(FirstPixel(*reader, n), pixel) << n;
  EXPECT_EQ(TinyFormat::TheJournal().lastOpenFrame, 1);  // each file holds its frame as frame 1
}

TEST_F(SequenceReaderTest, EverySelectionOpensTheFileAnew) {
  std::unique_ptr<Vid_Input> reader = Open();
  // Engines made while opening are left out of the count. Asking for the same frame twice must
  // still make two.
  const std::int32_t before = TinyFormat::TheJournal().enginesCreated;
  FirstPixel(*reader, 2);
  FirstPixel(*reader, 2);
  EXPECT_EQ(TinyFormat::TheJournal().enginesCreated, before + 2);
  // Rewritten between the selections: the new content is read.
  Solid("seq/f2.tga", TinyFormat::kMOOV, 2, 1, 0x22);
  EXPECT_EQ(FirstPixel(*reader, 2), 0x22u);
}

TEST_F(SequenceReaderTest, AFrameFileGoneAfterTheScanReadsNothing) {
  std::unique_ptr<Vid_Input> reader = Open();
  auto* sequence = dynamic_cast<Vid_MInput*>(reader.get());
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(FirstPixel(*reader, 5), 5u);
  // The scan is over by now, so the reader still expects a file for frame 5 and finds out when it
  // opens it.
  std::filesystem::remove(folder.Path("seq/f5.tga"));
  EXPECT_EQ(FirstPixel(*reader, 5), 0xDEADBEEFu);
  // Frame 5 had been read successfully before, so this also shows that the earlier file's reader
  // is not kept.
  EXPECT_EQ(sequence->Current(), nullptr);
  // A file the sequence's engine no longer accepts reads nothing either.
  Solid("seq/f2.tga", "junk", 2, 1, 0);
  EXPECT_EQ(FirstPixel(*reader, 2), 0xDEADBEEFu);
  EXPECT_EQ(sequence->Current(), nullptr);
  EXPECT_EQ(reader->CacheImage(nullptr, 2), nullptr);
}

}  // namespace
