#pragma once
// The key channel dialog (layout 411): a modeless window in which the user
// edits the keys of one channel numerically.  The list shows the main
// curve's keys; for the chosen key its time, its value (its speed for a
// channel on a speed curve), its hold flag and the parameters of the
// channel's interpolation.  Each field edit is one undo step.  One dialog
// for the program's life, made hidden at start-up; it shows one channel at
// a time and forgets it before the channel is deleted.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"
#include "base/fw_string.h"

class ListBox;
struct Channel;
struct CurveKey;

constexpr std::int32_t kKeyChannelDialogId = 411;

// Controls.
enum KeyChannelControl : std::int32_t {
  kKeyInterpolation = 3,
  kKeyBefore = 4,
  kKeyAfter = 5,
  kKeyTimeMode = 7,
  kKeyTime = 9,
  kKeyValue = 10,
  kKeyPage = 11,
  kKeyTension = 14,
  kKeyContinuity = 15,
  kKeyBias = 16,
  kKeyTCBLinear = 17,
  kKeyPreviousGroup = 19,
  kKeyOutAngle = 20,
  kKeyOutStraight = 21,
  kKeyTied = 22,
  kKeyAutomatic = 23,
  kKeyNextGroup = 24,
  kKeyInAngle = 25,
  kKeyInStraight = 26,
  kKeyHold = 27,
  kKeyPathScale = 28,
  kKeyList = 1008,
};

class DFWDialogKeyChannel : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogKeyChannel();
  // The channel layer's change notices (codes 12 and 13 with the dialog's
  // id): a full refresh, and the light one after a key edit elsewhere.
  void Notice_Refresh() override;
  void Notice_SelectionChanged() override;
  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  void DoIdle() override;

  // 0 seconds, 1 frames, 2 timecode.
  std::int32_t TimeMode() const { return timeMode_; }
  ListBox* Keys() const { return keys_; }

 private:
  std::int32_t timeMode_ = 0;
  ListBox* keys_ = nullptr;
};

// A dialog that cannot be made leaves the reference null; the start-up goes
// on (true).
bool KeyChannelDialog_Create();
void KeyChannelDialog_Delete();
DFWDialogKeyChannel* KeyChannelDialog_Dialog();

void KeyChannelDialog_Open(Channel* channel);
bool KeyChannelDialog_Shows(const Channel* channel);
void KeyChannelDialog_Close();
// Refreshes the dialog when it is visible and shows the channel (or null is
// given); true when it is visible and shows another channel.
bool KeyChannelDialog_ShowsOther(Channel* channel);
void KeyChannelDialog_SetTitle();
void KeyChannelDialog_Refresh();
void KeyChannelDialog_RefreshLight();
void KeyChannelDialog_FillKeys();
void KeyChannelDialog_RefreshKeys();
// Fills the fields for the key of the 1-based row (0: none).
void KeyChannelDialog_ShowKey(std::int32_t row);
// While a key is edited elsewhere: one field from the value, or without one
// from the chosen key.  Codes 1 time, 2 value, 3-5 tension, continuity,
// bias, 6 out-angle, 7 in-angle, 8 speed.
void KeyChannelDialog_UpdateField(Channel* channel, std::int32_t code, const double* value);

// The chosen row (from 1; 0 for none) and its key: of the main curve, or of
// the speed curve in speed mode.
std::int32_t KeyChannelDialog_ChosenRow();
CurveKey* KeyChannelDialog_KeyAt(std::int32_t n);
bool KeyChannelDialog_IsSpeedMode();
void KeyChannelDialog_FormatKeyTime(double time, std::int32_t mode, FWString& out);
// The property of check box `box` of the chosen key to the other keys of
// its curve: choice 1 all of them, 2 only those of the chosen rows.
void KeyChannelDialog_ApplyToOtherKeys(std::int32_t box, std::int32_t choice);
