#pragma once
// The sound dialog (layout 405): the one modeless window that plays and
// edits a sound element: volume and rate (fields and sliders), play, pause
// and loop, the start time and the play range, and the cues.  Made hidden at
// start-up; shows one element at a time.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;
class ListBox;
class Scroller;

constexpr std::int32_t kSoundDialogId = 405;

class DFWDialogSound : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogSound();

  // The number and text fields, through the window's deferred control notice.
  void HandleControl(FWView* view) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  bool DoControl(FWEventHandler* control) override;

  bool Notice_IsCurrent(const Element* element) override;
  void Notice_MakeCurrent(Element* element) override;
  void Notice_UpdateTitle() override;
  void Notice_Refresh() override;
  void Notice_Update() override;

  ListBox* Cues() const { return cues_; }
  Scroller* Slider(std::int32_t id) const;

  void Refresh();
  // The cue fields for the list's selection: the one writer of the cue's
  // start, which is shown from the element's start.
  void ShowCueFields();
  // The start time and the play range, then the cue fields.
  void ShowTimes();
  // Play and pause buttons for a playback starting (true) or stopped.
  void ShowPlayback(bool playing);
  // Items 15 and 16: the absolute time of the playback, 0 when stopped.
  void ShowPlaybackTime(double time);
  // Invalidates the whole dialog when it is on the screen.
  void RedrawShown();

 private:
  void VolumeOrRateTyped(bool volume);
  void SliderMoved(std::int32_t id, bool begins);
  void ShowVolumeAndRate();
  void FillCues();
  void AddCue();
  void DeleteCues();
  void CueListActivated();
  void CueFieldTyped(std::int32_t item);
  void RangeTyped(std::int32_t item);
  void StartTimeTyped();
  void PauseOrResume();
  void LoopClicked();

  ListBox* cues_ = nullptr;
  Scroller* sliders_[2] = {};
};

// Start-up: the instance, or none when it cannot be made (the program goes
// on without it, so the answer is always true).
bool ShowSoundDialog();
void DestroySoundDialog();
DFWDialogSound* SoundDialog();
// Makes the element the dialog's, refreshes it when it was hidden and brings
// it to the front.
void OpenSoundDialog(Element* sound);
void SoundDialogSetElement(Element* sound);
void SoundDialogClearElement();
bool SoundDialogIsShowing(const Element* sound);
Element* SoundDialogElement();
void SoundDialogHide();
void SoundDialogSetTitle();
void SoundDialogRefresh();

// The playback callbacks the sound element's Play hands its sound; the data
// is the element.
void SoundDialogTick(void* sound);
void SoundDialogPlaybackStopped(void* sound);

// The editor slot (a double click on a sound's row) and the scene viewer.
void SoundDialog_Install();
void SoundDialog_Uninstall();
