// Conversion of 24-bit frame files to 256 colours: the palette's fixed
// entries and chosen colours, the run and dither rules, the own-format
// output that replaces the frame file, and damaged frame files refused with
// the frame file kept.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_picture_reader.h"
#include "base/movie/mov_reader.h"
#include "own_image_reader.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/ConvertImage.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"
#include "renderer_fixture.h"

namespace {

// One frame as FrameFile writes it. Nothing ties the size to the number of pixels or the packets
// to either, so a test can build a frame whose parts contradict each other.
struct TestFrame {
  std::int32_t width = 0, height = 0;
  std::uint32_t background = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::vector<std::uint8_t> packets;  // when not empty, written in place of the pixels
  // Goes into the frame's header alone; the pixels are written as three bytes whatever it says. A
  // 16 here is enough to have the file refused with CVTI 3.
  std::uint8_t bits = 24;
};

// Red goes first, so 0x102030 becomes the bytes 10 20 30.
void RGB(ByteWriter& w, std::uint32_t c) { w.U8(std::uint8_t(c >> 16)).U8(std::uint8_t(c >> 8)).U8(std::uint8_t(c)); }

// Builds a whole frame file in memory: the version, the frame count, then for each frame a header,
// the background colour and the packets. The version is a parameter only so that a test can write
// one that is refused.
std::vector<std::uint8_t> FrameFile(const std::vector<TestFrame>& frames, std::int16_t version = 5) {
  ByteWriter w;
  w.BE16(std::uint16_t(version)).BE32(std::uint32_t(frames.size()));
  for (const TestFrame& f : frames) {
    // The header holds the frame's rectangle twice, as two zeros, the height and the width. Only
    // the first copy has a float in front and the depth byte behind, hence the checks on pass.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 0) w.F32(0.5f);
      w.BE16(0).BE16(0).BE16(std::uint16_t(f.height)).BE16(std::uint16_t(f.width));
      if (pass == 0) w.U8(f.bits).U8(0);
    }
    w.U8(1).U8(0).BE32(0).BE16(1).BE16(0);
    RGB(w, f.background);
    if (!f.packets.empty()) {
      w.Append(f.packets);
      continue;
    }
    // Literal packets of up to 128 pixels.
    for (std::size_t i = 0; i < f.pixels.size(); i += 128) {
      // The last packet takes what is left: 129 pixels become one packet of 128 and one of 1.
      const std::size_t n = std::min<std::size_t>(128, f.pixels.size() - i);
      // A count byte from 128 up announces byte - 127 literal pixels, so n = 1 gives 128 and n =
      // 128 gives 255. Bytes below 128 are runs of byte + 1 copies, which this function never
      // writes itself; tests supply those through packets.
      w.U8(std::uint8_t(127 + n));
      for (std::size_t k = 0; k < n; ++k) RGB(w, f.pixels[i + k]);
    }
  }
  return w.Bytes();
}

// The caller must pass w x h pixels, row by row from the top, for a frame that is meant to
// convert; the count is not checked here.
TestFrame Pixels(std::int32_t w, std::int32_t h, std::vector<std::uint32_t> pixels, std::uint32_t background = 0) {
  TestFrame f;
  f.width = w;
  f.height = h;
  f.background = background;
  f.pixels = std::move(pixels);
  return f;
}

class ConvertColoursTest : public RendererTest {
 protected:
  // Input and output share this path, because the conversion puts its result in the frame file's
  // place. Reading it afterwards therefore shows either the output or the untouched input.
  std::string Path() const { return Scratch() + "frames.img"; }
  // The frame file of the bytes converted, whatever the output kind.
  void Run(const std::vector<std::uint8_t>& bytes, bool dither = false) {
    WriteBytes(Path(), bytes);
    UFFileRec* file = nullptr;
    ASSERT_TRUE(UFGetPathFile(Path().c_str(), &file));
    ConvertFramesTo256Colors(file, dither);
    UFReleaseFile(file);
  }
  // Reads the path back even when the conversion was refused and the frame file is still there.
  // Check ErrorId before trusting the returned frames; tests of refused files ignore them.
  OwnImageFile Convert(const std::vector<std::uint8_t>& bytes, bool dither = false) {
    Run(bytes, dither);
    return ReadOwnImageFile(Path());
  }
  // The colour of pixel i of frame f through its palette.
  static std::uint32_t Colour(const OwnImageFrame& f, std::size_t i) {
    const std::uint32_t e = f.values[i];
    const std::uint8_t* c = &f.colourBlock[3 * e];
    return std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
  }
};

