// The sound recorder on the null devices and a driven clock: what is
// recorded is what the clock let through, played back to the end, and saved
// as a WAVE file libsndfile reads; device failures and failed saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "animator/media/aud_exception.h"
#include "animator/media/aud_recorder.h"
#include "animator/media/aud_sound_sink.h"
#include "base/movie/mov_sound_file.h"
#include "base/ticks.h"

namespace {

namespace fs = std::filesystem;

// Atomic because the recorder's worker thread reads the clock while the test moves it.
std::atomic<std::uint64_t> gNow{0};
std::uint64_t Now() { return gNow.load(); }
void Sleep(std::uint64_t ns) { gNow += ns; }

// Waits for the worker thread to catch up with the clock; `step`
// nanoseconds of the clock go by each millisecond of the wait (playback
// runs as the clock goes).
template <class Done>
bool Eventually(Done done, std::uint64_t step = 0) {
  // Gives up after 5000 waits, at least 5 s of real time. With a step of 0 the clock stands still,
  // so no more can be recorded than the time already let through.
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gNow += step;
  }
  // One last look, for work finished during the final wait.
  return done();
}

class SoundRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SUITE_AUDIO", "null", 1);
    previous_ = FWSetTickSource({Now, Sleep});
    char pattern[] = "/tmp/sound_recorder_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // A test may have installed a device layer that was a local of its body and is gone by now;
    // null keeps its address from reaching the next test.
    Aud_InstallDevices(nullptr);
    FWSetTickSource(previous_);
    fs::remove_all(folder_);
  }
  Atlas::FS_Locator File(const char* name) const { return Atlas::FS_Locator((folder_ / name).c_str()); }
  FWTickSource previous_{};
  fs::path folder_;
};

TEST_F(SoundRecorderTest, RecordingKeepsWhatTheClockLetThroughAndSavesItAsWave) {
  Aud_RecorderFacade recorder;
  // Saving before anything is recorded neither throws nor creates a file.
  recorder.Save(File("none.wav"));
  EXPECT_FALSE(fs::exists(folder_ / "none.wav")) << "no recording, no file";

  recorder.Record();
  gNow += 1500000000;  // 1.5 s
  // 1.5 s at 8000 bytes a second. The wait has to come before Pause, so that the worker has taken
  // in everything up to it.
  ASSERT_TRUE(Eventually([&] { return recorder.RecordedBytes() == 12000; })) << recorder.RecordedBytes();
  recorder.Pause();
  gNow += 1000000000;  // not recorded
  recorder.Resume();
  gNow += 500000000;
  // At least, not exactly: a recorder that also took in the paused second ends the wait too and
  // then fails the exact check below.
  ASSERT_TRUE(Eventually([&] { return recorder.RecordedBytes() >= 16000; }));
  recorder.Stop();
  EXPECT_EQ(recorder.RecordedBytes(), 16000u) << "two seconds at 8000 bytes a second";

  // Played to the end: the done callback once.
  std::atomic<int> done{0};
  recorder.Play([](void* d) { ++*static_cast<std::atomic<int>*>(d); }, &done);
  // Playback needs the clock to go on: at 10 ms a turn the two seconds take about 200 turns.
  ASSERT_TRUE(Eventually([&] { return done.load() == 1; }, 10000000));
  EXPECT_FALSE(recorder.IsPlaying());

  recorder.Save(File("take.wav"));
  const Atlas::Mov_SoundSource read = Atlas::Mov_ReadSoundFile(File("take.wav"));
  // As many samples as recorded bytes, so a sample is one byte, and 16000 at 8000 a second are the
  // two seconds.
  EXPECT_EQ(read.track.sampleCount, 16000u);
  EXPECT_EQ(read.track.timeScale, 8000u);
  std::ifstream in(folder_ / "take.wav", std::ios::binary);
  // 12 bytes of RIFF header, 8 of chunk header and 18 of format make 38; the last two read are the
  // start of "data".
  char head[40];
  in.read(head, 40);
  EXPECT_EQ(std::string(head, 4), "RIFF");
  EXPECT_EQ(std::string(head + 8, 8), "WAVEfmt ");
  // The low byte of a little-endian size, which is enough for a value under 128.
  EXPECT_EQ(head[16], 18) << "an 18-byte format chunk";
  EXPECT_EQ(std::string(head + 38, 2), "da");
}

