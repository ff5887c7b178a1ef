// The host's 'QTIM' commands on records as the renderer process writes
// them, and the QuickTime services behind them: the session, the progress
// procedure, still images and movie frames, and frames added to movies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_frame_at.h"
#include "base/movie/mov_jpeg.h"
#include "base/movie/mov_png.h"
#include "base/movie/mov_reader.h"
#include "base/movie/mov_session.h"
#include "base/movie/mov_stills.h"
#include "base/movie/mov_writer.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/services/quicktime/QTMovieIO2.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"
#include "renderer_fixture.h"

namespace {

using Atlas::MakeFourCC;

// Reads the first four characters as a big-endian code, so "raw " is 0x72617720. Shorter names
// need their trailing space.
std::uint32_t Code(const char* text) { return Atlas::LoadBE32(text); }

// One frame of the own image format: 24-bit pixels, or 24 + 8 with alpha.
struct OwnFrame {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
  bool alpha = false;
  // Matters for frames with alpha, whose colour is laid over it when the movie has no alpha.
  // Solid() leaves it 0, which is black.
  std::uint32_t background = 0;  // 0x00RRGGBB
};

// Despite the name the frame is not one colour: each column adds 1 to green and 2 to blue, so
// column 3 of 0xFF204080 is 0xFF204386. Choose a colour that leaves room for this, or blue carries
// into green on a wide frame.
OwnFrame Solid(std::int32_t w, std::int32_t h, std::uint32_t colour, bool alpha = false) {
  OwnFrame f;
  f.width = w;
  f.height = h;
  f.alpha = alpha;
  f.pixels.assign(std::size_t(w) * h, colour);
  // A gentle ramp across, which every codec keeps closely.
  for (std::int32_t i = 0; i < w * h; ++i) f.pixels[i] = colour + std::uint32_t(i % w) * 0x000102u;
  return f;
}

// Builds the source file that the 'I2QT' command reads: a version word, a frame count at byte 2,
// then a header and the pixels for each frame. RefusedFramesLeaveTheMovieAsItWas patches the count
// at that byte, so the two must move together.
std::vector<std::uint8_t> OwnImage(const std::vector<OwnFrame>& frames, std::int16_t version = 5) {
  ByteWriter w;
  w.BE16(static_cast<std::uint16_t>(version)).BE32(static_cast<std::uint32_t>(frames.size()));
  for (const OwnFrame& f : frames) {
    // The byte count in the header has to match the loop below: an 8 by 8 frame takes 192 bytes,
    // or 256 with alpha.
    const auto bytes = static_cast<std::uint32_t>(f.pixels.size() * (f.alpha ? 4 : 3));
    w.F32(0.0f).BE16(0).BE16(0).BE16(std::uint16_t(f.height)).BE16(std::uint16_t(f.width));
    w.U8(24).U8(0).BE16(0).BE16(0).BE16(std::uint16_t(f.height)).BE16(std::uint16_t(f.width));
    w.U8(0).U8(f.alpha ? 8 : 0).BE32(bytes).BE16(1).BE16(0);
    w.U8(std::uint8_t(f.background >> 16)).U8(std::uint8_t(f.background >> 8)).U8(std::uint8_t(f.background));
    for (std::uint32_t p : f.pixels) {
      // Alpha comes first, so a pixel is stored as A, R, G, B, or as R, G, B alone.
      if (f.alpha) w.U8(std::uint8_t(p >> 24));
      w.U8(std::uint8_t(p >> 16)).U8(std::uint8_t(p >> 8)).U8(std::uint8_t(p));
    }
  }
  return w.Bytes();
}

// Fills only the words the tests need and leaves the others zero.
QTCompressorSettings Settings(const char* codec, std::int32_t depth, double fps = 30.0) {
  QTCompressorSettings s{};
  s.value[0] = Code(codec);
  s.value[1] = static_cast<std::uint32_t>(depth);
  s.value[2] = 1023;  // best quality
  // The rate is 16.16 fixed point: 30 becomes 1966080. Rounding keeps very low rates from
  // vanishing here, as 0.004 still becomes 262.
  s.value[4] = static_cast<std::uint32_t>(std::lround(fps * 65536.0));
  return s;
}

// A command record in the renderer process's layout. The host answers into the same bytes, so a
// test fills a record, runs it and then reads the reply from it. What an offset means depends on
// the command: a path starts at 292 for the info commands, at 320 for the load and compress
// commands and at 324 for 'I2QT'.
class CommandRecord {
 public:
  CommandRecord() : bytes_(kBridgeCommandRecordSize, 0) {}
  unsigned char* data() { return bytes_.data(); }
  std::vector<unsigned char>& bytes() { return bytes_; }
  void Word(std::uint32_t offset, std::uint32_t value) { Atlas::StoreLE32(&bytes_[offset], value); }
  std::uint32_t Word(std::uint32_t offset) const { return Atlas::LoadLE32(&bytes_[offset]); }
  // Copies the closing zero too. The path has to fit between the offset and the end of the record,
  // since nothing here checks it.
  void Path(std::uint32_t offset, const std::string& path) { std::memcpy(&bytes_[offset], path.c_str(), path.size() + 1); }
  // Writes top, left, bottom, right, width and height into the six words from 264. Rect(4, 2)
  // gives 0, 0, 2, 4, 4, 2, with the width at 280 and the height at 284. The host compares the
  // size with the corners, so both must agree.
  void Rect(std::int32_t w, std::int32_t h) {
    const std::int32_t v[6] = {0, 0, h, w, w, h};
    for (int i = 0; i < 6; ++i) Word(264 + 4 * i, static_cast<std::uint32_t>(v[i]));
  }
  // 'I2QT': settings, the source and the movie.
  void Movie(const QTCompressorSettings& s, const std::string& source, const std::string& movie) {
    Word(0, kQTImagesToMovie);
    for (int i = 0; i < 10; ++i) Word(264 + 4 * i, s.value[i]);
    Path(324, source);
    // The second path has no fixed offset. Its distance from 324 depends on the first path and is
    // stored at 320, where the host looks it up.
    const std::uint32_t place = SecondPathPlace(source.c_str());
    Word(320, place);
    Path(324 + place, movie);
  }
  // The reply text is counted, not zero-ended: byte 8 holds the length, so at most 255 characters
  // follow from byte 9.
  std::string Text() const { return std::string(reinterpret_cast<const char*>(&bytes_[9]), bytes_[8]); }

 private:
  std::vector<unsigned char> bytes_;
};

// Starts the camera host for each test and finishes it afterwards, so a session or an installed
// version query does not reach the next test. The commands go through CommandCameraHost, the entry
// that takes the records.
class QuickTimeTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    record_.assign(kHostRecordSize, 0);
    Atlas::StoreLE32(&record_[kHRVersion], kHostRecordVersion);
    // The program name follows Home() directly, with no separator put between them.
    std::snprintf(reinterpret_cast<char*>(&record_[kHRProgramPathBuffer]), kHRPathCapacity, "%sRadeda",
                  Home().c_str());
    ASSERT_TRUE(InitCameraHost(record_.data(), nullptr));
  }
  void TearDown() override {
    FinishCameraHost();
    // The version query is set for the whole process, so one that a test installed has to be taken
    // out here.
    Atlas::Mov_SetVersionQuery(nullptr);
    RendererTest::TearDown();
  }
  std::int32_t Run(CommandRecord& r) { return CommandCameraHost(kCmdQuickTime, r.data()); }
  // Writes the frames to a source file and adds them to the movie by command. The record stays in
  // last_, so that a test can still read the error code in the reply.
  std::int32_t AddFrames(const std::vector<OwnFrame>& frames, const QTCompressorSettings& s, const std::string& movie,
                         std::int16_t version = 5) {
    const std::string source = Scratch() + "frame.img";
    WriteBytes(source, OwnImage(frames, version));
    // A fresh record keeps the last reply's error code from being taken for this one's.
    last_ = CommandRecord();
    last_.Movie(s, source, movie);
    return Run(last_);
  }
  std::vector<unsigned char> record_;
  CommandRecord last_;
};

struct MovieSeen {
  std::uint32_t timeScale = 0, firstDuration = 0, count = 0;
  std::vector<Atlas::Mov_Frame> frames;
  Atlas::FourCC codec = 0;
};

