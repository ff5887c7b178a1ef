#pragma once
// The sound recorder: a small modal dialog of six buttons built in code
// (Record, Stop, Pause, Play, Save... and Cancel) over the recorder.  Save...
// asks where the recording goes, writes it as a WAVE file and ends the
// dialog with the file.
#include <atomic>
#include <memory>

#include "base/files/fs_locator.h"
#include "framework/dialogs.h"
#include "framework/idle.h"

class Aud_RecorderFacade;
class PushButton;

class SoundRecorderDialog : public FWModalDialog {
 public:
  // Throws the recorder's Aud_Exception (no device, a device that fails).
  SoundRecorderDialog();
  ~SoundRecorderDialog() override;

  void PrepareModal() override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;

  // The saved recording after OK, typed 'WAVE'.
  const Atlas::FS_Locator& SavedFile() const { return saved_; }
  Aud_RecorderFacade& Recorder() { return *recorder_; }
  PushButton* RecordButton() const { return record_; }
  PushButton* StopButton() const { return stop_; }
  PushButton* PauseButton() const { return pause_; }
  PushButton* PlayButton() const { return play_; }
  PushButton* SaveButton() const { return save_; }
  PushButton* CancelButton() const { return cancel_; }

 private:
  // The playback thread only raises a flag; an idle pass on the UI thread
  // sets the buttons.
  class PlaybackWatch : public FWIdleProcess {
   public:
    explicit PlaybackWatch(SoundRecorderDialog* dialog) : dialog_(dialog) {}
    void DoIdle() override;

   private:
    SoundRecorderDialog* dialog_;
  };
  static void PlaybackDone(void* data);
  void PlaybackEnded();
  // Ends a recording or playback the way Stop and Save... do.
  void StopAll();
  void Set(PushButton* button, bool enabled);
  void Press(PushButton* button, bool pressed);

  std::unique_ptr<Aud_RecorderFacade> recorder_;
  Atlas::FS_Locator saved_;
  bool recorded_ = false;
  std::atomic<bool> playbackDone_{false};
  PlaybackWatch watch_{this};
  PushButton *save_ = nullptr, *cancel_ = nullptr, *record_ = nullptr, *stop_ = nullptr, *pause_ = nullptr,
             *play_ = nullptr;
};

// Runs the recorder; the saved file, or an empty locator when cancelled.
// Throws the recorder's Aud_Exception when it cannot be made.
Atlas::FS_Locator RunSoundRecorder();