// White is entry 0 and black entry 255 whatever the frame holds. A background that is neither gets
// entry 254; a black or white one shares the fixed entry, and 254 stays free for a chosen colour.
TEST_F(ConvertColoursTest, BlackWhiteAndTheBackgroundHaveFixedEntries) {
  struct Case {
    const char* what;
    std::uint32_t background;
    std::uint8_t transparent;
  };
  const Case cases[] = {{"black background", 0x000000, 255}, {"white background", 0xFFFFFF, 0},
                        {"a grey-blue background", 0x204080, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the error of the case before, so that ErrorId speaks for this case alone.
    UEInitialize();
    const OwnImageFile out = Convert(FrameFile({Pixels(4, 1, {0x000000, 0xFFFFFF, c.background, 0x000000}, c.background)}));
    ASSERT_EQ(ErrorId(), "none");
    ASSERT_EQ(out.frames.size(), 1u);
    const OwnImageFrame& f = out.frames[0];
    EXPECT_EQ(f.bits, 8);
    EXPECT_EQ(f.colours, 256);
    EXPECT_EQ(f.background, c.transparent);
    ASSERT_EQ(f.values.size(), 4u);
    EXPECT_EQ(f.values[0], 255u);
    EXPECT_EQ(f.values[1], 0u);
    EXPECT_EQ(f.values[2], c.transparent);
    // No colour was chosen: every other entry is still grey.
    const std::vector<std::uint8_t>& table = f.colourBlock;
    // Stops at 253 because entry 254 depends on the background, which the line after the loop
    // checks by its red byte: 0x20 for 0x204080, otherwise the grey 128.
    for (std::uint32_t e = 1; e < 254; ++e)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(table[3 * e + k], 128) << e;
    EXPECT_EQ(table[3 * 254], c.transparent == 254 ? 0x20 : 128);
  }
}

// The two count bytes on either side of the border between runs and literals: 127 is the longest
// run and 128 the shortest literal packet. An error of one in either would change the pixel count
// or misread the colour bytes behind it.
TEST_F(ConvertColoursTest, RunsOf128AndSingleLiterals) {
  TestFrame f;
  f.width = 129;
  f.height = 1;
  ByteWriter p;
  p.U8(127);  // 128 copies
  RGB(p, 0x102030);
  p.U8(128);  // one literal pixel
  RGB(p, 0x405060);
  f.packets = p.Bytes();
  const OwnImageFile out = Convert(FrameFile({f}));
  ASSERT_EQ(ErrorId(), "none");
  ASSERT_EQ(out.frames.size(), 1u);
  const OwnImageFrame& o = out.frames[0];
  ASSERT_EQ(o.values.size(), 129u);
  for (std::size_t i = 0; i < 128; ++i) ASSERT_EQ(Colour(o, i), 0x102030u) << i;
  EXPECT_EQ(Colour(o, 128), 0x405060u);
}

TEST_F(ConvertColoursTest, FewCellsKeepTheirExactColours) {
  std::vector<std::uint32_t> pixels;
  // The step of 0x010203 outweighs the 0 to 2 added to it, so the values climb strictly from
  // 0x010203 to 0xC99259: 200 different colours, none black or white, fewer than the 254 free
  // places.
  for (std::uint32_t i = 0; i < 200; ++i) pixels.push_back(0x010203u * (i + 1) + (i % 3));  // 200 colours
  // The same frame twice, so that the second frame's entries and palette are checked as well as
  // the first's.
  const OwnImageFile out = Convert(FrameFile({Pixels(20, 10, pixels), Pixels(20, 10, pixels)}));
  ASSERT_EQ(ErrorId(), "none");
  ASSERT_EQ(out.frames.size(), 2u);
  for (const OwnImageFrame& f : out.frames)
    for (std::size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(Colour(f, i), pixels[i]) << i;
}

TEST_F(ConvertColoursTest, AThousandColoursFillThePaletteAndMapToTheNearestEntry) {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    // The factors are odd, so each channel takes every value once and repeats after 256 steps. The
    // 1000 pixels thus hold 256 colours: black at i = 0, 256, 512 and 768, and 255 others, one
    // more than the 254 free places. For i = 3 the colour is 0x6F1127.
    const std::uint32_t r = (i * 37) % 256, g = (i * 91) % 256, b = (i * 13) % 256;
    pixels.push_back(r << 16 | g << 8 | b);
  }
  const OwnImageFile out = Convert(FrameFile({Pixels(40, 25, pixels)}));
  ASSERT_EQ(ErrorId(), "none");
  ASSERT_EQ(out.frames.size(), 1u);
  const OwnImageFrame& f = out.frames[0];
  const std::vector<std::uint8_t>& t = f.colourBlock;
  // All 254 places hold colours of the 5-bit cells.
  std::set<std::uint32_t> chosen;
  for (std::uint32_t e = 1; e < 255; ++e) {
    const std::uint32_t c = std::uint32_t(t[3 * e]) << 16 | std::uint32_t(t[3 * e + 1]) << 8 | t[3 * e + 2];
    // Turns the byte back into its level, rounding up because v x 255 / 31 was cut off, and
    // expects the same byte again. Level 16 gives 131, and 131 leads back to 16 and 131; a byte of
    // 130 would also lead to 131 and fail.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t[3 * e + k], (t[3 * e + k] * 31 + 254) / 255 * 255 / 31) << e;  // v x 255 / 31
    chosen.insert(c);
  }
  // A set drops duplicates, so 254 members mean that no place was spent on a colour already
  // chosen.
  EXPECT_EQ(chosen.size(), 254u);
  // Every pixel's entry is the nearest to its cell's colour.
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t p = pixels[i];
    // These two have their fixed entries and are not looked up by cell.
    if (p == 0 || p == 0xFFFFFF) continue;
    // Keeps the top five bits of each channel and spreads them over 0 to 255: red 0x6F is 111,
    // level 13, and 13 x 255 / 31 gives 106. The distance is measured from this colour, not from
    // the pixel's own.
    const int cell[3] = {int((p >> 19) & 31) * 255 / 31, int((p >> 11) & 31) * 255 / 31, int((p >> 3) & 31) * 255 / 31};
    int best = 1 << 30;
    // The search covers the fixed entries too, since white or black may be the nearest. Only the
    // distances are compared below, so when two entries are equally near either one passes.
    for (std::uint32_t e = 0; e < 256; ++e)
      best = std::min(best, std::abs(t[3 * e] - cell[0]) + std::abs(t[3 * e + 1] - cell[1]) + std::abs(t[3 * e + 2] - cell[2]));
    const std::uint32_t e = f.values[i];
    EXPECT_EQ(std::abs(t[3 * e] - cell[0]) + std::abs(t[3 * e + 1] - cell[1]) + std::abs(t[3 * e + 2] - cell[2]), best) << i;
  }
}

