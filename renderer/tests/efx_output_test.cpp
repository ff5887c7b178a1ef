// EFX files and their channel fills: golden bytes of the file, the ramp
// packets of position rows, appending jobs, and the fills' arithmetic.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "base/byte_order.h"
#include "output_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EFXChannels.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFileInternal.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The left side is taken by value and grows in place, so a chain of + lays the fields down in
// reading order, which is how the golden bytes are built.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The casts keep the low eight bits of each shift, so the low byte comes first whatever the host's
// byte order: Le32(0x56) gives 56 00 00 00.
Bytes Le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
Bytes Le64(std::uint64_t v) { return Le32(std::uint32_t(v)) + Le32(std::uint32_t(v >> 32)); }
Bytes F64(double d) { return Le64(std::bit_cast<std::uint64_t>(d)); }
Bytes F32(float f) { return Le32(std::bit_cast<std::uint32_t>(f)); }

class EfxOutputTest : public FrameOutputTest {
 protected:
  // The base fixture runs first, since these settings go on top of what it leaves. Duration 1/25
  // and aspect 1.5 come back in the golden header as the doubles 25.0 and 1.5, so a change here
  // changes the bytes expected there.
  void SetUp() override {
    FrameOutputTest::SetUp();
    gJob.effect.formatCode = 0;
    gJob.effect.overlay = false;
    gJob.frameCount = 1;
    gRenderScene.camera.duration = 1.0 / 25;
    gRenderScene.camera.projection.aspect = 1.5;
  }
  std::string Path(const std::string& name = "out.efx") { return Scratch() + name; }
  static void SetEfx(std::int32_t type, std::int32_t width, std::int32_t height) {
    SetFrame(width, height, 32);
    gRenderScene.options.effectOutputFrame = true;
    gJob.effect.formatCode = static_cast<std::uint32_t>(type);
  }
  // Writes a 64 x 16 frame of varied rows while no file may grow past `bytes`,
  // as on a disk that fills.
  bool WriteNoisyFrameOnAFullDisk(const std::string& path, rlim_t bytes) {
    Picture noisy(64, 16);
    // The factor 37 is odd, so red steps through all 256 values before it repeats and neighbours
    // always differ. Even colour would shrink to short runs and might fit under the limit.
    for (std::size_t i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] = PixelWord(255, std::uint8_t(i * 37), 0, 0);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default a write past the limit raises SIGXFSZ, which ends the process. Ignored, the write
    // fails with an error instead, which is what the writer has to handle, so this must come
    // before the limit drops.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the soft one
    // again afterwards.
    limit.rlim_cur = bytes;
    const bool limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    EXPECT_TRUE(limited) << "no file size limit";
    const bool written = limited && WriteFrame(path, noisy);
    // The limit goes back before the signal does, so no write can meet the low limit with the
    // default action in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // A limit that could not be set also returns true, so a caller expecting false fails rather
    // than passing without having tried a full disk.
    return written || !limited;
  }
};

TEST_F(EfxOutputTest, AOneFrameFileAsGoldenBytes) {
  SetEfx(0, 3, 1);  // two columns are written
  Picture picture(3, 1);
  // Only the alphas 10 and 200 reach the file: the width of 3 is cut to an even 2, and the 255 in
  // the third column must not show up.
  picture.pixels = {PixelWord(10, 0, 0, 0), PixelWord(200, 0, 0, 0), PixelWord(255, 0, 0, 0)};
  ASSERT_TRUE(WriteFrame(Path(), picture)) << ErrorId();
  // The fields add up to 64 bytes, which is where the frame table starts.
  const Bytes header = Le32(1) + Le32(1) + Le64(64) + Le32(48) + Le32(2) + Le32(1) + Le32(0) + Le64(0) + Le64(0) +
                       F64(25.0) + F64(1.5);
  // One entry of 16 bytes: the frame's offset, 64 + 16 = 80, and its length, 24 of frame header, 8
  // for one row offset, 56 of channel list and 3 of row data, 91 in all.
  const Bytes table = Le64(80) + Le64(24 + 8 + 56 + 3);
  // The row offset counts from the start of the frame, not of the file: 24 + 8 + 56 = 88. The 44
  // zero bytes are the eleven slots after the first, four bytes each, all absent.
  const Bytes frame = Le32(2) + Le32(1) + Le32(0) + Le32(0) + Le32(2) + Le32(1) + Le64(24 + 8 + 56) + Le32(0) +
                      Le32(12) + Le32(1) + Bytes(44, 0);
  // Channel 1: alpha against V0 (none), two values as one literal packet.
  const Bytes row = {0x81, 10, 200};
  // The frame ends at 80 + 91 = 171, so one zero byte pads the file to 172. The table's length of
  // 91 leaves that byte out.
  EXPECT_EQ(ReadBytes(Path()), header + table + frame + row + Bytes{0});
}

