/*
 * Takes objects out of the scene and switches element flags with undo, and also holds sweeps over
 * the animated elements for key times, timing, deformers and plug-ins. Element_RemoveFromScene
 * builds a Remover, which first cuts the ties other elements have to the object, then records its
 * deletion, closes the viewers showing it, and finally unlinks and frees it. That order matters:
 * field records must be written while the old values exist, and nothing may touch the object once
 * it is deleted. Services are fetched through Get() and may be absent, in which case the step that
 * needs them is skipped. The viewers to close come from a table filled by SceneViewer_Register.
 */
#include "animator/scene/element_removal.h"

#include "animator/scene/bone_chain_tool.h"
#include "animator/scene/undo_part_records.h"

#include <algorithm>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_find.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/linking.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_services.h"
#include "animator/channels/element_channels.h"
#include "animator/scene/views_services.h"
#include "animator/feedback/busy_cursor_services.h"

using Atlas::ObjectNode;

namespace {

constexpr uint16_t kKindDisplayMesh = 7;
constexpr uint16_t kKindTextureMap = 12;
constexpr uint16_t kKindGroupMapEntry = 24;
// Attachment slots an IK handle occupies on other elements: 1 on its chain root, 2 on its end
// effector. DropIKAttachments empties both.
constexpr int32_t kAttachIK1 = 1;
constexpr int32_t kAttachIK2 = 2;
constexpr int32_t kEventAnimationLock = 20007;

// The list may name an element more than once (a replace-mode extend adds
// what it is given); none of its nodes may outlive the element.
void Selection_RemoveEvery(Element* e) {
  while (Selection_Remove(e)) {
  }
}

// When no owner services are registered, a default-constructed static instance stands in, so
// callers use the reference without a null test, unlike the other services here.
SceneOwnerServices& Owners() {
  static SceneOwnerServices none;
  SceneOwnerServices* owners = SceneOwners::Get();
  return owners ? *owners : none;
}

// State of one removal. The services are looked up once, at construction, and used for the whole
// run.
class Remover {
 public:
  // undo_ is null both when the caller wants no undo and when no undo service exists, so
  // Recording() can be false although recordUndo was true.
  Remover(bool recordUndo) : undo_(recordUndo ? Undo::Get() : nullptr), owners_(Owners()) {}

  // Must be called before the field changes. Links are passed as the 4-byte id of the old target
  // where one is given, not as a pointer, since the target is about to be freed.
  void RecordField(ObjectNode* object, int32_t field, int32_t size, const void* data) {
    if (undo_) undo_->Undo_RecordObject(object, field, size, data);
  }
  void RecordDeletion(ObjectNode* object) {
    if (undo_) undo_->Undo_RecordDeletion(object);
  }
  bool Recording() const { return undo_ != nullptr; }

  // Step 1: children that would keep naming the freed record leave the
  // hierarchy first, keeping their world placement.  With at most one
  // camera the cameras go first, always with undo, so the scene keeps one.
  void DetachChildren(Element* e) {
    if (!Element_IsFull(e)) return;
    // Children are gathered before any is unlinked, so the walk does not run over a hierarchy that
    // is changing underneath it.
    std::vector<Element*> cameras, others;
    for (Element* c = Element_FirstFull(); c; c = Element_NextFull(c)) {
      if (Element_GetParent(c) != e) continue;
      (c->kind == kKindCamera ? cameras : others).push_back(c);
    }
    if (cameras.empty() && others.empty()) return;
    // Example: the only camera hangs under a group that is removed without undo. It is still
    // unlinked with undo, while the group's other children follow the caller's setting. With two
    // or more cameras all children follow that setting, cameras in front.
    if (Element_CountOfKind(kKindCamera) <= 1) {
      for (Element* c : cameras) Element_UnlinkOne(c, true);
    } else {
      others.insert(others.begin(), cameras.begin(), cameras.end());
    }
    // A camera that stays in the scene keeps its children.
    if (e->kind == kKindCamera && Element_CountOfKind(kKindCamera) < 2) return;
    for (Element* c : others) Element_UnlinkOne(c, Recording());
  }

