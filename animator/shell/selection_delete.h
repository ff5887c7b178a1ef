#pragma once
// The Edit menu's Clear when a 3-D view or the layout window is in front:
// the selected elements leave the scene with everything below them (a
// model file with its groups and theirs), in one undo step.
#include <vector>

struct Element;

// The elements Clear would delete, each once, every element before the
// ones above it: the selection in its order, a full element after all its
// descendants, a model file after its groups and theirs, then the model
// files left with no group.
std::vector<Element*> SelectionDelete_Collect();
// Deletes them (nothing when the selection is empty) and posts the changes.
void SelectionDelete_Run();
