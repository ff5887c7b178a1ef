// The sound recorder dialog's buttons through the rows of its state table,
// on the null devices and a clock the test drives: Save... waits for a first
// recording, saving while recording keeps all recorded so far, a recording
// played to its end sets the buttons back, a cancelled file dialog keeps
// the recorder open with its recording, and a failing device or save is
// told while the dialog stays.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "animator/dialogs/sound_recorder_dialog.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/media/aud_sound_sink.h"
#include "animator/media/aud_recorder.h"
#include "base/movie/mov_sound_file.h"
#include "base/ticks.h"
#include "framework/controls/push_button.h"
#include "framework/file_dialog_services.h"
#include "framework/idle.h"

namespace {

namespace fs = std::filesystem;

std::atomic<std::uint64_t> gNow{0};
std::uint64_t Now() { return gNow.load(); }
void Sleep(std::uint64_t ns) { gNow += ns; }

class SaveAnswer : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string&, const std::vector<FWFileFilter>&, const std::string&, std::int32_t&,
                     std::string&) override {
    return false;
  }
  bool RunSaveDialog(const std::string& title, const std::string&, const std::vector<FWFileFilter>&,
                     std::string& path) override {
    asked = title;
    path = next;
    return !next.empty();
  }
  std::string next, asked;
};

class SoundRecorderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SUITE_AUDIO", "null", 1);
    screen_.Start();
    previous_ = FWSetTickSource({Now, Sleep});
    FileDialogs::Install(&files_);
    char pattern[] = "/tmp/recorder_dialog_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    dialog_ = std::make_unique<SoundRecorderDialog>();
    dialog_->PrepareModal();
  }
  void TearDown() override {
    dialog_.reset();
    FileDialogs::Install(nullptr);
    FWSetTickSource(previous_);
    screen_.Stop();
    fs::remove_all(folder_);
  }
  // A click: a toggle latches first, then the dialog hears it.
  void Click(PushButton* b) {
    ASSERT_FALSE(b->IsDisabled());
    if (b->IsToggle()) b->SetPressed(!b->IsPressed());
    dialog_->DoControl(b);
  }
  // The enabled state of Record, Stop, Pause, Play, Save... as 'e' or '-'.
  std::string Enabled() const {
    std::string s;
    for (PushButton* b : {dialog_->RecordButton(), dialog_->StopButton(), dialog_->PauseButton(),
                          dialog_->PlayButton(), dialog_->SaveButton()})
      s += b->IsDisabled() ? '-' : 'e';
    return s;
  }
  bool WaitFor(const std::function<bool()>& done, std::uint64_t stepNs = 0) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      gNow += stepNs;
      FWRunIdleProcesses();
    }
    return done();
  }

  HeadlessDialogScreen screen_;
  FWTickSource previous_{};
  SaveAnswer files_;
  fs::path folder_;
  std::unique_ptr<SoundRecorderDialog> dialog_;
};

TEST_F(SoundRecorderDialogTest, TheButtonsFollowTheRecordingAndThePlaybackToItsEnd) {
  EXPECT_EQ(Enabled(), "e----") << "at the start";
  Click(dialog_->RecordButton());
  EXPECT_EQ(Enabled(), "eee--") << "recording";
  gNow += 1000000000;
  ASSERT_TRUE(WaitFor([&] { return dialog_->Recorder().RecordedBytes() == 8000; }));
  Click(dialog_->PauseButton());
  EXPECT_EQ(Enabled(), "-ee--") << "recording paused";
  EXPECT_STREQ(dialog_->PauseButton()->GetTitle().CString(), "Resume");
  Click(dialog_->PauseButton());
  Click(dialog_->StopButton());
  EXPECT_EQ(Enabled(), "e--ee") << "stopped after a recording";
  EXPECT_FALSE(dialog_->RecordButton()->IsPressed());
  EXPECT_STREQ(dialog_->PauseButton()->GetTitle().CString(), "Pause");

  Click(dialog_->PlayButton());
  EXPECT_EQ(Enabled(), "-eeee") << "playing";
  ASSERT_TRUE(WaitFor([&] { return !dialog_->PlayButton()->IsPressed(); }, 10000000));
  EXPECT_EQ(Enabled(), "e--ee") << "played to its end";

  // A cancelled file dialog keeps the recorder open with its recording.
  files_.next.clear();
  EXPECT_EQ(dialog_->GetOKResult(dialog_->SaveButton()), 0);
  EXPECT_EQ(files_.asked, "Save Sound As File");
  EXPECT_EQ(dialog_->Recorder().RecordedBytes(), 8000u);
  EXPECT_EQ(Enabled(), "e--ee");
}

