// The sound facade on the null sink and a driven clock: playback through the
// idle ring, the AIFF sample view (files written here byte by byte) and the
// waveform.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animator/media/aud_aiff.h"
#include "animator/media/aud_sound_facade.h"
#include "base/byte_order.h"
#include "base/files/fs_folders.h"
#include "base/fourcc.h"
#include "base/ticks.h"
#include "framework/draw/image_buffer.h"
#include "framework/idle.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Nanoseconds, moved only by Sleep and the fixture's Pass. It runs on from test to test, so a test
// can count on how far it moves but not on where it starts.
std::uint64_t gNow = 0;
std::uint64_t Now() { return gNow; }
// Moves the clock instead of blocking, so code that waits through the tick source comes back at
// once with its time gone by.
void Sleep(std::uint64_t ns) { gNow += ns; }

void Put32(Bytes& b, std::uint32_t v) {
  // Highest byte first, the order of IFF numbers: 44100 = 0xAC44 goes out as 00 00 AC 44.
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}
void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
void PutLE32(Bytes& b, std::uint32_t v) {
  // Lowest byte first, the order of WAVE numbers: 44100 goes out as 44 AC 00 00.
  for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(v >> s));
}
void PutLE16(Bytes& b, std::uint16_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// Copies exactly four characters and no terminator, so a shorter tag must bring its own blank, as
// "fmt " does.
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// 44100 as an 80-bit extended number, written out by hand.
const std::uint8_t k44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

// The defaults describe a valid file: 4 mono frames of 16 bits are the 8 bytes of samples. A test
// changes the field it is about. Nothing checks the fields against each other, which is how the
// damaged files are made.
struct AiffSpec {
  const char* formType = "AIFF";
  std::uint16_t channels = 1;
  std::uint32_t frames = 4;
  std::uint16_t bits = 16;
  const std::uint8_t* rate = k44100;
  // Big-endian samples: 258, 772, -2 and -32768, so both signs and the lowest value are covered.
  Bytes samples = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE, 0x80, 0x00};
  Bytes before;  // chunks before 'COMM'
  bool comm = true, ssnd = true;
  std::uint32_t ssndSize = 0;  // 0: what the samples need
};