// Decodes every sample of a movie for comparison. The movie must have a video track with at least
// one sample description, as neither is checked.
MovieSeen ReadMovie(const std::string& path) {
  Atlas::Strm_FileStream in(Atlas::FS_Locator(path.c_str()), Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  const Atlas::Mov_Track* t = movie.VideoTrack();
  MovieSeen seen{t->timeScale, t->FirstDuration(), t->ReachableSamples(), {}, t->descriptions.back().codec};
  std::uint64_t time = 0;
  // Steps by the first sample's duration, which suits these movies because their samples last
  // equally long: with a duration of 100 the times are 0, 100 and 200.
  for (std::uint32_t i = 0; i < seen.count; ++i, time += seen.firstDuration) {
    Atlas::Mov_Frame f;
    Atlas::Mov_DecodeFrameAt(movie, *t, time, Atlas::Mov_SizeLimits{}, f);
    seen.frames.push_back(f);
  }
  return seen;
}

// Asks ffprobe for a second opinion on the file. An empty answer means the tool is absent, and the
// caller then leaves the comparison out. Error output is merged into the answer, so a file that
// ffprobe rejects fails the comparison with its message.
std::string Probe(const std::string& path, const char* entries) {
  if (std::system("command -v ffprobe > /dev/null") != 0) return "";
  std::string command = std::string("ffprobe -v error -select_streams v:0 -show_entries ") + entries +
                        " -of csv=p=0 '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char line[256];
  while (pipe && std::fgets(line, sizeof line, pipe)) out += line;
  if (pipe) pclose(pipe);
  return out;
}

// Every codec at its depth: a new movie, then frames added to it again.
TEST_F(QuickTimeTest, FramesAddedToANewMovieAndAgainDecodeAsRendered) {
  struct Case {
    const char* codec;
    std::int32_t depth;
    const char* probeName;
    int tolerance;
  };
  // Lossless codecs must give back each colour exactly, while JPEG may be off by 8 in a component.
  for (const Case& c : {Case{"raw ", 24, "rawvideo", 0}, Case{"rle ", 24, "qtrle", 0}, Case{"png ", 24, "png", 0},
                        Case{"jpeg", 24, "mjpeg", 8}}) {
    SCOPED_TRACE(c.codec);
    const std::string movie = Scratch() + "movie_" + std::string(c.codec, 3) + ".mov";
    const OwnFrame a = Solid(32, 16, 0xFF204080), b = Solid(32, 16, 0xFF80C020), d = Solid(32, 16, 0xFF102030);
    // The first call has to create the file and the second to append to it. The count of 3 below
    // would be 2 if the second call replaced the movie.
    EXPECT_EQ(AddFrames({a}, Settings(c.codec, c.depth), movie), 1) << ErrorText();
    EXPECT_EQ(AddFrames({b, d}, Settings(c.codec, c.depth), movie), 1) << ErrorText();
    const MovieSeen seen = ReadMovie(movie);
    // 30 frames a second give a time scale of 30 * 100, and each frame lasts 100 units of it.
    EXPECT_EQ(seen.timeScale, 3000u);
    EXPECT_EQ(seen.firstDuration, 100u);
    ASSERT_EQ(seen.count, 3u);
    const OwnFrame* want[3] = {&a, &b, &d};
    for (int i = 0; i < 3; ++i)
      for (std::size_t k = 0; k < want[i]->pixels.size(); ++k) {
        const std::uint32_t got = seen.frames[i].pixels[k], exp = want[i]->pixels[k] | 0xFF000000u;
        // Only blue, green and red are compared; the alpha byte is left out.
        for (int shift : {0, 8, 16}) ASSERT_NEAR(int(got >> shift & 0xFF), int(exp >> shift & 0xFF), c.tolerance);
      }
    const std::string probed = Probe(movie, "stream=codec_name,width,height,nb_frames,time_base");
    if (!probed.empty()) EXPECT_EQ(probed, std::string(c.probeName) + ",32,16,1/3000,3\n");
  }
}

TEST_F(QuickTimeTest, TheFrameRateGivesTheTimeScaleAndTheDuration) {
  for (double fps : {30.0, 25.0}) {
    const std::string movie = Scratch() + "rate.mov";
    // Both rates use one path. Without removing the file, the second round would add its frame to
    // the movie made at 30 frames a second.
    std::remove(movie.c_str());
    EXPECT_EQ(AddFrames({Solid(8, 8, 0xFF000000)}, Settings("rle ", 24, fps), movie), 1);
    const MovieSeen seen = ReadMovie(movie);
    EXPECT_EQ(seen.timeScale, std::uint32_t(fps * 100));
    EXPECT_EQ(seen.firstDuration, 100u);
  }
}

// Failures before any change: the movie, or the file it would replace, is
// byte for byte as it was, and a new movie leaves no file.
TEST_F(QuickTimeTest, RefusedFramesLeaveTheMovieAsItWas) {
  const std::string movie = Scratch() + "kept.mov";
  ASSERT_EQ(AddFrames({Solid(8, 8, 0xFF336699)}, Settings("rle ", 24), movie), 1);
  const std::vector<std::uint8_t> before = ReadBytes(movie);
  // The error is a std::string because one expected id begins with four zero bytes, at which a C
  // string would end.
  struct Case {
    const char* what;
    std::vector<OwnFrame> frames;
    QTCompressorSettings settings;
    std::int16_t version;
    std::string error;
  };
  // The movie on disk is 8 by 8, so a frame 6 high or 6 wide does not fit it. The rate of 0.004
  // gives a time scale of 0.4, which is no whole unit. The unknown codec has a tag of 0, hence the
  // four zero characters before its code.
  const Case cases[] = {
      {"own format of version 4", {Solid(8, 8, 0)}, Settings("rle ", 24), 4, "QTUT 44"},
      {"another height", {Solid(8, 6, 0)}, Settings("rle ", 24), 5, "QTUT 2"},
      {"another width", {Solid(6, 8, 0)}, Settings("rle ", 24), 5, "QTUT 3"},
      {"a rate without a time scale", {Solid(8, 8, 0)}, Settings("rle ", 24, 0.004), 5, "QTUT 120"},
      {"an unknown codec", {Solid(8, 8, 0)}, Settings("cvid", 24), 5, std::string(4, '\0') + " 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the error state, so that the id read below belongs to this case.
    UEInitialize();
    EXPECT_EQ(AddFrames(c.frames, c.settings, movie, c.version), 0);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(ReadBytes(movie), before);
    // The reply carries the error to the renderer process.
    EXPECT_NE(last_.Word(kBRErrorCode), 0u);
  }
  // A source that claims no frames, or a negative count, is damage, not a
  // movie with nothing to add.
  for (const std::uint32_t count : {0u, 0xFFFFFFFBu, 0x80000000u}) {
    SCOPED_TRACE(count);
    UEInitialize();
    const std::string source = Scratch() + "frame.img";
    std::vector<std::uint8_t> bytes = OwnImage({Solid(8, 8, 0)});
    // The count follows the two-byte version, and the rest of the file stays valid, so only the
    // count can be the reason for the refusal.
    Atlas::StoreBE32(&bytes[2], count);
    WriteBytes(source, bytes);
    last_ = CommandRecord();
    last_.Movie(Settings("rle ", 24), source, movie);
    EXPECT_EQ(Run(last_), 0);
    EXPECT_EQ(ErrorId(), "QTUT 124");
    EXPECT_NE(last_.Word(kBRErrorCode), 0u);
    EXPECT_EQ(ReadBytes(movie), before);
  }
  UEInitialize();
  // The path has no file yet, so this shows that a refused first frame does not leave an empty or
  // half-made movie behind.
  const std::string fresh = Scratch() + "fresh.mov";
  EXPECT_EQ(AddFrames({Solid(8, 8, 0)}, Settings("cvid", 24), fresh), 0);
  EXPECT_NE(ErrorText().find("codec does not exist"), std::string::npos) << ErrorText();
  EXPECT_EQ(Error().code, 5);
  EXPECT_FALSE(Exists(fresh));
  // A file that is no movie is kept when the frame cannot be added.
  UEInitialize();
  WriteBytes(fresh, {'t', 'e', 'x', 't'});
  EXPECT_EQ(AddFrames({Solid(8, 8, 0)}, Settings("rle ", 24), fresh, 4), 0);
  EXPECT_EQ(ReadBytes(fresh), (std::vector<std::uint8_t>{'t', 'e', 'x', 't'}));
}

TEST_F(QuickTimeTest, AlphaIsLaidOverTheBackgroundBelowDepth32) {
  const std::string movie = Scratch() + "alpha.mov";
  OwnFrame f = Solid(4, 2, 0x80C86432, true);
  // Overwrites the ramp of Solid(), so that every pixel has the same colour and alpha.
  for (auto& p : f.pixels) p = 0x80C86432;
  ASSERT_EQ(AddFrames({f}, Settings("raw ", 24), movie), 1);
  const MovieSeen seen = ReadMovie(movie);
  // With an alpha of 0x80 over black each component is multiplied by 128 and shifted down by 8:
  // 200, 100 and 50 become 100, 50 and 25.
  EXPECT_EQ(seen.frames[0].pixels[0] & 0xFFFFFF,
            std::uint32_t((0xC8 * 128) >> 8) << 16 | std::uint32_t((0x64 * 128) >> 8) << 8 | ((0x32 * 128) >> 8));
}

// A cancel (the abort flag without an error) answers 0, adds nothing and
// reports nothing.
TEST_F(QuickTimeTest, ACancelAnswersZeroWithoutAnErrorCode) {
  const std::string movie = Scratch() + "cancel.mov";
  ASSERT_EQ(AddFrames({Solid(8, 8, 0)}, Settings("rle ", 24), movie), 1);
  const std::vector<std::uint8_t> before = ReadBytes(movie);
  // Static because the callback below captures nothing, and set again on the next line because a
  // static keeps its value when the test is repeated.
  static bool cancelled;
  cancelled = false;
  QTCompressorSettings s = Settings("rle ", 24);
  const std::string source = Scratch() + "two.img";
  // Two frames, so that a cancel raised during the work could leave one of them added if the movie
  // were not kept whole.
  WriteBytes(source, OwnImage({Solid(8, 8, 1), Solid(8, 8, 2)}));
  UFFileRec* src = nullptr;
  UFFileRec* mov = nullptr;
  UFGetPathFile(source.c_str(), &src);
  UFGetPathFile(movie.c_str(), &mov);
  // Calls the service directly, since a command record has no room for a callback. The callback
  // raises the abort flag at its first call.
  ConvertImageToQuickTime(&s, src, mov, [](double, void*) { if (!cancelled) { cancelled = true; UESetAborted(true); } },
                          nullptr);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(Error().code, 0);
  EXPECT_EQ(ReadBytes(movie), before);
  UFReleaseFile(src);
  UFReleaseFile(mov);
  // Through the command: the answer is 0 and the reply has no error code.
  CommandRecord r;
  r.Movie(s, source, movie);
  // The test does not reset the abort flag between the direct call and this command, so the
  // command meets a cancel already raised.
  EXPECT_EQ(Run(r), 0);
  EXPECT_EQ(r.Word(kBRErrorCode), 0u);
}

// Records from the other process that break a check are refused before any
// block is mapped or file opened.
TEST_F(QuickTimeTest, RecordsBreakingAChecksAreRefused) {
  // A real image stands at the path, so a refusal comes from the record and not from the file.
  const std::string png = Scratch() + "p.png";
  Atlas::Mov_Frame f;
  f.Allocate(4, 4);
  const std::vector<std::uint8_t> bytes = Atlas::Mov_EncodePng(f, true);
  WriteBytes(png, bytes);
  // Each case fills a fresh record that breaks one rule, and names the code the refusal must
  // carry.
  struct Case {
    const char* what;
    void (*make)(CommandRecord&, const std::string&);
    std::int32_t code;
  };
  const Case cases[] = {
      {"path without its zero",
       [](CommandRecord& r, const std::string&) {
         r.Word(0, kQTGraphicsInfo);
         // Overwrites 2048 bytes from the path's start, so no zero is found within them.
         std::memset(r.data() + 292, 'a', 2048);
       },
       kQTPathUnterminated},
      {"second path past the record",
       [](CommandRecord& r, const std::string& p) {
         r.Movie(QTCompressorSettings{}, p, p);
         // The distance lies far beyond the record, and adding 324 to it passes the largest signed
         // 32-bit number.
         r.Word(320, 0x7FFFFFF0);
       },
       kQTSecondPathOutside},
      {"second path without its zero at the record's end",
       [](CommandRecord& r, const std::string& p) {
         r.Movie(QTCompressorSettings{}, p, p);
         // Places the second path in the record's last four bytes. They are then filled with
         // letters, so a search for the zero would have to run past the end.
         r.Word(320, kBridgeCommandRecordSize - 324 - 4);
         std::memset(r.data() + kBridgeCommandRecordSize - 4, 'x', 4);
       },
       kQTPathUnterminated},
      {"width below 1",
       [](CommandRecord& r, const std::string& p) {
         r.Word(0, kQTLoadGraphics);
         r.Rect(0, 4);
         r.Path(320, p);
       },
       kQTBadRect},
      {"width unlike its corners",
       [](CommandRecord& r, const std::string& p) {
         r.Word(0, kQTLoadGraphics);
         r.Rect(4, 4);
         // The corners now say 9 pixels across while the width says 4. The row bytes are set to a
         // fitting 16, so they are not the reason for the refusal.
         r.Word(276, 9);  // right
         r.Word(292, 16);
         r.Path(320, p);
       },
       kQTBadRect},
      {"row bytes below the width's pixels",
       [](CommandRecord& r, const std::string& p) {
         r.Word(0, kQTLoadGraphics);
         r.Rect(4, 4);
         // At depth 64 a pixel takes 8 bytes, so 4 pixels need 32, twice the row bytes given.
         r.Word(288, 64);
         r.Word(292, 16);
         r.Path(320, p);
       },
       kQTRowBytesShort},
      {"a block past 32-bit sizes",
       [](CommandRecord& r, const std::string& p) {
         r.Word(0, kQTLoadGraphics);
         // The row bytes fit 65536 pixels of 4 bytes, so the row itself is in order. The block is
         // 0x40000 * 0x10000 bytes, which is 2 to the power 34 and would be 0 in 32 bits.
         r.Rect(0x10000, 0x10000);
         r.Word(292, 0x40000);
         r.Path(320, p);
       },
       kQTSizeOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UEInitialize();
    CommandRecord r;
    c.make(r, png);
    EXPECT_EQ(Run(r), 0);
    EXPECT_EQ(ErrorId(), "QTUT " + std::to_string(c.code));
    // No slot in use shows that the refusal came without a shared block left mapped.
    EXPECT_EQ(SharedMemSlotsInUse(), 0);
  }
}

TEST_F(QuickTimeTest, UnknownSubCodesAndFinishingWithoutASession) {
  CommandRecord r;
  // Fills everything after the code with a changing pattern, so that any byte the host writes into
  // an unknown command's record shows in the comparison.
  for (std::size_t i = 4; i < r.bytes().size(); ++i) r.bytes()[i] = static_cast<unsigned char>(i * 5);
  r.Word(0, MakeFourCC("ZZZZ"));
  const std::vector<unsigned char> before = r.bytes();
  EXPECT_EQ(Run(r), static_cast<std::int32_t>(kCmdUnknown));
  EXPECT_EQ(r.bytes(), before);
  CommandRecord fini;
  // Finishing with no session open is no error and answers 0, as a finish after work does.
  fini.Word(0, kQTFinish);
  EXPECT_EQ(Run(fini), 0);
  EXPECT_EQ(QuickTimeVersion(), 0);
  EXPECT_EQ(Error().code, 0);
}

// Commands open the session once; one 'FINI' closes it, and the next
// command opens a new one.
TEST_F(QuickTimeTest, OneFinishClosesTheSessionTheCommandsOpened) {
  // The query is a lambda without captures, so its counter is static and is set to 0 for each run
  // of the test.
  static int queries;
  queries = 0;
  Atlas::Mov_SetVersionQuery([](std::uint32_t* answer) {
    ++queries;
    *answer = Atlas::kMov_LayerVersion;
    return true;
  });
  Atlas::Mov_Frame f;
  f.Allocate(2, 2);
  WriteBytes(Scratch() + "still.png", Atlas::Mov_EncodePng(f, false));
  CommandRecord info;
  info.Word(0, kQTGraphicsInfo);
  info.Path(292, Scratch() + "still.png");
  CommandRecord fini;
  fini.Word(0, kQTFinish);
  // Two commands in a round raise the count by one, so the second used the open session. The next
  // round asks again because 'FINI' closed it.
  for (int round = 1; round <= 2; ++round) {
    EXPECT_EQ(Run(info), 1);
    EXPECT_EQ(Run(info), 1);
    EXPECT_EQ(queries, round);
    EXPECT_EQ(QuickTimeVersion(), 0x0710);
    EXPECT_EQ(Run(fini), 0);
    EXPECT_EQ(QuickTimeVersion(), 0);
  }
}

TEST_F(QuickTimeTest, TheSessionOpensOnceAndRefusesOldVersions) {
  EXPECT_TRUE(InitQuickTime());
  EXPECT_EQ(QuickTimeVersion(), 0x0710);
  // Closes the session before the query is replaced, since an open session would not ask for the
  // version again.
  FinishQuickTime();
  Atlas::Mov_SetVersionQuery([](std::uint32_t* answer) {
    *answer = 0x03000000;
    return true;
  });
  EXPECT_FALSE(InitQuickTime());
  EXPECT_EQ(QuickTimeVersion(), 0);
  EXPECT_NE(ErrorText().find("The version of QuickTime is too old."), std::string::npos) << ErrorText();
  // Clears the message of the old version, so that the text found below comes from the query that
  // fails.
  UEInitialize();
  Atlas::Mov_SetVersionQuery([](std::uint32_t*) { return false; });
  EXPECT_FALSE(InitQuickTime());
  EXPECT_NE(ErrorText().find("QuickTime is not installed"), std::string::npos) << ErrorText();
}

TEST_F(QuickTimeTest, TheProgressProcedureScalesAndStops) {
  struct Seen {
    int calls = 0;
    double last = -1;
  } seen;
  // The callback gets start + scale * fraction, where a fraction of 65536 is the whole.
  QTProgressContext ctx{[](double f, void* c) {
                          auto* s = static_cast<Seen*>(c);
                          ++s->calls;
                          s->last = f;
                        },
                        &seen, 0.0f, 1.0f};
  // Opening and closing carry no progress, so the callback is not called even though the second
  // passes a full fraction.
  EXPECT_EQ(QTProgress(kQTProgressOpen, 0, &ctx), 0);
  EXPECT_EQ(QTProgress(kQTProgressClose, 65536, &ctx), 0);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(QTProgress(kQTProgressUpdate, 32768, &ctx), 0);
  EXPECT_EQ(seen.last, 0.5);
  // A second stage of a longer task: 0.5 + 0.25 * 1.0 gives 0.75. These values are exact in
  // binary, so they can be compared for equality.
  ctx.start = 0.5f;
  ctx.scale = 0.25f;
  EXPECT_EQ(QTProgress(kQTProgressUpdate, 65536, &ctx), 0);
  EXPECT_EQ(seen.last, 0.75);
  UESetAborted(true);
  // An abort has to be noticed without a callback too, and on an opening call, not only on an
  // update.
  QTProgressContext none{nullptr, nullptr, 0.0f, 1.0f};
  EXPECT_EQ(QTProgress(kQTProgressUpdate, 100, &none), kQTCodecAbort);
  EXPECT_EQ(QTProgress(kQTProgressOpen, 0, &ctx), kQTCodecAbort);
  EXPECT_EQ(seen.calls, 2);
  // The movie operations' procedure answers alike, and stops at an abort
  // its callback raised.
  UESetAborted(false);
  EXPECT_EQ(QTMovieProgress(nullptr, kQTProgressUpdate, 0, 65536, &ctx), 0);
  EXPECT_EQ(seen.calls, 3);
  // The flag is down when this call starts and goes up inside the callback, so the procedure has
  // to look at it after the callback as well.
  QTProgressContext raising{[](double, void*) { UESetAborted(true); }, nullptr, 0.0f, 1.0f};
  EXPECT_EQ(QTMovieProgress(nullptr, kQTProgressUpdate, 0, 100, &raising), kQTCodecAbort);
}

TEST(QuickTimeDepths, DepthCodesAndPixelFormats) {
  // Depths without a deep format fall back to 32, including neighbours of the real ones such as
  // 34, 49 and 65.
  for (std::uint32_t d : {8u, 32u, 34u, 49u, 65u, 0u}) {
    EXPECT_EQ(Depth2CodecQT(d), 32u) << d;
    EXPECT_EQ(CodecQT2Depth(Depth2CodecQT(d)), 32u) << d;
  }
  const std::pair<std::uint32_t, const char*> deep[] = {{16, "b16g"}, {33, "b32a"}, {48, "b48r"}, {64, "b64a"}};
  for (const auto& [d, f] : deep) {
    EXPECT_EQ(Depth2CodecQT(d), Code(f));
    EXPECT_EQ(CodecQT2Depth(Code(f)), d);
    EXPECT_EQ(CodecQTSupported(Code(f)), 1);
  }
  // The plain 32 converts to itself but does not count as a supported deep format.
  EXPECT_EQ(CodecQTSupported(32), 0);
  EXPECT_EQ(CodecQT2Depth(32), 32u);
  // "g61b" is "b16g" with its bytes reversed. It has to be treated as unknown, which guards
  // against a code read in the wrong byte order.
  EXPECT_EQ(CodecQT2Depth(MakeFourCC("g61b")), 32u);
  EXPECT_EQ(CodecQTSupported(MakeFourCC("g61b")), 0);
}

// Image commands with the client's temporary block, as the renderer process
// makes it before it asks.
class QuickTimeImageTest : public QuickTimeTest {
 protected:
  void SetUp() override {
    QuickTimeTest::SetUp();
    SetHomePathSharedMem(Home().c_str());
  }
  void TearDown() override {
    DropBlock();
    QuickTimeTest::TearDown();
  }
  // The block as the renderer process makes it: an object of the name with
  // a view of this side's own (the host maps and unmaps its own view).
  void* MakeBlock(std::uint64_t size) {
    // The name is the same each time, so the last block has to go before a new one is made.
    DropBlock();
    const std::string name = ConvertName(TempSharedMemName().c_str());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    // A failure gives a null pointer; no new block is kept in block_ then.
    if (fd < 0 || ftruncate(fd, off_t(size)) != 0) return nullptr;
    block_ = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping keeps the object alive, so the descriptor is not needed any longer.
    close(fd);
    blockSize_ = size;
    return block_;
  }
  void DropBlock() {
    if (!block_) return;
    munmap(block_, blockSize_);
    // Removes only the name. A view that is still mapped elsewhere stays valid until it is
    // unmapped.
    shm_unlink(ConvertName(TempSharedMemName().c_str()).c_str());
    block_ = nullptr;
  }
  std::uint64_t blockSize_ = 0;
  // Info, then the pixels into the block: the depth the host answered.
  std::int32_t Read(std::uint32_t info, std::uint32_t load, const std::string& path, std::int32_t depth,
                    double seconds = 0.0) {
    // The first of two commands, as a client has to learn the size before it can make the block.
    // Its width and height go into the rectangle of the second.
    CommandRecord i;
    i.Word(0, info);
    i.Path(292, path);
    EXPECT_EQ(Run(i), 1) << ErrorText();
    width_ = static_cast<std::int32_t>(i.Word(280));
    height_ = static_cast<std::int32_t>(i.Word(284));
    infoDepth_ = static_cast<std::int32_t>(i.Word(288));
    CommandRecord r;
    r.Word(0, load);
    r.Rect(width_, height_);
    r.Word(288, static_cast<std::uint32_t>(depth));
    // Rows take 8 bytes a pixel whatever the depth, enough for the deepest format. At depth 32
    // half of each row is spare: a row of 3 pixels has 24 bytes and uses 12, so a test can look
    // for stray writes in the other 12.
    r.Word(292, static_cast<std::uint32_t>(width_ * 8));
    // The time is an eight-byte double between the row bytes and the path. Still images leave it
    // at 0.
    std::memcpy(r.data() + 296, &seconds, 8);
    r.Path(320, path);
    MakeBlock(std::uint64_t(width_) * 8 * height_);
    // The fill makes a byte that was not drawn recognisable. It has to come before the command,
    // which draws into this memory.
    std::memset(block_, 0xEE, std::size_t(width_) * 8 * height_);
    EXPECT_EQ(Run(r), 1) << ErrorText();
    // The host replaces the depth asked for with the one it found, so this can be 24 after 32 was
    // asked.
    return static_cast<std::int32_t>(r.Word(288));
  }
  std::uint32_t Pixel32(std::int32_t x, std::int32_t y) const {
    // Uses the row length of Read(), 8 bytes a pixel, though a pixel takes 4. The bytes are A, R,
    // G, B in memory, hence the big-endian load.
    return Atlas::LoadBE32(static_cast<unsigned char*>(block_) + std::size_t(y) * width_ * 8 + 4 * x);
  }
  void* block_ = nullptr;
  std::int32_t width_ = 0, height_ = 0, infoDepth_ = 0;
};

TEST_F(QuickTimeImageTest, StillImagesComeInTheDepthTheyHold) {
  Atlas::Mov_Frame f;
  f.Allocate(3, 2);
  for (auto& p : f.pixels) p = 0x80FF4020;
  WriteBytes(Scratch() + "alpha.png", Atlas::Mov_EncodePng(f, true));
  EXPECT_EQ(Read(kQTGraphicsInfo, kQTLoadGraphics, Scratch() + "alpha.png", 32), 32);
  EXPECT_EQ(infoDepth_, 32);
  EXPECT_EQ(width_, 3);
  EXPECT_EQ(Pixel32(2, 1), 0x80FF4020u);
  // Nothing is drawn past the width in the row's spare bytes.
  EXPECT_EQ(Atlas::LoadBE32(static_cast<unsigned char*>(block_) + 12), 0xEEEEEEEEu);
  DropBlock();
  for (auto& p : f.pixels) p = 0xFF808080;
  WriteBytes(Scratch() + "grey.jpg", Atlas::Mov_EncodeJpeg(f, 95, false));
  EXPECT_EQ(Read(kQTGraphicsInfo, kQTLoadGraphics, Scratch() + "grey.jpg", 32), 24);
  EXPECT_NEAR(int(Pixel32(0, 0) & 0xFF), 0x80, 3);
  DropBlock();
  // 16-bit samples: depth 64, the words big-endian alpha first.
  const std::string deep = Scratch() + "deep.png";
  // This part runs only when ImageMagick can make the file; otherwise the test goes on without it.
  if (std::system(("convert -size 3x2 'xc:#FFFF00000102C003' -depth 16 PNG64:'" + deep + "' 2>/dev/null").c_str()) ==
      0) {
    EXPECT_EQ(Read(kQTGraphicsInfo, kQTLoadGraphics, deep, 64), 64);
    EXPECT_EQ(infoDepth_, 64);
    // The second row starts at 3 * 8 = 24 and the third pixel 16 bytes later, at byte 40.
    const auto* p = static_cast<const unsigned char*>(block_) + width_ * 8 + 2 * 8;  // pixel (2, 1)
    EXPECT_EQ(std::vector<unsigned char>(p, p + 8), (std::vector<unsigned char>{0xC0, 0x03, 0xFF, 0xFF, 0, 0, 1, 2}));
  }
  // A file no importer takes is only a probe's 0, with no error.
  WriteBytes(Scratch() + "text.txt", {'h', 'i'});
  CommandRecord probe;
  probe.Word(0, kQTGraphicsInfo);
  probe.Path(292, Scratch() + "text.txt");
  EXPECT_EQ(Run(probe), 0);
  EXPECT_EQ(Error().code, 0);
  EXPECT_EQ(probe.Text(), "");
}

// A movie of two one-second frames, red then green, at time scale 600.
std::string TwoSecondMovie(const std::string& path) {
  Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
  const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Raw, 24, 4, 2);
  // A duration of 600 at a time scale of 600 makes each frame last one second.
  Atlas::Mov_Writer writer(out, d, 600, 600);
  for (std::uint32_t colour : {0xFFFF0000u, 0xFF00FF00u}) {
    Atlas::Mov_Frame f;
    f.Allocate(4, 2);
    for (auto& p : f.pixels) p = colour;
    writer.AddSample(Atlas::Mov_EncodeSample(d, f, 100));
  }
  // The movie has to be finished and flushed before the path is handed back, because the callers
  // open the file by name.
  writer.Finish(0);
  out.Flush();
  return path;
}

TEST_F(QuickTimeImageTest, AMovieTimeWrapsAroundItsDuration) {
  const std::string movie = TwoSecondMovie(Scratch() + "two.mov");
  struct Case {
    double seconds;
    std::uint32_t colour;
  };
  // The movie lasts 2 seconds, so 2.5 becomes 0.5 and shows red, while 3.2 becomes 1.2 and shows
  // green. A huge, a negative and an undefined time have to end at the first frame too.
  for (const Case& c : {Case{0.2, 0xFFFF0000u}, Case{1.5, 0xFF00FF00u}, Case{2.5, 0xFFFF0000u},
                        Case{3.2, 0xFF00FF00u}, Case{1e300, 0xFFFF0000u}, Case{-1.0, 0xFFFF0000u},
                        Case{std::nan(""), 0xFFFF0000u}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Read(kQTMovieInfo, kQTLoadMovieFrame, movie, 32, c.seconds), 32);
    // The info command reports the depth the movie was stored in, 24, while loading answers 32.
    EXPECT_EQ(infoDepth_, 24);
    EXPECT_EQ(width_, 4);
    EXPECT_EQ(Pixel32(3, 1), c.colour);
    DropBlock();
  }
}

// Two video tracks: the largest width and the largest height, each track
// drawn at the top left in turn (ffmpeg makes the movie).
TEST_F(QuickTimeImageTest, TwoVideoTracksGiveTheLargestSize) {
  const std::string movie = Scratch() + "tracks.mov";
  const std::string make = "ffmpeg -v error -y -f lavfi -i color=red:s=320x240:d=0.1 -f lavfi -i "
                           "color=blue:s=640x200:d=0.1 -map 0 -map 1 -c:v qtrle '" + movie + "' 2>/dev/null";
  // Skips both when ffmpeg is absent and when it cannot make the movie.
  if (std::system("command -v ffmpeg > /dev/null") != 0 || std::system(make.c_str()) != 0)
    GTEST_SKIP() << "ffmpeg makes the fixture";
  EXPECT_EQ(Read(kQTMovieInfo, kQTLoadMovieFrame, movie, 32, 0.0), 32);
  EXPECT_EQ(width_, 640);
  EXPECT_EQ(height_, 240);
  // ffmpeg's red and blue come through its YUV: near 255, near 0.
  auto near = [](std::uint32_t pixel, std::uint32_t colour) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 8) return false;
    return true;
  };
  // The second track is 200 rows high and covers row 10 but not row 230, where the first track's
  // 240 rows still show.
  EXPECT_TRUE(near(Pixel32(10, 10), 0x0000FF)) << std::hex << Pixel32(10, 10);   // the second track over the first
  EXPECT_TRUE(near(Pixel32(10, 230), 0xFF0000)) << std::hex << Pixel32(10, 230);  // the first, below it
}

