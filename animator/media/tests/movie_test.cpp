// Movies: ffmpeg's files read frame by frame as ffmpeg decodes them, and the
// movies the engine writes read by ffmpeg and by the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "animator/media/tests/engine_fixture.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_output.h"
#include "base/fourcc.h"
#include "framework/draw/image_buffer.h"

namespace {

using namespace EngineTest;
using VideoImage::Vid_CompressorQTV;

// ffmpeg's decode of every frame, as words.
std::optional<std::vector<std::uint32_t>> FfmpegFrames(const std::string& path) {
  // ffmpeg writes the raw frames to its standard output back to back, with no header or separator,
  // so frame n starts at n times the pixel count. The scaler flags ask for accurate rounding and
  // full chroma interpolation, to keep conversion error out of the comparison.
  auto bytes = RunTool("ffmpeg -v error -i " + Quoted(path) +
                       " -sws_flags accurate_rnd+full_chroma_int -f rawvideo -pix_fmt rgba -");
  if (!bytes) return std::nullopt;
  return WordsFromBytes(*bytes, 4);
}

// Here n counts from zero while the engine's frame numbers count from 1, so callers pass n - 1.
// Nothing checks the range: the slice ends at (n + 1) * pixels, and callers first assert the size
// of the decode. With 420 pixels a frame, n = 1 takes words 420 to 839.
std::vector<std::uint32_t> FrameOf(const std::vector<std::uint32_t>& frames, std::size_t pixels, std::size_t n) {
  return std::vector<std::uint32_t>(frames.begin() + std::ptrdiff_t(n * pixels),
                                    frames.begin() + std::ptrdiff_t((n + 1) * pixels));
}

// ffprobe's answers for the first stream, as key=value lines.
std::string Probe(const std::string& path) {
  // With -count_frames ffprobe reads the stream through, so nb_read_frames is a count of frames
  // found, not a number taken from the header. A failed run gives an empty string, in which none
  // of the callers' searches succeeds.
  auto out = RunTool("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                     "stream=codec_name,width,height,nb_read_frames,time_base,duration_ts:"
                     "stream_tags=creation_time -of default=noprint_wrappers=1 " +
                     Quoted(path));
  return out ? std::string(out->begin(), out->end()) : std::string();
}

// Lossless codecs match exactly; JPEG decoders differ in their chroma
// upsampling, so only the mean difference is held within the codec's error.
struct MovieCase {
  const char* file;
  bool lossy;
  bool alpha;  // the movie keeps alpha
};

void ExpectSame(const std::vector<std::uint32_t>& ours, const std::vector<std::uint32_t>& theirs, bool lossy,
                const std::string& what) {
  if (lossy) {
    const double mean = MeanDifference(ours, theirs);
    // A negative mean would pass the upper bound alone, so both ends are checked.
    EXPECT_GE(mean, 0.0) << what;
    EXPECT_LE(mean, 3.0) << what;
  } else {
    EXPECT_EQ(LargestDifference(ours, theirs), 0) << what;
  }
}

class MovieFixtures : public EngineTestBase, public ::testing::WithParamInterface<MovieCase> {};

TEST_P(MovieFixtures, EveryFrameEqualsFfmpegsDecode) {
  SKIP_WITHOUT("ffmpeg");
  const MovieCase& c = GetParam();
  const auto frames = FfmpegFrames(Fixture(c.file));
  ASSERT_TRUE(frames);
  VideoImage::Vid_Input input(FixtureLocator(c.file));
  ASSERT_EQ(input.FrameCount(), 3);
  EXPECT_EQ(input.FileTypeCode() != 0, true);
  EXPECT_FLOAT_EQ(input.FrameTime(), 1.0f / 25.0f);
  const std::size_t pixels = std::size_t(input.Width()) * std::size_t(input.Height());
  // Guards the slicing below: the decode must be three whole frames of the size the engine
  // reports.
  ASSERT_EQ(frames->size(), pixels * 3);
  for (std::int32_t n = 1; n <= 3; ++n) {
    std::vector<std::uint32_t> expected = FrameOf(*frames, pixels, std::size_t(n - 1));
    // Where the movie keeps no alpha, the engine must return opaque words, so the top byte of
    // ffmpeg's words is set to 255 whatever it held: 0x00336699 becomes 0xFF336699.
    if (!c.alpha)
      for (auto& w : expected) w |= 0xFF000000u;
    ExpectSame(ReadPicture(FixtureLocator(c.file), n).pixels, expected, c.lossy,
               std::string(c.file) + " frame " + std::to_string(n));
  }
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, MovieFixtures,
                         ::testing::Values(MovieCase{"mov_rle24.mov", false, false},
                                           MovieCase{"mov_rle32.mov", false, true},
                                           MovieCase{"mov_rle16.mov", false, false},
                                           MovieCase{"mov_raw24.mov", false, false},
                                           MovieCase{"mov_jpeg.mov", true, false},
                                           MovieCase{"mov_png.mov", false, true}),
                         [](const auto& info) {
                           // gtest allows only letters, digits and underscores in a test name, so
                           // the name stops before the dot: mov_rle24.mov becomes mov_rle24.
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

class MovieEngine : public EngineTestBase {};

TEST_F(MovieEngine, FramesPastTheCountShowTheLastAndZeroShowsTheFirst) {
  const Atlas::FS_Locator file = FixtureLocator("mov_rle24.mov");
  const Picture first = ReadPicture(file, 1), third = ReadPicture(file, 3);
  // If the two frames were equal, the checks below could not tell which end a frame number was
  // held to.
  EXPECT_NE(first.pixels, third.pixels);
  EXPECT_EQ(ReadPicture(file, 0).pixels, first.pixels);
  EXPECT_EQ(ReadPicture(file, 5).pixels, third.pixels);
  // Back from a later frame: the run-length frames are decoded again from
  // the first.
  VideoImage::Vid_Input input(file);
  // Despite its name this holds the whole picture, width times height words, filled by one
  // ReadRows call whose step is given in bytes.
  std::vector<std::uint32_t> row(std::size_t(first.width) * std::size_t(first.height));
  // Both opens use the same input, since a fresh one would have no later frame to come back from.
  input.Open(3, first.width);
  input.Open(1, first.width);
  input.ReadRows(row.data(), first.height, std::ptrdiff_t(first.width) * 4);
  EXPECT_EQ(row, first.pixels);
}

// A frame with colour in every channel, alpha 0 in its top-left corner.
std::unique_ptr<ImageBuffer> TestFrame(int width, int height, int seed) {
  // The seed moves red by 40 and blue by 1, so successive frames differ. The corner keeps its
  // colour under alpha 0, which shows whether a codec stores both: pixel (1, 2) with seed 1 is
  // 0x00311A10.
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image->Row32(y)[x] = std::uint32_t((x < 4 && y < 4) ? 0 : 0xFF) << 24 |
                           std::uint32_t((x * 9 + seed * 40) & 0xFF) << 16 | std::uint32_t((y * 13) & 0xFF) << 8 |
                           std::uint32_t(((x + y) * 5 + seed) & 0xFF);
  return image;
}

struct WriteCase {
  // Exactly four characters, padded with a space where the name is shorter, because the test reads
  // indexes 0 to 3.
  const char* codec;
  std::int32_t depth;
  const char* ffmpegCodec;
  bool lossy;
};

class MovieWriting : public EngineTestBase, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(MovieWriting, FfmpegReadsWhatTheEngineWrites) {
  SKIP_WITHOUT("ffprobe");
  const WriteCase& c = GetParam();
  // The settings are one shared instance and are not passed to Vid_Output, so each case calls Init
  // and sets its own values before the output is made.
  Vid_CompressorQTV& settings = Vid_CompressorQTV::Instance();
  settings.Init();
  // Packs the first character into the top byte, each one widened before its shift: "rle " gives
  // 0x726C6520.
  settings.codecType = Atlas::FourCC(c.codec[0]) << 24 | Atlas::FourCC(c.codec[1]) << 16 |
                       Atlas::FourCC(c.codec[2]) << 8 | Atlas::FourCC(c.codec[3]);
  settings.depth = c.depth;
  settings.SetFrameRate(25.0);
  const std::string path = folder.Path("written.mov");
  const std::time_t before = std::time(nullptr);
  {
    // The inner block ends the output's life, so its destructor has run before ffprobe opens the
    // file.
    VideoImage::Vid_Output output(Atlas::FS_Locator(path.c_str()));
    for (int n = 0; n < 3; ++n) output.WriteFrame(*TestFrame(30, 14, n), 1.0f);
  }
  const std::string probe = Probe(path);
  // The newline ends the match, so a longer codec name with the same beginning does not pass.
  EXPECT_NE(probe.find("codec_name=" + std::string(c.ffmpegCodec) + "\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find("width=30\nheight=14\n"), std::string::npos) << probe;
  // At 25 frames a second each frame lasts 100 units of 1/2500 second, so three frames make the
  // 300 checked next, or 0.12 seconds.
  EXPECT_NE(probe.find("time_base=1/2500\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find("duration_ts=300\n"), std::string::npos) << probe;
  EXPECT_NE(probe.find("nb_read_frames=3\n"), std::string::npos) << probe;
  // The creation time, in UTC, lies within a minute of the write.
  const std::size_t at = probe.find("TAG:creation_time=");
  ASSERT_NE(at, std::string::npos) << probe;
  std::tm created{};
  // The tag with its equals sign is 18 characters long, and the 19 after it are the date and time
  // up to the seconds, without fraction or zone. timegm then reads the fields as UTC, where mktime
  // would apply the local zone.
  std::istringstream(probe.substr(at + 18, 19)) >> std::get_time(&created, "%Y-%m-%dT%H:%M:%S");
  EXPECT_LE(std::llabs(static_cast<long long>(timegm(&created) - before)), 60) << probe;

  // The reference is ffmpeg's decode of the written file, not the frames drawn above. Depths 16
  // and 1 cannot hold the drawn colours, yet two decoders of the same file can still agree
  // exactly.
  const auto frames = FfmpegFrames(path);
  ASSERT_TRUE(frames);
  VideoImage::Vid_Input input{Atlas::FS_Locator(path.c_str())};
  ASSERT_EQ(input.FrameCount(), 3);
  const std::size_t pixels = 30 * 14;
  ASSERT_EQ(frames->size(), pixels * 3);
  // Whether alpha counts is decided by the depth the engine reads back from the file, not by the
  // depth that was asked for.
  const bool alpha = input.Depth() == 32;
  for (int n = 1; n <= 3; ++n) {
    std::vector<std::uint32_t> expected = FrameOf(*frames, pixels, std::size_t(n - 1));
    if (!alpha)
      for (auto& w : expected) w |= 0xFF000000u;
    const Picture ours = ReadPicture(Atlas::FS_Locator(path.c_str()), n);
    ExpectSame(ours.pixels, expected, c.lossy,
               std::string(c.codec) + " " + std::to_string(c.depth) + " frame " + std::to_string(n));
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieWriting,
                         ::testing::Values(WriteCase{"rle ", 24, "qtrle", false}, WriteCase{"rle ", 32, "qtrle", false},
                                           WriteCase{"rle ", 16, "qtrle", false}, WriteCase{"rle ", 40, "qtrle", false},
                                           WriteCase{"rle ", 1, "qtrle", false}, WriteCase{"raw ", 24, "rawvideo", false},
                                           WriteCase{"raw ", 32, "rawvideo", false},
                                           WriteCase{"raw ", 16, "rawvideo", false},
                                           WriteCase{"raw ", 40, "rawvideo", false},
                                           WriteCase{"raw ", 1, "rawvideo", false}, WriteCase{"png ", 24, "png", false},
                                           WriteCase{"png ", 32, "png", false}, WriteCase{"jpeg", 24, "mjpeg", true},
                                           WriteCase{"jpeg", 40, "mjpeg", true}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.codec) + std::to_string(info.param.depth);
                           // Drops the padding space, which gtest does not accept in a name: "rle
                           // " with 24 becomes rle24. The depth keeps the names of one codec's
                           // cases apart, as they must be unique.
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

TEST_F(MovieEngine, ARunLengthFrameOfThirtyTwoBitsKeepsAlphaZero) {
  Vid_CompressorQTV& settings = Vid_CompressorQTV::Instance();
  settings.Init();
  // Only the depth is set; the codec stays the one that Init leaves.
  settings.depth = 32;
  const std::string path = folder.Path("alpha.mov");
  const auto frame = TestFrame(12, 8, 1);
  { VideoImage::Vid_Output(Atlas::FS_Locator(path.c_str())).WriteFrame(*frame, 1.0f); }
  // The temporary output above is destroyed at the end of its own statement, before this read
  // begins.
  const Picture back = ReadPicture(Atlas::FS_Locator(path.c_str()));
  ASSERT_EQ(back.pixels.size(), 96u);
  EXPECT_EQ(back.pixels[0] >> 24, 0u);
  // The whole word must survive, not just its alpha: the colour under the transparent corner is
  // 0x00280001.
  EXPECT_EQ(back.pixels[0], frame->Row32(0)[0]);
  // Index 95 is 7 * 12 + 11, the last pixel, which lies outside the corner and is opaque:
  // 0xFF8B5B5B.
  EXPECT_EQ(back.pixels[95], frame->Row32(7)[11]);
}

}  // namespace