// The body is built first because the FORM header in front of it states its size. The size counts
// the form type too: for the defaults 4 + 26 for COMM + 24 for SSND = 54.
Bytes Aiff(const AiffSpec& s) {
  Bytes body;
  PutTag(body, s.formType);
  body.insert(body.end(), s.before.begin(), s.before.end());
  if (s.comm) {
    PutTag(body, "COMM");
    const bool aifc = std::strcmp(s.formType, "AIFC") == 0;
    // 2 for channels, 4 for frames, 2 for bits and 10 for the rate make 18; the compression type
    // and the empty name add 6 for AIFC.
    Put32(body, aifc ? 24 : 18);
    Put16(body, s.channels);
    Put32(body, s.frames);
    Put16(body, s.bits);
    body.insert(body.end(), s.rate, s.rate + 10);
    if (aifc) {
      PutTag(body, "NONE");
      Put16(body, 0);  // an empty name and its pad
    }
  }
  if (s.ssnd) {
    PutTag(body, "SSND");
    // The chunk counts its offset and block size fields as well, so 8 sample bytes give 16. A
    // ssndSize other than 0 is written as it stands and may claim more than the file holds.
    Put32(body, s.ssndSize ? s.ssndSize : std::uint32_t(8 + s.samples.size()));
    // Offset and block size, both 0: the samples follow directly.
    Put32(body, 0);
    Put32(body, 0);
    body.insert(body.end(), s.samples.begin(), s.samples.end());
  }
  Bytes file;
  PutTag(file, "FORM");
  Put32(file, std::uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A 16-bit PCM WAVE file of the frames' samples.
Bytes Wave(std::uint16_t channels, std::uint32_t rate, const std::vector<std::int16_t>& samples) {
  Bytes b;
  PutTag(b, "RIFF");
  // 36 is what follows this field besides the samples: 4 for "WAVE", 24 for the format chunk and 8
  // for the header of the data chunk.
  PutLE32(b, std::uint32_t(36 + samples.size() * 2));
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  PutLE32(b, 16);
  PutLE16(b, 1);
  PutLE16(b, channels);
  PutLE32(b, rate);
  // Bytes a second and then bytes a frame: 176400 and 4 for 44.1 kHz stereo.
  PutLE32(b, rate * channels * 2);
  PutLE16(b, std::uint16_t(channels * 2));
  PutLE16(b, 16);
  PutTag(b, "data");
  PutLE32(b, std::uint32_t(samples.size() * 2));
  // The cast keeps the bit pattern of a negative sample: -1 is written as FF FF.
  for (std::int16_t v : samples) PutLE16(b, std::uint16_t(v));
  return b;
}

// Gives each test a folder of its own, a null audio device and the driven clock. Playback advances
// only when a test calls Pass, which moves the clock and runs the idle processes.
class SoundFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SUITE_AUDIO", "null", 1);
    previous_ = FWSetTickSource({Now, Sleep});
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array; folder_ is
    // taken from it afterwards.
    char pattern[] = "/tmp/sound_facade_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The closing slash is needed: Write and the tests append file names directly.
    folder_ = std::string(pattern) + "/";
    fs::create_directories(folder_ + "Temp");
    Atlas::FS_CreateFolderRegistry();
    // Temporary files of the facade land here, where TempFiles counts them. The registry has to
    // exist before a folder is registered.
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator((folder_ + "Temp/").c_str()));
  }
  void TearDown() override {
    FWSetTickSource(previous_);
    // With an error code remove_all does not throw, so a failed cleanup does not fail the test.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  Atlas::FS_Locator Write(const std::string& name, const Bytes& bytes) {
    // The stream is a temporary and is closed at the end of the statement, so the file is complete
    // before its locator is returned. Empty bytes leave an empty file.
    std::ofstream(folder_ + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Atlas::FS_Locator((folder_ + name).c_str());
  }
  // A mono 44.1 kHz sound of `seconds`, sample i being i % 1000.
  Atlas::FS_Locator MonoWave(double seconds) {
    // The fraction is cut off: 0.0001 s is 4.41 frames and gives 4. Each call writes the same
    // mono.wav over the one before.
    std::vector<std::int16_t> s(std::size_t(seconds * 44100));
    // Below frame 1000 a sample equals its own index, so a read from frame 10 must begin with the
    // value 10.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::int16_t(i % 1000);
    return Write("mono.wav", Wave(1, 44100, s));
  }
  // Idle passes 10 ms apart for `seconds`.
  void Pass(double seconds) {
    // Rounded, since a product such as seconds * 100 may fall just under the whole number and lose
    // a pass when cut.
    for (int i = 0; i < int(std::lround(seconds * 100)); ++i) {
      // The clock moves before the idle pass, so each pass finds 10 ms to account for.
      gNow += 10000000;
      FWRunIdleProcesses();
    }
  }
  std::size_t TempFiles() const {
    return std::size_t(std::distance(fs::directory_iterator(folder_ + "Temp"), fs::directory_iterator()));
  }

  // Counts callbacks through the void* that Play is given. The object has to outlive the playback
  // that holds its address.
  struct Calls {
    int stops = 0, ticks = 0;
    static void Stop(void* d) { ++static_cast<Calls*>(d)->stops; }
    static void Tick(void* d) { ++static_cast<Calls*>(d)->ticks; }
  };

  FWTickSource previous_{};
  std::string folder_;
};

