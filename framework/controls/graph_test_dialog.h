#pragma once
// The graph control's test dialog (layout 3010): a graph control in place
// of group 5, its curve kind (popup 3), a reset of its points (button 4)
// and whether it takes clicks (check box 6).
#include <cstdint>

#include "framework/dialogs.h"

class GraphControl;

class CGraphTestDialog : public FWModalDialog {
 public:
  static constexpr std::int32_t kLayout = 3010;
  enum Item : std::int32_t { kKindPopup = 3, kResetButton = 4, kGroup = 5, kEnabledBox = 6 };

  // The frame text and the control; false when the layout has no group 5
  // (the dialog then shows without a control).
  bool Prepare();
  // Popup 3, button 4 and check box 6, each redrawing the control; then
  // every hit as any modal dialog takes it.
  bool DoControl(FWEventHandler* control) override;

  GraphControl* Control() const { return control_; }

 private:
  GraphControl* control_ = nullptr;
};

// Opens the dialog modally; nothing when its layout is missing.
void RunGraphTestDialog();
