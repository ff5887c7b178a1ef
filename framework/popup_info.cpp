#include "framework/popup_info.h"

#include "framework/event_dispatcher.h"
#include "framework/window.h"

void FWPopupInfo::Hide() {
  if (!helpWindow_) return;
  FWWindow* window = helpWindow_;
  helpWindow_ = nullptr;
  FWGetEventDispatcher()->SetTrackingHandler(savedTrackingHandler_);
  savedTrackingHandler_ = nullptr;
  delete window;
}

FWPopupInfo& FWGetPopupInfo() {
  static FWPopupInfo* info = new FWPopupInfo;
  return *info;
}