TEST_F(SoundRecorderDialogTest, SavingWhileRecordingKeepsEverythingRecordedAndEndsWithTheFile) {
  Click(dialog_->RecordButton());
  gNow += 1000000000;
  ASSERT_TRUE(WaitFor([&] { return dialog_->Recorder().RecordedBytes() == 8000; }));
  Click(dialog_->RecordButton());
  // A second take replaces the first; Save... is on from the first.
  Click(dialog_->RecordButton());
  EXPECT_EQ(Enabled(), "eee-e");
  gNow += 1500000000;
  ASSERT_TRUE(WaitFor([&] { return dialog_->Recorder().RecordedBytes() == 12000; }));
  files_.next = (folder_ / "take.wav").string();
  EXPECT_EQ(dialog_->GetOKResult(dialog_->SaveButton()), 1);
  EXPECT_FALSE(dialog_->Recorder().IsRecording());
  EXPECT_EQ(dialog_->SavedFile().Kind(), Atlas::MakeFourCC("WAVE"));
  EXPECT_EQ(Atlas::Mov_ReadSoundFile(dialog_->SavedFile()).track.sampleCount, 12000u);
}

TEST_F(SoundRecorderDialogTest, CancelEndsTheDialogWithoutAFile) {
  Click(dialog_->RecordButton());
  gNow += 1000000000;
  ASSERT_TRUE(WaitFor([&] { return dialog_->Recorder().RecordedBytes() == 8000; }));
  Click(dialog_->StopButton());
  dialog_->DoControl(dialog_->CancelButton());
  EXPECT_TRUE(dialog_->IsDone());
  EXPECT_EQ(dialog_->GetResult(), 0) << "cancelled";
  EXPECT_FALSE(dialog_->Recorder().IsRecording());
  EXPECT_TRUE(dialog_->SavedFile().IsEmpty());
  EXPECT_TRUE(fs::is_empty(folder_));
}

// A recording device that is there but does not open.
class FailingDevices : public Aud_DeviceLayer {
 public:
  bool HasPlayback() override { return true; }
  bool HasCapture() override { return true; }
  std::unique_ptr<Aud_SoundSink> OpenSink(std::int32_t c, std::uint32_t r) override { return Aud_NullSoundSink(c, r); }
  std::unique_ptr<Aud_CaptureSource> OpenCapture(std::int32_t c, std::uint32_t r) override {
    return capture ? Aud_NullCaptureSource(c, r) : nullptr;
  }
  bool capture = true;
};

// A device that fails, or a save that cannot be written, is told in an
// alert with the recorder's text; the dialog stays with its buttons as they
// were and the recording it had, and no file is left.
TEST_F(SoundRecorderDialogTest, AFailingDeviceOrSaveIsToldAndTheDialogKeepsItsRecording) {
  RecordingFeedback user;
  UserFeedback::Install(&user);
  FailingDevices devices;
  Aud_InstallDevices(&devices);
  devices.capture = false;
  Click(dialog_->RecordButton());
  ASSERT_EQ(user.alerts, std::vector<std::string>{"Could not OPEN the recording device!"});
  EXPECT_EQ(Enabled(), "e----") << "back at the start";
  EXPECT_FALSE(dialog_->RecordButton()->IsPressed());

  devices.capture = true;
  Click(dialog_->RecordButton());
  gNow += 1000000000;
  ASSERT_TRUE(WaitFor([&] { return dialog_->Recorder().RecordedBytes() == 8000; }));
  Click(dialog_->StopButton());
  files_.next = (folder_ / "missing" / "take.wav").string();
  EXPECT_EQ(dialog_->GetOKResult(dialog_->SaveButton()), 0) << "the dialog stays";
  ASSERT_EQ(user.alerts.size(), 2u);
  EXPECT_EQ(user.alerts[1], "Could not OPEN the new WAVE file!");
  EXPECT_TRUE(dialog_->SavedFile().IsEmpty());
  EXPECT_EQ(dialog_->Recorder().RecordedBytes(), 8000u);
  EXPECT_EQ(Enabled(), "e--ee");

  EXPECT_TRUE(fs::is_empty(folder_));
  Aud_InstallDevices(nullptr);
  UserFeedback::Install(nullptr);
}

}  // namespace