TEST_F(EfxOutputTest, ChannelsOfARowOfWidthSeven) {
  SetEfx(1, 7, 1);  // alpha and colour
  Picture picture(7, 1);
  for (std::int32_t x = 0; x < 7; ++x) picture.At(x, 0) = PixelWord(std::uint8_t(x), 0, 0, 0);
  ASSERT_TRUE(WriteFrame(Path(), picture));
  const Bytes b = ReadBytes(Path());
  EXPECT_EQ(Atlas::LoadLE32(&b[20]), 6u);
  const std::size_t channelHeader = 80 + 24 + 8;
  EXPECT_EQ(Atlas::LoadLE32(&b[channelHeader]), 1u);
  // A slot that is present holds its own number and an absent one holds 0; here slot 1 is absent
  // while 2 and 3 are there.
  EXPECT_EQ(Bytes(b.begin() + channelHeader + 8, b.begin() + channelHeader + 20), Le32(0) + Le32(2) + Le32(3));
  const std::size_t row = channelHeader + 56;
  // Six alpha bytes, then three 4:2:2 words of black pairs: Y 16, chroma 128.
  EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(row), b.begin() + std::ptrdiff_t(row + 7)), (Bytes{0x85, 0, 1, 2, 3, 4, 5}));
  // A packet head below 128 repeats one value head + 1 times, so 2 stands for three equal words.
  // The head 0x85 before it is a literal one: 133 - 127 = 6 values follow.
  EXPECT_EQ(Bytes(b.begin() + std::ptrdiff_t(row + 7), b.begin() + std::ptrdiff_t(row + 12)),
            (Bytes{2, 0x10, 0x80, 0x10, 0x80}));
  const std::uint8_t black[3] = {0, 0, 0};
  // Stored low byte first, this word gives the 10 80 10 80 seen in the row above.
  EXPECT_EQ(EfxColourWord(black, black), 0x80108010u);
  const std::uint8_t white[3] = {255, 255, 255};
  EXPECT_EQ(EfxColourWord(white, white) & 0xFF, 235u);
}

TEST_F(EfxOutputTest, PositionRowsAsRampPackets) {
  const std::string path = Path("ramp");
  UFFileRec* file = UFMakeRecord(path.c_str());
  ASSERT_TRUE(CreateOutFile(file, 0, 0));
  std::vector<double> ramp(600), zeros(10, 0.0);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.25 + 0.001 * double(i);
  WriteEFXPosition(file, ramp.data(), 600);
  // The position is taken between the two rows because nothing in the file marks where one ends
  // and the next begins.
  const std::int64_t rampEnd = GetOutFilePos(file);
  WriteEFXPosition(file, zeros.data(), 10);
  CloseOutFile(file);
  UFReleaseFile(file);
  const Bytes b = ReadBytes(path);
  // A first float of 4 bytes, then three packets of a count byte and a float step. A count byte n
  // means n + 1 steps: 256 + 256 + 87 = 599, which with the first value makes 600.
  ASSERT_EQ(rampEnd, 4 + 3 * 5);
  EXPECT_EQ(b[4], 0xFF);
  EXPECT_EQ(b[9], 0xFF);
  EXPECT_EQ(b[14], 0x56);
  // A reader's rebuild.
  float v = std::bit_cast<float>(Atlas::LoadLE32(&b[0]));
  std::vector<float> rebuilt = {v};
  // Each packet carries on from the value the last one reached, so rounding in a step adds up
  // along the row. The tolerance of 1/2560 therefore bounds the whole drift, not the error of one
  // step.
  for (std::size_t p = 4; p < std::size_t(rampEnd); p += 5) {
    const float s = std::bit_cast<float>(Atlas::LoadLE32(&b[p + 1]));
    for (int k = 0; k <= b[p]; ++k) rebuilt.push_back(v += s);
  }
  ASSERT_EQ(rebuilt.size(), 600u);
  for (std::size_t i = 0; i < 600; ++i) EXPECT_NEAR(rebuilt[i], ramp[i], 0.000390625) << i;
  // A row of zeros: its first float and a step of 0.
  EXPECT_EQ(Bytes(b.begin() + rampEnd, b.end()), F32(0) + Bytes{8} + F32(0));
}

