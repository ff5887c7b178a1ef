#pragma once
// The program's modal dialogs, in the order they were shown: the dialogs
// push themselves when shown and pop when hidden; the dispatcher and the
// message translation only read it.

class FWWindow;

struct FWModalStack {
  int count = 0;
  FWWindow* topmost = nullptr;
};

FWModalStack& FWGetModalStack();
