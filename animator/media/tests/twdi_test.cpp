// The suite's own image format: writing and reading back, its run-length
// packets, z-depth and dynamic frames, and the mended frame table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "animator/media/tests/allocation_limit.h"
#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_engine_img.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_twdi_runs.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace {

using namespace EngineTest;
using namespace VideoImage;


// A file of hand-made frames: each a header (with the given kind, bits and
// counts) and its data.
struct HandFrame {
  std::uint8_t bits, kind;
  std::int16_t width, height, colourCount;
  // Three bytes an entry in these tests: a colourCount of 4 comes with 12 bytes.
  std::vector<std::uint8_t> block;  // colour block
  std::vector<std::uint8_t> data;
  std::uint8_t compression = 0;
  std::uint8_t alphaBits = 0;
  float time = 0.0f;
};

// Lays out a 6-byte file header, then for each frame a 32-byte header, its colour block and its
// data. The count is passed separately from the frames so that a test can make the file claim more
// than it holds.
std::vector<std::uint8_t> HandFile(const std::vector<HandFrame>& frames, std::int32_t count) {
  std::vector<std::uint8_t> out;
  Put16(out, 5);
  Put32(out, std::uint32_t(count));
  for (const HandFrame& f : frames) {
    std::uint32_t time;
    // Copies the float's bit pattern; a plain conversion would turn 1.5 into 1.
    std::memcpy(&time, &f.time, 4);
    Put32(out, time);
    // Height goes before width, the reverse of their order in HandFrame.
    for (std::int16_t v : {std::int16_t(0), std::int16_t(0), f.height, f.width}) Put16(out, std::uint16_t(v));
    out.push_back(f.bits);
    out.push_back(f.kind);
    for (std::int16_t v : {std::int16_t(0), std::int16_t(0), f.height, f.width}) Put16(out, std::uint16_t(v));
    out.push_back(f.compression);
    out.push_back(f.alphaBits);
    // Covers the data alone; the colour block's length follows from colourCount.
    Put32(out, std::uint32_t(f.data.size()));
    Put16(out, std::uint16_t(f.colourCount));
    Put16(out, 0);
    out.insert(out.end(), f.block.begin(), f.block.end());
    out.insert(out.end(), f.data.begin(), f.data.end());
  }
  return out;
}

// A channel row of little-endian floats as literal packets of at most 128 bytes.
void PutChannelRow(std::vector<std::uint8_t>& out, const std::vector<float>& values) {
  std::vector<std::uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());  // little-endian host
  for (std::size_t at = 0; at < bytes.size(); at += 128) {
    const std::size_t n = std::min<std::size_t>(128, bytes.size() - at);
    // The control byte is the length less one: 3 floats make 12 bytes behind an 11, and a full
    // packet of 128 starts with 127. In these channel rows a non-negative control means literals,
    // unlike the packets in RunLengthPackets, where the high bit marks them.
    out.push_back(std::uint8_t(n - 1));
    out.insert(out.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n));
  }
}

// Every test in this fixture that touches the disk works on the one file picture.twd, so a later
// writer in the same test acts on what an earlier one left there.
class TWDI : public EngineTestBase {
 protected:
  // Writes one frame of words (or packed bytes at depths 1 and 8) through a
  // writing engine; `rows` of them.
  void WriteFrame(Vid_EngineIMG& engine, std::int32_t width, std::int32_t height, std::int32_t depth,
                  const std::vector<std::uint32_t>& pixels, std::int32_t rows, float time = 0.0f) {
    engine.BeginWrite(width, height, depth, time);
    // The step is in bytes. Packed rows share the whole vector evenly, padding included, so height
    // must not be 0; deeper frames take one 32-bit word a pixel.
    const std::ptrdiff_t step = depth <= 8 ? std::ptrdiff_t((pixels.size() * 4) / std::size_t(height))
                                           : std::ptrdiff_t(width) * 4;
    // May be fewer rows than the height given to BeginWrite, which is how a frame is ended early.
    engine.WriteRows(pixels.data(), rows, step);
    engine.EndWrite();
  }
  std::string Path() { return folder.Path("picture.twd"); }
  Atlas::FS_Locator File() { return folder.Locator("picture.twd"); }
};

