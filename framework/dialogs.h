#pragma once
// The two dialog bases: a modal dialog that runs its own loop until its OK
// or Cancel button (or Return, Escape) ends it, and a modeless dialog that
// closes itself and is deleted at the next idle pass.

#include <cstdint>

#include "base/fw_rect.h"
#include "framework/window.h"

class FWModalDialog : public FWWindow {
 public:
  FWModalDialog();
  // A dialog still shown leaves the modal stack.
  ~FWModalDialog() override;

  // Showing pushes the dialog on the program's modal stack, hiding pops it.
  void Show() override;
  void Hide() override;
  // Called by RunModal before the dialog is shown.
  virtual void PrepareModal() {}
  // Shows the dialog and runs its events (and every paint) until it is
  // done; answers the OK button's result, 0 when cancelled.
  virtual std::uint8_t RunModal();
  // What the OK button answers; true by default, 0 to keep the dialog open.
  virtual std::uint8_t GetOKResult(FWView* button);

  bool DoKeyDown(FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;

  // A rectangle of the size centred in the main frame's client area, moved
  // up by a sixth of its height when its top lies lower than that.
  static void CenteredRect(FWRect& out, std::int32_t width, std::int32_t height);

  void SetFocusFirstField(bool on) { focusFirstField_ = on; }
  bool IsDone() const { return done_; }
  std::uint8_t GetResult() const { return result_; }
  FWModalDialog* GetNextModal() const { return nextModal_; }

 protected:
  // An OK result of 0 keeps the dialog open (the OK was refused).
  void EndDialog(std::uint8_t result) {
    done_ = result != 0;
    result_ = result;
  }
  void Cancel() { done_ = true; }

 private:
  void LeaveModalStack();

  FWModalDialog* nextModal_ = nullptr;
  bool done_ = false;
  std::uint8_t result_ = 0;
  bool focusFirstField_ = true;
  bool onStack_ = false;
};

class FWModelessDialog : public FWWindow {
 public:
  FWModelessDialog() : FWWindow(0) {}
  virtual std::uint8_t GetOKResult(FWView* button);
  bool DoKeyDown(FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;
  std::uint8_t GetResult() const { return result_; }

 private:
  std::uint8_t result_ = 0;
  // Its deletion is scheduled; later answers (keys queued with the first)
  // change nothing.
  bool answered_ = false;
};

// The kinds of button the dialogs act on, by their class names.
bool FWIsOKButton(const FWEventHandler* control);
bool FWIsCancelButton(const FWEventHandler* control);
