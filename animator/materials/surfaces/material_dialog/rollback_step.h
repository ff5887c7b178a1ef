#pragma once
// One undo step that can be taken back whole while it is open: a command
// that fails halfway leaves nothing of what it did. Inside a step already
// open (or without an undo ring) there is nothing of its own to take back.
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"

class RollBackStep {
 public:
  RollBackStep() : undo_(Undo::Get()), outer_(undo_ && undo_->Undo_IsRecording()) {}
  UndoServices* Service() const { return step_.Service(); }
  void NothingChanged() { step_.NothingChanged(); }
  // Undoes what the step holds so far and closes it; true when it did.
  bool RollBack() {
    if (outer_ || !undo_ || !undo_->Undo_IsRecording()) return false;
    Undo_PerformStep();
    outer_ = true;
    return true;
  }

 private:
  UndoServices* undo_;
  bool outer_;
  SceneUndoStep step_;
};