// Damaged movies: an error text, nothing written past the block (the
// sanitizer watches), the file unchanged.
TEST_F(QuickTimeImageTest, DamagedMoviesAreReportedAndKept) {
  const std::string good = TwoSecondMovie(Scratch() + "good.mov");
  const std::vector<std::uint8_t> bytes = ReadBytes(good);
  // Finds an atom by its type letters and returns where those start. The offsets in the table
  // count from there, and every type used must be in the good movie, since a missing one gives 0.
  auto find = [&](const char* type) {
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
      if (std::memcmp(&bytes[i], type, 4) == 0) return i;
    return std::size_t(0);
  };
  struct Case {
    const char* what;
    const char* atom;
    std::ptrdiff_t offset;  // from the atom's type
    std::uint32_t value;
  };
  // The size of an atom stands just before its type, hence the offset of -4. In 'stsz' the sample
  // count is 12 bytes after the type's start, in 'stts' the number of runs is at 8 and in 'stco'
  // the first chunk's offset is at 12.
  for (const Case& c : {Case{"movie atom past its end", "moov", -4, 0x7FFFFFFF},
                        Case{"atom smaller than its header", "trak", -4, 3}, Case{"huge sample count", "stsz", 12, 0x40000000},
                        Case{"huge duration runs", "stts", 8, 0x7FFFFFFF},
                        Case{"chunk past the end", "stco", 12, 0x7FFFFF00}}) {
    SCOPED_TRACE(c.what);
    UEInitialize();
    std::vector<std::uint8_t> damaged = bytes;
    // The sum is made with signed numbers because the offset can be negative.
    Atlas::StoreBE32(&damaged[std::size_t(std::ptrdiff_t(find(c.atom)) + c.offset)], c.value);
    const std::string path = Scratch() + "damaged.mov";
    WriteBytes(path, damaged);
    CommandRecord i;
    i.Word(0, kQTMovieInfo);
    i.Path(292, path);
    EXPECT_EQ(Run(i), 0);
    EXPECT_NE(i.Word(kBRErrorCode), 0u);
    EXPECT_FALSE(i.Text().empty());
    EXPECT_EQ(ReadBytes(path), damaged);
  }
}

