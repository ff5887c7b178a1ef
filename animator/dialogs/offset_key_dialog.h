#pragma once
// The offset key dialog (layout 200): a modeless window that shifts, scales
// and re-times the animation of every selected element at once.  What
// applies is chosen per component by enable boxes; the settings
// (gOffsetKeySettings) are program-wide, outlive the window and are
// recorded for undo when edited.  One dialog for the program's life, made
// hidden at start-up.
#include <cstdint>

#include "animator/shell/tw_dialog.h"

constexpr std::int32_t kOffsetKeyDialogId = 200;

// Indices into OffsetKeySettings::values, in the order the settings are
// transferred: rows A (position), B (second point), C (scale factors) and
// D (rotation) of three axes each, then the time offset, the time scale
// factor and the time scale centre.
enum OffsetKeyValue : int {
  kOffsetRowA = 0,
  kOffsetRowB = 3,
  kOffsetRowC = 6,
  kOffsetRowD = 9,
  kOffsetTime = 12,
  kOffsetTimeFactor = 13,
  kOffsetTimeCentre = 14,
};
// Enable bits beside the one bit per row component (0-11).
inline constexpr std::uint32_t kOffsetFrameTablesBit = 1u << 12;
inline constexpr std::uint32_t kOffsetTimeScaleBit = 1u << 30;
inline constexpr std::uint32_t kOffsetTimeBit = 1u << 31;

class DFWDialogOffsetKey : public TWDialog {
 public:
  DFWDialogOffsetKey();
  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
};

// The start-up values: nothing enabled, offsets 0, time factor 1.
void OffsetKeyDialog_ResetSettings();
// A dialog that cannot be made leaves the reference null; the start-up goes
// on (true).
bool OffsetKeyDialog_Create();
// Every enable bit into its box and every value into its field.
void OffsetKeyDialog_Refresh();
void OffsetKeyDialog_Hide();
void OffsetKeyDialog_Delete();
DFWDialogOffsetKey* OffsetKeyDialog_Dialog();
// The settings on every selected element, in one undo step, then the
// notices the dialogs, views and layout window follow.
void OffsetKeyDialog_Apply();
// The Animation menu's item reaches the dialog through this slot.
void OffsetKeyDialog_Install();
void OffsetKeyDialog_Remove();
