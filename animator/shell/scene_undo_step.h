#pragma once
// The scene's undo step for a menu command, and the selection it acts on.
#include <vector>

#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection.h"

// The selected elements in selection order, taken before a command changes
// the selection.
inline std::vector<Element*> SelectedElements() {
  std::vector<Element*> out;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) out.push_back(n->element);
  return out;
}
