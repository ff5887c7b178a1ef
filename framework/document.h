#pragma once
// The document as the handler chain sees it: after its windows, before the
// application.  Documents' files, windows and commands come with the
// document classes.

#include "framework/dependable.h"
#include "framework/event_handler.h"

class FWDocument : public Dependable, public FWEventHandler {
 public:
  // Told when the document stops or starts being the current one.
  virtual void Activate(bool) {}
  FWEventHandler* GetNextHandler(FWEvent*) override;
};