  // Walks the constraint nodes of every element in the global list and takes the removed element
  // out of their targets. A node with two targets survives with one; a node that loses its last
  // target is deleted as well.
  void DetachFromConstraints(Element* removed) {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
      ObjectNode* node = Element_GetLinkedObject(e);
      while (node) {
        // Read before the node is examined, because the node may be freed further down.
        ObjectNode* next = node->next;
        if (owners_.Constraint_HasTarget(node, removed)) {
          RecordField(node, kFieldConstraintNode, 4, nullptr);
          owners_.Constraint_RemoveTarget(node, e, removed, Recording());
          if (owners_.Constraint_TargetCount(node) == 0) {
            RecordDeletion(node);
            owners_.ConstraintNode_DeleteChannels(node, e, Recording());
            // The unlinked chain is stored back as the element's head, which matters when the node
            // was the first one. This has to happen before the node is freed.
            Element_SetLinkedObject(e, Atlas::ObjectNodeUnlink(Element_GetLinkedObject(e), node));
            owners_.ConstraintNode_Free(node);
          }
        }
        node = next;
      }
    }
  }

  // Lights and lighting stages can both hold such a link, so both kind lists are walked. The link
  // itself and the attachment slot mirror each other and are cleared together.
  void UnlinkLightsFrom(Element* removed) {
    const int32_t id = removed->id;
    for (int32_t kind : {int32_t(kKindLight), int32_t(kKindLightingStage)}) {
      for (Element* l = Element_FirstOfKind(kind); l; l = Element_NextOfKind(l)) {
        if (owners_.Light_LinkedElement(l) != removed) continue;
        RecordField(l, kFieldLinkedLight, 4, &id);
        owners_.Light_SetLinkedElement(l, nullptr);
        Atlas::ObjectNodeSetAttachment(l, nullptr, kAttachLightOrMaterial);
      }
    }
  }

  void ClearLightReferencesTo(Element* removed) {
    for (Element* l = Element_FirstOfKind(kKindLight); l; l = Element_NextOfKind(l)) {
      // Both slots are tested, since one light may name the removed element in each of them; every
      // slot has its own undo field.
      for (int32_t n : {1, 2}) {
        if (owners_.Light_ElementReference(l, n) != removed) continue;
        RecordField(l, n == 1 ? kFieldLightRef1 : kFieldLightRef2, 4, nullptr);
        owners_.Light_SetElementReference(l, n, nullptr);
      }
    }
  }