TEST_F(SoundFacadeTest, PlaybackFollowsTheClockThroughTheIdleRing) {
  Aud_SoundFacade sound(MonoWave(2));
  EXPECT_FLOAT_EQ(sound.Duration(), 2.0f);
  EXPECT_EQ(sound.FrameCount(), 88200u);
  EXPECT_EQ(sound.SampleBits(), 16);
  EXPECT_EQ(sound.ChannelCount(), 1);
  EXPECT_FLOAT_EQ(sound.SampleRate(), 44100.0f);
  EXPECT_TRUE(sound.IsStopped());

  struct Case {
    const char* what;
    bool loop;
    float segmentStart, segmentLength;
    // The clock runs on after a sound has ended, so `run` may be longer than what is played.
    double run;  // seconds of idle passes after Play
    bool stopped;
    float time;  // current time after the run
    int stops;
  };
  // Times are positions in the sound, not in the segment: 0.5 s from 0.25 s ends at 0.75. Looping
  // for 2.5 s over 2 s wraps to 0.5. A start of -1 plays everything although the length given is
  // 0.
  const Case cases[] = {
      {"one second in", false, 0, 2, 1.0, false, 1.0f, 0},
      {"past the end", false, 0, 2, 2.5, true, 2.0f, 1},
      {"looping past the end", true, 0, 2, 2.5, false, 0.5f, 0},
      {"a segment of 0.5 s from 0.25 s", false, 0.25f, 0.5f, 1.0, true, 0.75f, 1},
      {"the whole sound after a start of -1", false, -1, 0, 2.5, true, 2.0f, 1},
  };
  // One facade serves all cases, so each Play also has to start afresh after the stop before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Calls calls;
    sound.SetLooping(c.loop);
    sound.SetSegment(c.segmentStart, c.segmentLength);
    sound.Play(Calls::Stop, &calls, Calls::Tick, &calls);
    EXPECT_FALSE(sound.IsStopped());
    Pass(c.run);
    EXPECT_EQ(sound.IsStopped(), c.stopped);
    // Time moves in passes of 10 ms; the tolerance is one pass and a little for rounding.
    EXPECT_NEAR(sound.CurrentTime(), c.time, 0.011);
    // Taken before the explicit Stop below: 1 only where the sound reached its end by itself.
    EXPECT_EQ(calls.stops, c.stops);
    // A floor, not an exact count: 50 ticks for the runs of 1 s and 100 for those of 2.5 s. The
    // half-second segment plays for only 50 passes, so it needs a tick in each.
    EXPECT_GE(calls.ticks, 50 * c.run < 100 ? 50 : 100);
    const int ticks = calls.ticks;
    // Brings every case to one stop call: a sound still running reports its stop now, one already
    // ended must not report again.
    sound.Stop();
    EXPECT_EQ(calls.stops, 1) << "the stop callback fires once a play";
    Pass(0.1);
    EXPECT_EQ(calls.ticks, ticks) << "no ticks once stopped";
  }
}

TEST_F(SoundFacadeTest, PauseHoldsTheTimeAndStopWhilePausedResumesFirst) {
  Aud_SoundFacade sound(MonoWave(2));
  Calls calls;
  sound.Play(Calls::Stop, &calls, Calls::Tick, &calls);
  Pass(0.5);
  sound.Pause();
  EXPECT_TRUE(sound.IsPaused());
  // Read after Pause, so a tick during the paused second would show as a difference.
  const int ticks = calls.ticks;
  Pass(1.0);
  EXPECT_EQ(calls.ticks, ticks);
  EXPECT_NEAR(sound.CurrentTime(), 0.5, 0.011);
  sound.Resume();
  EXPECT_FALSE(sound.IsPaused());
  Pass(0.5);
  // Only the two half seconds of playing count; had the pause counted as well, this would be 2.0.
  EXPECT_NEAR(sound.CurrentTime(), 1.0, 0.011);
  sound.Pause();
  // Stopping from the paused state has to clear the pause too, and still calls the stop callback
  // exactly once.
  sound.Stop();
  EXPECT_FALSE(sound.IsPaused());
  EXPECT_TRUE(sound.IsStopped());
  EXPECT_EQ(calls.stops, 1);
}

