#pragma once
// The "Settings..." command: the dialog of the renderer settings (window
// layout 1000) and its questions (layout 3009 with string list 1).
#include <cstdint>

#include "framework/dialogs.h"
#include "front_end/renderer_settings.h"

namespace Radeda {

class CSettingsDialog : public FWModalDialog {
 public:
  CSettingsDialog();
  ~CSettingsDialog() override;
  // Builds the window and shows the values; false when the layout is missing.
  bool Build();
  void HandleControl(FWView* view) override;
  std::uint8_t GetOKResult(FWView* button) override;

  const SettingsEntry& Entry() const { return entry_; }

 private:
  void ShowValues();
  void UpdateDefaults();

  std::int32_t processors_;
  std::int32_t physical_;
  SettingsEntry entry_;
};

class CAskDialog : public FWModalDialog {
 public:
  explicit CAskDialog(int question) : question_(question) {}
  bool Build();
  bool DoKeyDown(FWEvent* event) override;

 private:
  int question_;
};

// True when the question box was left with its cancel button ("Keep").
bool AskQuestion(int question);
void RunSettingsDialog();

}  // namespace Radeda
