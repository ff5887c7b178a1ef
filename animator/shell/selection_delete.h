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
// The same for `elements` in place of the selection, with only those of
// `modelFiles` left with no group after them: what Cut deletes of what it
// copied, and nothing it did not.
std::vector<Element*> SelectionDelete_CollectOf(const std::vector<Element*>& elements,
                                                const std::vector<Element*>& modelFiles);
// Deletes them (nothing when the selection is empty) and posts the changes.
void SelectionDelete_Run();
// Deletes collected elements in one undo step and posts the changes.
void SelectionDelete_Delete(const std::vector<Element*>& doomed);
