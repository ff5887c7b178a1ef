#pragma once
// Hover help: the one small light-cyan window that shows a help text just
// below the mouse pointer.  FWPopupInfo owns it; the run loop, the
// dispatcher and modal dialogs hide it on the next user action.

#include "base/fw_string.h"
#include "framework/window.h"

class FWEventHandler;

// The help window: frameless, floating, every event it gets goes on to the
// application.
class InfoWindow : public FWWindow {
 public:
  explicit InfoWindow(const FWString& text) : FWWindow(0), text_(text) {}
  // Deleted by whatever means, it is no longer the help window.
  ~InfoWindow() override;
  FWEventHandler* GetNextHandler(FWEvent* event) override;
  // The text, at (3, 9) in the interface font.
  void Draw(FWEvent* event, FWDrawContext* context) override;
  const FWString& GetText() const { return text_; }

 private:
  FWDynamicString text_;
};

class FWPopupInfo {
 public:
  virtual ~FWPopupInfo();
  // Shows the help window for the text, replacing one still shown; false
  // when its window cannot be made.
  bool Show(const FWString& text);
  // Removes the help window when one is shown.
  void Hide();
  bool IsShowing() const { return helpWindow_ != nullptr; }
  InfoWindow* GetWindow() const { return helpWindow_; }
  // The help window is going away: the tracking handler it replaced is put back.
  void WindowDeleted(InfoWindow* window);

 private:
  InfoWindow* helpWindow_ = nullptr;
  FWEventHandler* savedTrackingHandler_ = nullptr;
};

FWPopupInfo& FWGetPopupInfo();

// Hover help may be switched off; views then show no help.
void FWSetHoverHelpEnabled(bool on);
bool FWIsHoverHelpEnabled();
