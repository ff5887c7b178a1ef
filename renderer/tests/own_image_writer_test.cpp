// The own image format: frame layout at every depth, the pixel conversions,
// appending frames, failed and torn frames, new jobs and field rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/byte_order.h"
#include "output_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t P(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return PixelWord(a, r, g, b); }

// A picture whose pixels all differ: (x + 10 y) in every channel, opaque.
Picture Ramp(std::int32_t w, std::int32_t h, std::uint8_t base = 0) {
  Picture p(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      // Pixels differ only while w is at most 10 and the sum stays below 256, beyond which it
      // wraps. Ramp(5, 3, 20) runs from 20 to 64 - 20 = 44, so frames of different bases can be
      // told apart.
      const auto v = static_cast<std::uint8_t>(base + x + 10 * y);
      p.At(x, y) = P(255, v, v, v);
    }
  return p;
}

class OwnImageWriterTest : public FrameOutputTest {
 protected:
  // The name is appended without a separator, so Scratch() has to end with one.
  std::string Path(const char* name = "out.img") { return Scratch() + name; }
};

// Checks the bytes at fixed offsets first, so that a mistake shared by writer and reader cannot
// hide, and only then decodes the frame. The frame starts at byte 6: time at 6, rectangle at 10
// and again at 20, compression at 28, data length at 30, colour count at 34, background index at
// 36 and the colour block at 38.
TEST_F(OwnImageWriterTest, AFrameOfANewFile) {
  SetBackground(10, 20, 30);
  gRenderScene.camera.time = 2.5;
  Picture picture(4, 2, P(255, 1, 2, 3));
  picture.At(3, 1) = P(128, 9, 8, 7);
  ASSERT_TRUE(WriteFrame(Path(), picture));
  const Bytes b = ReadBytes(Path());
  // The checks below index up to byte 40, so a shorter file has to stop the test here.
  ASSERT_GE(b.size(), 41u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{0x00, 0x05, 0x00, 0x00, 0x00, 0x01}));
  EXPECT_EQ(Atlas::LoadBE32(&b[6]), std::bit_cast<std::uint32_t>(2.5f));
  const Bytes rect = {0, 0, 0, 0, 0, 2, 0, 4};
  EXPECT_EQ(Bytes(b.begin() + 10, b.begin() + 18), rect);
  EXPECT_EQ(b[18], 24);  // 32 bits are written as 24 ...
  EXPECT_EQ(b[19], 0);
  EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 28), rect);
  EXPECT_EQ(b[28], 1);
  EXPECT_EQ(b[29], 8);  // ... with 8 alpha bits
  EXPECT_EQ(Bytes(b.begin() + 34, b.begin() + 41), (Bytes{0, 1, 0, 0, 10, 20, 30}));
  // 6 bytes of file header, 28 of frame header up to and including the length, then 7 for the
  // colour count, the background index and a single colour of 3 bytes. The stored length covers
  // the pixel data alone.
  EXPECT_EQ(b.size(), 6 + 28 + 7 + Atlas::LoadBE32(&b[30]));
  const OwnImageFile f = ReadOwnImage(b);
  ASSERT_EQ(f.frames.size(), 1u);
  ASSERT_TRUE(f.frames[0].whole);
  EXPECT_EQ(f.frames[0].values, picture.pixels);  // alpha kept
}

