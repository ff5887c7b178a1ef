/*
 * Turns one or two selected elements into an IK chain for a handle, and puts a chain back to rest.
 * The service object installed at start-up forwards to the free functions here, which share one
 * candidate vector: rebuild it from the selection, bind from it, then clear it. Binding picks the
 * two ends, checks them, attaches them, and only then asks the constraint collector whether an
 * evaluation order still exists; if none does, the old ends go back. For a handle already in the
 * scene the whole rebind lies between the begin and the end of one undo step.
 */
#include "animator/rigging/commands/ik_handle_binding.h"

#include <cstdint>

#include "animator/rigging/ik_handle_chain_services.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/world_placement.h"
#include "animator/shell/app_services.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {

constexpr std::int16_t kAlertNote = 1;
constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kAlertSameElement = 144;
constexpr std::int16_t kAlertNotOneLine = 145;
constexpr std::int16_t kAlertCircular = 95;
constexpr std::int16_t kAlertTaken = 147;
// The handle's two ends, as the undo replay restores them with their
// attachments.
constexpr std::int32_t kFieldEnds = 22;

// Strict ancestry: the walk starts at the parent of e, so in a plain tree an element is not its
// own ancestor. The step limit, one more than the number of elements, ends the walk even if the
// parent links form a loop.
bool IsAncestor(const Element* ancestor, Element* e) {
  const std::int32_t limit = Element_CountAll() + 1;
  Element* p = Element_GetParent(e);
  for (std::int32_t steps = 0; p && steps < limit; ++steps, p = Element_GetParent(p))
    if (p == ancestor) return true;
  return false;
}

// Another handle's end at this element.
bool TakenByOther(Element* e, Element* handle, bool asRoot, bool asEnd) {
  // asRoot and asEnd choose which of the two attachments count. The handle being bound is not
  // counted as an owner, so it can be bound again to a chain that overlaps its present one.
  for (std::int32_t key : {kAttachChainRoot, kAttachEndEffector}) {
    if ((key == kAttachChainRoot && !asRoot) || (key == kAttachEndEffector && !asEnd)) continue;
    void* owner = Atlas::ObjectNodeFindAttachment(e, key);
    if (owner && owner != handle) return true;
  }
  return false;
}

// Chains of two handles may meet end to end but not overlap. In A-B-C-D with another handle on A
// to B, a new chain B to D passes, because B carries that handle's end effector and the root is
// tested for a chain root only. An element strictly between the ends may carry neither attachment.
bool ChainTaken(Element* handle, Element* end, Element* root) {
  if (TakenByOther(root, handle, true, false) || TakenByOther(end, handle, false, true)) return true;
  const std::int32_t limit = Element_CountAll() + 1;
  Element* p = Element_GetParent(end);
  for (std::int32_t steps = 0; p && p != root && steps < limit; ++steps, p = Element_GetParent(p))
    if (TakenByOther(p, handle, true, true)) return true;
  return false;
}

// Serves both the new binding and the way back, so either end may be null when the handle had none
// before.
void SetEnds(Element* handle, Element* end, Element* root) {
  IKHandleSetEndEffector(handle, end);
  IKHandleSetChainRoot(handle, root);
}

// Returns false so that a check can show its alert and leave in one statement.
bool Refuse(std::int16_t item) {
  ShowAlertFromList(kAlertNote, kAlerts, item);
  return false;
}

class BindingServices : public IKHandleChainServices {
 public:
  std::int32_t IKHandleListRebuild() override {
    IKHandleCandidatesRebuild();
    return std::int32_t(IKHandleCandidates().size());
  }
  bool IKHandleSetupFromList(Element* handle) override {
    // Binds from the shared vector as it stands, so the list has to be rebuilt first; with an
    // empty one the call reports true and binds nothing.
    return IKHandleSetChainFromSelection(handle, IKHandleCandidates());
  }
  void IKHandleListClear() override { IKHandleCandidatesClear(); }
};

}  // namespace

// One vector for the whole program, made at the first call. Its element pointers are not owned.
std::vector<Element*>& IKHandleCandidates() {
  static std::vector<Element*> candidates;
  return candidates;
}

void IKHandleCandidatesRebuild() {
  std::vector<Element*>& out = IKHandleCandidates();
  out.clear();
  for (auto* n = Selection_Head(); n; n = static_cast<SelectionNode*>(Atlas::ObjectNodeNext(n)))
    if (n->element && Element_IsFull(n->element)) out.push_back(n->element);
}