// A FIFO or a folder named by a record is refused before anything opens it
// (an open would hold the host until a writer came).
TEST_F(QuickTimeImageTest, PathsThatAreNoPlainFilesAreRefused) {
  const std::string fifo = Scratch() + "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, Scratch()}) {
    SCOPED_TRACE(path);
    for (std::uint32_t code : {kQTMovieInfo, kQTGraphicsInfo}) {
      UEInitialize();
      CommandRecord r;
      r.Word(0, code);
      r.Path(292, path);
      EXPECT_EQ(Run(r), 0);
      EXPECT_EQ(ErrorId(), "QTUT 123");
    }
  }
}

// A source that is not there is a file error naming it, not a memory error.
TEST_F(QuickTimeImageTest, AMissingSourceIsAFileErrorNamingIt) {
  const std::string missing = Scratch() + "nowhere.mov";
  CommandRecord r;
  r.Word(0, kQTLoadMovieFrame);
  r.Rect(4, 2);
  r.Word(292, 16);
  r.Path(320, missing);
  EXPECT_EQ(Run(r), 0);
  EXPECT_EQ(ErrorId(), "QTUT 122");
  // The path is named (the counted text may cut a long one).
  EXPECT_NE(ErrorText().find("File: " + missing.substr(0, 60)), std::string::npos) << ErrorText();
  // A block smaller than announced is not mapped.
  UEInitialize();
  TwoSecondMovie(Scratch() + "here.mov");
  // The record is used a second time, now with a file that exists, so the block is the only thing
  // left that can fail.
  r.Path(320, Scratch() + "here.mov");
  r.Rect(4, 2);
  r.Word(292, 8192);  // two rows of 8 KB, past the one page the block has
  MakeBlock(16);
  EXPECT_EQ(Run(r), 0);
  EXPECT_EQ(ErrorId(), "TRTN 4");
}