TEST_F(SoundRecorderTest, AStopDuringPlaybackCallsNothingAndAPlayAgainStartsOver) {
  Aud_RecorderFacade recorder;
  recorder.Record();
  gNow += 1000000000;
  ASSERT_TRUE(Eventually([&] { return recorder.RecordedBytes() == 8000; }));
  recorder.Stop();
  std::atomic<int> done{0};
  auto count = [](void* d) { ++*static_cast<std::atomic<int>*>(d); };
  recorder.Play(count, &done);
  // The clock stands still during this wait, so playback cannot reach its end before the Stop.
  ASSERT_TRUE(Eventually([&] { return recorder.IsPlaying(); }));
  recorder.Stop();
  EXPECT_FALSE(recorder.IsPlaying());
  recorder.Play(count, &done);
  // Replaces the playback begun just before, whose callback must then never come. Of three plays
  // only this one may count.
  recorder.Play(count, &done);
  ASSERT_TRUE(Eventually([&] { return done.load() == 1; }, 10000000));
  // The wait above ends at the first callback; this real time lets a second one show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(done.load(), 1) << "only the last playback ran to its end";
}

// Reports and opens devices separately, so a missing device can be told from one that is there but
// does not open. Playback opens a working null sink, which leaves capture as the only thing to
// fail in the third case.
class FailingDevices : public Aud_DeviceLayer {
 public:
  bool HasPlayback() override { return playback; }
  bool HasCapture() override { return capture; }
  std::unique_ptr<Aud_SoundSink> OpenSink(std::int32_t c, std::uint32_t r) override { return Aud_NullSoundSink(c, r); }
  std::unique_ptr<Aud_CaptureSource> OpenCapture(std::int32_t, std::uint32_t) override { return nullptr; }
  bool playback = true, capture = true;
};

TEST_F(SoundRecorderTest, DeviceFailuresAreTheRecordersOwnTexts) {
  FailingDevices devices;
  // The layer is passed by address, so it is declared before the recorders and outlives them.
  Aud_InstallDevices(&devices);
  struct Case {
    bool playback, capture;
    const char* text;
  };
  for (const Case& c : {Case{true, false, "There are NO recording devices in this system!"},
                        Case{false, true, "There are NO sound playing devices in this system!"},
                        Case{true, true, "Could not OPEN the recording device!"}}) {
    // Set before the recorder is made, and both its construction and Record stand inside the try,
    // so the text counts whichever of them throws.
    devices.playback = c.playback;
    devices.capture = c.capture;
    try {
      Aud_RecorderFacade recorder;
      recorder.Record();
      ADD_FAILURE() << "recorded";
    } catch (const Aud_Exception& e) {
      EXPECT_EQ(e.Text(), c.text);
    }
  }
}

TEST_F(SoundRecorderTest, ASaveThatCannotBeWrittenLeavesNoFileAndKeepsAnOldOne) {
  Aud_RecorderFacade recorder;
  recorder.Record();
  gNow += 2000000000;
  ASSERT_TRUE(Eventually([&] { return recorder.RecordedBytes() == 16000; }));
  recorder.Stop();
  std::ofstream(folder_ / "old.wav") << "the old take";
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{}, kept{};
  ::getrlimit(RLIMIT_FSIZE, &kept);
  limit = kept;
  // Below the 16000 recorded bytes, so the save must fail; with SIGXFSZ ignored the write returns
  // an error instead of ending the process. Only the soft limit is lowered, since a process
  // without privileges could not raise the hard one again.
  limit.rlim_cur = 10000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string error;
  // The first name has no file yet, the second has one that must survive.
  for (const char* name : {"new.wav", "old.wav"}) {
    try {
      recorder.Save(File(name));
      ADD_FAILURE() << name << " saved";
    } catch (const Aud_Exception& e) {
      // Overwritten on each turn, so the text compared below is that of the save over old.wav.
      error = e.Text();
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &kept);
  // The samples go out buffered: the failure shows when the file is closed.
  EXPECT_EQ(error, "Could not CLOSE the WAVE file!");
  EXPECT_FALSE(fs::exists(folder_ / "new.wav"));
  std::ifstream old(folder_ / "old.wav");
  std::string text;
  std::getline(old, text);
  EXPECT_EQ(text, "the old take");
  // Only old.wav remains, so a failed save also clears away any working file it made in the
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "no file left beside";
}

}  // namespace
