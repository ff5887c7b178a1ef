#pragma once
// The modal "Effect Settings" dialog (layout 424): the effect type and its
// option, the effect value and the L and P parts of the item line.  OK
// stores every item into the effect settings as one undo step, Cancel
// nothing.
#include <cstdint>

#include "framework/dialogs.h"

constexpr std::int32_t kEffectDialogId = 424;

class TWA_VelmoorFXDialogImp : public FWModalDialog {
 public:
  enum Item : std::int32_t {
    kType = 3,
    kOption = 4,
    kValue = 5,
    kOptionFlag = 6,
    kLineL = 7,
    kLineLSecond = 8,
    kLineLFirst = 9,
    kLineP = 10,
    kLinePValue = 11,
  };
  ~TWA_VelmoorFXDialogImp() override;
  // Loads the layout and shows the settings; false when the layout is missing.
  bool Build();
  // Every item from the settings.
  void Refresh();
  // The type popup and the L and P boxes enable the items that go with them.
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;
  // Every item into the settings.
  void StoreSettings();

 private:
  // The type entry Refresh showed: an untouched popup keeps the stored type,
  // which the popup may have no entry for.
  std::int32_t shownTypeEntry_ = -1;
  // The same for the option popup and an option past its entries.
  std::int32_t shownOptionEntry_ = -1;
};

// The holder forgets a dialog deleted with the program's other windows.
struct EffectDialogHolder {
  TWA_VelmoorFXDialogImp* dialog = nullptr;
};

// The holder and its dialog, made on first use (null holder when the layout
// cannot be loaded).
EffectDialogHolder* GetEffectDialog();
// Refreshes the items and runs the dialog; true when closed with OK.
bool EffectDialogShowFor();
// Refreshes the items of a dialog made earlier (after a project was opened).
void EffectDialogShow();
void EffectDialogDestroy();