// The table is indexed by channel value and then by one of four positions in a 2 x 2 pattern. The
// ends must not move, or pure black and white areas would come out speckled.
TEST(DitherTableTest, BlackAndWhiteDitherToThemselves) {
  std::uint8_t table[256][4];
  BuildDitherTable(table);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(table[0][k], 0);
    EXPECT_EQ(table[255][k], 255);
  }
  // Every value lies between its two 5-bit levels, position 2 the lower.
  for (int i = 0; i < 256; ++i) {
    EXPECT_LE(table[i][2], table[i][0]);
    EXPECT_LE(table[i][1], table[i][3]);
    EXPECT_LE(table[i][3], table[i][0]);
    // Neighbouring levels lie 8 or 9 apart after rounding down, for example 32 and 41 for levels 4
    // and 5, so a wider gap would mean that a level was skipped.
    EXPECT_LE(table[i][0] - table[i][2], 9) << i;
  }
}

TEST_F(ConvertColoursTest, DitheredFramesUseTheDitheredLevels) {
  const OwnImageFile out = Convert(FrameFile({Pixels(2, 2, {0x7F7F7F, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F})}), true);
  ASSERT_EQ(ErrorId(), "none");
  ASSERT_EQ(out.frames.size(), 1u);
  std::uint8_t table[256][4];
  BuildDitherTable(table);
  const OwnImageFrame& f = out.frames[0];
  // Pixel (row, column) from the top left: position 2 x odd rows-left + odd pixels-left.
  const int positions[4] = {3, 2, 1, 0};
  for (int i = 0; i < 4; ++i) {
    // All three channels are 0x7F and use the same position, so the result stays grey.
    const std::uint32_t v = table[0x7F][positions[i]];
    EXPECT_EQ(Colour(f, std::size_t(i)), v << 16 | v << 8 | v) << i;
  }
}