// A PICT file: the 512-byte header, then a version-2 picture of one direct
// pixel map, 32 bits a pixel, unpacked, with or without an alpha plane.
std::vector<std::uint8_t> PictFile(std::int32_t w, std::int32_t h, const std::vector<std::uint32_t>& pixels,
                                   bool alphaPlane, std::int16_t top = 0, std::int16_t left = 0) {
  ByteWriter b;
  b.Zeros(512);
  const auto rect = [&](ByteWriter& o) {
    o.BE16(std::uint16_t(top)).BE16(std::uint16_t(left)).BE16(std::uint16_t(top + h)).BE16(std::uint16_t(left + w));
  };
  b.BE16(0);
  rect(b);
  b.BE16(0x0011).BE16(0x02FF).BE16(0x0C00).BE16(0xFFFE).BE16(0).BE32(0x00480000).BE32(0x00480000);
  rect(b);
  b.BE32(0);
  // Row bytes are 4 for each pixel, and the high bit marks a pixel map instead of a bitmap. A
  // width of 5 gives 20.
  b.BE16(0x009A).BE32(0xFF).BE16(std::uint16_t(0x8000 | (w * 4)));
  rect(b);
  // The component count, 4 or 3, is what says whether the alpha byte means anything. The pixels
  // below are written with all four bytes in both cases.
  b.BE16(0).BE16(1).BE32(0).BE32(0x00480000).BE32(0x00480000).BE16(16).BE16(32).BE16(alphaPlane ? 4 : 3).BE16(8);
  b.BE32(0).BE32(0).BE32(0);
  rect(b);
  rect(b);
  b.BE16(0);  // source copy
  for (std::uint32_t p : pixels) b.BE32(p);
  b.BE16(0x00FF);
  return b.Bytes();
}