  // Run when a material is removed: groups linked to it lose both the link and the attachment,
  // with the link recorded first.
  void ClearLinkedMaterials(Element* material) {
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
      if (Group_GetLinkedMaterial(g) != material) continue;
      RecordField(g, kFieldLinkedMaterial, 4, nullptr);
      Group_SetLinkedMaterial(g, nullptr);
      Atlas::ObjectNodeSetAttachment(g, nullptr, kAttachLightOrMaterial);
    }
  }

  void ClearIKReferencesTo(Element* removed) {
    RiggingServices* rigging = Rigging::Get();
    if (!rigging) return;
    // A joint inside a chain is no end, but the chain solved through it must go.
    rigging->IKHandleDropChainsWith(removed);
    for (Element* h = Element_FirstOfKind(kKindIKHandle); h; h = Element_NextOfKind(h)) {
      // Both ends are read before either is cleared, so a handle that has the removed element at
      // both ends still gets a single undo record.
      const bool end = rigging->IKHandleGetChainRoot(h) == removed;
      const bool target = rigging->IKHandleGetEndEffector(h) == removed;
      if (!end && !target) continue;
      const int32_t zero = 0;
      RecordField(h, kFieldIKLinks, 4, &zero);
      if (end) owners_.IKHandle_SetChainEnd(h, nullptr);
      if (target) owners_.IKHandle_SetTarget(h, nullptr);
    }
  }

  // The opposite direction of ClearIKReferencesTo: here the handle itself goes, and the elements
  // at its ends must stop pointing at it. It reads both ends from the handle, so it has to run
  // while the handle still exists.
  void DropIKAttachments(Element* handle) {
    RiggingServices* rigging = Rigging::Get();
    if (!rigging) return;
    if (Element* end = rigging->IKHandleGetChainRoot(handle)) Atlas::ObjectNodeSetAttachment(end, nullptr, kAttachIK1);
    if (Element* target = rigging->IKHandleGetEndEffector(handle))
      Atlas::ObjectNodeSetAttachment(target, nullptr, kAttachIK2);
  }

  // Does nothing unless the element is the current view element. For a camera preferNext is true,
  // because the first camera may be the one leaving; the caller has checked that there are at
  // least two, so a next one exists then. A light is not in the camera list, so the first camera
  // will do.
  void MakeOtherCameraTheViewElement(Element* e, bool preferNext) {
    ViewsServices* views = Views::Get();
    if (!views || views->GetViewElement() != e) return;
    Element* camera = Element_FirstOfKind(kKindCamera);
    if (preferNext && camera == e) camera = Element_NextOfKind(e);
    owners_.View_SetViewElement(camera);
  }

  // The steps every element kind ends with, from the forgetting windows on.
  void Forget(Element* e) {
    // All of these take the element itself, so they must run before Delete.
    owners_.PathWindow_ForgetElement(e);
    if (LayoutServices* layout = Layout::Get()) layout->LayoutWindow_ForgetElement(e);
    SelectionSets_RemoveElement(e);
    Selection_RemoveEvery(e);
  }

  // The element leaves the lists before it is deleted, so no list walk can reach it afterwards.
  // hierarchy is false for model files, sounds and materials, whose removal leaves the hierarchy
  // order as it is.
  void Delete(Element* e, bool hierarchy) {
    ElementList_Remove(e);
    Element_Delete(e);
    if (hierarchy) HierarchyOrder_Invalidate();
  }

  // Shared ending for cameras, lights, smoke, forces, IK handles and lighting stages. It must be
  // the last use of the element, which is gone on return.
  void CommonTail(Element* e) {
    for (SceneViewerId id : {kViewerLinkDialog, kViewerSkinDialog, kViewerConstraintDialog})
      SceneViewer_CloseIfShowing(id, e);
    Forget(e);
    Delete(e, true);
  }

  void Remove(ObjectNode* object);

 private:
  UndoServices* undo_;
  SceneOwnerServices& owners_;
};