TEST_F(EfxOutputTest, FramesOfJobsShareTheFile) {
  gJob.frameCount = 3;
  SetEfx(1, 4, 2);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(WriteFrame(Path(), Picture(4, 2, PixelWord(255, std::uint8_t(i), 0, 0))));
  Bytes b = ReadBytes(Path());
  EXPECT_EQ(Atlas::LoadLE32(&b[4]), 2u);
  // The first frame follows a table of three entries; lengths leave out the pad.
  EXPECT_EQ(Atlas::LoadLE64(&b[64]), 64u + 16 * 3);
  // Offsets and lengths sit in 16-byte entries from byte 64 on, so the second entry starts at 80
  // and the third at 96.
  const std::uint64_t first = Atlas::LoadLE64(&b[64]), firstLength = Atlas::LoadLE64(&b[72]);
  const std::uint64_t second = Atlas::LoadLE64(&b[80]);
  EXPECT_EQ(second % 4, 0u);
  // The next frame starts at the following multiple of four; an end at 222, say, would give 224.
  // The check after this one makes sure that the first length really needs padding, or the
  // rounding would go untested.
  EXPECT_EQ(second, (first + firstLength + 3) / 4 * 4);
  EXPECT_NE(firstLength % 4, 0u);
  EXPECT_EQ(Atlas::LoadLE64(&b[96]), 0u);  // the third entry is still empty
  // Row tables point at the rows.
  EXPECT_EQ(Atlas::LoadLE64(&b[first + 24]), 24u + 16 + 56);
  // The next job appends its one frame: the count becomes 3.
  NewJob();
  // The new job asks for one frame only, yet its frame lands in the third entry of the table the
  // first job laid out for three.
  gJob.frameCount = 1;
  ASSERT_TRUE(WriteFrame(Path(), Picture(4, 2)));
  // This copy is also what the refused fourth frame is compared with, byte for byte.
  b = ReadBytes(Path());
  EXPECT_EQ(Atlas::LoadLE32(&b[4]), 3u);
  EXPECT_NE(Atlas::LoadLE64(&b[96]), 0u);
  // A fourth frame has no entry: refused, the file as it was.
  ASSERT_FALSE(WriteFrame(Path(), Picture(4, 2)));
  EXPECT_EQ(ErrorId(), "WRTI 7");
  EXPECT_EQ(Error().code, 7);
  EXPECT_EQ(ReadBytes(Path()), b);
}

TEST_F(EfxOutputTest, AFileOfAnotherKindBecomesANewFile) {
  gJob.frameCount = 2;
  SetEfx(1, 4, 2);
  ASSERT_TRUE(WriteFrame(Path(), Picture(4, 2)));
  ASSERT_TRUE(WriteFrame(Path(), Picture(4, 2)));
  Bytes b = ReadBytes(Path());
  // Only the first header word changes; count, table and frames still look valid. A count of 1
  // after the next write shows that the file was replaced, not appended to.
  b[0] = 2;
  WriteBytes(Path(), b);
  ASSERT_TRUE(WriteFrame(Path(), Picture(4, 2)));
  b = ReadBytes(Path());
  EXPECT_EQ(Atlas::LoadLE32(&b[0]), 1u);
  EXPECT_EQ(Atlas::LoadLE32(&b[4]), 1u);
}

