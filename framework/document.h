#pragma once
// The document as the handler chain sees it: after its windows, before the
// application; and the list of its windows.  Documents' files and commands
// come with the document classes.

#include "framework/dependable.h"
#include "framework/event_handler.h"
#include "framework/fw_list.h"

class FWWindow;

class FWDocument : public Dependable, public FWEventHandler {
 public:
  // The windows still listed forget the document.
  ~FWDocument() override;
  // Told when the document stops or starts being the current one.
  virtual void Activate(bool) {}
  FWEventHandler* GetNextHandler(FWEvent*) override;

  // The window joins (or leaves) the document's list, then the application's.
  void AddWindow(FWWindow* window);
  void RemoveWindow(FWWindow* window);
  FWList<FWWindow>& Windows() { return windows_; }

 private:
  FWList<FWWindow> windows_;
};
