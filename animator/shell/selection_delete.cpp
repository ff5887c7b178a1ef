/*
 * Works out everything that must go when elements are deleted, then removes it as one undoable
 * step. A collector turns the selection, or a given list, into an ordered list without duplicates,
 * in which descendants come before their parents and a model file after its groups. Model files
 * whose users are all on the list are added last, so the chosen elements must be collected first.
 * The removal then tidies selection, hierarchy and models before it posts the changes.
 */
#include "animator/shell/selection_delete.h"

#include <algorithm>
#include <unordered_set>

#include "animator/files/model_file_relink.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "base/object_list.h"

namespace {

constexpr std::uint16_t kClassFull = 4;

// Marks of its own: the hierarchy and model walks use the elements' scratch
// bit themselves.
class Collector {
 public:
  // The element's descendants deepest first, then the element.
  void AddBranch(Element* top) {
    std::vector<Element*> below;
    ElementStack stack;
    for (Element* e = HierarchyWalkAll_Begin(top, stack); e; e = HierarchyWalkAll_Next(stack)) below.push_back(e);
    stack.ClearAndRelease();
    // The walk meets a parent before its children, so it is turned round: B and then its child C
    // below top A come out as C, B, A.
    std::reverse(below.begin(), below.end());
    for (Element* e : below) Add(e);
    Add(top);
  }
  void Add(Element* e) {
    // The first insertion fixes the place. A child selected along with its parent is listed once,
    // and still before the parent, whichever was selected first.
    if (marked_.insert(e).second) list_.push_back(e);
  }
  void AddModelFile(Element* modelFile) {
    for (Element* group : ModelFile_EveryGroup(modelFile)) AddBranch(group);
    Add(modelFile);
  }
  // Model files that no element left uses.
  void AddModelFilesLeftEmpty() {
    for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = m->nextOfKind) AddIfLeftEmpty(m);
  }
  void AddIfLeftEmpty(Element* modelFile) {
    if (marked_.count(modelFile)) return;
    const std::vector<Element*> users = ModelFile_Elements(modelFile);
    // Of three users with two marked the model file stays; with all three marked it goes. One
    // without users passes as well, since all_of is true for an empty list.
    if (std::all_of(users.begin(), users.end(), [this](Element* e) { return marked_.count(e) > 0; }))
      Add(modelFile);
  }
  void AddAsSelected(Element* e) {
    if (Atlas::ObjectNodeClass(e) == kClassFull) AddBranch(e);
    else if (e->kind == kKindModelFile) AddModelFile(e);
    else Add(e);  // nothing below it
  }
  std::vector<Element*> Take() { return std::move(list_); }

 private:
  std::vector<Element*> list_;
  std::unordered_set<Element*> marked_;
};

bool NeedsWideNotice(const Element* e) {
  return Atlas::ObjectNodeClass(e) == kClassFull || e->kind == kKindMaterial;
}

}  // namespace

std::vector<Element*> SelectionDelete_Collect() {
  Collector collector;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    collector.AddAsSelected(n->element);
  // Without this test a delete with nothing selected would still remove the model files that have
  // no users.
  if (Selection_Count() > 0) collector.AddModelFilesLeftEmpty();
  return collector.Take();
}

std::vector<Element*> SelectionDelete_CollectOf(const std::vector<Element*>& elements,
                                                const std::vector<Element*>& modelFiles) {
  Collector collector;
  for (Element* e : elements) collector.AddAsSelected(e);
  for (Element* m : modelFiles) collector.AddIfLeftEmpty(m);
  return collector.Take();
}

void SelectionDelete_Run() { SelectionDelete_Delete(SelectionDelete_Collect()); }

void SelectionDelete_Delete(const std::vector<Element*>& doomed) {
  if (doomed.empty()) return;
  // Asked before the loop, while the doomed elements are still in the scene.
  const bool wide = std::any_of(doomed.begin(), doomed.end(), NeedsWideNotice);
  UndoServices* undo = Undo::Get();
  // A step already being recorded takes the removals in; only a step begun here is ended here.
  const bool ownStep = undo && !undo->Undo_IsRecording();
  if (ownStep) undo->Undo_BeginStep();
  for (Element* e : doomed) Element_RemoveFromScene(e, undo != nullptr);
  if (ownStep) undo->Undo_EndStep();
  Selection_DeselectAll();
  Element_RenumberHierarchy();
  GroupModels_PurgeUnused();
  if (wide) {
    Element_PostChange(kChangeLights, nullptr, ChangeCode_DefaultMask(kChangeLights));
    Element_PostChange(kChangeSceneBounds, nullptr, 0x7FFFF000);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
  }
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(412), ChangeCode_DefaultMask(kChangeRefreshDialog));
  Element_PostChange(kChangeLayout29, nullptr, ChangeCode_DefaultMask(kChangeLayout29));
  // 140 is the submenu by model, whose items may name model files just removed.
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(140), ChangeCode_DefaultMask(kChangeRebuildMenu));
  for (int pane = 1; pane <= 3; ++pane)
    Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane), 0x4FFFFF0);
}
