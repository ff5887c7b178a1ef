#pragma once
// Undo records of kind 42: the render settings the render dialog edits, the
// program's default output settings with the render layer sets, and the
// effect settings, carried as the project carries them (FORMs 'rndr' and
// 'gcfx').  The farm switch and job name, which 'rndr' holds, are stored
// without undo: a replay keeps them.
#include "animator/scene/undo_ring.h"

// Records the settings before an edit, inside the caller's undo step.
void RecordRenderSettingsForUndo();
// Runs the edit inside one undo step that records the settings first.
template <class Edit>
void EditRenderSettings(Edit edit) {
  Undo_BeginStep();
  try {
    RecordRenderSettingsForUndo();
    edit();
  } catch (...) {
    Undo_EndStep();
    throw;
  }
  Undo_EndStep();
}
// Gives the scene's undo replay the reader of these records.
void RenderSettingsUndo_Install();
