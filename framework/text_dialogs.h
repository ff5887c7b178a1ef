#pragma once
// Asking for one line of text, and the window that shows a stack of
// progress entries.
#include <cstdint>
#include <vector>

#include "base/fw_string.h"
#include "framework/dialogs.h"
#include "framework/fw_list.h"

class Process;

// Decides whether an entered text is acceptable.
class FWTextValidator {
 public:
  virtual ~FWTextValidator() = default;
  virtual bool IsValid(const FWString& text) = 0;
};

class FWGetTextDlog : public FWModalDialog {
 public:
  static constexpr std::int32_t kEditItem = 3;

  // The prompt may be null; the target supplies the initial text and
  // receives the accepted one; the validator may be null.
  FWGetTextDlog(const char* prompt, FWString& target, FWTextValidator* validator)
      : prompt_(prompt), target_(target), validator_(validator) {}

  void PrepareModal() override;
  // After the modal show, the edit field takes the keyboard focus.
  void Show() override;
  // A text the validator refuses is selected and keeps the dialog open.
  std::uint8_t GetOKResult(FWView* button) override;
  FWView* GetEditText() const { return editText_; }

  // The layout in interface units.
  struct Layout {
    FWRect prompt, edit, ok, cancel;
    std::int32_t width = 0, height = 0;
  };
  Layout ComputeLayout() const;

 private:
  void SelectAllText();
  const char* prompt_;
  FWString& target_;
  FWTextValidator* validator_;
  FWView* editText_ = nullptr;
};

// A plain window of layer 1 showing its progress entries one below the other.
class FWStatusDialog : public FWWindow {
 public:
  FWStatusDialog(const FWString& title, std::int32_t value);
  // Adds an entry (once); the caller keeps it.
  void AddProcess(Process* process);
  void RemoveProcess(Process* process);
  FWList<Process>& Processes() { return processes_; }
  // Sizes the window to the entries when asked, shows it, places each
  // entry and draws the whole window.
  void Layout(bool resize);
  void Draw(FWEvent* event, FWDrawContext* context) override;
  std::int32_t GetValue() const { return value_; }

 private:
  std::int32_t value_;
  FWList<Process> processes_;
};