TEST_F(OwnImageWriterTest, EveryDepth) {
  SetBackground(10, 20, 30);
  const std::int32_t grey = gRenderScene.background.grey;
  // Opaque black, opaque white, an empty pixel, half-covered red.
  Picture picture(4, 1);
  picture.pixels = {P(255, 0, 0, 0), P(255, 255, 255, 255), 0, P(128, 200, 0, 0)};
  // Expected results for the same four pixels at each depth. At 8 bits a value is 255 minus the
  // grey, and half-covered red blends its own grey, (200 * 19595) >> 16 = 59, with the
  // background's: a background grey of 18 would give (18 * 128 + 59 * 128) >> 8 = 38 and so 217.
  // At 24 bits its red is (200 * 128 + 10 * 128) >> 8 = 105, green 10 and blue 15. At 32 bits
  // nothing is blended.
  struct Case {
    std::int32_t bits;
    std::uint8_t storedBits, kind, alphaBits;
    std::uint16_t colours, background;
    std::vector<std::uint32_t> values;
  } cases[] = {
      {1, 1, 1, 0, 2, 1, {0x80 | 0x0F}},  // black set, 4 unused bits set (background not white)
      {8, 8, 1, 0, 256, static_cast<std::uint16_t>(255 - grey),
       {255, 0, static_cast<std::uint32_t>(255 - grey),
        static_cast<std::uint32_t>(255 - ((grey * 256 + 128 * ((200 * 19595) >> 16) - grey * 128) >> 8))}},
      {24, 24, 0, 0, 1, 0,
       {P(255, 0, 0, 0), P(255, 255, 255, 255), P(255, 10, 20, 30),
        P(255, (200 * 128 + 10 * 128) >> 8, (20 * 128) >> 8, (30 * 128) >> 8)}},
      {32, 24, 0, 8, 1, 0, picture.pixels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    SetFrame(4, 1, c.bits);
    // One file per depth keeps a frame from being appended to the previous case's file, and lets
    // the 8-bit file be read again after the loop.
    const std::string path = Path(("depth" + std::to_string(c.bits)).c_str());
    ASSERT_TRUE(WriteFrame(path, picture));
    const OwnImageFile f = ReadOwnImageFile(path);
    ASSERT_EQ(f.frames.size(), 1u);
    const OwnImageFrame& fr = f.frames[0];
    EXPECT_TRUE(fr.whole);
    EXPECT_EQ(fr.bits, c.storedBits);
    EXPECT_EQ(fr.kind, c.kind);
    EXPECT_EQ(fr.alphaBits, c.alphaBits);
    EXPECT_EQ(fr.colours, c.colours);
    EXPECT_EQ(fr.background, c.background);
    EXPECT_EQ(fr.values, c.values);
  }
  // The grey table runs from white to black.
  const OwnImageFile grey8 = ReadOwnImageFile(Path("depth8"));
  // Entry 0 is white and the last entry black, which is why the 8-bit values above are inverted
  // greys.
  EXPECT_EQ(Bytes(grey8.frames[0].colourBlock.begin(), grey8.frames[0].colourBlock.begin() + 3), (Bytes{255, 255, 255}));
  EXPECT_EQ(Bytes(grey8.frames[0].colourBlock.end() - 3, grey8.frames[0].colourBlock.end()), (Bytes{0, 0, 0}));
}

TEST_F(OwnImageWriterTest, SixteenBitPixelsAreDitheredFiveBitChannels) {
  SetFrame(3, 1, 16);
  Picture picture(3, 1);
  picture.pixels = {P(255, 0, 0, 0), P(255, 255, 255, 255), P(255, 100, 100, 100)};
  ASSERT_TRUE(WriteFrame(Path(), picture));
  const OwnImageFile f = ReadOwnImageFile(Path());
  ASSERT_EQ(f.frames.size(), 1u);
  EXPECT_EQ(f.frames[0].bits, 16);
  const std::vector<std::uint32_t>& v = f.frames[0].values;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], 0u);
  // Black and white must come out exact, so the dither may not push a channel past either end of
  // its range.
  EXPECT_EQ(v[1], 0x7FFFu);
  // 100 + n - 4 for n of 0 to 7 lies between 96 and 103: 5-bit 12.
  EXPECT_EQ(v[2], (12u << 10) | (12u << 5) | 12u);
}

TEST_F(OwnImageWriterTest, RowsOfABandWithoutContent) {
  SetBackground(10, 20, 30);
  const std::uint32_t grey = static_cast<std::uint32_t>(gRenderScene.background.grey);
  struct Case {
    std::int32_t bits;
    std::uint32_t value;
  } cases[] = {{8, 255 - grey}, {24, P(255, 10, 20, 30)}, {32, 0}};
  for (const Case& c : cases) {
    SetFrame(3, 2, c.bits);
    const std::string path = Path(("empty" + std::to_string(c.bits)).c_str());
    // The picture itself is opaque 1, 1, 1, so a writer that used its pixels instead of the
    // background would be noticed. At 32 bits the rows are empty pixels, not background colour.
    ASSERT_TRUE(WriteFrame(path, Picture(3, 2, P(255, 1, 1, 1)), 0, false));
    const OwnImageFile f = ReadOwnImageFile(path);
    ASSERT_EQ(f.frames.size(), 1u);
    EXPECT_EQ(f.frames[0].values, std::vector<std::uint32_t>(6, c.value)) << c.bits;
  }
}

