// The host's commands that finish a rendered movie: 'Q2OM' makes a QuickTime VR
// object movie (navigation record, controller type, poster view and
// selection), 'SOND' adds sound tracks; refused input leaves the movie as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_reader.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/QTVRWarp.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/quicktime/QTMovieIO2.h"
#include "renderer_fixture.h"

namespace {

// Fills the settings in the order the command takes them: movie type, columns, rows and loop size
// as integers, then the start and end pans, the start and end vertical pans and the field of view,
// fixed at 45 degrees. A loop of 1 means one frame for each view.
QTObjectMovieSettings Params(std::int32_t columns, std::int32_t rows, float startH, float endH, float startV = 0,
                             float endV = 0, std::int32_t loop = 1) {
  QTObjectMovieSettings p{};
  p.words[0] = 1;  // movie type
  p.words[1] = columns;
  p.words[2] = rows;
  p.words[3] = loop;
  p.words[4] = 0;
  p.reals[0] = startH;
  p.reals[1] = endH;
  p.reals[2] = startV;
  p.reals[3] = endV;
  p.reals[4] = 45.0f;
  return p;
}

std::int32_t Pan(const QTVRObjectRecord& r, int at) { return static_cast<std::int32_t>(Atlas::LoadBE32(r.bytes + at)); }

// Initial pans from the poster view: 16.16 integers, a closed turn divided
// by the columns, an open one by the columns less one.
TEST(ObjectRecordTest, ThePosterViewGivesTheInitialPans) {
  struct Case {
    const char* what;
    QTObjectMovieSettings params;
    std::uint32_t frameDuration, posterTime;
    std::int32_t column, row, panH, panV;
  };
  // The poster time over the frame duration gives a frame, that over the loop size a view, and the
  // view splits into row and column. In the fourth case 500 / 20 = 25, which with 4 columns is row
  // 6, column 1: the row may lie past the 5 rows asked for, and the pan goes on to 40 - 6 * 20 =
  // -80. With loops of 4 frames, 220 / (20 * 4) is view 2, so 2 * 36 = 72 degrees. A single column
  // has no step to divide by, hence 12.5 * 65536 = 819200.
  const Case cases[] = {
      {"closed turn, poster on column 3", Params(36, 1, 0, 360), 20, 60, 3, 0, 30 << 16, 0},
      {"half turn over 19 columns", Params(19, 1, 0, 180), 20, 60, 3, 0, 30 << 16, 0},
      {"poster 0: the start pans", Params(19, 5, -90, 90, 40, -40), 20, 0, 0, 0, -90 << 16, 40 << 16},
      {"rows step down from the start", Params(4, 5, 0, 360, 40, -40), 20, 4 * 20 * 6 + 20, 1, 6, 90 << 16,
       (40 << 16) - (20 << 16) * 6},
      {"loops of 4 frames", Params(10, 1, 0, 360, 0, 0, 4), 20, 4 * 20 * 2 + 60, 2, 0, 72 << 16, 0},
      {"one column keeps the start", Params(1, 1, 12.5f, 100), 20, 0, 0, 0, 819200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTVRObjectRecord r;
    ASSERT_TRUE(MakeObjectRecord(c.params, c.frameDuration, c.posterTime, &r));
    EXPECT_EQ(r.posterColumn, c.column);
    EXPECT_EQ(r.posterRow, c.row);
    EXPECT_EQ(Pan(r, 36), c.panH);
    EXPECT_EQ(Pan(r, 40), c.panV);
  }
}

TEST(ObjectRecordTest, TheRecordsFieldsAreBigEndianInTheirPlaces) {
  QTObjectMovieSettings p = Params(36, 3, -10.5f, 350.0f, 30.0f, -30.0f, 2);
  p.words[0] = 7;
  p.words[4] = 15;
  QTVRObjectRecord r;
  ASSERT_TRUE(MakeObjectRecord(p, 20, 0, &r));
  // Pans are 16.16 two's complement: -10.5 is -688128, or FFF58000. Mind the order, in which the
  // end vertical precedes the start vertical although the horizontal pair is start first. The
  // expected bytes are spelled out, not built with the helpers, so a wrong byte order cannot
  // cancel out.
  const std::uint8_t expected[48] = {
      0, 1, 0, 36, 0, 3, 0, 0, 0, 2, 0, 20, 0, 7, 0, 15,  // version, columns, rows, 0, loop, duration, type, ticks
      0x00, 0x2D, 0x00, 0x00,                             // field of view 45.0
      0xFF, 0xF5, 0x80, 0x00,                             // start pan -10.5
      0x01, 0x5E, 0x00, 0x00,                             // end pan 350
      0xFF, 0xE2, 0x00, 0x00,                             // end vertical -30
      0x00, 0x1E, 0x00, 0x00,                             // start vertical 30
      0xFF, 0xF5, 0x80, 0x00,                             // initial pan: the start
      0x00, 0x1E, 0x00, 0x00,                             // initial vertical: the start
      0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(r.bytes, expected, 48), 0);
}

TEST(ObjectRecordTest, ValuesOutsideTheirFieldsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    QTObjectMovieSettings params;
    std::uint32_t frameDuration;
  };
  QTObjectMovieSettings negativeType = Params(4, 1, 0, 360);
  negativeType.words[0] = -1;
  // Each case spoils one value of settings that are otherwise in order, so the refusal can be put
  // down to it. Counts and the duration go into 16-bit fields, where 70000 would turn into 4464;
  // 16.16 holds whole parts up to 32767, so 40000 does not fit. NaN makes every ordering
  // comparison false, so a range check must be written to reject it.
  const Case cases[] = {
      {"no columns", Params(0, 1, 0, 360), 20},
      {"no rows", Params(4, 0, 0, 360), 20},
      {"loop size 0", Params(4, 1, 0, 360, 0, 0, 0), 20},
      {"70000 columns", Params(70000, 1, 0, 360), 20},
      {"frame duration 0", Params(4, 1, 0, 360), 0},
      {"frame duration past 16 bits", Params(4, 1, 0, 360), 70000},
      {"a NaN pan", Params(4, 1, nan, 360), 20},
      {"an infinite pan", Params(4, 1, 0, std::numeric_limits<float>::infinity()), 20},
      {"a pan past 16.16", Params(4, 1, 0, 40000.0f), 20},
      {"a negative movie type", negativeType, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTVRObjectRecord r;
    EXPECT_FALSE(MakeObjectRecord(c.params, c.frameDuration, 0, &r));
  }
}

// Runs the 'QTIM' commands on real files in the scratch directory. The helpers build raw command
// records by hand at fixed byte offsets, so these have to match what the handlers read; a change
// of layout must be made in both.
class FinishingCommandsTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    record_.assign(kHostRecordSize, 0);
    Atlas::StoreLE32(&record_[kHRVersion], kHostRecordVersion);
    std::snprintf(reinterpret_cast<char*>(&record_[kHRProgramPathBuffer]), kHRPathCapacity, "%sRadeda",
                  Home().c_str());
    ASSERT_TRUE(InitCameraHost(record_.data(), nullptr));
  }
  void TearDown() override {
    FinishCameraHost();
    RendererTest::TearDown();
  }
  // A rendered movie of `frames` 8 x 8 raw frames at 30 a second.
  std::string MakeMovie(const std::string& name, std::uint32_t frames, std::uint32_t poster = 0) {
    const std::string path = Scratch() + name;
    Atlas::Mov_MovieAppend movie{Atlas::FS_Locator(path.c_str())};
    // The media runs at 3000 units a second and each frame lasts 100, which makes 1/30 s, or 20
    // units at the movie's 600. With 0 frames the loop adds no sample and thus no description,
    // which one of the refused cases relies on.
    movie.StartNew(3000, 8, 8);
    const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Raw, 24, 8, 8);
    for (std::uint32_t i = 0; i < frames; ++i) {
      Atlas::Mov_Frame f;
      f.Allocate(8, 8);
      // The term i * 0x101010 gives neighbouring frames different pixels, so lost or reordered
      // samples show in a comparison.
      for (std::size_t k = 0; k < f.pixels.size(); ++k) f.pixels[k] = 0xFF000000u | (i * 0x101010u + k);
      movie.AddSample(d, Atlas::Mov_EncodeSample(d, f, 100), 100);
    }
    Atlas::Mov_MovieTimes times;
    times.poster = poster;
    movie.SetTimes(times);
    movie.Commit(0);
    return path;
  }
  std::int32_t Run(const std::string& movie, const QTObjectMovieSettings& p) {
    std::vector<unsigned char> r(kBridgeCommandRecordSize, 0);
    Atlas::StoreLE32(&r[0], kQTObjectMovie);
    // Five integers at 264 to 283, five floats at 284 to 303, then the zero-terminated path. The
    // floats travel as their bit patterns: 45.0 goes out as 0x42340000, not as the integer 45.
    for (int i = 0; i < 5; ++i) Atlas::StoreLE32(&r[264 + 4 * i], static_cast<std::uint32_t>(p.words[i]));
    for (int i = 0; i < 5; ++i) Atlas::StoreLE32(&r[284 + 4 * i], std::bit_cast<std::uint32_t>(p.reals[i]));
    std::memcpy(&r[304], movie.c_str(), movie.size() + 1);
    return CommandCameraHost(kCmdQuickTime, r.data());
  }
  // 'SOND': the movie, the sound file (none when empty) and the flag.
  std::int32_t AddSound(const std::string& movie, const std::string& sound, std::uint32_t flag) {
    std::vector<unsigned char> r(kBridgeCommandRecordSize, 0);
    Atlas::StoreLE32(&r[0], kQTAddSound);
    Atlas::StoreLE32(&r[264], flag);
    std::memcpy(&r[272], movie.c_str(), movie.size() + 1);
    // The second path's place counts from the first path at 272, not from the start of the record.
    // With no sound file the copy is a single zero, which reads as an empty path.
    const std::uint32_t place = SecondPathPlace(movie.c_str());
    Atlas::StoreLE32(&r[268], place);
    std::memcpy(&r[272 + place], sound.c_str(), sound.size() + 1);
    return CommandCameraHost(kCmdQuickTime, r.data());
  }
  std::vector<unsigned char> record_;
};