// Red grows by 7 a column and green by 9 a row, so a shifted or swapped pixel is noticed. At x 4
// and y 2 with an alpha of 0x80 the pixel is 0x803A2660. Components stay within a byte up to
// column 32 and row 26; beyond that the sum reaches into the bits above.
std::vector<std::uint32_t> Ramp(std::int32_t w, std::int32_t h, std::uint32_t alpha) {
  std::vector<std::uint32_t> v;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      v.push_back(alpha << 24 | std::uint32_t(30 + 7 * x) << 16 | std::uint32_t(20 + 9 * y) << 8 | 0x60);
  return v;
}

class QuickTimePictTest : public QuickTimeImageTest {
 protected:
  // Asks the host to compress a picture file in place. The settings take the ten words from 264,
  // and the path starts at 320. The text is copied to text_ because the record ends with this
  // method.
  std::int32_t Compress(const std::string& path, const char* codec, std::int32_t depth) {
    CommandRecord r;
    r.Word(0, kQTAskCompression);
    const QTCompressorSettings s = Settings(codec, depth);
    for (int i = 0; i < 10; ++i) r.Word(264 + 4 * i, s.value[i]);
    r.Path(320, path);
    const std::int32_t answer = Run(r);
    text_ = r.Text();
    return answer;
  }
  std::string text_;
};

