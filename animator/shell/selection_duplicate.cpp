#include "animator/shell/selection_duplicate.h"

#include <algorithm>
#include <map>

#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "base/object_list.h"

namespace {

constexpr std::uint16_t kClassFull = 4;

bool IsFull(const Element* e) { return Atlas::ObjectNodeClass(e) == kClassFull; }

}  // namespace

std::vector<Element*> SelectionDuplicate_Branch(Element* top) {
  std::vector<Element*> out{top};
  if (!IsFull(top)) return out;
  ElementStack stack;
  for (Element* e = HierarchyWalkAll_Begin(top, stack); e; e = HierarchyWalkAll_Next(stack)) out.push_back(e);
  stack.ClearAndRelease();
  // A walk that is not in pre-order still gives each parent before its
  // children once sorted by depth.
  std::stable_sort(out.begin() + 1, out.end(), [](Element* a, Element* b) {
    int da = 0, db = 0;
    for (auto* p = Atlas::ObjectNodeParent(a); p; p = Atlas::ObjectNodeParent(p)) ++da;
    for (auto* p = Atlas::ObjectNodeParent(b); p; p = Atlas::ObjectNodeParent(p)) ++db;
    return da < db;
  });
  return out;
}

void SceneCopies_Discard(const std::vector<Element*>& made) {
  LayoutServices* layout = Layout::Get();
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    Selection_Remove(*it);
    if (layout) layout->LayoutWindow_ForgetElement(*it);
    ElementList_Remove(*it);
    Element_Delete(*it);
  }
}

bool SelectionDuplicate_CopiesKind(std::int32_t kind) {
  return kind != kKindModelFile && kind != kKindWorld && kind != kKindIKHandle;
}

bool SelectionDuplicate_Copies(const Element* e) { return e && SelectionDuplicate_CopiesKind(e->kind); }

std::vector<Element*> SelectionDuplicate_Tops() {
  std::vector<Element*> tops;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (!Element_IsSelected(e) || !SelectionDuplicate_Copies(e)) continue;
    bool below = false;
    for (auto* p = Atlas::ObjectNodeParent(e); p && !below; p = Atlas::ObjectNodeParent(p)) {
      auto* parent = static_cast<Element*>(p);
      below = Element_IsSelected(parent) && SelectionDuplicate_Copies(parent);
    }
    if (!below) tops.push_back(e);
  }
  return tops;
}

std::vector<Element*> SelectionDuplicate_Run() {
  const std::vector<Element*> tops = SelectionDuplicate_Tops();
  if (tops.empty()) return {};
  UndoServices* undo = Undo::Get();
  const bool ownStep = undo && !undo->Undo_IsRecording();
  std::vector<Element*> made;
  try {
    if (ownStep) undo->Undo_BeginStep();
    for (Element* top : tops) {
      std::map<const Element*, Element*> copyOf;
      for (Element* original : SelectionDuplicate_Branch(top)) {
        Element* copy = Element_Create(original->kind);
        if (!copy) continue;
        Element_Copy(original, copy);
        Element_AddToScene(copy);
        made.push_back(copy);
        copyOf[original] = copy;
        if (!IsFull(original)) continue;
        auto* parent = static_cast<Element*>(Atlas::ObjectNodeParent(original));
        const auto inCopy = copyOf.find(parent);
        Atlas::ObjectNodeSetParent(copy, original == top || inCopy == copyOf.end() ? parent : inCopy->second);
      }
    }
    Element_RenumberHierarchy();
    LayoutServices* layout = Layout::Get();
    for (Element* copy : made) {
      if (undo) undo->Undo_RecordCreation(copy);
      if (layout) layout->Layout_AddElement(copy);
      Selection_Add(copy);
    }
    if (ownStep) undo->Undo_EndStep();
  } catch (...) {
    if (ownStep) {
      undo->Undo_EndStep();
      undo->Undo_MarkUnavailable();
    }
    SceneCopies_Discard(made);
    Element_RenumberHierarchy();
    throw;
  }
  if (made.empty()) return made;
  SceneCopies_Announce();
  return made;
}

void SceneCopies_Announce() {
  Element_PostChange(kChangeCurrentTime, ChangeNumber(1), ChangeCode_DefaultMask(kChangeCurrentTime));
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
  Element_PostChange(kChangeLayout29, nullptr, ChangeCode_DefaultMask(kChangeLayout29));
  for (int pane = 1; pane <= 3; ++pane)
    Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane), 0x4FFFFF0);
  if (SelectionNode* first = Selection_Head())
    Element_PostChange(kChangeShowInEditor, first->element, ChangeCode_DefaultMask(kChangeShowInEditor));
}