// Returns the bytes of the video samples in order, for comparing a movie before and after a
// command; times and user data are filled only for non-null pointers. The movie must have a video
// track, as the loop reads through its pointer.
std::vector<std::vector<std::uint8_t>> Samples(const std::string& path, Atlas::Mov_MovieTimes* times = nullptr,
                                               std::vector<Atlas::Mov_UserItem>* user = nullptr) {
  Atlas::Strm_FileStream in(Atlas::FS_Locator(path.c_str()), Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  if (times) *times = movie.Times();
  if (user) *user = movie.UserData();
  std::vector<std::vector<std::uint8_t>> samples;
  const Atlas::Mov_Track* t = movie.VideoTrack();
  for (std::uint32_t i = 0; i < t->ReachableSamples(); ++i) {
    samples.emplace_back();
    movie.ReadSample(*t, i, samples.back());
  }
  return samples;
}

TEST_F(FinishingCommandsTest, TheMovieGainsItsNavigationAndKeepsItsFrames) {
  // 36 columns of loops of one frame; the poster on column 3 (3 x 20 at 600).
  const std::string movie = MakeMovie("turn.mov", 36, 60);
  const auto before = Samples(movie);
  EXPECT_EQ(Run(movie, Params(36, 1, 0, 360)), 1);
  EXPECT_EQ(ErrorId(), "none");
  Atlas::Mov_MovieTimes times;
  std::vector<Atlas::Mov_UserItem> user;
  EXPECT_EQ(Samples(movie, &times, &user), before);
  ASSERT_EQ(user.size(), 2u);
  EXPECT_EQ(user[0].type, Atlas::MakeFourCC("NAVG"));
  // Built with the figures of this movie: a frame of 20 units and a poster at 60. The check of
  // byte 36 below states the pan outright, 3 columns of 10 degrees, so the test does not rest on
  // MakeObjectRecord alone.
  QTVRObjectRecord expected;
  ASSERT_TRUE(MakeObjectRecord(Params(36, 1, 0, 360), 20, 60, &expected));
  ASSERT_EQ(user[0].bytes.size(), 48u);
  EXPECT_EQ(std::memcmp(user[0].bytes.data(), expected.bytes, 48), 0);
  EXPECT_EQ(Atlas::LoadBE32(user[0].bytes.data() + 36), 30u << 16);
  EXPECT_EQ(user[1].type, Atlas::MakeFourCC("ctyp"));
  EXPECT_EQ(std::string(user[1].bytes.begin(), user[1].bytes.end()), "stna");
  EXPECT_EQ(times.poster, 60u);
  EXPECT_EQ(times.current, 60u);
  EXPECT_EQ(times.selectionStart, 60u);
  EXPECT_EQ(times.selectionDuration, 20u);  // one loop of one frame
  // Made again, the items are replaced, not repeated.
  EXPECT_EQ(Run(movie, Params(36, 1, 0, 360)), 1);
  EXPECT_EQ(Samples(movie, &times, &user), before);
  EXPECT_EQ(user.size(), 2u);
}

TEST_F(FinishingCommandsTest, RefusedMoviesKeepTheirBytes) {
  const std::string good = MakeMovie("good.mov", 4);
  const std::string empty = MakeMovie("empty.mov", 0);
  // A video track whose sample table holds no sample.
  const std::string none = Scratch() + "no_samples.mov";
  std::vector<std::uint8_t> emptied = ReadBytes(good);
  const std::string tag = "stsz";
  const auto at = std::search(emptied.begin(), emptied.end(), tag.begin(), tag.end());
  ASSERT_NE(at, emptied.end());
  // In an 'stsz' atom the type is followed by 4 bytes of version and flags, 4 of sample size and
  // then the sample count, 12 bytes after the start of the tag. Zeroing the count leaves the track
  // and its description in place, which sets this file apart from the one made with 0 frames.
  Atlas::StoreBE32(&*(at + 12), 0);
  WriteBytes(none, emptied);
  const std::string text = Scratch() + "text.mov";
  WriteBytes(text, {'n', 'o', ' ', 'm', 'o', 'v', 'i', 'e'});
  const std::string damaged = Scratch() + "damaged.mov";
  std::vector<std::uint8_t> cut = ReadBytes(good);
  cut.resize(cut.size() - 20);
  WriteBytes(damaged, cut);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::string movie;
    QTObjectMovieSettings params;
    const char* error;
  };
  const Case cases[] = {
      {"no columns", good, Params(0, 1, 0, 360), "QVRW 51"},
      {"loop size 0", good, Params(4, 1, 0, 360, 0, 0, 0), "QVRW 51"},
      {"70000 columns", good, Params(70000, 1, 0, 360), "QVRW 51"},
      {"a NaN pan", good, Params(4, 1, nan, 360), "QVRW 51"},
      {"a movie without a video description", empty, Params(4, 1, 0, 360), "QVRW 45"},
      {"a track without samples", none, Params(4, 1, 0, 360), "QVRW 52"},
      {"not a movie", text, Params(4, 1, 0, 360), "QVRW 45"},
      {"a cut movie", damaged, Params(4, 1, 0, 360), "QVRW 45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failure stays stored across commands, so without this reset a case could report the error
    // of the one before.
    UEInitialize();
    const std::vector<std::uint8_t> bytes = ReadBytes(c.movie);
    EXPECT_EQ(Run(c.movie, c.params), 0);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(ReadBytes(c.movie), bytes);
  }
}

// A WAV of 0.5 s of 16-bit mono samples at 8000 Hz: a ramp.
std::vector<std::uint8_t> Wave() {
  ByteWriter w;
  // 4000 frames at 8000 Hz last 0.5 s. The RIFF size counts what follows it: 36 bytes of headers
  // and 8000 of data. i * 7 peaks at 27993, below 32768, so no sample turns negative.
  const std::uint32_t frames = 4000;
  auto le32 = [&](std::uint32_t v) { w.U8(v & 0xFF).U8((v >> 8) & 0xFF).U8((v >> 16) & 0xFF).U8(v >> 24); };
  auto le16 = [&](std::uint16_t v) { w.U8(v & 0xFF).U8(v >> 8); };
  w.Text("RIFF");
  le32(36 + 2 * frames);
  w.Text("WAVEfmt ");
  le32(16);
  le16(1);
  le16(1);
  le32(8000);
  le32(16000);
  le16(2);
  le16(16);
  w.Text("data");
  le32(2 * frames);
  for (std::uint32_t i = 0; i < frames; ++i) le16(static_cast<std::uint16_t>(i * 7));
  return w.Bytes();
}

TEST_F(FinishingCommandsTest, ASoundFileBecomesASoundTrackAndTheFramesStay) {
  const std::string movie = MakeMovie("sound.mov", 15);
  const std::string wav = Scratch() + "ramp.wav";
  WriteBytes(wav, Wave());
  const auto frames = Samples(movie);
  EXPECT_EQ(AddSound(movie, wav, 1), 1);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(Samples(movie), frames);
  Atlas::Strm_FileStream in(Atlas::FS_Locator(movie.c_str()), Atlas::kStrmRead);
  Atlas::Mov_Reader reader(in);
  // The sound track comes behind the video track. This has to be an ASSERT, as the next line takes
  // index 1.
  ASSERT_EQ(reader.Tracks().size(), 2u);
  const Atlas::Mov_Track& sound = reader.Tracks()[1];
  EXPECT_EQ(sound.mediaType, Atlas::kMov_Sound);
  EXPECT_EQ(sound.timeScale, 8000u);
  EXPECT_EQ(sound.ReachableSamples(), 4000u);
  std::vector<std::uint8_t> chunk;
  reader.ReadChunk(sound, 0, chunk);
  ASSERT_EQ(chunk.size(), 8000u);
  // Sample 100 is 100 * 7 = 700, or 0x02BC. Left in the WAV's little-endian order it would read as
  // 0xBC02, 48130, so this catches a missing swap.
  EXPECT_EQ(Atlas::LoadBE16(&chunk[2 * 100]), 700);  // big-endian PCM
  // Without a sound file the movie is only rewritten, with the same frames.
  EXPECT_EQ(AddSound(movie, "", 9), 1);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(Samples(movie), frames);
}

TEST_F(FinishingCommandsTest, RefusedSoundsLeaveTheMovie) {
  const std::string movie = MakeMovie("kept.mov", 4);
  // A movie atom without tracks: the sound movie has nothing to give.
  const std::string trackless = Scratch() + "trackless.mov";
  ByteWriter t;
  // An empty 'mdat' of 8 bytes, then a 'moov' of 116 whose single child is a 108-byte 'mvhd', 8 of
  // header and 100 zeros. The sizes add up, so the atoms can be walked to the end of the file.
  t.BE32(8).Text("mdat").BE32(8 + 108).Text("moov").BE32(108).Text("mvhd").Zeros(100);
  WriteBytes(trackless, t.Bytes());
  const std::string text = Scratch() + "text.wav";
  WriteBytes(text, {'n', 'o', ' ', 's', 'o', 'u', 'n', 'd'});
  const std::string damaged = Scratch() + "damaged.mov";
  std::vector<std::uint8_t> cut = ReadBytes(movie);
  cut.resize(cut.size() - 20);
  WriteBytes(damaged, cut);
  const std::string wav = Scratch() + "ramp.wav";
  WriteBytes(wav, Wave());
  struct Case {
    const char* what;
    std::string movie, sound;
    const char* error;
  };
  // One side of each pair is good, so the error tells which file was refused: 88 and 86 for the
  // sound, 83 for the movie.
  const Case cases[] = {
      {"a sound movie without tracks", movie, trackless, "QTUT 88"},
      {"a file that is no sound", movie, text, "QTUT 86"},
      {"a damaged movie", damaged, wav, "QTUT 83"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UEInitialize();
    const std::vector<std::uint8_t> bytes = ReadBytes(c.movie);
    EXPECT_EQ(AddSound(c.movie, c.sound, 1), 0);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(ReadBytes(c.movie), bytes);
  }
}

// 'QTVR': the scene is written as the output behind the record's second
// path asks; a record without one gives the own format, and a kind past the
// picture is refused with the destination kept.
TEST_F(FinishingCommandsTest, TheSceneIsWrittenAsTheRecordAsks) {
  const std::string views = Scratch() + "views.img";
  WriteBytes(views, ReadBytes(std::string(TEST_DATA_DIR) + "/fuzz/views/four_views.img"));
  const std::string scene = Scratch() + "scene";
  // The record, its output's bytes behind the second path (none: zeros).
  auto warp = [&](const std::vector<unsigned char>& output) {
    std::vector<unsigned char> r(kBridgeCommandRecordSize, 0);
    Atlas::StoreLE32(&r[0], kQTPanorama);
    std::memcpy(&r[268], views.c_str(), views.size() + 1);
    const std::uint32_t place = SecondPathPlace(views.c_str());
    Atlas::StoreLE32(&r[264], place);
    std::memcpy(&r[268 + place], scene.c_str(), scene.size() + 1);
    // The output settings follow the second path under the same placing rule by which that path
    // follows the first. An empty vector copies nothing and leaves zeros there.
    std::copy(output.begin(), output.end(), r.begin() + 268 + place + SecondPathPlace(scene.c_str()));
    return CommandCameraHost(kCmdQuickTime, r.data());
  };
  auto bytesOf = [](const QTVROutput* output) {
    std::vector<unsigned char> b;
    if (output) {
      b.assign(kQTVROutputBytes, 0);
      PutQTVROutput(b.data(), *output);
    }
    return b;
  };
  QTVROutput own, movie, picture, unknown;
  movie.movie = picture.pict = true;
  movie.compressorGiven = picture.compressorGiven = true;
  movie.compressor[0] = Atlas::MakeFourCC("raw ");
  picture.compressor[0] = Atlas::MakeFourCC("png ");
  movie.compressor[1] = picture.compressor[1] = 32;
  movie.compressor[2] = picture.compressor[2] = 1024;
  enum class Kind { kOwn, kMovie, kPicture };
  struct Case {
    const char* what;
    const QTVROutput* output;
    Kind kind;
  };
  for (const Case& c : {Case{"no output given", nullptr, Kind::kOwn}, Case{"own format", &own, Kind::kOwn},
                        Case{"movie", &movie, Kind::kMovie}, Case{"picture", &picture, Kind::kPicture}}) {
    SCOPED_TRACE(c.what);
    UEInitialize();
    // The destination already holds 3 bytes, so a run that wrote nothing fails the size check
    // below, and a good run has to replace an existing file.
    WriteBytes(scene, {'o', 'l', 'd'});
    ASSERT_EQ(warp(bytesOf(c.output)), 1) << ErrorId();
    const std::vector<std::uint8_t> bytes = ReadBytes(scene);
    // Guards the reads below: the picture's opcode is at bytes 552 and 553, so the file must reach
    // at least that far.
    ASSERT_GT(bytes.size(), c.kind == Kind::kPicture ? 554u : 6u);
    switch (c.kind) {
      case Kind::kOwn:
        EXPECT_EQ(Atlas::LoadBE16(bytes.data()), 5);
        break;
      case Kind::kMovie: {
        Atlas::Strm_FileStream in(Atlas::FS_Locator(scene.c_str()), Atlas::kStrmRead);
        Atlas::Mov_Reader reader(in);
        ASSERT_EQ(reader.Tracks().size(), 2u);
        EXPECT_EQ(reader.Tracks()[1].mediaType, Atlas::MakeFourCC("STpn"));
        break;
      }
      case Kind::kPicture:
        // A PICT file opens with 512 header bytes. The size and frame take 10 bytes, the version 4
        // and the header opcode with its data 26, which puts the next opcode at 40; 0x8200 marks
        // QuickTime-compressed data.
        EXPECT_EQ(Atlas::LoadBE16(&bytes[512 + 40]), 0x8200);
        break;
    }
  }
  UEInitialize();
  WriteBytes(scene, {'o', 'l', 'd'});
  std::vector<unsigned char> trailer = bytesOf(&own);
  Atlas::StoreLE32(trailer.data(), 3);
  // Makes sure that 3 is a kind the reader refuses; if a new kind took that number, the refusal
  // below would lose its meaning, and this stops the test first.
  ASSERT_FALSE(GetQTVROutput(trailer.data(), &unknown));
  EXPECT_EQ(warp(trailer), 0);
  EXPECT_EQ(ErrorId(), "QTUT 136");
  // The old bytes are still there, so the refusal must come before the destination is touched.
  EXPECT_EQ(ReadBytes(scene), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

}  // namespace