TEST_F(OwnImageWriterTest, OneBitRowsStartNewBytes) {
  SetFrame(10, 2, 1);
  Picture picture(10, 2, P(255, 255, 255, 255));
  picture.At(9, 0) = P(255, 0, 0, 0);
  picture.At(0, 1) = P(255, 0, 0, 0);
  for (bool whiteBackground : {false, true}) {
    SetBackground(whiteBackground ? 255 : 0, whiteBackground ? 255 : 0, whiteBackground ? 255 : 0);
    const std::string path = Path(whiteBackground ? "white.img" : "black.img");
    ASSERT_TRUE(WriteFrame(path, picture));
    const OwnImageFile f = ReadOwnImageFile(path);
    ASSERT_EQ(f.frames.size(), 1u);
    // Ten pixels take two bytes a row and leave 6 unused bits, 0x3F, which are set unless the
    // background is white. Pixel 9 of row 0 is bit 0x40 of the second byte; pixel 0 of row 1 is
    // 0x80 of a new byte, where unpadded rows would have put it right after pixel 9.
    const std::uint32_t unused = whiteBackground ? 0 : 0x3F;
    EXPECT_EQ(f.frames[0].values, (std::vector<std::uint32_t>{0, 0x40 | unused, 0x80, unused}));
  }
}

TEST_F(OwnImageWriterTest, ADepthImageKeepsItsDepthRange) {
  gRenderScene.DepthOutput = true;
  SetFrame(2, 1, 0);
  gRenderScene.RenderKind = 4;
  Picture picture(2, 1);
  picture.pixels = {std::bit_cast<std::uint32_t>(1.5f), std::bit_cast<std::uint32_t>(7.25f)};
  // The frame is opened, filled and closed step by step because the depth range has to be set
  // after the band and before Close, which WriteFrame leaves no room for.
  UFFileRec* file = Open(Path());
  Band(file, picture, 0, 1);
  gOutput.DepthMin = 1.5f;  // as the z-buffer conversion leaves them
  gOutput.DepthMax = 7.25f;
  ASSERT_TRUE(Close(file));
  const OwnImageFile f = ReadOwnImageFile(Path());
  ASSERT_EQ(f.frames.size(), 1u);
  const OwnImageFrame& fr = f.frames[0];
  EXPECT_EQ(fr.bits, 32);
  EXPECT_EQ(fr.kind, 2);
  EXPECT_EQ(fr.alphaBits, 0);
  // The colour block is reused for three big-endian floats. The reader takes 3 bytes per colour,
  // so 12 bytes mean a stored colour count of 4.
  ASSERT_EQ(fr.colourBlock.size(), 12u);
  EXPECT_EQ(Atlas::LoadBE32(&fr.colourBlock[0]), 0u);  // infinity is written as 0
  EXPECT_EQ(Atlas::LoadBE32(&fr.colourBlock[4]), std::bit_cast<std::uint32_t>(1.5f));
  EXPECT_EQ(Atlas::LoadBE32(&fr.colourBlock[8]), std::bit_cast<std::uint32_t>(7.25f));
  // Depths are held as the bit patterns of floats on both sides, so the comparison is exact.
  EXPECT_EQ(fr.values, picture.pixels);
}

TEST_F(OwnImageWriterTest, FramesOfAJobAreAppended) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteFrame(Path(), Ramp(5, 3, static_cast<std::uint8_t>(i)), 2));
  const Bytes b = ReadBytes(Path());
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{0x00, 0x05, 0x00, 0x00, 0x00, 0x03}));
  const OwnImageFile f = ReadOwnImage(b);
  ASSERT_EQ(f.frames.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.frames[std::size_t(i)].values, Ramp(5, 3, static_cast<std::uint8_t>(i)).pixels);
  // No bytes may remain behind the last frame.
  EXPECT_EQ(f.end, f.size);
  EXPECT_EQ(gOutput.FramesInFile, 3u);
}

// Host callback that raises the abort request, standing in for a user who cancels during a render.
void CancelNow() { HostRecordSet32(kHRAbortRequest, 1); }