void IKHandleCandidatesClear() { IKHandleCandidates().clear(); }

// With two elements the order of selection does not matter: the descendant becomes the end
// effector and the ancestor the root. Selecting hand then shoulder gives the same chain as
// shoulder then hand.
bool IKHandleSetChainFromSelection(Element* handle, const std::vector<Element*>& list) {
  if (list.empty() || !handle) return true;
  Element* end = list[0];
  Element* root = nullptr;
  if (list.size() == 1) {
    // If the chain's top is the element itself, the comparison of end and root below refuses it.
    root = Element_ChainTop(end);
  } else if (IsAncestor(list[1], list[0])) {
    root = list[1];
  } else if (IsAncestor(list[0], list[1])) {
    end = list[1];
    root = list[0];
  } else {
    return Refuse(kAlertNotOneLine);
  }
  if (end == root) return Refuse(kAlertSameElement);
  if (ChainTaken(handle, end, root)) return Refuse(kAlertTaken);

  Element* oldEnd = IKHandleGetEndEffector(handle);
  Element* oldRoot = IKHandleGetChainRoot(handle);
  // A handle not yet in the element list is bound without an undo step or a keyed target position.
  const bool inScene = Element_IndexInGlobalList(handle) > 0;
  if (inScene) {
    Undo_BeginStep();
    // Must come before SetEnds, so that the step holds the ends the handle had.
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(handle, kFieldEnds, 8, nullptr);
  }
  SetEnds(handle, end, root);
  DependencyList order;
  // The collector has to see the new ends attached, which is why the test for a cycle comes after
  // SetEnds and needs a way back.
  if (!Constraints_Collect(nullptr, &order)) {
    SetEnds(handle, oldEnd, oldRoot);
    if (inScene) Undo_EndStepUnchanged();
    return Refuse(kAlertCircular);
  }
  if (inScene) {
    IKHandleKeyTargetPosition(handle);
    Undo_EndStep();
  }
  Element_PostChange36(ChangeNumber(1));
  Element_PostChange(25, nullptr, 0x4fffff0);
  Element_PostChange(1, nullptr, 0x7fffff00);
  Element_PostChange(16, nullptr, 0x7ffff0ff);
  return true;
}

void IKHandleResetPose(Element* handle) {
  Element* end = IKHandleGetEndEffector(handle);
  Element* root = IKHandleGetChainRoot(handle);
  if (!end) return;
  // End effector first; a root that is no ancestor ends the walk at the top.
  std::vector<Element*> chain;
  // The root is left out of the chain, and the size limit bounds the walk like the one in
  // IsAncestor.
  const std::int32_t limit = Element_CountAll() + 1;
  for (Element* e = end; e && e != root && std::int32_t(chain.size()) < limit; e = Element_GetParent(e))
    chain.push_back(e);
  constexpr double kRest[3] = {0, 0, 0};
  constexpr std::uint32_t kAllAxes = 7;
  Undo_BeginStep();
  for (Element* e : chain) {
    Element_SetPosition(e, kRest, kAllAxes, 0);
    Element_SetRotation(e, kRest, kAllAxes, 0);
  }
  if (!IKHandleIsActive(handle)) {
    // Parents before children, so each takes its parent's new placement.
    for (auto e = chain.rbegin(); e != chain.rend(); ++e) {
      // The end effector's world matrix is read just below, so the elements above it have to be
      // brought up to date first.
      Element_Update(*e);
      Element_UpdateMatrices(*e);
    }
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(end, &world);
    // Row 3 of the matrix holds the translation.
    double at[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
    // A parented handle's channels hold the point in its parent's space.
    if (Element_GetParent(handle)) Element_WorldToLocal(handle, at[0], at[1], at[2], &at[0], &at[1], &at[2]);
    Element_SetPosition(handle, at, kAllAxes, 0);
  }
  Undo_EndStep();
  Element_PostChange36(ChangeNumber(1));
  Element_PostChange(1, nullptr, 0x7fffff00);
  Element_PostChange(16, nullptr, 0x7ffff0ff);
}

void IKHandleBinding_Install() {
  // Static because the installed pointer is used after this function returns.
  static BindingServices services;
  IKHandleChains::Install(&services);
}