// 'PCRT' gives the frame at the origin and leaves the depth as it was;
// 'PCRM' draws in 32-bit ARGB, and the depth follows the alpha bytes.
TEST_F(QuickTimePictTest, PicturesComeAtTheOriginInTheDepthTheirAlphaGives) {
  struct Case {
    const char* what;
    bool alphaPlane;
    std::uint32_t alpha;
    std::int32_t depth;
  };
  for (const Case& c : {Case{"alpha plane of 0", true, 0, 24}, Case{"alpha plane of 128", true, 0x80, 32},
                        Case{"no alpha plane", false, 0x80, 24}}) {
    SCOPED_TRACE(c.what);
    UEInitialize();
    const std::string path = Scratch() + "map.pct";
    // The picture lies 40 down and 70 across, yet the rectangle below has to start at 0, 0.
    WriteBytes(path, PictFile(5, 3, Ramp(5, 3, c.alpha), c.alphaPlane, 40, 70));
    CommandRecord info;
    info.Word(0, kQTPictInfo);
    // A value no depth has, so that leaving the word alone can be told from writing a depth there.
    info.Word(288, 77);
    info.Path(292, path);
    ASSERT_EQ(Run(info), 1) << ErrorText();
    EXPECT_EQ(info.Word(288), 77u);
    const std::uint32_t rect[6] = {0, 0, 3, 5, 5, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(info.Word(264 + 4 * i), rect[i]) << i;
    EXPECT_EQ(Read(kQTPictInfo, kQTLoadPict, path, 32), c.depth);
    // The last pixel of the picture, index 14. Without an alpha plane its alpha must come out as 0
    // although the file holds 0x80 in that byte.
    const std::uint32_t want = Ramp(5, 3, c.alphaPlane ? c.alpha : 0)[2 * 5 + 4];
    EXPECT_EQ(Pixel32(4, 2), want);
    // Nothing past the width in the row's spare bytes.
    EXPECT_EQ(Atlas::LoadBE32(static_cast<unsigned char*>(block_) + 5 * 4), 0xEEEEEEEEu);
    DropBlock();
  }
}

// Each codec replaces the picture by one compressed image that reads back
// through 'PCRM' exactly ('jpeg' within its error), and ImageMagick reads it.
TEST_F(QuickTimePictTest, CompressedPicturesReadBackAsTheyWere) {
  struct Case {
    const char* codec;
    std::int32_t depth, answeredDepth;
    int tolerance;
  };
  const bool magick = std::system("command -v convert > /dev/null") == 0;
  for (const Case& c : {Case{"raw ", 32, 32, 0}, Case{"raw ", 24, 24, 0}, Case{"rle ", 24, 24, 0},
                        Case{"rle ", 32, 32, 0}, Case{"png ", 32, 32, 0}, Case{"jpeg", 24, 24, 8}}) {
    SCOPED_TRACE(std::string(c.codec) + std::to_string(c.depth));
    UEInitialize();
    const std::string path = Scratch() + "frame.pct";
    const std::vector<std::uint32_t> pixels = Ramp(24, 10, 0xC0);
    const std::vector<std::uint8_t> before = PictFile(24, 10, pixels, true);
    WriteBytes(path, before);
    ASSERT_EQ(Compress(path, c.codec, c.depth), 1) << text_;
    const std::vector<std::uint8_t> after = ReadBytes(path);
    ASSERT_GT(after.size(), 560u);
    // The compressed image's opcode stands 40 bytes into the picture: 10 for the size and frame, 4
    // for the version and 26 for the header opcode with its data.
    EXPECT_EQ(Atlas::LoadBE16(&after[512 + 40]), 0x8200);
    // After the opcode come a length of 4 bytes and 68 bytes of body. Then the image description
    // starts, with its own size before the codec.
    EXPECT_EQ(Atlas::LoadBE32(&after[512 + 42 + 4 + 68 + 4]), Code(c.codec));
    EXPECT_EQ(Read(kQTPictInfo, kQTLoadPict, path, 32), c.answeredDepth);
    for (std::int32_t y = 0; y < 10; ++y)
      for (std::int32_t x = 0; x < 24; ++x) {
        const std::uint32_t got = Pixel32(x, y), want = pixels[std::size_t(y) * 24 + x];
        for (int shift : {16, 8, 0})
          ASSERT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), c.tolerance) << x << "," << y;
        // A codec at depth 32 keeps the alpha of 0xC0; at depth 24 it is lost and reads as 0.
        ASSERT_EQ(got >> 24, c.answeredDepth == 32 ? 0xC0u : 0u);
      }
    DropBlock();
    if (magick && c.codec == std::string("jpeg")) {
      const std::string out = Scratch() + "magick.txt";
      const std::string command = "convert 'PICT:" + path + "' -depth 8 -crop 1x1+9+4 txt:- > '" + out + "' 2>&1";
      SCOPED_TRACE(command);
      ASSERT_EQ(std::system(command.c_str()), 0);
      const std::vector<std::uint8_t> text = ReadBytes(out);
      const std::string line(text.begin(), text.end());
      // The tool's listing has a '#' in its heading too, so the last one is taken, which starts
      // the pixel's hex colour.
      const std::size_t at = line.rfind('#');
      ASSERT_NE(at, std::string::npos) << line;
      // The pixel cut out above, column 9 of row 4, has a red of 93, a green of 56 and a blue of
      // 96.
      const std::uint32_t want = pixels[4 * 24 + 9];
      const std::uint32_t rgb = std::uint32_t(std::stoul(line.substr(at + 1, 6), nullptr, 16));
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((rgb >> shift) & 0xFF), int((want >> shift) & 0xFF), c.tolerance + 1) << line;
    }
  }
}

// An unknown codec is the fixed error 6 with the codec, a cancel no error;
// neither changes a byte of the picture.
TEST_F(QuickTimePictTest, RefusedOrCancelledCompressionLeavesThePicture) {
  const std::string path = Scratch() + "kept.pct";
  const std::vector<std::uint8_t> before = PictFile(16, 8, Ramp(16, 8, 0xFF), false);
  WriteBytes(path, before);
  EXPECT_EQ(Compress(path, "cvid", 24), 0);
  // This error carries no tag, unlike the "QTUT" ids checked elsewhere, so tag and code are
  // compared by themselves.
  EXPECT_EQ(Error().tag, 0u);
  EXPECT_EQ(Error().code, 6);
  EXPECT_NE(text_.find("codec does not exist"), std::string::npos) << text_;
  EXPECT_EQ(ReadBytes(path), before);

  UEInitialize();
  UFFileRec* file = nullptr;
  ASSERT_TRUE(UFGetPathFile(path.c_str(), &file));
  const QTCompressorSettings s = Settings("png ", 24);
  static int calls;
  calls = 0;
  CompressPict(&s, file, [](double, void*) {
    ++calls;
    UESetAborted(true);
  }, nullptr);
  UFReleaseFile(file);
  // One call shows that the work stopped at the first abort and did not report progress again.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(Error().code, 0);
  EXPECT_EQ(ReadBytes(path), before);
}

// The compressed picture goes to a file beside and is renamed over: a write
// that fails (a full disk) leaves the picture byte for byte.
TEST_F(QuickTimePictTest, AFailedWriteLeavesThePicture) {
  const std::string path = Scratch() + "limited.pct";
  const std::vector<std::uint8_t> before = PictFile(64, 64, Ramp(64, 64, 0xFF), false);
  WriteBytes(path, before);
  // The size limit holds for a whole process and could not be raised again, so it is set in a
  // child. The picture is then compared in the parent.
  const pid_t child = fork();
  if (child == 0) {
    // Going past the limit normally ends the process by this signal. When it is ignored the write
    // fails instead, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Raw pixels of 64 by 64 at 3 bytes take 12288 bytes, so the write has to break off.
    rlimit limit{4000, 4000};  // room for only the start of the compressed picture
    setrlimit(RLIMIT_FSIZE, &limit);
    UEInitialize();
    UFFileRec* file = nullptr;
    UFGetPathFile(path.c_str(), &file);
    const QTCompressorSettings s = Settings("raw ", 24);
    CompressPict(&s, file, nullptr, nullptr);
    // _exit skips the clean-up of the test program, which belongs to the parent. The status 3
    // carries the result across, as the parent cannot see the child's error state.
    _exit(ErrorId() == "QTUT 96" ? 3 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ReadBytes(path), before);
}

// Damaged compressed images and pixel maps: an error text, nothing drawn
// past the block (the sanitizer watches), the file unchanged.
TEST_F(QuickTimePictTest, DamagedPicturesAreReportedAndKept) {
  const std::string path = Scratch() + "damaged.pct";
  WriteBytes(path, PictFile(8, 4, Ramp(8, 4, 0xFF), false));
  // Starts from a picture that compresses properly, so that each case differs from it in one
  // number.
  ASSERT_EQ(Compress(path, "rle ", 24), 1) << text_;
  const std::vector<std::uint8_t> good = ReadBytes(path);
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // The body follows the 42 bytes up to the opcode's end and its 4-byte length, and the
  // description follows 68 bytes of body. The cases count from these places, so a change in what
  // the compressor writes before the image moves them.
  constexpr std::size_t kBody = 512 + 46, kDesc = kBody + 68;
  for (const Case& c : {Case{"opcode length past the end", kBody - 4, 0x7FFFFFF0},
                        Case{"matte past the body", kBody + 38, 0x7FFFFFFF},
                        Case{"description too short", kDesc, 12},
                        Case{"data past the body", kDesc + 44, 0x00FFFFFF},
                        Case{"data cut inside a run", kDesc + 44, 9}}) {
    SCOPED_TRACE(c.what);
    UEInitialize();
    std::vector<std::uint8_t> damaged = good;
    Atlas::StoreBE32(&damaged[c.at], c.value);
    WriteBytes(path, damaged);
    CommandRecord r;
    r.Word(0, kQTLoadPict);
    r.Rect(8, 4);
    r.Word(288, 32);
    r.Word(292, 32);
    r.Path(320, path);
    // Exactly 4 rows of 32 bytes, so anything drawn past the picture leaves the announced block.
    MakeBlock(32 * 4);
    EXPECT_EQ(Run(r), 0);
    EXPECT_FALSE(r.Text().empty());
    // The same damage goes to the compressor next. The reset separates its error from that of the
    // load.
    UEInitialize();
    EXPECT_EQ(Compress(path, "png ", 24), 0);
    EXPECT_FALSE(text_.empty());
    EXPECT_EQ(ReadBytes(path), damaged);
  }
  // A frame of gigapixels in a few bytes: refused before the client would
  // make a block of its size.
  std::vector<std::uint8_t> huge = good;
  // Bottom and right of the picture's frame. At 20000 by 20000 a block of 4 bytes a pixel would
  // take 1.6 billion bytes.
  for (std::size_t at : {512 + 6, 512 + 8}) Atlas::StoreBE16(&huge[at], 20000);
  WriteBytes(path, huge);
  UEInitialize();
  CommandRecord info;
  info.Word(0, kQTPictInfo);
  info.Path(292, path);
  EXPECT_EQ(Run(info), 0);
  EXPECT_EQ(ErrorId(), "QTUT 9");
  // The height was not filled in, so a client finds no size to make a block from.
  EXPECT_EQ(info.Word(284), 0u);
}


// A 24-bit BMP, rows from the bottom, each padded to 4 bytes.
std::vector<std::uint8_t> BmpFile(std::int32_t w, std::int32_t h, const std::vector<std::uint32_t>& pixels) {
  // Rounds a row up to a multiple of 4: 7 pixels take 21 bytes and the row 24, with 3 bytes of
  // zeros added below.
  const std::uint32_t stride = (std::uint32_t(w) * 3 + 3) & ~3u;
  ByteWriter b;
  auto le16 = [&](std::uint32_t v) { b.U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); };
  auto le32 = [&](std::uint32_t v) { le16(v & 0xFFFF); le16(v >> 16); };
  b.U8('B').U8('M');
  le32(54 + stride * h);
  le32(0);
  le32(54);
  le32(40);
  le32(std::uint32_t(w));
  le32(std::uint32_t(h));
  le16(1);
  le16(24);
  for (int i = 0; i < 6; ++i) le32(0);
  // The last row is written first, and each pixel as blue, green, red. The alpha in the pixel is
  // dropped.
  for (std::int32_t y = h - 1; y >= 0; --y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[std::size_t(y) * w + x];
      b.U8(std::uint8_t(p)).U8(std::uint8_t(p >> 8)).U8(std::uint8_t(p >> 16));
    }
    b.Zeros(stride - std::uint32_t(w) * 3);
  }
  return b.Bytes();
}