// Each case breaks one thing in an otherwise valid file and expects its own error id, so a check
// that fires too early or too late is noticed as well as a missing one.
TEST_F(ConvertColoursTest, DamagedFrameFilesAreRefusedAndKept) {
  TestFrame deep = Pixels(2, 1, {1, 2});
  deep.bits = 16;
  TestFrame past;
  past.width = 2;
  past.height = 1;
  ByteWriter p;
  // The frame has room for 2 x 1 pixels, so the run has to be stopped at its third copy.
  p.U8(2);  // three copies into two pixels
  RGB(p, 0x123456);
  past.packets = p.Bytes();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"version 4", FrameFile({Pixels(2, 1, {1, 2})}, 4), "CVTI 1"},
      {"no frames", FrameFile({}), "CVTI 2"},
      {"16-bit", FrameFile({deep}), "CVTI 3"},
      {"a later frame of another size", FrameFile({Pixels(2, 1, {1, 2}), Pixels(3, 1, {1, 2, 3})}), "CVTI 14"},
      {"a run past the frame", FrameFile({past}), "CVTI 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UEInitialize();
    Convert(c.bytes);
    EXPECT_EQ(ErrorId(), c.error);
    // Compared byte for byte: a refusal must come before the frame file is replaced, even when the
    // damage sits in the last frame.
    EXPECT_EQ(ReadBytes(Path()), c.bytes);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(Scratch())) left.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"frames.img", "home"}));  // no output beside it
  }
}

// PICT output: one indexed pixel map, rows packed with one-byte counts up
// to 250 bytes, two-byte counts past them, unpacked below 8 bytes.
TEST_F(ConvertColoursTest, PicturesReadBackWithTheirColours) {
  gJob.header.pictFiles = true;
  // The widths pick the row forms: 5 is below 8 bytes and stays unpacked, 100 and 101 use one-byte
  // counts with an even and an odd length, and 400 needs two-byte counts.
  for (std::int32_t width : {5, 100, 101, 400}) {
    SCOPED_TRACE(width);
    UEInitialize();
    std::vector<std::uint32_t> pixels;
    // Runs of seven pixels in nine colours. The index carries on from row to row, so the runs
    // start at different columns and cross row ends, where packing has to start afresh.
    for (std::int32_t i = 0; i < width * 3; ++i) pixels.push_back(0x102030u * std::uint32_t(1 + (i / 7) % 9));
    Convert(FrameFile({Pixels(width, 3, pixels)}));
    ASSERT_EQ(ErrorId(), "none");
    const std::vector<std::uint8_t> bytes = ReadBytes(Path());
    ASSERT_GT(bytes.size(), 512u);
    FWDecodedImage image;
    // A PICT file begins with a 512-byte header that is not part of the picture, so the reader
    // gets the bytes after it.
    ASSERT_TRUE(FWReadPicture(std::span<const std::uint8_t>(bytes).subspan(512), image));
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.Height(), 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(image.pixels[i] & 0xFFFFFF, pixels[i]) << i;
    // A second opinion from ImageMagick where it is installed; without it this part is skipped and
    // the test rests on our own reader.
    if (std::system("command -v convert > /dev/null") == 0) {
      const std::string command = "convert 'pict:" + Path() + "' -depth 8 rgb:- 2>/dev/null";
      std::string rgb;
      if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) rgb.append(buffer, n);
        pclose(pipe);
      }
      ASSERT_EQ(rgb.size(), pixels.size() * 3);
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t c = std::uint32_t(std::uint8_t(rgb[3 * i])) << 16 | std::uint32_t(std::uint8_t(rgb[3 * i + 1])) << 8 |
                                std::uint8_t(rgb[3 * i + 2]);
        ASSERT_EQ(c, pixels[i]) << i;
      }
    }
  }
  // A picture holds one frame.
  UEInitialize();
  // The frame count alone is at fault: each of the two frames is valid, yet the file is refused
  // and kept.
  const std::vector<std::uint8_t> two = FrameFile({Pixels(2, 1, {1, 2}), Pixels(2, 1, {1, 2})});
  Convert(two);
  EXPECT_EQ(ErrorId(), "CVTI 16");
  EXPECT_EQ(ReadBytes(Path()), two);
  // The job is global and outlives the test, so its settings return to their defaults for the
  // tests that follow.
  gJob.header = ControlHeaderSettings{};
}