TEST_F(OwnImageWriterTest, ACancelledFrameLeavesTheFileAsItWas) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteFrame(Path(), Ramp(5, 3, static_cast<std::uint8_t>(i))));
  const Bytes before = ReadBytes(Path());
  // Large enough for the appended data to reach the file before the cancel.
  SetFrame(700, 400, 32);
  Picture noisy(700, 400);
  // The multiplier is odd, so the products stay distinct when cut to 32 bits and no two pixels are
  // equal. With no runs to shorten, the first 300 rows hold 700 * 300 * 4 = 840000 bytes of
  // pixels.
  for (std::size_t i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
  UFFileRec* file = Open(Path());
  Band(file, noisy, 0, 300);
  // Shows that part of the new frame is already in the file; without this, the final comparison
  // could pass merely because nothing had been written.
  EXPECT_GT(std::filesystem::file_size(Path()), before.size());
  // Installed only after 300 rows, so the cancel cannot come before the frame is partly written.
  SetHostCallbacks(CancelNow, nullptr);
  HostRecordSet32(kHRProgressTick, 1);
  Band(file, noisy, 300, 400);
  SetHostCallbacks(nullptr, nullptr);
  EXPECT_FALSE(Close(file));
  // Comparing every byte covers the frame count in the file header as well as the length.
  EXPECT_EQ(ReadBytes(Path()), before);
}

TEST_F(OwnImageWriterTest, AFailedFirstFrameLeavesTheOldFile) {
  WriteBytes(Path(), {'o', 'l', 'd'});
  UFFileRec* file = Open(Path());
  Picture picture = Ramp(4, 2);
  Band(file, picture, 0, 2);
  // The band is complete, so the abort flag alone has to make Close discard the frame.
  UESetAborted(true);
  Close(file);
  EXPECT_EQ(ReadBytes(Path()), (Bytes{'o', 'l', 'd'}));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(Scratch())) left.push_back(e.path().filename().string());
  // Counting the entries also rules out a temporary file left beside the old one.
  EXPECT_EQ(left.size(), 2u);  // the old file and the home folder
}

TEST_F(OwnImageWriterTest, AnAppendGoesAfterTheLastWholeFrame) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteFrame(Path(), Ramp(5, 3, static_cast<std::uint8_t>(i))));
  // A frame torn off by a renderer that died while writing it: header and
  // part of its pixels after the three counted frames.
  Bytes torn = ReadBytes(Path());
  const std::size_t whole = torn.size();
  // Skips the 6-byte file header and copies the start of frame 0. The count in the header stays 3,
  // so these bytes belong to no counted frame.
  const Bytes firstFrame(torn.begin() + 6, torn.begin() + 6 + 20);
  torn.insert(torn.end(), firstFrame.begin(), firstFrame.end());
  WriteBytes(Path(), torn);
  ASSERT_TRUE(WriteFrame(Path(), Ramp(5, 3, 9)));
  const OwnImageFile f = ReadOwnImageFile(Path());
  EXPECT_EQ(f.count, 4u);
  ASSERT_EQ(f.frames.size(), 4u);
  // The new frame has to start where the torn bytes did, not behind them; otherwise a reader that
  // steps by lengths would run into the fragment.
  EXPECT_EQ(f.frames[3].offset, static_cast<std::int64_t>(whole));
  EXPECT_EQ(f.frames[3].values, Ramp(5, 3, 9).pixels);
  EXPECT_EQ(f.end, f.size);
}

TEST_F(OwnImageWriterTest, ANewJobReplacesTheFileOfAnEarlierJob) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteFrame(Path(), Ramp(5, 3, static_cast<std::uint8_t>(i))));
  // Without a new job the next two frames would be appended to the three already there, as in the
  // tests above.
  NewJob();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(WriteFrame(Path(), Ramp(5, 3, static_cast<std::uint8_t>(20 + i))));
  const OwnImageFile f = ReadOwnImageFile(Path());
  EXPECT_EQ(f.count, 2u);
  ASSERT_EQ(f.frames.size(), 2u);
  EXPECT_EQ(f.frames[0].values, Ramp(5, 3, 20).pixels);
  EXPECT_EQ(f.end, f.size);
}

TEST_F(OwnImageWriterTest, AFileOfAnotherKindIsReplaced) {
  ASSERT_TRUE(WriteFrame(Path(), Ramp(5, 3)));
  Bytes other = ReadBytes(Path());
  // Byte 1 is the low byte of the big-endian code, so 5 becomes 4. No new job is started here,
  // which leaves the code as the only reason to replace the file.
  other[1] = 4;  // another format code
  WriteBytes(Path(), other);
  ASSERT_TRUE(WriteFrame(Path(), Ramp(5, 3, 1)));
  const OwnImageFile f = ReadOwnImageFile(Path());
  EXPECT_EQ(f.code, 5);
  // An append would have made this 2.
  EXPECT_EQ(f.count, 1u);
  ASSERT_EQ(f.frames.size(), 1u);
  EXPECT_EQ(f.frames[0].values, Ramp(5, 3, 1).pixels);
}

