#pragma once
// Scopes for the layout and path windows' handlers: an undo step that
// closes on every path, exceptions included, and change notices held back
// until the scope ends.
#include "animator/scene/change_queue.h"
#include "animator/scene/undo_ring.h"

class LayoutUndoStep {
 public:
  // Inside a step already open the records join it and the outer scope
  // closes it.
  LayoutUndoStep() : owner_(Undo_RecordStream() == nullptr) {
    if (owner_) Undo_BeginStep();
  }
  ~LayoutUndoStep() {
    if (owner_) Undo_EndStep();
  }
  LayoutUndoStep(const LayoutUndoStep&) = delete;
  LayoutUndoStep& operator=(const LayoutUndoStep&) = delete;

 private:
  bool owner_;
};

class ChangeHoldScope {
 public:
  ChangeHoldScope() { ChangeQueue_SuspendPush(); }
  ~ChangeHoldScope() { ChangeQueue_SuspendPop(); }
  ChangeHoldScope(const ChangeHoldScope&) = delete;
  ChangeHoldScope& operator=(const ChangeHoldScope&) = delete;
};