// The frames of a movie the conversion wrote, decoded as 0xRRGGBB pixels.
std::vector<std::vector<std::uint32_t>> MovieFrames(const std::string& path, Atlas::Mov_SampleDescription* seen) {
  Atlas::Strm_FileStream in(Atlas::FS_Locator(path.c_str()), Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  const Atlas::Mov_Track* track = movie.VideoTrack();
  std::vector<std::vector<std::uint32_t>> frames;
  if (!track) return frames;
  for (std::uint32_t i = 0; i < track->ReachableSamples(); ++i) {
    const Atlas::Mov_SampleDescription& d = movie.DescriptionOf(*track, i);
    if (seen) *seen = d;
    std::vector<std::uint8_t> sample;
    movie.ReadSample(*track, i, sample);
    Atlas::Mov_Frame frame;
    frame.Allocate(d.width, d.height);
    Atlas::Mov_DecodeSample(d, sample.data(), sample.size(), Atlas::Mov_SizeLimits{}, frame);
    frames.emplace_back();
    // Drops the top byte, leaving values that compare directly with the pixels given to Pixels.
    for (std::uint32_t p : frame.pixels) frames.back().push_back(p & 0xFFFFFF);
  }
  return frames;
}

TEST_F(ConvertColoursTest, MoviesWrittenDirectlyDecodeWithThePalettesColours) {
  gJob.header.quickTimeMovie = true;
  gJob.frameDuration = 1.0 / 30;
  // Four pixels to a row: the runs have lengths 1 to 3, one of them crosses from the second row
  // into the third, and white, black and the background all occur.
  const std::vector<std::uint32_t> a = {0x102030, 0x102030, 0x102030, 0xFFFFFF, 0x000000, 0x405060,
                                        0x405060, 0x708090, 0x708090, 0x708090, 0x102030, 0x000000};
  // The reversed frame differs from the first, so a repeated frame or a wrong order would show.
  std::vector<std::uint32_t> b(a.rbegin(), a.rend());
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "rle");
    UEInitialize();
    // Bit 19 of the flags chooses the raw codec; without it the movie is run-length coded.
    gJob.header.flags = raw ? 1u << 19 : 0;
    Run(FrameFile({Pixels(4, 3, a, 0x405060), Pixels(4, 3, b, 0x405060)}));
    ASSERT_EQ(ErrorId(), "none");
    Atlas::Mov_SampleDescription d;
    const auto frames = MovieFrames(Path(), &d);
    EXPECT_EQ(d.codec, raw ? Atlas::kMov_Raw : Atlas::kMov_Rle);
    EXPECT_EQ(d.depth, 8);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], a);
    EXPECT_EQ(frames[1], b);
    Atlas::Strm_FileStream in(Atlas::FS_Locator(Path().c_str()), Atlas::kStrmRead);
    Atlas::Mov_Reader movie(in);
    // At 3000 units a second a frame of 1/30 s lasts exactly 100 units.
    EXPECT_EQ(movie.VideoTrack()->timeScale, 3000u);
    if (std::system("command -v ffmpeg > /dev/null") == 0) {
      const std::string command = "ffmpeg -v error -i '" + Path() + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
      std::string rgb;
      if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) rgb.append(buffer, n);
        pclose(pipe);
      }
      // ffmpeg writes its raw frames one behind the other, so they are compared with both frames
      // joined.
      std::vector<std::uint32_t> both(a);
      both.insert(both.end(), b.begin(), b.end());
      ASSERT_EQ(rgb.size(), both.size() * 3);
      for (std::size_t i = 0; i < both.size(); ++i)
        EXPECT_EQ(std::uint32_t(std::uint8_t(rgb[3 * i])) << 16 | std::uint32_t(std::uint8_t(rgb[3 * i + 1])) << 8 |
                      std::uint8_t(rgb[3 * i + 2]),
                  both[i])
            << i;
    }
  }
  // Without a frame duration there is no time scale: refused, frame file kept.
  UEInitialize();
  gJob.frameDuration = 0;
  const std::vector<std::uint8_t> bytes = FrameFile({Pixels(4, 3, a)});
  Run(bytes);
  EXPECT_EQ(ErrorId(), "CVTI 17");
  EXPECT_EQ(ReadBytes(Path()), bytes);
  gJob.header = ControlHeaderSettings{};
  gJob.frameDuration = 0;
}