// Runs the preparation common to the kinds, then the sequence of the object's own kind. In each
// sequence that records a deletion, changes to referring objects are recorded before it, so that
// an undo running backwards restores the object first and the references to it afterwards.
void Remover::Remove(ObjectNode* object) {
  auto* e = static_cast<Element*>(object);
  // The last camera cannot be removed: with only one left, the preparation is skipped here and the
  // camera case below leaves at once, so nothing about it changes.
  const bool removable = object->kind != kKindCamera || Element_CountOfKind(kKindCamera) >= 2;
  if (removable) DetachChildren(e);
  // Any full element can end a handle's chain or lie inside it.
  if (removable && object->kind != kKindIKHandle) ClearIKReferencesTo(e);
  // Recorded before the element's own record, so that undo finds it again.
  if (removable) owners_.GlowLayers_ForgetElement(e, Recording());
  switch (object->kind) {
    case kKindCamera:
      if (Element_CountOfKind(kKindCamera) < 2) break;
      DetachFromConstraints(e);
      owners_.Radiosity_Forget(e, Recording());
      MakeOtherCameraTheViewElement(e, true);
      owners_.CLSet_Forget(e, 1, Recording());
      RecordDeletion(e);
      SceneViewer_CloseIfShowing(kViewerCameraDialog, e);
      CommonTail(e);
      SceneViewer_Refresh(kViewerEnvironmentDialog);
      break;
    case kKindModelFile: {
      Element_PostChange(kChangeRebuildMenu, nullptr, 0x7fffffff);
      Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
      Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
      // Every group, the copies of one included: none may keep following
      // a model file that is gone.
      std::vector<Element*> groups = ModelFile_EveryGroup(e);
      // Groups with this bit carry the removal mark and are not removed from here; the walk over
      // the full elements below only cuts their link to the model file.
      std::erase_if(groups, [](const Element* g) { return Element_FlagBit18(g); });
      // Each group's removal first takes its children out of the hierarchy,
      // keeping their world placement and, with undo, their link.
      for (Element* g : groups) Element_RemoveFromScene(g, Recording());
      // The cameras, lights and smoke its file brought stay, no longer
      // following it; so does a group carrying the removal mark.
      Element* const none = nullptr;
      // Runs after the groups are gone, so it meets only the elements that stay. The old link is
      // recorded by id before it is cleared.
      for (Element* f = Element_FirstFull(); f; f = Element_NextFull(f)) {
        if (f->modelFile != e) continue;
        RecordField(f, kFieldModelFileLink, 4, &e->id);
        Element_AssignLinkValues(f, &none, nullptr, nullptr, nullptr);
      }
      RecordDeletion(e);
      SceneViewer_CloseIfShowing(kViewerModelDialog, e);
      SceneViewer_CloseIfShowing(kViewerMorphDialog, e);
      Forget(e);
      Delete(e, false);
      break;
    }
    case kKindLight:
      UnlinkLightsFrom(e);
      MakeOtherCameraTheViewElement(e, false);
      DetachFromConstraints(e);
      owners_.Radiosity_Forget(e, Recording());
      owners_.PlugIn_FreeInstanceOf(e, Recording());
      RecordDeletion(e);
      SceneViewer_CloseIfShowing(kViewerLightDialog, e);
      CommonTail(e);
      break;
    case kKindGroup: {
      // Comes first because the plug-in instance is released a few lines below.
      if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(e, 2);
      DetachFromConstraints(e);
      owners_.Radiosity_Forget(e, Recording());
      owners_.PlugIn_FreeInstanceOf(e, Recording());
      owners_.Deformers_ForgetGroup(e, Recording());
      owners_.CLSet_Forget(e, 5, Recording());
      RecordDeletion(e);
      for (SceneViewerId id : {kViewerTextureDialog, kViewerGroupDialog, kViewerMorphDialog,
                               kViewerDeformationDialog, kViewerLinkDialog, kViewerSkinDialog, kViewerMaterialDialog,
                               kViewerConstraintDialog})
        SceneViewer_CloseIfShowing(id, e);
      // The model dialog shows the group's model file, not the group, so it is refreshed instead
      // of closed. The link is read here because the group is deleted just after.
      if (SceneViewer* model = SceneViewer_Get(kViewerModelDialog); model && e->modelFile && model->Shows(e->modelFile))
        Element_PostChange(kChangeRefreshDialog, ChangeNumber(414), 0x7fffffff);
      Forget(e);
      Delete(e, true);
      break;
    }
    case kKindEffector:
      // The skin ties go before the constraints and the deletion record, while the effector is
      // still complete.
      owners_.Effector_ReleaseSkinTies(e);
      if (Element_GetSubtype(e) == 4) {
        // The bones' groups were rebuilt without it.
        Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
        Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
      }
      DetachFromConstraints(e);
      owners_.Radiosity_Forget(e, Recording());
      RecordDeletion(e);
      for (SceneViewerId id : {kViewerTextureDialog, kViewerEffectorDialog, kViewerDeformationDialog,
                               kViewerLinkDialog, kViewerSkinDialog, kViewerConstraintDialog})
        SceneViewer_CloseIfShowing(id, e);
      Forget(e);
      owners_.Effector_ForgetCurrent(e);
      // The next click of the chain tool continues from the link before.
      BoneChainStepBack(e);
      // Like the bone tool's step back, this needs the element, so both come before Delete.
      JointChainStepBack(e);
      Delete(e, true);
      break;
    case kKindDisplayMesh: {
      RecordDeletion(object);
      auto* mesh = reinterpret_cast<GroupDisplayMesh*>(object);
      // A display mesh is kept in its own list, so the element steps (selection, sets, kind lists)
      // do not apply. Queued changes naming it are dropped before the memory is freed.
      owners_.MeshList_Unlink(mesh);
      ChangeQueue_ForgetObject(object);
      owners_.MeshList_Free(mesh);
      break;
    }
    case kKindSound:
      RecordDeletion(e);
      SceneViewer_CloseIfShowing(kViewerSoundDialog, e);
      // The same steps as Forget without the path window.
      if (LayoutServices* layout = Layout::Get()) layout->LayoutWindow_ForgetElement(e);
      SelectionSets_RemoveElement(e);
      Selection_RemoveEvery(e);
      Delete(e, false);
      break;
    case kKindSmoke:
    case kKindForce:
      DetachFromConstraints(e);
      owners_.Radiosity_Forget(e, Recording());
      // Lights can refer to smoke and forces through their two reference slots; these are cleared
      // and recorded before the deletion record.
      ClearLightReferencesTo(e);
      RecordDeletion(e);
      SceneViewer_CloseIfShowing(kViewerSmokeDialog, e);
      SceneViewer_CloseIfShowing(kViewerForceDialog, e);
      CommonTail(e);
      break;
    case kKindTextureMap:
      owners_.CLSet_Forget(object, 12, Recording());
      RecordDeletion(object);
      SceneViewer_CloseIfShowing(kViewerTextureDialog, object);
      ChangeQueue_ForgetObject(object);
      owners_.TextureMap_Remove(object, Recording());
      break;
    case kKindSelectionSet: {
      auto* set = static_cast<SelectionSet*>(object);
      owners_.SelectionSet_ForgetReferences(set, Recording());
      // Before the deletion record, so that undo brings the set back first.
      ForgetIBLLightSet(set, Recording());
      RecordDeletion(set);
      SelectionSet_RemoveFromList(set);
      ChangeQueue_ForgetObject(set);
      SelectionSet_Free(set);
      break;
    }
    case kKindMaterial:
      // Groups must let go of the material before it is recorded as deleted, so that undo has the
      // material back when it restores their links.
      ClearLinkedMaterials(e);
      RecordDeletion(e);
      SceneViewer_CloseIfShowing(kViewerTextureDialog, e);
      SceneViewer_CloseIfShowing(kViewerMaterialDialog, e);
      Forget(e);
      Delete(e, false);
      break;
    case kKindIKHandle:
      DetachFromConstraints(e);
      owners_.Radiosity_Forget(e, Recording());
      // ClearIKReferencesTo was skipped for handles above; this is the matching clean-up for a
      // handle's own ends.
      DropIKAttachments(e);
      RecordDeletion(e);
      SceneViewer_CloseIfShowing(kViewerIKHandleDialog, e);
      CommonTail(e);
      break;
    case kKindLightingStage:
      UnlinkLightsFrom(e);
      DetachFromConstraints(e);
      owners_.Radiosity_Forget(e, Recording());
      RecordDeletion(e);
      SceneViewer_CloseIfShowing(kViewerLightingStageDialog, e);
      CommonTail(e);
      break;
    // No deletion record is written here for this kind, whatever the caller asked for.
    case kKindGroupMapEntry:
      ChangeQueue_ForgetObject(object);
      owners_.GroupMapEntry_Remove(object);
      break;
    default:
      break;
  }
}

