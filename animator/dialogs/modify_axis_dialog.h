#pragma once
// The modify-axis dialog (layout 202): a modeless window whose buttons swap,
// mirror or reset the axis matrices of the selected groups, each press one
// undo step.  One dialog for the program's life, made hidden at start-up.
#include <cstdint>

#include "animator/shell/tw_dialog.h"

struct Element;

constexpr std::int32_t kModifyAxisDialogId = 202;

// Bit 0: about the group's own origin (box 12); bit 1: the position channel
// goes along (box 13).  Cleared when the preferences are read; never stored.
extern std::uint32_t ModAxisOptions;

class DFWDialogModAxis : public TWDialog {
 public:
  DFWDialogModAxis();
  // The boxes show the options word.
  void SyncChecks();
  bool DoControl(FWEventHandler* control) override;
};

// A dialog that cannot be made leaves the reference null; the start-up goes
// on (true).
bool ModAxis_Create();
// Does nothing unless a group is selected.
void ModAxis_Open();
void ModAxis_Hide();
void ModAxis_Destroy();
void ModAxis_ResetOptions();
DFWDialogModAxis* ModAxis_Dialog();

// Operation codes: 1 swaps axes 1 and 2, 2 axes 1 and 3, 3 axes 2 and 3;
// 4, 5, 6 mirror axis 1, 2, 3; 0 resets the axis matrix to the identity.
// About the centre, a point p goes to (p - c) x P + c, c the bounds' centre.
// The old axis matrix and bounds go into the open undo step.
void ModAxis_Apply(Element* group, std::int32_t code, bool aboutCentre, bool withPosition);
// The operation on every selected group, in one undo step, then the
// notices the views follow.  Nothing without a selected group.
void ModAxis_ApplyToSelection(std::int32_t code);
