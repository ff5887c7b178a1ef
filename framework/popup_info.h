#pragma once
// The hover-help popup's owner.  The dispatcher and the message translation
// hide the popup on the next user action; showing it comes with the help
// windows.

class FWEventHandler;
class FWWindow;

class FWPopupInfo {
 public:
  virtual ~FWPopupInfo() = default;
  // Removes the help window when one is shown.
  void Hide();
  bool IsShowing() const { return helpWindow_ != nullptr; }
  FWWindow* GetWindow() const { return helpWindow_; }

 protected:
  FWWindow* helpWindow_ = nullptr;
  FWEventHandler* savedTrackingHandler_ = nullptr;
};

FWPopupInfo& FWGetPopupInfo();