// Indexed by viewer id; slot 0 stays empty. The pointers are not owned: nothing here deletes a
// viewer.
SceneViewer* g_viewers[kViewerCount] = {};

}  // namespace

// Ids outside 1 to kViewerCount - 1 are ignored. Registering null empties the slot, which a viewer
// needs before it is destroyed.
void SceneViewer_Register(SceneViewerId id, SceneViewer* viewer) {
  if (id > 0 && id < kViewerCount) g_viewers[id] = viewer;
}

SceneViewer* SceneViewer_Get(SceneViewerId id) { return id > 0 && id < kViewerCount ? g_viewers[id] : nullptr; }

// True only when a viewer was registered, was showing the object and has been closed.
bool SceneViewer_CloseIfShowing(SceneViewerId id, const ObjectNode* object) {
  SceneViewer* viewer = SceneViewer_Get(id);
  if (!viewer || !viewer->Shows(object)) return false;
  viewer->Close();
  return true;
}

void SceneViewer_Refresh(SceneViewerId id) {
  if (SceneViewer* viewer = SceneViewer_Get(id)) viewer->Refresh();
}

// Returns true in every case, also for a null object or a last camera that stays, so the result
// does not tell whether anything was removed. Removing a model file calls this again for each of
// its groups.
bool Element_RemoveFromScene(ObjectNode* object, bool recordUndo) {
  if (object) {
    Remover remover(recordUndo);
    remover.Remove(object);
  }
  // The find state may still point at the object just freed, so it is cleared without comparing.
  ElementFind_State().lastFound = nullptr;
  Element_PostChange(kChangeProject, nullptr, 0x7fffffff);
  return true;
}