TEST_F(EfxOutputTest, AnAppendThatCannotBeWrittenLeavesTheFileAsItWas) {
  gJob.frameCount = 2;
  SetEfx(1, 64, 16);
  ASSERT_TRUE(WriteFrame(Path(), Picture(64, 16, PixelWord(255, 9, 0, 0))));
  // The size limit stops growth only; bytes already in the file can still be overwritten. A writer
  // that updated the count or table before the rows were down would succeed at that and fail this
  // comparison.
  const Bytes old = ReadBytes(Path());
  // The disk fills: the second frame's rows cannot follow the first.
  EXPECT_FALSE(WriteNoisyFrameOnAFullDisk(Path(), old.size() + 16));
  // Neither the count nor the table names a frame that is not there.
  EXPECT_EQ(ReadBytes(Path()), old);
}

// A first frame the disk has no room for: the file that was at the path
// stays as it was, and nothing is left beside it.
TEST_F(EfxOutputTest, ANewFileThatCannotBeWrittenLeavesTheOldFileAndNothingElse) {
  SetEfx(1, 64, 16);
  // These bytes are no EFX header, so the frame needs a new file. That takes 64 + 16 + 24 + 8 x 16
  // + 56 = 288 bytes before any row data, so the limit of 300 is reached among the rows.
  const Bytes old(100, 0x42);
  WriteBytes(Path(), old);
  EXPECT_FALSE(WriteNoisyFrameOnAFullDisk(Path(), 300));
  EXPECT_EQ(ReadBytes(Path()), old);
  std::vector<std::string> names;
  // The listing catches a partly written file under any other name in the directory; only the
  // entry "home" is passed over.
  for (const auto& entry : std::filesystem::directory_iterator(Scratch()))
    if (entry.path().filename() != "home") names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"out.efx"});
}

// Whether the bytes are an EFX file whose count and table agree with its length.
::testing::AssertionResult Consistent(const Bytes& b) {
  // 80 bytes are the header and one table entry, the least that the reads of the next line need.
  if (b.size() < 80 || Atlas::LoadLE32(&b[0]) != 1) return ::testing::AssertionFailure() << "no header";
  const std::uint64_t count = Atlas::LoadLE32(&b[4]), first = Atlas::LoadLE64(&b[64]);
  // The table may have more entries than the count, so the first frame may start later than 64 +
  // 16 x count, but not earlier. Together with the upper bound this keeps every entry read in the
  // loop inside the data.
  if (first < 64 + 16 * count || first > b.size()) return ::testing::AssertionFailure() << "table " << first;
  std::uint64_t end = first;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = Atlas::LoadLE64(&b[64 + 16 * i]), length = Atlas::LoadLE64(&b[72 + 16 * i]);
    // Frames must come in table order without overlap. Gaps are allowed, since padding between
    // frames belongs to no length.
    if (at < end || at + length > b.size()) return ::testing::AssertionFailure() << "frame " << i << " at " << at;
    end = at + length;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(EfxOutputTest, AFileCutAtAnyLengthIsNeverAppendedToAsItStands) {
  gJob.frameCount = 3;
  SetEfx(1, 4, 2);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(WriteFrame(Path(), Picture(4, 2, PixelWord(255, std::uint8_t(i), 0, 0))));
  const Bytes whole = ReadBytes(Path());
  // Starts from an empty file and stops one byte short of the whole, so cuts fall in the header,
  // the table, each frame and the final padding.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    WriteBytes(Path(), cut);
    // The error id checked below must come from this round's write, so the error services and the
    // job start anew for each length.
    UEInitialize();
    NewJob();
    gJob.frameCount = 1;
    const bool written = WriteFrame(Path(), Picture(4, 2));
    const Bytes after = ReadBytes(Path());
    // Either a sound file (a new one, or the cut file's frames and this one), or the cut file untouched.
    if (written) {
      EXPECT_TRUE(Consistent(after));
    } else {
      EXPECT_EQ(ErrorId(), "WRTI 8");
      EXPECT_EQ(after, cut);
    }
  }
}

// ---------------------------------------------------------------- fills