TEST_F(SoundFacadeTest, VolumeAndRateKeepTheirStepsAndARateOfZeroIsTheSlowest) {
  Aud_SoundFacade sound(MonoWave(0.1));
  EXPECT_FLOAT_EQ(sound.Volume(), 1.0f);
  // The extra 1/1024 is lost, so volumes are held in steps coarser than that.
  sound.SetVolume(0.5f + 1.0f / 1024);
  EXPECT_FLOAT_EQ(sound.Volume(), 0.5f);
  // A rate of 0 becomes 655 / 65536, about 0.01, so the sound does not stand still. A tiny
  // positive rate, tried below, goes lower, to 1 / 65536.
  sound.SetRate(0);
  EXPECT_FLOAT_EQ(sound.Rate(), 655.0f / 65536);
  sound.SetRate(2);
  EXPECT_FLOAT_EQ(sound.Rate(), 2.0f);
  float start, length;
  sound.SetSegment(-1, 0.05f);
  sound.GetSegment(start, length);
  // The mark for the whole sound is handed back as it was set, not turned into 0.
  EXPECT_EQ(start, -1);
  // Twice the rate plays the 2-second sound in one.
  Aud_SoundFacade two(MonoWave(2));
  two.SetRate(2);
  two.Play(nullptr, nullptr, nullptr, nullptr);
  Pass(0.5);
  // At twice the rate a pass of 10 ms moves the sound 20 ms, hence the wider tolerance.
  EXPECT_NEAR(two.CurrentTime(), 1.0, 0.021);
  // 1.1 s in all at twice the rate is 2.2 s, past the end of the 2-second sound.
  Pass(0.6);
  EXPECT_TRUE(two.IsStopped());
  // What a damaged project may hold: volumes and rates that are no number,
  // turned over, past any int, or too slow to move.
  struct Case {
    float volume, rate;
    float volumeKept, rateKept;
  };
  const float nan = std::nanf("");
  // Negative and NaN values give volume 0 and the rate that 0 gives; 1e30 is held at 256; 1e-9 is
  // raised to the smallest step, 1 / 65536.
  for (const Case& c : {Case{-0.5f, -1, 0, 655.0f / 65536}, Case{nan, nan, 0, 655.0f / 65536},
                        Case{1e30f, 1e30f, 256, 256}, Case{1, 1e-9f, 1, 1.0f / 65536}}) {
    SCOPED_TRACE(c.rate);
    sound.SetVolume(c.volume);
    sound.SetRate(c.rate);
    EXPECT_FLOAT_EQ(sound.Volume(), c.volumeKept);
    EXPECT_FLOAT_EQ(sound.Rate(), c.rateKept);
  }
  // The slowest rate still moves: four frames at 1/65536 play to their end.
  Aud_SoundFacade slow(MonoWave(0.0001));
  slow.SetRate(1e-9f);
  slow.Play(nullptr, nullptr, nullptr, nullptr);
  // 0.1 s at this rate is 4410 / 65536, about 0.07 of a frame, so the time must keep fractions of
  // a frame to be above 0.
  Pass(0.1);
  EXPECT_GT(slow.CurrentTime(), 0);
  // Four frames need 4 * 65536 / 44100, about 6 s, so 300 s is ample.
  Pass(300);
  EXPECT_TRUE(slow.IsStopped());
}

// The swapped frames of a stereo sound are libsndfile's own read of the
// file, sample for sample, from any first frame.
TEST_F(SoundFacadeTest, SwappedFramesAreTheSamplesLibsndfileReads) {
  std::vector<std::int16_t> written(2 * 44100);
  // Unsigned arithmetic wraps without overflow and spreads the values over the whole 16-bit range.
  // As 7919 is odd, a value returns only after 65536 samples, so shifted or byte-swapped data does
  // not match.
  for (std::size_t i = 0; i < written.size(); ++i) written[i] = std::int16_t(std::uint16_t(i * 7919u + 12345u));
  const Atlas::FS_Locator file = Write("stereo.wav", Wave(2, 44100, written));
  SF_INFO info{};
  SNDFILE* own = sf_open(file.PathString().c_str(), SFM_READ, &info);
  ASSERT_NE(own, nullptr);
  std::vector<std::int16_t> expected(std::size_t(info.frames * info.channels));
  EXPECT_EQ(sf_readf_short(own, expected.data(), info.frames), info.frames);
  sf_close(own);
  Aud_SoundFacade sound(file);
  ASSERT_EQ(sound.FrameCount(), std::uint32_t(info.frames));
  for (std::uint32_t first : {0u, 1u, 22049u}) {
    SCOPED_TRACE(first);
    std::vector<std::uint8_t> bytes;
    sound.ReadFrames(first, sound.FrameCount(), bytes, true);
    // The end frame is exclusive and a frame is two samples: from frame 1 there remain 88200 - 2 =
    // 88198 samples, or 176396 bytes.
    ASSERT_EQ(bytes.size(), (expected.size() - 2 * first) * 2);
    std::vector<std::int16_t> native(bytes.size() / 2);
    // Copied rather than cast, as a byte buffer may not be read through an int16_t pointer.
    std::memcpy(native.data(), bytes.data(), bytes.size());
    EXPECT_TRUE(std::equal(native.begin(), native.end(), expected.begin() + 2 * first));
  }
}