namespace {

// Writes the old value of a flag bit as a one-byte field record.
void RecordBit(Element* element, int32_t field, bool old) {
  UndoServices* undo = Undo::Get();
  if (!undo) return;
  const uint8_t byte = old ? 1 : 0;
  undo->Undo_RecordObject(element, field, 1, &byte);
}

}  // namespace

// The undo record is written even if the lock does not change; the result tells whether it did.
bool Element_SetLockedWithUndo(Element* element, bool locked) {
  if (!element) return false;
  const bool old = Element_IsLocked(element);
  RecordBit(element, kFieldLocked, old);
  Element_SetLocked(element, locked);
  return old != locked;
}

bool Element_SetVisibleWithUndo(Element* element, bool visible) {
  if (!element) return false;
  const bool old = Element_IsVisible(element);
  RecordBit(element, kFieldVisible, old);
  // Only a real change of a group's visibility is reported to its plug-in channels, and before the
  // new value is set.
  if (element->kind == kKindGroup && old != visible)
    if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(element, 2);
  Element_SetVisible(element, visible);
  // A sound's visibility affects no view, so the update below it and the redraws are skipped.
  if (element->kind != kKindSound) {
    Element_UpdateActiveBelow(element);
    Element_PostChange(kChangeProject, nullptr, 0x7fffffff);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    if (element->kind == kKindLight) Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
  }
  return old != visible;
}

// The parameter is the opposite of the stored bit: a set bit means animation is off. Example:
// switching off an enabled element records the old bit as 0, sets the bit to 1 and returns true.
bool Element_SetFlagBit2WithUndo(Element* element, bool animationEnabled) {
  if (!element) return false;
  const bool oldEnabled = !Element_FlagBit2(element);
  RecordBit(element, kFieldAnimationLock, !oldEnabled);
  if (element->kind == kKindIKHandle) {
    RiggingServices* rigging = Rigging::Get();
    // Read before the bit changes, so the test below catches only a handle that this very change
    // made inactive.
    const bool wasActive = rigging && rigging->IKHandleIsActive(element);
    Element_SetFlagBit2(element, !animationEnabled);
    if (rigging && wasActive && !rigging->IKHandleIsActive(element)) {
      // Keyed where the end effector is, so the handle does not jump and the
      // chain stays.  Only now: while the bit is set its channels are locked
      // and the value would go off the keys instead.
      rigging->IKHandleKeyTargetPosition(element);
      rigging->IKHandleToggleFollow(element);
    }
    Element_SetChannelTiming(element, gProjectTime.timeMode);
    if (rigging) rigging->IKHandleUpdate(element);
    Constraints_EvaluateFor(element);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    Element_PostChange(kChangeShowInEditor, nullptr, 0x7ffff0ff);
  } else {
    Element_SetFlagBit2(element, !animationEnabled);
    if (PluginHostServices* host = PluginHost::Get()) host->PluginHost_NotifyElement(element, nullptr, kEventAnimationLock);
  }
  return oldEnabled != animationEnabled;
}