// Mutated frame files: each conversion either reports an error and keeps the
// frame file byte for byte, or replaces it with a readable 8-bit image.
TEST_F(ConvertColoursTest, MutatedFrameFilesAreRefusedOrConverted) {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t i = 0; i < 64; ++i) pixels.push_back(0x030507u * i);
  const std::vector<std::uint8_t> seed = FrameFile({Pixels(8, 8, pixels), Pixels(8, 8, pixels)});
  // A fixed start value makes the same 400 files on every run, so the i printed with a failure is
  // enough to find the file again.
  std::uint32_t state = 99;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  int converted = 0, refused = 0;
  for (int i = 0; i < 400; ++i) {
    std::vector<std::uint8_t> m = seed;
    // One to three edits a file. An edit may cut the file to nothing, and the check for empty then
    // ends the loop before the next one takes a remainder by zero.
    for (int k = 0, edits = 1 + int(next() % 3); k < edits && !m.empty(); ++k) {
      const std::size_t at = next() % m.size();
      if (next() % 4 == 0) {
        m.resize(at);
      } else {
        // Takes bits 16 to 23, since the low bits of a generator of this kind repeat after few
        // steps.
        m[at] = std::uint8_t(next() >> 16);
      }
    }
    UEInitialize();
    const OwnImageFile out = Convert(m);
    if (ErrorId() == "none") {
      ++converted;
      ASSERT_FALSE(out.frames.empty()) << i;
      for (const OwnImageFrame& f : out.frames) EXPECT_TRUE(f.whole) << i;
    } else {
      ++refused;
      ASSERT_EQ(ReadBytes(Path()), m) << i;
    }
  }
  // Both outcomes must occur, otherwise one of the two branches above would have checked nothing.
  EXPECT_GT(converted, 0);
  EXPECT_GT(refused, 0);
}

