#include "animator/dialogs/sound_recorder_dialog.h"

#include "animator/feedback/user_feedback_services.h"
#include "animator/media/aud_exception.h"
#include "animator/media/aud_recorder.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "framework/controls/push_button.h"
#include "framework/file_dialog_services.h"

namespace {

// A device's or a save's failure is told, and the dialog stays with what
// was recorded.
void Tell(const Aud_Exception& failure) {
  if (UserFeedbackServices* feedback = UserFeedback::Get())
    feedback->ShowAlert(kAlertStop, FWDynamicString(failure.what()));
}

}  // namespace

SoundRecorderDialog::SoundRecorderDialog() : recorder_(std::make_unique<Aud_RecorderFacade>()) {}

SoundRecorderDialog::~SoundRecorderDialog() {
  watch_.Unregister();
  recorder_.reset();  // stops and joins the workers
}

void SoundRecorderDialog::PrepareModal() {
  if (!CreateInRect(nullptr, FWRect(100, 100, 465, 240))) return;
  const FWStr<31> title("Tarnwell Sound Recorder");
  SetTitle(title, true);
  auto button = [&](const FWRect& rect, const char* text, bool toggle, bool enabled) {
    const FWStr<31> t(text);
    PushButton* b = ViewMngr().AddView(new PushButton);
    b->Create(this, rect, &t, 0);
    b->SetToggle(toggle);
    b->SetDisabled(!enabled);
    return b;
  };
  const FWStr<31> saveTitle("Save...");
  auto* ok = ViewMngr().AddView(new OKButton);
  ok->Create(this, FWRect(275, 15, 345, 35), &saveTitle);
  ok->SetDisabled(true);
  ViewMngr().MarkOnly(ok, true);
  save_ = ok;
  auto* cancel = ViewMngr().AddView(new ::CancelButton);
  cancel->Create(this, FWRect(275, 45, 345, 65), nullptr);
  ViewMngr().MarkOnly(cancel, false);
  cancel_ = cancel;
  record_ = button(FWRect(10, 15, 60, 65), "Record", true, true);
  stop_ = button(FWRect(70, 15, 120, 65), "Stop", false, false);
  pause_ = button(FWRect(130, 15, 180, 65), "Pause", true, false);
  play_ = button(FWRect(190, 15, 240, 65), "Play", true, false);
}

void SoundRecorderDialog::Set(PushButton* button, bool enabled) {
  button->SetDisabled(!enabled);
  button->Invalidate();
}

void SoundRecorderDialog::Press(PushButton* button, bool pressed) {
  button->SetPressed(pressed);
  button->Invalidate();
}

void SoundRecorderDialog::StopAll() {
  if (pause_->IsPressed()) {
    Press(pause_, false);
    pause_->SetTitle(FWStr<31>("Pause"));
  }
  Set(pause_, false);
  Set(stop_, false);
  recorder_->Stop();
  watch_.Unregister();
  if (record_->IsPressed()) {
    Press(record_, false);
    Set(record_, true);
    Set(play_, true);
    if (!recorded_) Set(save_, true), recorded_ = true;
  } else if (play_->IsPressed()) {
    Set(record_, true);
    Set(play_, true);
    Press(play_, false);
  }
}

bool SoundRecorderDialog::DoControl(FWEventHandler* control) {
  if (control == cancel_) {
    recorder_->Stop();
    watch_.Unregister();
    return FWModalDialog::DoControl(control);
  }
  if (control == record_) {
    if (record_->IsPressed()) {
      Set(play_, false);
      Set(stop_, true);
      Set(pause_, true);
      try {
        recorder_->Record();
      } catch (const Aud_Exception& failure) {
        recorder_->Stop();
        Press(record_, false);
        Set(stop_, false);
        Set(pause_, false);
        Set(play_, recorded_);
        Tell(failure);
      }
    } else {
      Set(stop_, false);
      Set(pause_, false);
      recorder_->Stop();
      Set(play_, true);
      if (!recorded_) Set(save_, true), recorded_ = true;
    }
    return true;
  }
  if (control == stop_) {
    StopAll();
    return true;
  }
  if (control == pause_) {
    const bool paused = pause_->IsPressed();
    if (paused) recorder_->Pause();
    else recorder_->Resume();
    pause_->SetTitle(FWStr<31>(paused ? "Resume" : "Pause"));
    pause_->Invalidate();
    if (record_->IsPressed())
      Set(record_, !paused);
    else if (play_->IsPressed())
      Set(play_, !paused);
    return true;
  }
  if (control == play_) {
    if (play_->IsPressed()) {
      Set(record_, false);
      playbackDone_.store(false);
      watch_.Register();
      recorder_->Play(PlaybackDone, this);
      Set(pause_, true);
      Set(stop_, true);
    } else {
      Set(pause_, false);
      Set(stop_, false);
      recorder_->Stop();
      watch_.Unregister();
      Set(record_, true);
    }
    return true;
  }
  return FWModalDialog::DoControl(control);
}

std::uint8_t SoundRecorderDialog::GetOKResult(FWView*) {
  StopAll();
  FileDialogServices* dialogs = FileDialogs::Get();
  std::string path;
  const Atlas::FourCC wave = Atlas::MakeFourCC("WAVE");
  if (!dialogs || !dialogs->RunSaveDialog("Save Sound As File", "", {FWFileFilter{"", {wave}}}, path) ||
      path.empty())
    return 0;  // the recorder stays open with its recording
  Atlas::FS_Locator file(path.c_str());
  // A WAVE file, typed as one, so the sound engine decodes it.
  file.SetKind(wave);
  try {
    recorder_->Save(file);
  } catch (const Aud_Exception& failure) {
    Tell(failure);
    return 0;
  }
  saved_ = file;
  return 1;
}

void SoundRecorderDialog::PlaybackDone(void* data) {
  static_cast<SoundRecorderDialog*>(data)->playbackDone_.store(true);
}

void SoundRecorderDialog::PlaybackWatch::DoIdle() {
  if (dialog_->playbackDone_.exchange(false)) dialog_->PlaybackEnded();
}

void SoundRecorderDialog::PlaybackEnded() {
  watch_.Unregister();
  Set(record_, true);
  Set(stop_, false);
  Set(pause_, false);
  Press(play_, false);
}

Atlas::FS_Locator RunSoundRecorder() {
  SoundRecorderDialog dialog;
  if (!dialog.RunModal()) return {};
  return dialog.SavedFile();
}