Element* Element_GetLinkValue0(const Element* element) {
  if (!Element_IsFull(element)) return nullptr;
  Element* modelFile = nullptr;
  Element_GetDeformLinks(element, &modelFile, nullptr, nullptr, nullptr);
  return modelFile;
}

void Element_UpdateAll() {
  BusyCursorScope cursor;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) {
    Element_Update(e);
    cursor.Animate();
  }
}

void Element_SetChannelTimingAll(int32_t mode) {
  BusyCursorScope cursor;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) {
    Element_SetChannelTiming(e, mode);
    cursor.Animate();
  }
}

// Best key time over all animated elements with channels, or the given time when none lies within
// tolerance. In time mode 1 nothing is snapped.
double Time_SnapToKey(double time, double tolerance) {
  if (gProjectTime.timeMode == 1) return time;
  double best = time;
  double bestDistance = tolerance;
  bool found = false;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) {
    if (!Element_GetChannels(e)) continue;
    const double t = Element_SnapToKey(e, time, tolerance);
    const double d = t > time ? t - time : time - t;
    // Example: time 10, tolerance 0.5, elements answering 10.4 and 9.8. The first is taken at
    // distance 0.4, then 9.8 replaces it at 0.2. The found flag lets a first answer at exactly 0.5
    // through; on a tie the earlier element wins.
    if (d <= tolerance && (!found || d < bestDistance)) {
      best = t;
      bestDistance = d;
      found = true;
    }
  }
  return best;
}

// Like Time_SnapToKey but with no tolerance. Returns 0, not the given time, when no animated
// element has channels.
double Time_NearestKeyAll(double time) {
  bool any = false;
  double best = 0;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) {
    if (!Element_GetChannels(e)) continue;
    const double t = Element_NearestKeyTime(e, time);
    const double d = t > time ? t - time : time - t;
    const double bd = best > time ? best - time : time - best;
    // The first answer is taken whatever its distance, so the starting 0 never competes. Example:
    // for time 10 the answers 7 and 12 give 12, as 2 is less than 3.
    if (!any || d < bd) best = t;
    any = true;
  }
  return best;
}

bool Element_AnyChannelFlagged() {
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c))
      if (c->valueKind != ChannelFolder && Channel_IsCurveSelected(c)) return true;
  return false;
}

bool Element_ClearKeyMarksAll() {
  bool any = false;
  // The call stands left of the || on purpose: the other way round, the first true result would
  // short-circuit and the remaining elements would keep their marks.
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) any = Element_ClearKeySelection(e) || any;
  return any;
}

void Element_TimeRangeAll(double* first, double* last) {
  bool any = false;
  double lo = 0, hi = 0;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) {
    double f = 0, l = 0;
    if (Element_GetChannels(e)) Element_KeyTimeRange(e, &f, &l);
    // The first element sets both ends, so the initial zeros do not widen the range. With no
    // animated elements the result is 0 to 0.
    if (!any || f < lo) lo = f;
    if (!any || l > hi) hi = l;
    any = true;
  }
  if (first) *first = lo;
  if (last) *last = hi;
}

namespace {

// Largest single result, never below 0, which is also the answer when nothing is animated.
int32_t LargestOverAnimated(int32_t (*count)(Element*)) {
  int32_t most = 0;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) most = std::max(most, count(e));
  return most;
}

}  // namespace

int32_t Element_MaxSampleCountAll() { return LargestOverAnimated(Element_MaxSampleCount); }

// Neither a sum nor a number of elements: results of 4, 9 and 2 from three elements give 9.
int32_t Element_CountKeyed() { return LargestOverAnimated(Element_MaxKeyCount); }

// Acts in time modes 2 and 4 only. Frame and time are copied to locals, so the conversion leaves
// the project time untouched, and the snapped time is not used.
void Element_MarkCurrentKeys(Element* element) {
  const int16_t mode = gProjectTime.timeMode;
  if (!element || (mode != 2 && mode != 4)) return;
  int32_t frame = gProjectTime.currentFrame;
  double time = gProjectTime.currentTime;
  Time_ForMode(mode, &frame, &time);
  Element_SnapToKey(element, time, gProjectTime.timeTolerance);
}