// A 32-bit TGA with alpha, rows from the top.
std::vector<std::uint8_t> TgaFile(std::int32_t w, std::int32_t h, const std::vector<std::uint32_t>& pixels) {
  ByteWriter b;
  b.U8(0).U8(0).U8(2).Zeros(9);
  // Width and height are little-endian. In 0x28 the 0x20 says that rows start at the top and the 8
  // is the number of alpha bits; without the first the picture would come upside down.
  b.U8(std::uint8_t(w)).U8(std::uint8_t(w >> 8)).U8(std::uint8_t(h)).U8(std::uint8_t(h >> 8)).U8(32).U8(0x28);
  for (std::uint32_t p : pixels) b.U8(std::uint8_t(p)).U8(std::uint8_t(p >> 8)).U8(std::uint8_t(p >> 16)).U8(std::uint8_t(p >> 24));
  return b.Bytes();
}

// PNG, JPEG, TIFF, BMP, TGA and PICT all reach the graphics importer: the
// size, depth 32 only with alpha, and the pixels in 32-bit ARGB.
TEST_F(QuickTimeImageTest, EveryStillFormatReachesTheImporter) {
  const std::int32_t w = 7, h = 3;
  const std::vector<std::uint32_t> opaque = Ramp(w, h, 0xFF), translucent = Ramp(w, h, 0x90);
  Atlas::Mov_Frame frame;
  frame.Allocate(w, h);
  frame.pixels = translucent;
  Atlas::Mov_WriteTiff(frame, Atlas::FS_Locator((Scratch() + "alpha.tif").c_str()));
  WriteBytes(Scratch() + "opaque.bmp", BmpFile(w, h, opaque));
  WriteBytes(Scratch() + "alpha.tga", TgaFile(w, h, translucent));
  WriteBytes(Scratch() + "alpha.pct", PictFile(w, h, translucent, true));
  WriteBytes(Scratch() + "opaque.pct", PictFile(w, h, opaque, false));
  struct Case {
    const char* file;
    std::int32_t depth;
    // A reference to one of the two ramps above, which outlive the table.
    const std::vector<std::uint32_t>& pixels;
    int tolerance;  // libtiff hands out premultiplied colour, which the reader divides back
  };
  for (const Case& c : {Case{"alpha.tif", 32, translucent, 1}, Case{"opaque.bmp", 24, opaque, 0},
                        Case{"alpha.tga", 32, translucent, 0}, Case{"alpha.pct", 32, translucent, 0},
                        Case{"opaque.pct", 24, opaque, 0}}) {
    SCOPED_TRACE(c.file);
    UEInitialize();
    EXPECT_EQ(Read(kQTGraphicsInfo, kQTLoadGraphics, Scratch() + c.file, 32), c.depth);
    // The info command reports 32 for every one of these files. Whether there is alpha shows only
    // in the depth that loading answers.
    EXPECT_EQ(infoDepth_, 32);
    ASSERT_EQ(width_, w);
    ASSERT_EQ(height_, h);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        const std::uint32_t got = Pixel32(x, y), want = c.pixels[std::size_t(y) * w + x];
        // Alpha has to match exactly even where colour may be off by one. A picture without alpha
        // comes out as 0xFF here, while 'PCRM' leaves 0 in that byte.
        ASSERT_EQ(got >> 24, want >> 24);
        for (int shift : {16, 8, 0})
          ASSERT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), c.tolerance) << x << "," << y;
      }
    DropBlock();
  }
  // A TGA is known by its extension: the same bytes under another name are
  // no picture.
  WriteBytes(Scratch() + "alpha.dat", TgaFile(w, h, translucent));
  CommandRecord probe;
  probe.Word(0, kQTGraphicsInfo);
  probe.Path(292, Scratch() + "alpha.dat");
  EXPECT_EQ(Run(probe), 0);
  EXPECT_EQ(Error().code, 0);
}

// A 16-bit PNG answers the deep format of its colour type and draws every
// bit of its samples in that format.
TEST_F(QuickTimeImageTest, SixteenBitPngsComeInTheirDeepFormats) {
  if (std::system("command -v convert > /dev/null") != 0) GTEST_SKIP() << "ImageMagick makes the fixtures";
  struct Case {
    int colourType;
    std::int32_t depth;
    std::vector<unsigned char> pixel;
  };
  // The expected bytes have alpha first although the colour given to the tool ends with it. Grey
  // types hold one sample, since red, green and blue are all 0x1234.
  const Case cases[] = {
      {0, 16, {0x12, 0x34}},
      {4, 33, {0xC0, 0x03, 0x12, 0x34}},
      {2, 48, {0x12, 0x34, 0x12, 0x34, 0x12, 0x34}},
      {6, 64, {0xC0, 0x03, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colourType);
    UEInitialize();
    const std::string path = Scratch() + "deep" + std::to_string(c.colourType) + ".png";
    // Bit 4 of a PNG colour type means alpha, so types 4 and 6 get the colour with C003 at its
    // end.
    const std::string colour = c.colourType & 4 ? "#123412341234C003" : "#123412341234";
    const std::string command = "convert -size 3x2 'xc:" + colour + "' -depth 16 -define png:bit-depth=16 " +
                                "-define png:color-type=" + std::to_string(c.colourType) + " 'PNG:" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Read(kQTGraphicsInfo, kQTLoadGraphics, path, c.depth), c.depth);
    EXPECT_EQ(infoDepth_, c.depth);
    // The row length stays 8 bytes a pixel, but the step within a row is the format's own size.
    // For the 2-byte grey the pixel is at 24 + 4 = 28.
    const auto* p = static_cast<const unsigned char*>(block_) + width_ * 8 + 2 * c.pixel.size();  // pixel (2, 1)
    EXPECT_EQ(std::vector<unsigned char>(p, p + c.pixel.size()), c.pixel);
    DropBlock();
  }
}

}  // namespace
