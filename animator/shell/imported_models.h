#pragma once
// Models brought into the scene by a command: the step that records them,
// the layout rows and the changes that follow.
namespace Atlas {
class FS_Locator;
}
class SceneUndoStep;
struct Element;

// The open project's folder; empty without a project file.
Atlas::FS_Locator ProjectFolder();
// Every pane of the layout window redraws its selection.
void PostLayoutSelection();
// The creation of an imported model is always in the step; its rows are
// added only while the layout window shows rows, and it builds them all
// itself once it does.
void AddImportedModel(SceneUndoStep& step, Element* model);
// An object file the program has just written, brought in as a model in
// one undo step; false when nothing came in.
bool ImportObjectFileAsModel(const Atlas::FS_Locator& objectFile);