// Renders two fields with different ramps, so that each row of the result shows which field it
// came from. The first field may only leave a temporary file in the home folder; the second merges
// with it, writes the frame and removes the temporary.
TEST_F(OwnImageWriterTest, FieldsAreWrittenOnceBothAreRendered) {
  for (bool oddFirst : {false, true}) {
    SCOPED_TRACE(oddFirst);
    NewJob();
    FrameOptions& o = gRenderScene.options;
    SetFrame(3, 4, 24);
    o.fieldsRendered = true;
    o.oddFieldFirst = oddFirst;
    const std::string path = Path(oddFirst ? "odd.img" : "even.img");
    // Each field renders the whole frame; only its own rows are kept.
    o.secondField = false;
    ASSERT_TRUE(WriteFrame(path, Ramp(3, 4, 0), 3));
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(Exists(Home() + "Field.temp"));
    o.secondField = true;
    ASSERT_TRUE(WriteFrame(path, Ramp(3, 4, 100), 3));
    EXPECT_FALSE(Exists(Home() + "Field.temp"));
    const OwnImageFile f = ReadOwnImageFile(path);
    ASSERT_EQ(f.frames.size(), 1u);
    Picture want = Ramp(3, 4, 100);
    // The first field supplies rows 1 and 3 when odd rows come first, otherwise rows 0 and 2. Down
    // column 0 that gives 100, 10, 120, 30 for odd first and 0, 110, 20, 130 for even first.
    for (std::int32_t y = oddFirst ? 1 : 0; y < 4; y += 2)
      for (std::int32_t x = 0; x < 3; ++x) want.At(x, y) = Ramp(3, 4, 0).At(x, y);
    EXPECT_EQ(f.frames[0].values, want.pixels);
  }
}

TEST_F(OwnImageWriterTest, PixelConversions) {
  const std::uint32_t background = P(255, 10, 20, 30);
  std::vector<std::uint32_t> row = {P(255, 1, 2, 3), 0, P(128, 200, 100, 50), P(128, 200, 100, 50)};
  // The row is converted in place: opaque pixels stay, an empty one becomes the background and the
  // half-covered ones blend to 105, 60, 40.
  StripAlpha(reinterpret_cast<unsigned char*>(row.data()), background, 4);
  const std::uint32_t mid = P(255, (200 * 128 + 10 * 128) >> 8, (100 * 128 + 20 * 128) >> 8, (50 * 128 + 30 * 128) >> 8);
  EXPECT_EQ(row, (std::vector<std::uint32_t>{P(255, 1, 2, 3), background, mid, mid}));

  std::vector<std::uint32_t> depths = {std::bit_cast<std::uint32_t>(0.5f), std::bit_cast<std::uint32_t>(10.0f),
                                       std::bit_cast<std::uint32_t>(2.0f), std::bit_cast<std::uint32_t>(6.0f)};
  // Near is white and far is black. 0.5 and 10 lie outside the range 2 to 6 and must be clamped to
  // its ends rather than wrap around.
  DepthRowToGrey(reinterpret_cast<unsigned char*>(depths.data()), 4, 2.0f, 6.0f);
  EXPECT_EQ(depths, (std::vector<std::uint32_t>{P(255, 255, 255, 255), P(255, 0, 0, 0), P(255, 255, 255, 255),
                                                P(255, 0, 0, 0)}));
  std::vector<std::uint32_t> middle = {std::bit_cast<std::uint32_t>(4.0f)};
  DepthRowToGrey(reinterpret_cast<unsigned char*>(middle.data()), 1, 2.0f, 6.0f);
  EXPECT_EQ(middle[0], P(255, 128, 128, 128));  // 255 - floor(255.99 / 4 x 2)

  // The first byte is the alpha. With it at 0 the three nines must not influence the result.
  const unsigned char grey50[4] = {0, 9, 9, 9};
  EXPECT_EQ(GreyOf(grey50, 77), 77);  // an empty pixel is the background grey
}

}  // namespace
