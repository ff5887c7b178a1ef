#pragma once
// One undo step through the scene's undo service for a command; inside a
// step already open the records join it.  It closes on every way out,
// exceptions included: a step left open would swallow every later edit.
#include "animator/scene/undo_services.h"

class SceneUndoStep {
 public:
  SceneUndoStep() : undo_(Undo::Get()), owner_(undo_ && !undo_->Undo_IsRecording()) {
    if (owner_) undo_->Undo_BeginStep();
  }
  ~SceneUndoStep() {
    if (!owner_) return;
    if (changed_)
      undo_->Undo_EndStep();
    else
      undo_->Undo_EndStepUnchanged();
  }
  SceneUndoStep(const SceneUndoStep&) = delete;
  SceneUndoStep& operator=(const SceneUndoStep&) = delete;
  void RecordCreation(Element* element) {
    if (undo_) undo_->Undo_RecordCreation(element);
  }
  // The command ended without changing the scene (every file refused): an
  // empty step is then no edit.
  void NothingChanged() { changed_ = false; }
  // The service the step records into; null without one.
  UndoServices* Service() const { return undo_; }

 private:
  UndoServices* undo_;
  bool owner_;
  bool changed_ = true;
};