TEST_F(TWDI, WordsWrittenAtEachDepthReadBack) {
  const std::vector<std::uint32_t> pixels = {0x00102030u, 0xFF405060u, 0x80FFFFFFu, 0xFF000000u,
                                             0x7F7F7F7Fu, 0x01020304u};
  struct Case {
    std::int32_t depth;
    std::uint32_t alphaMask;  // bits of alpha kept
  } cases[] = {{32, 0xFF000000u}, {24, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    {
      // The inner scope destroys the writer before the file is read back.
      Vid_EngineIMG writer(File(), kVid_Write);
      WriteFrame(writer, 3, 2, c.depth, pixels, 2);
    }
    const Picture back = ReadPicture(File());
    ASSERT_EQ(back.pixels.size(), pixels.size());
    // At depth 32 a word must return unchanged. At 24 its alpha is lost and comes back as 255, so
    // 0x00102030 returns as 0xFF102030.
    for (std::size_t i = 0; i < pixels.size(); ++i)
      EXPECT_EQ(back.pixels[i], (pixels[i] & (0x00FFFFFFu | c.alphaMask)) | (c.alphaMask ? 0 : 0xFF000000u)) << i;
    Vid_Input input(File());
    // Holds for the 24-bit file too: the reader reports 32 bits with 8 of alpha whichever depth
    // was written.
    EXPECT_EQ(input.Depth(), 32);
    EXPECT_EQ(input.AlphaDepth(), 8);
    EXPECT_EQ(input.FileTypeCode(), Atlas::MakeFourCC("IMAG"));
  }
}

TEST_F(TWDI, IndexedFramesUseTheirColourTable) {
  // Depth 1: two colours, black and the background; a row of 10 pixels takes 2 bytes.
  {
    Vid_EngineIMG writer(File(), kVid_Write);
    const std::uint8_t background[4] = {0x30, 0x20, 0x10, 0xFF};  // blue, green, red, alpha
    writer.SetBackgroundColor(background);
    std::vector<std::uint32_t> rows(2, 0);  // 8 bytes a row: 2 used
    auto* bytes = reinterpret_cast<std::uint8_t*>(rows.data());
    // Bits run from the highest down, and a set bit picks the background. A5 40 starts 1010 0101
    // 01, which gives the first ten expected pixels; the last six bits of the second byte are
    // padding.
    bytes[0] = 0xA5;
    bytes[1] = 0x40;
    // The second row starts at byte 4 because WriteRows below is given a step of 4.
    bytes[4] = 0xFF;
    bytes[5] = 0xC0;
    writer.BeginWrite(10, 2, 1, 0.0f);
    writer.WriteRows(rows.data(), 2, 4);
    writer.EndWrite();
  }
  const Picture back = ReadPicture(File());
  const std::uint32_t bg = 0xFF102030u, black = 0xFF000000u;
  const std::vector<std::uint32_t> expected = {bg, black, bg, black, black, bg, black, bg, black, bg,
                                               bg, bg,    bg, bg,    bg,    bg, bg,    bg, bg,    bg};
  EXPECT_EQ(back.pixels, expected);
  std::uint8_t read[4];
  Vid_Input(File()).GetBackgroundColor(read);
  EXPECT_EQ(read[0], 0x30);
  EXPECT_EQ(read[2], 0x10);
  EXPECT_EQ(read[3], 0);  // alpha reads as 0

  // Depth 8: the caller's table, entry 255 replaced by the background.
  {
    // This writer sets no background, so index 255 is expected to come out as opaque black.
    Vid_EngineIMG writer(File(), kVid_Write);
    const std::uint32_t table[3] = {0xFF112233u, 0xFF445566u, 0xFF778899u};
    writer.SetPalette(3, table);
    // On a little-endian host the word lies in memory as 01 02 FF 00, one index a pixel from the
    // left.
    std::uint32_t row = 0x00FF0201u;  // indices 1, 2, 255 (and 0)
    writer.BeginWrite(4, 1, 8, 0.0f);
    writer.WriteRows(&row, 1, 4);
    writer.EndWrite();
  }
  EXPECT_EQ(ReadPicture(File()).pixels,
            (std::vector<std::uint32_t>{0xFF445566u, 0xFF778899u, 0xFF000000u, 0xFF112233u}));
}

TEST_F(TWDI, RunLengthPackets) {
  struct Case {
    const char* what;
    std::int32_t unitBytes;
    std::vector<std::uint32_t> units;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint32_t> equal300(300, 7);
  // A repeat packet is the count less one and then the unit, at most 128 units: 300 = 128 + 128 +
  // 44 gives 127, 127 and 43. A literal packet adds 128 to that count, so four literals start with
  // 131. The last case checks that the encoder's empty starting state isn't mistaken for an
  // earlier zero.
  const Case cases[] = {
      {"300 equal units", 1, equal300, {127, 7, 127, 7, 43, 7}},
      {"two equal bytes between literals stay literals", 1, {1, 2, 2, 3}, {131, 1, 2, 2, 3}},
      {"two equal words repeat", 4, {0xA1B2C3D4u, 0xA1B2C3D4u}, {1, 0xA1, 0xB2, 0xC3, 0xD4}},
      {"a first zero starts the run", 1, {0, 0, 0}, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Atlas::Strm_MemoryStream stream;
    Vid_TWDIRunEncoder encoder;
    encoder.Start(stream, c.unitBytes, true);
    for (std::uint32_t unit : c.units) encoder.Put(unit);
    encoder.Finish();
    EXPECT_EQ(std::vector<std::uint8_t>(stream.Data(), stream.Data() + stream.Size()), c.bytes);
    EXPECT_EQ(encoder.BytesWritten(), c.bytes.size());
    // And back.
    stream.SetPosition(0);
    Vid_TWDIRunDecoder decoder;
    decoder.Start(stream, c.unitBytes, 1);
    for (std::uint32_t unit : c.units) EXPECT_EQ(decoder.Next(), unit);
  }
}

TEST_F(TWDI, FramesEndedEarlyAndAppendedFrames) {
  std::vector<std::uint32_t> pixels(4 * 10);
  // Larger products spill into the top byte, but the OR holds alpha at 255. That is why the 24-bit
  // frame further down can be compared with these same words.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | std::uint32_t(i * 1234567);
  {
    Vid_EngineIMG writer(File(), kVid_Write);
    WriteFrame(writer, 4, 10, 32, pixels, 5, 1.0f);  // 5 of 10 rows
  }
  {
    Vid_Input input(File());
    EXPECT_EQ(input.FrameCount(), 1);
    // The time of 1.0 given when writing doesn't show here: with a single frame there is no
    // interval to measure.
    EXPECT_EQ(input.FrameTime(), 0.0f);
    // The filler shows which rows the reader left alone; element 20 is the start of row 5 at 4
    // pixels a row.
    std::vector<std::uint32_t> rows(40, 0xDEADBEEFu);
    input.Open(0, 4);
    input.ReadRows(rows.data(), 10, 16);
    EXPECT_EQ(std::vector<std::uint32_t>(rows.begin(), rows.begin() + 20),
              std::vector<std::uint32_t>(pixels.begin(), pixels.begin() + 20));
    EXPECT_EQ(rows[20], 0xDEADBEEFu);  // only the 5 rows written are read
  }
  const std::vector<std::uint8_t> one = ReadBytes(Path());
  {
    Vid_EngineIMG writer(File(), kVid_Write);
    // Two frames through one engine: the second is appended, whereas a new writer on the same path
    // starts the file afresh, as the `single` engine below relies on.
    WriteFrame(writer, 4, 10, 32, pixels, 10, 1.0f);
    WriteFrame(writer, 4, 10, 24, pixels, 10, 1.5f);
  }
  const std::vector<std::uint8_t> two = ReadBytes(Path());
  Vid_Input input(File());
  EXPECT_EQ(input.FrameCount(), 2);
  // The interval between the stored times, 1.5 - 1.0.
  EXPECT_FLOAT_EQ(input.FrameTime(), 0.5f);
  EXPECT_EQ(ReadPicture(File(), 2).pixels, pixels);  // written at 24 bits: alpha 255 anyway
  // The second frame left the first frame's bytes as they were.
  Vid_EngineIMG single(File(), kVid_Write);
  WriteFrame(single, 4, 10, 32, pixels, 10, 1.0f);
  const std::vector<std::uint8_t> first = ReadBytes(Path());
  ASSERT_GT(two.size(), first.size());
  // Skips the 6-byte file header, whose frame count rightly differs between the two files.
  // Everything after it in the one-frame file must also open the two-frame file.
  EXPECT_TRUE(std::equal(first.begin() + 6, first.end(), two.begin() + 6));
  // The low byte of the big-endian count held in bytes 2 to 5.
  EXPECT_EQ(two[5], 2);
}

TEST_F(TWDI, DepthsItCannotWriteAreRefusedBeforeAnythingIsWritten) {
  for (std::int32_t depth : {0, 2, 4, 16, 40}) {
    Vid_EngineIMG writer(File(), kVid_Write);
    EXPECT_THROW(writer.BeginWrite(4, 4, depth, 0.0f), Vid_ExceptionX) << depth;
  }
  // Neither constructing the writer nor the refused BeginWrite may create the file.
  EXPECT_FALSE(folder.Exists("picture.twd"));
}

TEST_F(TWDI, ZDepthFrames) {
  const float inf = std::numeric_limits<float>::infinity();
  const float depths[] = {2.0f, 4.0f, inf, 3.0f};
  std::vector<std::uint32_t> words(4);
  std::memcpy(words.data(), depths, 16);
  Vid_EngineIMG writer(File(), kVid_Write);
  // The mode reaches beyond this engine: further down it changes what ReadPicture gets from a
  // reader of its own. It therefore has to be off before the shaded picture is read, and off again
  // at the end so that later tests don't inherit it.
  writer.EnableOption();
  WriteFrame(writer, 4, 1, 32, words, 1);
  writer.DisableOption();
  // The range is found from the finite depths: 2 is white, 4 black.
  Vid_Input input(File());
  FWString* none = nullptr;
  (void)none;
  const Picture shown = ReadPicture(File());
  // Nearer is lighter: 3 lies halfway between 2 and 4, and 0.5 * 255 is cut to 127, or 0x7F. The
  // infinite depth is left out of the range and becomes fully transparent black.
  EXPECT_EQ(shown.pixels, (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFF000000u, 0u, 0xFF7F7F7Fu}));
  std::vector<float> floats(16, -1.0f);
  input.Open(1, 4);
  input.ReadRowsFloat(floats.data(), 1, 64);
  EXPECT_EQ(std::vector<float>(floats.begin(), floats.begin() + 4), (std::vector<float>{1, 1, 1, 1}));
  // Floats 8 to 11 are the third pixel, the infinite one.
  EXPECT_EQ(std::vector<float>(floats.begin() + 8, floats.begin() + 12), (std::vector<float>{0, 0, 0, 0}));
  // With the z-depth mode on the stored words come back as they are.
  writer.EnableOption();
  EXPECT_EQ(ReadPicture(File()).pixels, words);
  writer.DisableOption();
}

TEST_F(TWDI, DynamicFramesOpenAndKeepTheirFloats) {
  const std::vector<float> alpha = {1.0f, 0.5f, 0.0f}, red = {2.5f, 0.25f, -1.0f}, green = {0.0f, 1.0f, 100.0f},
                           blue = {0.125f, 0.75f, 0.5f};
  HandFrame frame{32, 3, 3, 1, 4, std::vector<std::uint8_t>(12, 0), {}};
  // A dynamic row holds its channels one after another, alpha first, so this order matters. Here
  // each is a single packet of 12 bytes.
  for (const auto* channel : {&alpha, &red, &green, &blue}) PutChannelRow(frame.data, *channel);
  WriteBytes(Path(), HandFile({frame}, 1));

  Vid_Input input(File());  // the probe accepts dynamic frames
  EXPECT_TRUE(input.IsDynamic());
  std::vector<float> floats(12, -7.0f);
  input.Open(1, 3);
  input.ReadRowsFloat(floats.data(), 1, 48);
  for (std::size_t x = 0; x < 3; ++x) {
    // The floats must come through exactly, including 2.5, -1 and 100, which lie outside 0 to 1.
    EXPECT_EQ(floats[x * 4], alpha[x]);
    EXPECT_EQ(floats[x * 4 + 1], red[x]);
    EXPECT_EQ(floats[x * 4 + 2], green[x]);
    EXPECT_EQ(floats[x * 4 + 3], blue[x]);
  }
  // Word rows saturate instead of wrapping.
  EXPECT_EQ(ReadPicture(File()).pixels, (std::vector<std::uint32_t>{0xFFFF001Fu, 0x7F3FFFBFu, 0x0000FF7Fu}));
}

TEST_F(TWDI, ChannelRowRepeatsAndRowsPastTheirEnd) {
  std::vector<std::uint8_t> data;
  for (int channel = 0; channel < 4; ++channel) {
    // A negative control repeats the next byte 1 - n times, so -127 stands for 128 bytes. The row
    // has 33 * 4 = 132, which leaves 4, and the 129 asked for by -128 can't fit.
    data.push_back(std::uint8_t(-127));  // 128 bytes of 0x00 ...
    data.push_back(0);
    data.push_back(std::uint8_t(-128));  // ... no: 129 more would pass the row's 132 bytes
    data.push_back(0);
  }
  HandFrame frame{32, 3, 33, 1, 4, std::vector<std::uint8_t>(12, 0), data};
  WriteBytes(Path(), HandFile({frame}, 1));
  Vid_Input input(File());
  std::vector<float> floats(33 * 4);
  input.Open(1, 33);
  // Opening the frame succeeds; the bad packet is met when the row is decoded.
  EXPECT_THROW(input.ReadRowsFloat(floats.data(), 1, 33 * 16), Vid_ParsingX);
}

TEST_F(TWDI, AHeaderCountTheFileDoesNotHoldCostsNothing) {
  // Two 24-bit pixels take the 6 data bytes, and the one colour takes the 3 bytes of the block.
  HandFrame frame{24, 0, 2, 1, 1, {1, 2, 3}, {0, 0, 0, 0, 0, 0}};
  WriteBytes(Path(), HandFile({frame, frame}, 0x7FFFFFFF));
  // Set before the file is opened, so that a frame table sized from the claimed 0x7FFFFFFF frames
  // would exceed the limit. The table has to follow the frames actually found.
  AllocationLimitScope limit(64u << 20);
  Vid_Input input(File());
  EXPECT_EQ(input.FrameCount(), 0x7FFFFFFF);
  EXPECT_EQ(ReadPicture(File(), 2).pixels, (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u}));
  std::uint32_t row[2];
  // The file ends after frame 2, so frame 3 is refused although the reported count includes it.
  EXPECT_THROW(input.Open(3, 2), Vid_ParsingX);
  EXPECT_THROW(input.Open(1000000, 2), Vid_ParsingX);
  // A refused Open must leave the input usable: frame 1 still opens and decodes.
  input.Open(1, 2);
  input.ReadRows(row, 1, 8);
  EXPECT_EQ(row[0], 0xFF000000u);
}

}  // namespace
