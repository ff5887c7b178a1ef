/*
 * Imports a model under one undo step and posts the changes that make the rest of the program
 * follow. ImportObjectFileAsModel creates the step before it reads the file, then hands step and
 * model to AddImportedModel, which records the creation ahead of any row or notice.
 */
#include "animator/shell/imported_models.h"

#include <cstdint>

#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/layout_row_services.h"
#include "animator/shell/scene_undo_step.h"
#include "base/files/fs_locator.h"

Atlas::FS_Locator ProjectFolder() {
  // A copy, so removing the leaf does not touch the project's own locator.
  Atlas::FS_Locator folder = Project_State().locator;
  if (!folder.IsEmpty()) folder.RemoveLeaf();
  return folder;
}

void PostLayoutSelection() {
  // The change carries the pane number 1, 2 or 3 where others carry an object, hence ChangeNumber.
  for (std::intptr_t pane = 1; pane <= 3; ++pane)
    Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane), 0x4fffff0);
}

void AddImportedModel(SceneUndoStep& step, Element* model) {
  step.RecordCreation(model);
  LayoutRowServices* rows = LayoutRows::Get();
  if (rows && rows->Layout_RowCount() > 0) {
    rows->Layout_AddModelRows(model);
    rows->Layout_RedrawAll();
  }
  Element_PostChange(kChangeElementChannels, model, 0xfffff);
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(140), 0x7fffffff);
  Element_PostChange(kChangeProject, nullptr, 0x7fffffff);
  Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  PostLayoutSelection();
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
}

bool ImportObjectFileAsModel(const Atlas::FS_Locator& objectFile) {
  SceneUndoStep step;
  Undo_SavePosition();
  Element* model = ImportObjectFile(kImportInteractive, objectFile, ProjectFolder());
  Undo_RestorePosition();
  // After a failed import the model is null: nothing is recorded and no change is posted.
  if (model) AddImportedModel(step, model);
  return model != nullptr;
}
