#pragma once
// What every small modal dialog shares: it is made from its layout, its
// field notices still waiting when OK comes are read first, and its ask
// function runs it under the arrow cursor, copies the results out only on
// OK and answers false, leaving the caller's values alone, on Cancel or
// when the dialog cannot be built.
#include <cstdint>
#include <utility>

#include "framework/dependable.h"
#include "framework/dialogs.h"
#include "framework/shell_hooks.h"

class DFWModalBase : public FWModalDialog {
 public:
  // Throws when the layout is missing: the ask function then answers false.
  explicit DFWModalBase(std::int32_t layoutId);

  // Reads the waiting notice of a field the user just typed in, then asks
  // the dialog whether OK may end it.
  std::uint8_t GetOKResult(FWView* button) final;

 protected:
  // The item is drawn by the dialog's DrawUserView.
  void DrawsItem(std::int32_t id);
  virtual bool AcceptOK(FWView* button) { (void)button; return true; }
};

// Builds the dialog (from the arguments), sets it up, runs it and, on OK,
// takes its results.
template <class Dialog, class SetUp, class Take, class... Args>
bool RunModalAsk(SetUp&& setUp, Take&& take, Args&&... args) {
  UserCursorScope arrow(1);
  try {
    Dialog dialog(std::forward<Args>(args)...);
    setUp(dialog);
    const bool ok = dialog.RunModal() != 0;
    if (ok) take(dialog);
    Dependable::Changed(&dialog, kClosingMessage);
    return ok;
  } catch (...) {
    return false;
  }
}
