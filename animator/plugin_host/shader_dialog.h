#pragma once
// The modal dialog in which the user sets a shader plug-in's parameters:
// layout 21000 of the shader's own resource file (which the caller makes
// current), one control per parameter with item id 4 + its index.  It
// edits through a ShaderDialogInterface; OK checks the typed numbers
// against their ranges and commits them.
#include <cstdint>
#include <vector>

#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "animator/plugin_host/shader_dialog_interface.h"

constexpr std::int32_t kShaderDialogLayout = 21000;

class ShaderDialog : public TW_ModalDialog {
 public:
  // Builds the layout and fills its controls; Built() says whether the
  // current resource file held the layout.
  ShaderDialog(std::int32_t layoutId, ShaderDialogInterface& values);
  bool Built() const { return built_; }

  // The control of parameter item `item` changed: its value is read back.
  // False when the item names no parameter.
  bool ItemChanged(std::int32_t item);

  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetOKResult(FWView* button) override;

 private:
  void Fill();
  // The typed number of a number parameter checked against its range
  // (accepted as it is, corrected by the user, or refused: false).
  bool CheckTyped(std::int32_t index);

  ShaderDialogInterface& values_;
  // The values shown when the dialog opened: a typed number is checked
  // against its range when it differs from them.  (The edited and preview
  // values may be one, and every edit reaches them at once.)
  std::vector<ShaderFormValue> opened_;
  bool built_ = false;
};

// Builds and runs the dialog on the current resource file; true on OK.
// False, showing nothing, when the file holds no layout 21000.
bool RunShaderDialog(ShaderDialogInterface& values);

// Installs the dialog as the shader dialog service (the program does, at
// start-up).
void ShaderDialogs_Install();
