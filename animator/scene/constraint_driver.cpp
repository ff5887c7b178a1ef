/*
 * Brings elements up to date by solving dependency records in list order. The evaluate functions
 * gather a list with Constraints_Collect, some run the kind updates over it with
 * Constraints_PrepareUpdate, and Constraints_SolveList then handles one record after another. A
 * record may rely on matrices rebuilt by those before it, so the order must be kept. The rigging
 * and light services are optional, and their steps are skipped when none is installed.
 */
#include "animator/scene/constraint_driver.h"

#include <algorithm>

#include "animator/scene/elements_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"

using namespace Atlas;

namespace {

ObjectNode* gCurrentObject = nullptr;

// Records name elements and constraint nodes alike.
Element* AsElement(ObjectNode* node) {
  // The storage class is checked before the cast; a constraint node falls outside the range and
  // comes back as null.
  const auto storage = ObjectNodeClass(node);
  return storage >= kStorageMinimal && storage <= kStorageFull ? static_cast<Element*>(node) : nullptr;
}

// The plug-in host's evaluation guard around a solve, left also when an
// update throws.
class SolveGuard {
 public:
  // The host is fetched once and kept, so enter and leave reach the same one even if the slot
  // changes during the solve.
  explicit SolveGuard(const DependencyList& list) : host_(PluginHost::Get()) {
    if (host_) host_->PlugIn_EnterSolve(list);
  }
  ~SolveGuard() {
    if (host_) host_->PlugIn_LeaveSolve();
  }
  SolveGuard(const SolveGuard&) = delete;
  SolveGuard& operator=(const SolveGuard&) = delete;

 private:
  PluginHostServices* host_;
};

void SolveRecord(const DependencyRecord& entry, RiggingServices* rigging, ElementsServices* elements) {
  Element* a = AsElement(entry.node);
  Element* b = AsElement(entry.other);
  if (rigging && ObjectNodeKind(a) == kKindIKHandle) rigging->IKHandleToggleFollow(a);
  switch (entry.type) {
    case kRelationNone:
    case kRelationParent:
    case kRelationAttachment:
      Element_UpdateMatrices(a);
      break;
    case kRelationIKHandle:
      Element_UpdateMatrices(a);
      if (rigging && b) {
        rigging->IKHandleToggleFollow(b);
        // A successful solve makes a second update of the driven element necessary; otherwise the
        // matrices built before it stand.
        if (rigging->IKHandleSolve(b)) {
          Element_Update(a);
          Element_UpdateMatrices(a);
        }
      }
      break;
    case kRelationIKTarget:
      if (rigging && b && rigging->IKHandleIsActive(b)) {
        Element_Update(b);
        Element_UpdateMatrices(b);
      }
      break;
    case kRelationSkin:
      Element_RefreshGeometry(a);
      break;
    case kRelationConstraintNode:
      // The raw node is passed here, because b is null when the record names a constraint node.
      if (rigging && entry.other) rigging->ConstraintCollectTargets(entry.other);
      break;
    case kRelationIgnored:
      break;
    default:
      // A constraint engine's own code: a is the constraint's target.
      Element_UpdateMatrices(a);
      break;
  }
  // Placed after the switch so that derived light data follows the matrices just rebuilt.
  if (!elements) return;
  if (ObjectNodeKind(a) == kKindLight)
    elements->Light_UpdateDerived(a);
  else if (ObjectNodeKind(a) == kKindLightingStage)
    elements->LightingStage_UpdateDerived(a);
}

void CollectAndSolve(Element* element, bool prepare) {
  DependencyList list;
  if (!Constraints_Collect(element, &list)) return;
  if (prepare) Constraints_PrepareUpdate(list);
  Constraints_SolveList(list);
}

}  // namespace

void Constraints_SolveList(const DependencyList& list) {
  SolveGuard guard(list);
  RiggingServices* rigging = Rigging::Get();
  ElementsServices* elements = Elements::Get();
  for (const DependencyRecord& entry : list) SolveRecord(entry, rigging, elements);
}

void Constraints_EvaluateAll() { CollectAndSolve(nullptr, false); }

void Constraints_EvaluateFor(Element* element) {
  if (element) CollectAndSolve(element, true);
}

void Constraints_EvaluateForRoot(Element* element) {
  if (element) Constraints_EvaluateFor(Element_TopAncestor(element));
}

void Element_EvaluateConstraintsFor(Element* element) {
  if (element) CollectAndSolve(element, false);
}

void Constraints_EvaluateForObject(ObjectNode* object) {
  struct Slot {
    explicit Slot(ObjectNode* object) { gCurrentObject = object; }
    ~Slot() { gCurrentObject = nullptr; }
  } slot(object);
  DependencyList list;
  if (!Constraints_Collect(nullptr, &list)) return;
  // Finds where the object first matters. With records A, B, C, D and C the first to follow it, A
  // and B are dropped and C and D are solved, D even if it doesn't follow the object itself, since
  // it may depend on C.
  const auto first = std::find_if(list.begin(), list.end(), [&](const DependencyRecord& entry) {
    Element* modelFile = nullptr;
    Element_GetDeformLinks(AsElement(entry.node), &modelFile, nullptr, nullptr, nullptr);
    return modelFile && modelFile == object;
  });
  if (first == list.end()) return;
  list.erase(list.begin(), first);
  Constraints_PrepareUpdate(list);
  Constraints_SolveList(list);
}

ObjectNode* Constraints_CurrentObject() { return gCurrentObject; }

void Constraints_PrepareUpdate(const DependencyList& list) {
  auto clear = [&] {
    for (const DependencyRecord& entry : list) {
      Element_SetFlagBit28(AsElement(entry.node), false);
      Element_SetFlagBit28(AsElement(entry.other), false);
    }
  };
  // A bit left set from elsewhere would make the loop below skip that element's update. The Clear
  // object repeats this on the way out, also when an update throws.
  clear();
  struct Clear {
    decltype(clear)& run;
    ~Clear() { run(); }
  } end{clear};
  for (const DependencyRecord& entry : list) {
    for (Element* e : {AsElement(entry.node), AsElement(entry.other)}) {
      // The bit marks elements already updated: records (A, B) and (B, C) update A, B and C once
      // each, with B passed over the second time.
      if (!e || Element_FlagBit28(e)) continue;
      Element_SetFlagBit28(e, true);
      Element_Update(e);
    }
  }
}