TEST_F(SoundFacadeTest, OnlyASoundOfAnotherTypeGetsATemporaryAIFFCopy) {
  {
    // Lives in a block of its own so that it is destroyed before the files are counted again.
    Aud_SoundFacade wave(MonoWave(0.1));
    EXPECT_EQ(TempFiles(), 1u);
    std::vector<std::uint8_t> bytes;
    // Frames 10, 11 and 12: three mono samples of 2 bytes make 6.
    wave.ReadFrames(10, 13, bytes, true);
    ASSERT_EQ(bytes.size(), 6u);
    for (int i = 0; i < 3; ++i) {
      std::int16_t v;
      std::memcpy(&v, &bytes[std::size_t(2 * i)], 2);
      EXPECT_EQ(v, 10 + i) << "the swapped samples are the file's own";
    }
    wave.ReadFrames(10, 11, bytes, false);
    EXPECT_EQ(Atlas::LoadBE16(bytes.data()), 10) << "unswapped they stay big-endian";
  }
  EXPECT_EQ(TempFiles(), 0u) << "the copy goes with its facade";
  // A WAVE file typed 'AIFF' (as a saved recording once was) is still decoded.
  Atlas::FS_Locator typed = MonoWave(0.1);
  typed.SetKind(Atlas::MakeFourCC("AIFF"));
  // This facade ends with the statement, so its copy cannot disturb the count below.
  EXPECT_EQ(Aud_SoundFacade(typed).FrameCount(), 4410u);
  Aud_SoundFacade aiff(Write("plain.aiff", Aiff({})));
  // Counted while the AIFF facade is alive, so 0 means it made no copy at all.
  EXPECT_EQ(TempFiles(), 0u);
  EXPECT_EQ(aiff.FrameCount(), 4u);
  const std::int32_t* values = aiff.ChannelSamples(0);
  ASSERT_NE(values, nullptr);
  // Samples are widened to 32 bits with their sign: FF FE becomes -2, not 65534.
  EXPECT_EQ(values[0], 0x0102);
  EXPECT_EQ(values[2], -2);
  EXPECT_EQ(values[3], -32768);
}

