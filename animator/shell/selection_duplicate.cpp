/*
 * Copies the selected branches into the scene as one undoable command. The run picks the topmost
 * selected elements, drops those a handle's chain already covers, then copies branch by branch.
 * New elements are appended to one list in the order made, and that list drives what follows: undo
 * records, layout entries and selection when all goes well, removal from the last to the first on
 * an exception.
 */
#include "animator/shell/selection_duplicate.h"

#include <algorithm>
#include <map>

#include "animator/rigging/ik_chain_end_services.h"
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

Element* ParentOf(const Element* e) { return static_cast<Element*>(Atlas::ObjectNodeParent(e)); }

// The handle's chain from its upper element down to its lower one; empty
// while the chain is not set or its upper element is not above its lower.
std::vector<Element*> ChainOf(Element* handle) {
  IKChainEndServices* ends = IKChainEnds::Get();
  Element* lower = ends ? ends->IKHandle_ChainLower(handle) : nullptr;
  Element* upper = ends ? ends->IKHandle_ChainUpper(handle) : nullptr;
  if (!lower || !upper) return {};
  std::vector<Element*> chain;
  // The climb starts at the lower end and inserts at the front, so the upper element ends up
  // first; passing the root without meeting it drops the partial chain.
  for (Element* e = lower; e; e = ParentOf(e)) {
    chain.insert(chain.begin(), e);
    if (e == upper) return chain;
  }
  return {};
}

// A handle copies its chain itself: the chain's lower element and every
// element above it are not copied on their own as well.
void LeaveOutChains(std::vector<Element*>& tops) {
  // Gathered in full before the erase, because the handles being read sit in the same vector.
  std::vector<Element*> leftOut;
  for (Element* top : tops) {
    if (top->kind != kKindIKHandle) continue;
    const std::vector<Element*> chain = ChainOf(top);
    if (chain.empty()) continue;
    for (Element* e = chain.back(); e; e = ParentOf(e)) leftOut.push_back(e);
  }
  std::erase_if(tops, [&](Element* e) { return std::find(leftOut.begin(), leftOut.end(), e) != leftOut.end(); });
}

Element* AddCopy(Element* original, Element* parent, std::vector<Element*>& made) {
  Element* copy = Element_Create(original->kind);
  if (!copy) return nullptr;
  Element_Copy(original, copy);
  Element_AddToScene(copy);
  made.push_back(copy);
  // Only elements of the full class are given a parent here.
  if (IsFull(original)) Atlas::ObjectNodeSetParent(copy, parent);
  return copy;
}

// Copies of the chain's elements, each under the copy of its parent in the
// chain (the upper one under the upper's parent), as the copy's chain.
void CopyChain(Element* handle, Element* handleCopy, std::vector<Element*>& made) {
  const std::vector<Element*> chain = ChainOf(handle);
  if (chain.empty() || !handleCopy) return;
  Element* parent = ParentOf(chain.front());
  Element* upper = nullptr;
  // Each copy becomes the parent of the next: for A above B above C under P, A's copy goes under
  // P, B's under A's copy and C's under B's, which leaves parent at the new lower end.
  for (Element* original : chain) {
    parent = AddCopy(original, parent, made);
    if (!parent) return;
    if (!upper) upper = parent;
  }
  // The slot needs no null check: without the service ChainOf gives an empty chain, and the
  // function has already returned.
  IKChainEnds::Get()->IKHandle_SetChainEnds(handleCopy, parent, upper);
}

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
    // Depth is the number of parents above an element: with the top at 2, its children count 3 and
    // theirs 4. Equal depths keep the order of the walk.
    int da = 0, db = 0;
    for (auto* p = Atlas::ObjectNodeParent(a); p; p = Atlas::ObjectNodeParent(p)) ++da;
    for (auto* p = Atlas::ObjectNodeParent(b); p; p = Atlas::ObjectNodeParent(p)) ++db;
    return da < db;
  });
  return out;
}

void SceneCopies_Discard(const std::vector<Element*>& made) {
  LayoutServices* layout = Layout::Get();
  // Going backwards takes a branch's children out before their parents; selection and layout let
  // go of each copy while it still exists.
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

bool SelectionDuplicate_Copies(const Element* e) {
  return e && (SelectionDuplicate_CopiesKind(e->kind) || (e->kind == kKindIKHandle && IKChainEnds::Get()));
}

std::vector<Element*> SelectionDuplicate_Tops(bool (*copies)(const Element*)) {
  std::vector<Element*> tops;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (!Element_IsSelected(e) || !copies(e)) continue;
    bool below = false;
    // The whole line of ancestors counts, not just the direct parent. A selected ancestor that is
    // not itself copied, such as a model file, does not hide a selected group below it.
    for (Element* parent = ParentOf(e); parent && !below; parent = ParentOf(parent))
      below = Element_IsSelected(parent) && copies(parent);
    if (!below) tops.push_back(e);
  }
  return tops;
}

std::vector<Element*> SelectionDuplicate_Run() {
  std::vector<Element*> tops = SelectionDuplicate_Tops();
  LeaveOutChains(tops);
  if (tops.empty()) return {};
  UndoServices* undo = Undo::Get();
  // When a step is already being recorded, the copies join it, and opening and closing it stays
  // with whoever began it.
  const bool ownStep = undo && !undo->Undo_IsRecording();
  std::vector<Element*> made;
  try {
    if (ownStep) undo->Undo_BeginStep();
    for (Element* top : tops) {
      std::map<const Element*, Element*> copyOf;
      for (Element* original : SelectionDuplicate_Branch(top)) {
        Element* parent = ParentOf(original);
        // The top's copy goes beside the original; a deeper copy goes under its parent's copy,
        // which exists already because the branch lists parents first. If that parent could not be
        // copied, the original parent is used.
        const auto inCopy = copyOf.find(parent);
        if (Element* copy = AddCopy(original, original == top || inCopy == copyOf.end() ? parent : inCopy->second, made))
          copyOf[original] = copy;
      }
      // A handle that could not be copied gives null here, which CopyChain turns away.
      if (top->kind == kKindIKHandle) CopyChain(top, copyOf[top], made);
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