struct FillCase {
  const char* what;
  EfxSettings settings;
  std::uint32_t pixel;  // PixelWord
  float v0;
  // Entries left out of a case are 0, so {200, 200} leaves the third layer without coverage.
  std::uint32_t cover[3];
  // Expected: channel 1, 2, triple 3 as (b, g, r), coverage of layers 1-3,
  // whether layers 1-3 carry their positions.  -1: not checked.
  int ch1, ch2;
  std::vector<int> ch3;
  // Its length decides how many layers are checked; positions is indexed alongside and needs at
  // least as many entries.
  std::vector<int> layer;
  std::vector<int> positions;
};

EfxSettings Type(std::int32_t type, bool live = false) {
  EfxSettings s;
  s.type = type;
  s.live = live;
  return s;
}

TEST(EfxChannelFills, Table) {
  const std::uint32_t red = PixelWord(255, 200, 0, 0);
  // Expected values are cut down, not rounded: V0 0.5 gives 127 from 127.5. In "layer over colour"
  // the layer's 100 leaves 155 of 255, and the colour is scaled up to match: 100 x 255 / 155 = 164
  // and 50 x 255 / 155 = 82. In "clamp" the second layer would get 200 x 255 / 55 = 927 and stops
  // at 255.
  const FillCase cases[] = {
      {"fill 1: V0 2.5", Type(0), PixelWord(100, 0, 0, 0), 2.5f, {}, 255, -1, {}, {}, {}},
      {"fill 1: V0 0.5", Type(0), PixelWord(100, 0, 0, 0), 0.5f, {}, 127, -1, {}, {}, {}},
      {"fill 1: V0 negative", Type(0), PixelWord(100, 0, 0, 0), -0.1f, {}, 100, -1, {}, {}, {}},
      {"fill 3: V0 negative", Type(2), PixelWord(100, 1, 2, 3), -0.1f, {}, 0, 100, {3, 2, 1}, {}, {}},
      // A value the shading stage could not compute counts as none.
      {"fill 1: V0 NaN", Type(0), PixelWord(100, 0, 0, 0), std::nanf(""), {}, 100, -1, {}, {}, {}},
      {"fill 3: V0 NaN", Type(2), PixelWord(100, 1, 2, 3), std::nanf(""), {}, 0, 100, {3, 2, 1}, {}, {}},
      {"fill 3: split", Type(2), PixelWord(51, 1, 2, 3), 0.5f, {}, 159, 51, {3, 2, 1}, {}, {}},
      {"fill 5: opaque, no layer", Type(6), red, 0, {0}, -1, 255, {0, 0, 200}, {0}, {0}},
      {"fill 5: black under a layer", Type(6), PixelWord(255, 0, 0, 0), 0, {100}, -1, 155, {0, 0, 0}, {255}, {1}},
      {"fill 5: layer over colour", Type(6), PixelWord(255, 100, 50, 0), 0, {100}, -1, 155, {0, 82, 164}, {255}, {1}},
      {"fill 52: clamp", Type(7), red, 0, {200, 200}, -1, -1, {}, {200 * 255 / 255, 255}, {1, 1}},
      {"fill 52: the first layer all", Type(7), PixelWord(255, 0, 0, 0), 0, {100, 0}, -1, 155, {}, {255, 0}, {1, 0}},
      {"fill 43: file", Type(5), red, 0, {10, 20, 30}, -1, -1, {}, {10, 20, 30}, {1, 1, 1}},
      {"fill 43: live, N 255, O 0", Type(5, true), red, 0, {10, 0, 255}, -1, -1, {}, {0, 0, 255}, {0, 0, 1}},
      {"fill 43: live, N 255", Type(5, true), red, 0, {10, 40, 255}, -1, -1, {}, {215, 255, 255}, {0, 1, 1}},
      {"fill 43: live, N 0 scaled", Type(5, true), red, 0, {50, 100, 0}, -1, -1, {}, {127, 255, 155}, {1, 1, 0}},
      {"fill 43: live, M 255", Type(5, true), red, 0, {255, 100, 7}, -1, -1, {}, {255, 0, 7}, {1, 0, 1}},
      {"fill 6: empty pixel", Type(8), 0, 0, {9}, -1, 0, {0, 0, 0}, {0}, {0}},
      {"fill 6: black", Type(8), PixelWord(200, 0, 0, 0), 0, {100}, -1, 100, {0, 0, 0}, {100 * 255 / 155}, {1}},
      {"fill 6: black, layer over all", Type(8), PixelWord(50, 0, 0, 0), 0, {100}, -1, 0, {0, 0, 0}, {50}, {1}},
      {"fill 6: white", Type(8), PixelWord(200, 255, 255, 255), 0, {100}, -1, 200, {255, 255, 255}, {0}, {0}},
      {"fill 6: live keeps channel 1", Type(8, true), PixelWord(200, 0, 0, 0), 0, {100}, 164, 100, {}, {255}, {1}},
      {"fill 6: scaled", Type(8), PixelWord(200, 100, 50, 0), 0, {100}, -1, 100, {0, 99, 199}, {164}, {1}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    EfxChannels ch;
    ch.Prepare(c.settings, 1);
    const std::uint32_t pixel = c.pixel;
    const float v0 = c.v0;
    // One set is positive and the other negative, so swapped position channels cannot pass
    // unnoticed.
    const float first[3] = {1.5f, 2.5f, 3.5f}, second[3] = {-1.0f, -2.0f, -3.0f};
    EfxRowInputs in;
    in.pixels = reinterpret_cast<const unsigned char*>(&pixel);
    in.value = &v0;
    for (int k = 0; k < 3; ++k) {
      in.coverage[k] = &c.cover[k];
      in.first[k] = &first[k];
      in.second[k] = &second[k];
    }
    FillEfxRow(c.settings, in, 1, ch);
    if (c.ch1 >= 0) {
      // Stops the case here if the channel is absent, before its first byte is read.
      ASSERT_TRUE(ch.present[1]);
      EXPECT_EQ(ch.bytes[1][0], c.ch1);
    }
    if (c.ch2 >= 0) EXPECT_EQ(ch.bytes[2][0], c.ch2);
    if (!c.ch3.empty()) EXPECT_EQ(std::vector<int>(ch.triples[3].begin(), ch.triples[3].end()), c.ch3);
    for (std::size_t k = 0; k < c.layer.size(); ++k) {
      SCOPED_TRACE(k);
      // Each layer takes three slots: coverage in 4, 7 and 10, the first position in 6, 9 and 12,
      // the second in 5, 8 and 11. A layer that carries no position must hold 0 in both.
      EXPECT_EQ(ch.bytes[4 + 3 * k][0], c.layer[k]);
      const bool on = c.positions[k] != 0;
      EXPECT_EQ(ch.values[6 + 3 * k][0], on ? first[k] : 0.0);
      EXPECT_EQ(ch.values[5 + 3 * k][0], on ? second[k] : 0.0);
    }
  }
}

TEST(EfxChannelFills, LayerColours) {
  EfxSettings s = Type(6);
  s.layerColours = true;
  EfxChannels ch;
  ch.Prepare(s, 2);
  const std::uint32_t pixels[2] = {PixelWord(128, 200, 100, 0), PixelWord(255, 1, 2, 3)};
  // With layerColours set these words carry a colour, not a plain amount: red 7, green 8 and blue
  // 9 come out as the triple 9, 8, 7.
  const std::uint32_t cover[2] = {PixelWord(255, 7, 8, 9), 0};
  EfxRowInputs in;
  in.pixels = reinterpret_cast<const unsigned char*>(pixels);
  in.background[0] = 100, in.background[1] = 100, in.background[2] = 100;
  in.coverage[0] = cover;
  FillEfxRow(s, in, 2, ch);
  // The first pixel's alpha is 128, yet channel 2 is full, as the background is already mixed into
  // the colour.
  EXPECT_EQ(ch.bytes[2], (std::vector<std::uint8_t>{255, 255}));
  // b + (A + 1)(c - b) / 256, blue, green, red; then the opaque pixel.
  EXPECT_EQ(ch.triples[3], (std::vector<std::uint8_t>{50, 100, 150, 3, 2, 1}));
  EXPECT_EQ(ch.triples[4], (std::vector<std::uint8_t>{9, 8, 7, 0, 0, 0}));
}

}  // namespace