TEST_F(SoundFacadeTest, TheAIFFHeaderIsReadOrRefusedWithItsText) {
  Bytes padded;  // a 3-byte chunk and its pad byte before 'COMM'
  PutTag(padded, "ANNO");
  Put32(padded, 3);
  padded.insert(padded.end(), {'a', 'b', 'c', 0});
  // Without the pad COMM begins at byte 23 instead of 24; a reader that always skipped a pad would
  // miss the tag.
  Bytes unpadded(padded.begin(), padded.end() - 1);
  Bytes form;  // a nested FORM ends the search
  PutTag(form, "FORM");
  Put32(form, 0);
  // All exponent bits set and only the top bit of the mantissa: infinity in the 80-bit format.
  const std::uint8_t infinite[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
  const std::uint8_t zero[10] = {};

  struct Case {
    const char* what;
    // A builder rather than bytes, so a file is made only when its case runs. Those capturing by
    // reference use the locals above, which outlive the table.
    std::function<Bytes()> file;
    const char* error;  // null: reads
  };
  // The oversized SSND case asks for 0x20000000 bytes, which fits the claimed chunk but not the
  // file. The cut at 24 bytes leaves 4 of the 18 bytes of COMM, after 12 of FORM header and 8 of
  // chunk header.
  const Case cases[] = {
      {"AIFF", [] { return Aiff({}); }, nullptr},
      {"AIFC", [] { AiffSpec s; s.formType = "AIFC"; return Aiff(s); }, nullptr},
      {"a padded odd chunk before COMM", [&] { AiffSpec s; s.before = padded; return Aiff(s); }, nullptr},
      {"an odd chunk written without its pad", [&] { AiffSpec s; s.before = unpadded; return Aiff(s); }, nullptr},
      {"not IFF", [] { return Bytes(64, 'x'); }, "Could not read the IFF file"},
      {"empty", [] { return Bytes(); }, "Could not read the IFF file"},
      {"IFF but not AIFF", [] { AiffSpec s; s.formType = "ILBM"; return Aiff(s); }, "The file is not AIFF"},
      {"no COMM", [] { AiffSpec s; s.comm = false; return Aiff(s); }, "Could not find the Common chunk ('COMM')"},
      {"no SSND", [] { AiffSpec s; s.ssnd = false; return Aiff(s); }, "Could not find the Data Chunk"},
      {"a FORM before COMM", [&] { AiffSpec s; s.before = form; return Aiff(s); },
       "Could not find the Common chunk ('COMM')"},
      {"frames past the SSND chunk",
       [] {
         AiffSpec s;
         // At 2 bytes a frame this asks for 0x1FFFFFFFE bytes, more than 32 bits hold, from a
         // chunk with 1024.
         s.frames = 0xFFFFFFFF;
         s.samples = Bytes(1024, 0);
         return Aiff(s);
       },
       "Could not read the IFF file"},
      {"an SSND size past the file", [] { AiffSpec s; s.ssndSize = 0xFFFFFFF0; s.frames = 0x10000000; return Aiff(s); },
       "Could not read the IFF file"},
      {"an infinite rate", [&] { AiffSpec s; s.rate = infinite; return Aiff(s); }, "Could not read the IFF file"},
      {"a rate of 0", [&] { AiffSpec s; s.rate = zero; return Aiff(s); }, "Could not read the IFF file"},
      {"cut in COMM", [] { Bytes b = Aiff({}); b.resize(24); return b; }, "Could not read the IFF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Atlas::FS_Locator file = Write("case.aiff", c.file());
    if (!c.error) {
      const Aud_AIFFHeader h = ReadAIFFHeader(file);
      EXPECT_EQ(h.sampleRate, 44100.0f);
      EXPECT_EQ(h.channels, 1);
      EXPECT_EQ(h.frameCount, 4u);
      EXPECT_EQ(h.sampleBits, 16);
      continue;
    }
    try {
      ReadAIFFHeader(file);
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "read";
    } catch (const Aud_Exception& e) {
      EXPECT_EQ(e.Text(), c.error);
    }
  }
  // A pipe is never opened.
  ASSERT_EQ(::mkfifo((folder_ + "pipe.aiff").c_str(), 0600), 0);
  // Opening a pipe for reading blocks until a writer comes, so code that opened this one would
  // hang here.
  EXPECT_THROW(ReadAIFFHeader(Atlas::FS_Locator((folder_ + "pipe.aiff").c_str())), Aud_Exception);
  EXPECT_THROW(Aud_SoundFacade(Atlas::FS_Locator((folder_ + "pipe.aiff").c_str())), Aud_Exception);
  EXPECT_THROW(Aud_SoundFacade(Atlas::FS_Locator((folder_ + "missing.wav").c_str())), Aud_Exception);
}

TEST_F(SoundFacadeTest, ExtendedNumbersRoundTrip) {
  // The exponent 0x400E less the bias 16383 is 15, and the mantissa AC44 stands for 44100 / 32768;
  // times 2^15 that is 44100.
  EXPECT_EQ(ExtendedToDouble(k44100), 44100.0);
  for (double v : {1.0, 8000.0, 22050.0, 48000.0, 96000.0, 0.5, -3.25}) {
    std::uint8_t b[10];
    DoubleToExtended(v, b);
    // Exact equality holds because the 64-bit mantissa takes all 53 bits of a double. 0.5 tries an
    // exponent below the bias and -3.25 the sign.
    EXPECT_EQ(ExtendedToDouble(b), v);
  }
  const std::uint8_t infinite[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::isinf(ExtendedToDouble(infinite)));
}

TEST_F(SoundFacadeTest, TheWaveformDrawsOneLineAColumnFromTheChannelsMean) {
  // Stereo: left +16383 and right -1 average to 8191; a mono sound draws
  // slot 0 whatever channel it is asked for.
  std::vector<std::int16_t> stereo;
  for (int i = 0; i < 4410; ++i) stereo.insert(stereo.end(), {16383, -1});
  Aud_SoundFacade two(Write("two.wav", Wave(2, 44100, stereo)));
  // With more than one channel slot 0 is the mean, (16383 - 1) / 2 = 8191, and the channels
  // themselves count from 1.
  EXPECT_EQ(two.ChannelSamples(0)[0], 8191);
  EXPECT_EQ(two.ChannelSamples(2)[0], -1);
  EXPECT_EQ(two.ChannelSamples(5)[0], 16383) << "a channel it does not have reads the first";

  ImageBuffer image(FWRect(0, 0, 40, 41), 32);
  image.Allocate();
  image.Fill(FWColor::RGB(255, 255, 255));
  DrawWaveform(two, *image.GetDrawContext(), FWRect(0, 0, 40, 41), 0, two.Duration(), 0);
  // The top byte is masked off, so only the colour decides.
  auto black = [&](int x, int y) { return (image.Row32(y)[x] & 0xFFFFFF) == 0; };
  // half = 20, mid = 20: the mean reaches 8191 / 32767 of the half, 4 pixels.
  for (int x = 0; x < 40; ++x) {
    // 8191 * 20 / 32767 is 4.9996 and is cut to 4, so the line reaches up to row 16; rounding
    // would have blackened row 15.
    EXPECT_TRUE(black(x, 20) && black(x, 16)) << x;
    EXPECT_FALSE(black(x, 15)) << x;
    EXPECT_FALSE(black(x, 22)) << x;
  }
}

}  // namespace
