#pragma once
// The one instance of a modeless dialog that lives from start-up to teardown
// and is shown and hidden in between.  A dialog that cannot be made leaves
// the holder empty: the commands that need it then do nothing.
template <class Dialog>
class ModelessDialogHolder {
 public:
  ModelessDialogHolder() = default;
  ModelessDialogHolder(const ModelessDialogHolder&) = delete;
  ModelessDialogHolder& operator=(const ModelessDialogHolder&) = delete;

  // Start-up work: never fails the start-up.
  bool Create() {
    try {
      dialog_ = new Dialog();
    } catch (...) {
      dialog_ = nullptr;
    }
    return true;
  }
  void Hide() {
    if (dialog_) dialog_->Hide();
  }
  // Teardown work; a raw pointer, so nothing is destroyed after the window
  // system at exit when teardown never ran.
  void Destroy() {
    delete dialog_;
    dialog_ = nullptr;
  }
  Dialog* Get() const { return dialog_; }
  // Stands for the dialog wherever its pointer is asked for.
  operator Dialog*() const { return dialog_; }
  Dialog* operator->() const { return dialog_; }

 private:
  Dialog* dialog_ = nullptr;
};