// Channels are loaded before the geometry is refreshed, so the refresh sees the new values. The
// rebuild also happens when there are no deformers.
void Element_RefreshDeformers(Element* element, bool rebuild) {
  if (!element) return;
  if (DeformersServices* deformers = Deformers::Get())
    if (DeformerContext* data = Element_GetDeformerData(element)) deformers->DeformersLoadChannels(data);
  if (rebuild) Element_RefreshGeometry(element);
}

void Element_RefreshDeformersAll(int32_t, bool rebuild) {
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) Element_RefreshDeformers(e, rebuild);
}

// Time is set before the channels are loaded. Rows are marked for every animated element, not only
// for groups with a plug-in.
void Group_UpdatePlugInsAll(int32_t timeMode, bool mark) {
  if (timeMode == 1) return;
  PluginHostServices* host = PluginHost::Get();
  GroupsServices* groups = Groups::Get();
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) {
    PlugInInstance* instance = e->kind == kKindGroup ? Element_GetPlugInInstance(e) : nullptr;
    if (instance && host) {
      host->PlugInSetTime(instance, 5, 0, 0);
      host->PlugInLoadChannels(instance);
    }
    if (mark && groups) groups->Layout_MarkRow(e, 3);
  }
}

// Applies to channel ids 2010 to 2019, both included, and to elements that have a group record.
// Once bit 7 is set later calls return early, so no second undo record is written. Example: option
// word 0x03 is recorded and becomes 0x83.
void Layout_GroupRowFlag(Element* element, int32_t channelId) {
  GroupElement* g = Group_Record(element);
  if (!g || channelId < 2010 || channelId > 2019) return;
  if (g->material.optionWord & (1u << 7)) return;
  if (UndoServices* undo = Undo::Get()) {
    const uint32_t old = g->material.optionWord;
    undo->Undo_RecordObject(element, kFieldGroupOptions, 4, &old);
  }
  g->material.optionWord |= 1u << 7;
}

// A trial collection whose list is thrown away. status and value are written only on failure, and
// either may be null.
bool Constraints_CanCollect(int16_t* status, int32_t* value) {
  DependencyList list;
  if (Constraints_Collect(nullptr, &list)) return true;
  if (status) *status = 2;
  if (value) *value = 0;
  return false;
}

// Recounts from scratch: all use counts go to 0, each group adds 1 to its mesh, and meshes still
// at 0 are freed. A mesh shared by two groups ends at 2. Only references from groups count, and no
// undo is recorded.
void GroupModels_PurgeUnused() {
  SceneOwnerServices& owners = Owners();
  DisplayMeshServices* meshes = DisplayMeshes::Get();
  if (!meshes) return;
  for (GroupDisplayMesh* m = owners.MeshList_First(); m; m = owners.MeshList_Next(m)) meshes->MeshSetUseCount(m, 0);
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (GroupDisplayMesh* m = Element_GetGroupModel(g)) meshes->MeshSetUseCount(m, meshes->MeshUseCount(m) + 1);
  // Collected first and freed afterwards, because freeing a mesh during the walk would break the
  // step to the next one.
  std::vector<GroupDisplayMesh*> unused;
  for (GroupDisplayMesh* m = owners.MeshList_First(); m; m = owners.MeshList_Next(m))
    if (meshes->MeshUseCount(m) == 0) unused.push_back(m);
  for (GroupDisplayMesh* m : unused) {
    owners.MeshList_Unlink(m);
    owners.MeshList_Free(m);
  }
}

// Elements that are not full are recorded first, then the full ones; the test in the first pass
// keeps any element from being recorded twice. The mark bit itself is left set.
void Undo_RecordMarkedCreations() {
  UndoServices* undo = Undo::Get();
  if (!undo) return;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (!Element_IsFull(e) && Element_FlagBit16(e)) undo->Undo_RecordCreation(e);
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
    if (Element_FlagBit16(e)) undo->Undo_RecordCreation(e);
}