// The host's compressor settings of the job: codec, depth, quality and a
// frame rate of 30.
void HostCompressor(const char* codec, std::int32_t depth) {
  gJob.header.compressorGiven = true;
  for (std::uint32_t& v : gJob.header.compressor) v = 0;
  // The characters are packed with the first one highest: "rle " becomes 0x726C6520.
  gJob.header.compressor[0] = Atlas::LoadBE32(codec);
  gJob.header.compressor[1] = static_cast<std::uint32_t>(depth);
  gJob.header.compressor[2] = 1023;
  // The rate is a 16.16 fixed-point number, so 30 is stored as 0x001E0000.
  gJob.header.compressor[4] = 30u << 16;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Returns what the command printed. The exit status is not looked at, so a command that fails or
// cannot be started shows up only as short or empty output.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Movies made through the host: each frame handed over as a one-frame
// 8-bit image; 'raw ' and 'rle ' at depth 8 keep the palette as the movie's
// colour table, other depths and codecs store the palette's colours.
TEST_F(ConvertColoursTest, MoviesThroughTheHostKeepThePalettesColours) {
  gJob.header.quickTimeMovie = true;
  const std::vector<std::uint32_t> a = {0x102030, 0x102030, 0xFFFFFF, 0x000000, 0x405060, 0x708090};
  const std::vector<std::uint32_t> b(a.rbegin(), a.rend());
  struct Case {
    const char* codec;
    std::int32_t depth, storedDepth;
    const char* pixelFormat;
  };
  for (const Case& c : {Case{"rle ", 8, 8, "pal8"}, Case{"raw ", 8, 8, "pal8"}, Case{"rle ", 24, 24, "rgb24"},
                        Case{"png ", 24, 24, "rgb24"}}) {
    SCOPED_TRACE(testing::Message() << c.codec << " " << c.depth);
    UEInitialize();
    HostCompressor(c.codec, c.depth);
    Run(FrameFile({Pixels(3, 2, a, 0x405060), Pixels(3, 2, b, 0x405060)}));
    ASSERT_EQ(ErrorId(), "none");
    Atlas::Mov_SampleDescription d;
    const auto frames = MovieFrames(Path(), &d);
    EXPECT_EQ(d.codec, Atlas::LoadBE32(c.codec));
    EXPECT_EQ(d.depth, c.storedDepth);
    if (c.storedDepth == 8) {
      // The top byte of each colour is 0xFF, and the order is that of the converted palette: white
      // first, black last, the background just before it.
      ASSERT_EQ(d.colours.size(), 256u);
      EXPECT_EQ(d.colours[0], 0xFFFFFFFFu);
      EXPECT_EQ(d.colours[255], 0xFF000000u);
      EXPECT_EQ(d.colours[254], 0xFF405060u);  // the background's entry
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], a);
    EXPECT_EQ(frames[1], b);
    // Neither the host's frame image nor a sibling is left.
    EXPECT_EQ(FolderNames(Scratch()), (std::vector<std::string>{"frames.img", "home"}));
    if (std::system("command -v ffprobe > /dev/null") == 0) {
      // Asks ffprobe for the pixel format and the frame count in one line, "pal8,2" for the 8-bit
      // cases; pal8 shows that the palette was stored, not just its colours.
      EXPECT_EQ(CommandOutput("ffprobe -v error -show_entries stream=pix_fmt,nb_frames -of csv=p=0 '" + Path() +
                              "' 2>/dev/null"),
                std::string(c.pixelFormat) + ",2\n");
      // ffmpeg decodes the palette's colours.
      const std::string rgb =
          CommandOutput("ffmpeg -v error -i '" + Path() + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
      std::vector<std::uint32_t> both(a);
      both.insert(both.end(), b.begin(), b.end());
      ASSERT_EQ(rgb.size(), both.size() * 3);
      for (std::size_t i = 0; i < both.size(); ++i)
        EXPECT_EQ(std::uint32_t(std::uint8_t(rgb[3 * i])) << 16 | std::uint32_t(std::uint8_t(rgb[3 * i + 1])) << 8 |
                      std::uint8_t(rgb[3 * i + 2]),
                  both[i])
            << i;
    }
  }
  // A codec the host lacks, or no frame rate: refused, the frame file kept
  // and nothing beside it.
  for (const char* what : {"codec", "rate"}) {
    SCOPED_TRACE(what);
    UEInitialize();
    // The first letter of the case's name chooses the fault: an unknown codec at a valid rate, or
    // a known codec whose rate is then set to zero.
    HostCompressor(what[0] == 'c' ? "cvid" : "rle ", 8);
    if (what[0] == 'r') gJob.header.compressor[4] = 0;
    const std::vector<std::uint8_t> bytes = FrameFile({Pixels(3, 2, a), Pixels(3, 2, b)});
    Run(bytes);
    EXPECT_NE(ErrorId(), "none");
    EXPECT_EQ(ReadBytes(Path()), bytes);
    EXPECT_EQ(FolderNames(Scratch()), (std::vector<std::string>{"frames.img", "home"}));
  }
  gJob.header = ControlHeaderSettings{};
}

int gPolls = 0, gCancelAt = 0;
// Acts as the host's progress callback and asks for a cancel at exactly one poll, counted from 1.
// gPolls must be set back to zero before each run.
void CancelAtPoll() {
  if (++gPolls == gCancelAt) HostRecordSet32(kHRAbortRequest, 1);
}

// The host's frame image has a fixed name beside the frame file: a user's
// file of that name is taken over, a folder of that name stops the job; a
// cancel at any progress call, even after the host has added frames, keeps
// the frame file and leaves nothing beside it.
TEST_F(ConvertColoursTest, AHostMovieStoppedMidwayKeepsTheFrameFile) {
  gJob.header.quickTimeMovie = true;
  const std::vector<std::uint32_t> a = {0x102030, 0xFFFFFF, 0x000000, 0x405060, 0x708090, 0x102030};
  const std::vector<std::uint8_t> bytes = FrameFile({Pixels(3, 2, a), Pixels(3, 2, a), Pixels(3, 2, a)});
  const std::string temp = Scratch() + "ConvertQT.temp";
  {
    UEInitialize();
    HostCompressor("rle ", 8);
    WriteBytes(temp, {'u', 's', 'e', 'r'});
    Run(bytes);
    EXPECT_EQ(ErrorId(), "none");
    EXPECT_EQ(FolderNames(Scratch()), (std::vector<std::string>{"frames.img", "home"}));
  }
  {
    UEInitialize();
    HostCompressor("rle ", 8);
    // A file of this name can be overwritten, a folder cannot. The folder has to survive the
    // failed job, and it is removed here so that the rounds below can start.
    std::filesystem::create_directory(temp);
    Run(bytes);
    EXPECT_NE(ErrorId(), "none");
    EXPECT_EQ(ReadBytes(Path()), bytes);
    EXPECT_EQ(FolderNames(Scratch()), (std::vector<std::string>{"ConvertQT.temp", "frames.img", "home"}));
    std::filesystem::remove(temp);
  }
  // Polls: one a frame of each of the two passes.
  for (int at = 1; at <= 6; ++at) {
    SCOPED_TRACE(at);
    UEInitialize();
    HostCompressor("rle ", 8);
    gPolls = 0;
    gCancelAt = at;
    HostRecordSet32(kHRProgressTick, 1);
    SetHostCallbacks(CancelAtPoll, nullptr);
    Run(bytes);
    SetHostCallbacks(nullptr, nullptr);
    // The request stays in the record until it is cleared, and would otherwise carry over into the
    // next round.
    HostRecordSet32(kHRAbortRequest, 0);
    HostRecordSet32(kHRProgressTick, 0);
    // A cancel is not an error: the job counts as aborted while the error id stays "none".
    EXPECT_TRUE(UEAborted());
    EXPECT_EQ(ErrorId(), "none");
    EXPECT_EQ(ReadBytes(Path()), bytes);
    EXPECT_EQ(FolderNames(Scratch()), (std::vector<std::string>{"frames.img", "home"}));
  }
  gJob.header = ControlHeaderSettings{};
}

// A picture the job asks to be compressed is compressed by the host before
// it takes the frame file's name; a failed compression keeps the frame file.
TEST_F(ConvertColoursTest, CompressedPicturesKeepThePalettesColours) {
  gJob.header.pictFiles = true;
  std::vector<std::uint32_t> pixels;
  for (std::int32_t i = 0; i < 40 * 3; ++i) pixels.push_back(0x102030u * std::uint32_t(1 + (i / 7) % 9));
  const std::vector<std::uint8_t> bytes = FrameFile({Pixels(40, 3, pixels)});
  for (const char* codec : {"png ", "rle "}) {
    SCOPED_TRACE(codec);
    UEInitialize();
    HostCompressor(codec, 24);
    // Done by hand instead of through Run, because the file record is needed after the conversion
    // to read the picture back.
    WriteBytes(Path(), bytes);
    UFFileRec* file = nullptr;
    ASSERT_TRUE(UFGetPathFile(Path().c_str(), &file));
    ConvertFramesTo256Colors(file, false);
    ASSERT_EQ(ErrorId(), "none");
    const std::vector<std::uint8_t> pict = ReadBytes(Path());
    ASSERT_GT(pict.size(), 512u + 42);
    // The opcode follows 40 bytes of fixed content: size 2, frame 8, version 4 and header opcode
    // with data 26.
    EXPECT_EQ(Atlas::LoadBE16(&pict[512 + 40]), 0x8200);  // a compressed picture
    QTRect rect{};
    GetPICTRect(file, &rect);
    ASSERT_EQ(rect.width, 40);
    ASSERT_EQ(rect.height, 3);
    std::vector<std::uint8_t> argb(std::size_t(rect.width) * 4 * 3);
    std::int32_t depth = 24;
    // The row length is 40 x 4 = 160 bytes without padding, so pixel i lies at byte 4 x i of the
    // buffer.
    LoadPICTFrame(file, &rect, argb.data(), rect.width * 4, &depth, nullptr, nullptr);
    UFReleaseFile(file);
    ASSERT_EQ(ErrorId(), "none");
    for (std::size_t i = 0; i < pixels.size(); ++i)
      ASSERT_EQ(Atlas::LoadBE32(&argb[4 * i]) & 0xFFFFFF, pixels[i]) << i;
    EXPECT_EQ(FolderNames(Scratch()), (std::vector<std::string>{"frames.img", "home"}));
  }
  UEInitialize();
  HostCompressor("cvid", 24);
  Run(bytes);
  EXPECT_NE(ErrorId(), "none");
  EXPECT_EQ(ReadBytes(Path()), bytes);
  EXPECT_EQ(FolderNames(Scratch()), (std::vector<std::string>{"frames.img", "home"}));
  gJob.header = ControlHeaderSettings{};
}

}  // namespace
