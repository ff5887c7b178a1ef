/*
 * Brings elements to a given time: their channels are evaluated, changed values become transforms,
 * and flag bit 29 records whether each element is active. The two list entry points share one
 * pass, which runs effector channels, then the elements, then the geometry of animated elements,
 * and last the constraints inside a plug-in frame. The active flag has two writers: evaluation at
 * a time uses the visibility channel and the group sequence, while the Element_UpdateActive family
 * needs no time and looks at the shown state and a light's master. Both read the parent's stored
 * flag, so a parent has to be updated before its children.
 */
#include "animator/scene/scene_evaluation.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/channel_change.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/transform_access.h"

using namespace Atlas;

namespace {

constexpr int32_t kVisibilityChannel = 1000;

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

// Evaluates into a buffer; answers whether the channel's value changed.
// A missing channel leaves the buffer as it was.
bool Evaluate(Element* e, int32_t id, const ChannelTiming* time, int16_t type, void* out) {
  Channel* c = Channel_FindById(Element_GetChannels(e), id);
  return c && Channel_Evaluate(c, time, type, out);
}

// One transform part by its mode; a part or axis without a channel keeps the
// part's default.
bool EvaluatePart(Element* e, int part, const ChannelTiming* time, double out[3]) {
  const TransformPartChannels ids = TransformPart_Channels(part);
  std::fill(out, out + 3, ids.defaultValue);
  const uint32_t mode = TransformPart_Mode(Element_GetOptionBits(e), part);
  if (mode == 1) return Evaluate(e, ids.vector, time, ValueTypeThree, out);
  bool changed = false;
  // A mode without an axis table leaves the defaults and reports no change. The |= does not
  // short-circuit, so the later axes are still evaluated once one has changed.
  if (const int32_t* axes = TransformPart_AxisIds(ids, part, mode))
    for (int axis = 0; axis < 3; ++axis) changed |= Evaluate(e, axes[axis], time, ValueTypeDouble, &out[axis]);
  return changed;
}

// Every channel of a channel group; true when any changed.
bool EvaluateGroup(Element* e, int16_t group, const ChannelTiming* time) {
  bool changed = false;
  // The walk depends on the filter set on the element's channel list, so the loop must not return
  // early: the filter has to be cleared after it. The values land in scratch and are dropped; just
  // the changed answer is kept.
  for (Channel* c = Channel_SetFilter(Element_GetChannels(e), group); c; c = Channel_NextFiltered(c)) {
    double scratch[4] = {};
    const int16_t type = c->valueKind == ChannelThree ? ValueTypeThree : ValueTypeDouble;
    if (c->valueKind == ChannelFolder) continue;
    changed |= Channel_Evaluate(c, time, c->valueKind == ChannelColour ? int16_t(ValueTypeColour) : type, scratch);
  }
  Channel_ClearFilter(Element_GetChannels(e));
  return changed;
}

// Evaluates single-number channels by id and drops the values; an id the element lacks counts as
// unchanged.
bool EvaluateIds(Element* e, std::initializer_list<int32_t> ids, const ChannelTiming* time) {
  bool changed = false;
  for (int32_t id : ids) {
    double value = 0;
    changed |= Evaluate(e, id, time, ValueTypeDouble, &value);
  }
  return changed;
}

void ReloadBones(Element* e) {
  DeformersServices* deformers = Deformers::Get();
  if (deformers && Element_GetDeformerData(e)) deformers->DeformersLoadChannels(Element_GetDeformerData(e));
}

// The sequence total of a sequence group: its children and itself.
int32_t SyncSequenceTotal(GroupElement* g) {
  // A group with 4 children has 5 steps. Without children the total is 1, so the callers' modulo
  // stays defined.
  const int32_t total = ObjectNodeChildCount(g) + 1;
  if (g->sequence.total != total) g->sequence.total = total;
  return total;
}

// Reads the parent's flag as last stored and does not recompute it; a stale parent gives a stale
// child.
bool ActiveThroughParent(Element* e, bool active) {
  if (!active) return false;
  Element* parent = Element_GetParent(e);
  if (parent && Bit(Element_GetHierarchyFlags(e), kHierActiveWithParent)) return Element_FlagBit29(parent);
  return true;
}

// Declared ahead because this and ActiveThroughMaster call each other.
bool UpdateActive(Element* e, int depth);

// A light or stage that takes attribute group 0 from a light is active as that light is.
bool ActiveThroughMaster(Element* e, int depth) {
  ElementsServices* elements = Elements::Get();
  // Lights may take attributes from one another in a ring. The depth limit ends such a chain and
  // counts its last link as active.
  if (!elements || depth > 16) return true;
  Element* master = nullptr;
  if (ObjectNodeKind(e) == kKindLight) {
    master = elements->LightGetAttributeSource(e, 0);
    if (master == e) master = nullptr;
  } else if (ObjectNodeKind(e) == kKindLightingStage) {
    master = elements->LightingStageGetLinkedLight(e, 0);
  }
  return master ? UpdateActive(master, depth + 1) : true;
}

// Stores the flag as well as answering it, so following a master also refreshes the master's own
// flag. The master is consulted just while the element is still active by itself and its parent. A
// group with an attachment that turns out inactive drops its plug-in parent references.
bool UpdateActive(Element* e, int depth) {
  if (!e) return false;
  bool active = ActiveThroughParent(e, Element_IsShownFull(e));
  if (active) active = ActiveThroughMaster(e, depth);
  Element_SetFlagBit29(e, active);
  if (!active && ObjectNodeKind(e) == kKindGroup && Element_HasAttachment(e)) Group_ClearPlugInParentRefs(e);
  return active;
}

// The active flag at the time: shown, its visibility channel, its parent
// (hierarchy bit 6) and the frame sequence.
void UpdateActiveAtTime(Element* e, const ChannelTiming* time) {
  bool active = ActiveThroughParent(e, Element_IsActiveAtTime(e, time));
  if (active) active = Group_VisibleAtFrame(e, time);
  Element_SetFlagBit29(e, active);
}

// Hidden elements still count when others may rely on them: those with children, those following a
// parent's activity, members of a sequence, and cameras.
bool EvaluatedWhenFiltered(Element* e) {
  if (Element_IsVisible(e) && !Element_FlagBit2(e)) return true;
  if (ObjectNodeChildCount(e) > 0) return true;
  if (Element_GetParent(e) && Bit(Element_GetHierarchyFlags(e), kHierActiveWithParent)) return true;
  if (Group_IsSequence(e) || Group_IsSequenceChild(e)) return true;
  return ObjectNodeKind(e) == kKindCamera;
}

// The filter applies to the per-element evaluation alone; the effector refresh, the geometry pass
// and the constraints run whatever it answers.
template <class Include>
void EvaluateList(const ElementStack& list, const ChannelTiming* time, Include include) {
  Effector_RefreshListAtTime(list, time);
  for (int32_t i = 0; i <= list.TopIndex(); ++i) {
    Element* e = IntStack_At(list, i);
    if (include(e)) Element_EvaluateAtTime(e, time);
  }
  // Runs after the whole list is evaluated and covers every element the animated walk gives,
  // whether or not it is in the list.
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e)) {
    ReloadBones(e);
    Element_RefreshGeometry(e);
  }
  PluginHostServices* host = PluginHost::Get();
  if (host) host->PlugIn_BeginFrame(time);
  DependencyList dependencies;
  // If collecting fails nothing is solved, but the plug-in frame is still finished, keeping begin
  // and finish paired.
  if (Constraints_Collect(nullptr, &dependencies)) Constraints_SolveList(dependencies);
  if (host) host->PlugIn_FinishFrame();
}

}  // namespace

// Gathers in `changed` whether the transform must be rebuilt; flagA of the time forces it. An
// element without a channel list is left entirely alone, its active flag included.
void Element_EvaluateAtTime(Element* e, const ChannelTiming* time) {
  if (!Element_HasChannelList(e)) return;
  bool changed = time && time->flagA != 0;
  double position[3], rotation[3], second[3], scale[3];
  double roll = 0;
  changed |= EvaluatePart(e, TransformPosition, time, position);
  changed |= EvaluatePart(e, TransformRotation, time, rotation);
  // Roll has a channel of its own that is read in rotation modes 1 and 2; in other modes it stays
  // 0.
  const uint32_t rotationMode = TransformPart_Mode(Element_GetOptionBits(e), TransformRotation);
  if (rotationMode == 1 || rotationMode == 2) changed |= Evaluate(e, kRollChannel, time, ValueTypeDouble, &roll);
  changed |= EvaluatePart(e, TransformSecondPoint, time, second);
  changed |= EvaluatePart(e, TransformScale, time, scale);

  // Constraint channels live on the constrained element. Their values are not used here, but a
  // change in one makes the transform be rebuilt.
  if (RiggingServices* rigging = Rigging::Get())
    for (ObjectNode* node = Element_GetLinkedObject(e); node; node = ObjectNodeNext(node))
      for (int32_t id : rigging->ConstraintChannelIds(node)) {
        double value[3] = {};
        Channel* c = Channel_FindById(Element_GetChannels(e), id);
        if (c) changed |= Channel_Evaluate(c, time, c->valueKind == ChannelThree ? ValueTypeThree : ValueTypeDouble, value);
      }

  bool reloadBones = false;
  // Deformer data or deformations force both a transform rebuild and a bone reload, even when no
  // channel moved.
  if (Element_HasDeformerData(e)) {
    EvaluateGroup(e, 10, time);
    changed = reloadBones = true;
  }
  if (Element_HasDeformations(e)) {
    EvaluateGroup(e, 12, time);
    changed = reloadBones = true;
  }

  // Camera, effector and IK handle channels count towards `changed`. Those of groups, the world
  // and materials are evaluated without causing a transform rebuild.
  switch (ObjectNodeKind(e)) {
    case kKindCamera:
      changed |= EvaluateIds(e, {2000}, time);
      break;
    case kKindGroup:
      EvaluateGroup(e, 2, time);
      if (Group_HasExtraChannels(e)) EvaluateGroup(e, 100, time);
      break;
    case kKindWorld:
      EvaluateIds(e, {2100, 2110, 2120, 2130}, time);
      break;
    case kKindMaterial:
      EvaluateGroup(e, 2, time);
      break;
    case kKindEffector: {
      // The bone's length, parameters and radii, and the joint vector.
      changed |= EvaluateIds(e, {2010, 2020, 2040, 2050, 2060}, time);
      double vector[3] = {};
      changed |= Evaluate(e, 2070, time, ValueTypeThree, vector);
      break;
    }
    case kKindIKHandle:
      changed |= EvaluateIds(e, {2000, 2010, 2020, 2030}, time);
      if (changed)
        if (RiggingServices* rigging = Rigging::Get()) rigging->IKHandleToggleFollow(e);
      break;
    default:
      break;
  }

  // Cameras and lights take the roll but neither scale nor second point; the other kinds take
  // those two and no roll.
  if (changed && Element_IsFull(e)) {
    const auto kind = ObjectNodeKind(e);
    if (kind == kKindCamera || kind == kKindLight)
      Element_CameraLightTransform(e, position, rotation, roll);
    else
      Element_DragTransform(e, position, rotation, scale, second);
  }
  // The reload waits until the transform has been applied, and the active flag is refreshed last,
  // changed or not.
  if (reloadBones) ReloadBones(e);
  UpdateActiveAtTime(e, time);
}

void Scene_UpdateActiveAtTime(const ChannelTiming* time) {
  ElementStack list;
  // Hierarchy_Contains fills the list that is walked here. TopIndex is the last valid index, hence
  // the <=.
  if (Hierarchy_Contains(list, nullptr))
    for (int32_t i = 0; i <= list.TopIndex(); ++i) {
      Element* e = IntStack_At(list, i);
      if (Element_HasChannelList(e)) UpdateActiveAtTime(e, time);
    }
  IntStack_Reset(list);
}

bool Element_IsActiveAtTime(Element* e, const ChannelTiming* time) {
  switch (ObjectNodeKind(e)) {
    case kKindCamera:
    case kKindLight:
    case kKindGroup:
    case kKindEffector:
    case kKindLightingStage: {
      if (!Element_IsVisible(e)) return false;
      // Without a visibility channel the element's own visible state decides. Smoke, IK handles
      // and forces ignore the channel altogether.
      if (!Channel_FindById(Element_GetChannels(e), kVisibilityChannel)) return true;
      uint8_t shown = 1;
      Element_GetChannelValue(e, kVisibilityChannel, time, ValueTypeTruth, &shown);
      return shown != 0;
    }
    case kKindSmoke:
    case kKindIKHandle:
    case kKindForce:
      return Element_IsVisible(e);
    default:
      return false;
  }
}

// The counterpart without a time: the same kinds, but the element must also be full and the
// visibility channel is not read.
bool Element_IsShownFull(const Element* e) {
  switch (ObjectNodeKind(e)) {
    case kKindCamera: case kKindLight: case kKindGroup: case kKindEffector: case kKindSmoke:
    case kKindIKHandle: case kKindLightingStage: case kKindForce:
      return Element_IsFull(e) && Element_IsVisible(e);
    default:
      return false;
  }
}

bool Element_UpdateActive(Element* element) { return UpdateActive(element, 0); }

void Element_UpdateActiveBelow(Element* element) {
  ElementStack list;
  if (Hierarchy_Contains(list, element))
    for (int32_t i = 0; i <= list.TopIndex(); ++i) Element_UpdateActive(IntStack_At(list, i));
  IntStack_Reset(list);
}

void Element_UpdateActiveAll() { Element_UpdateActiveBelow(nullptr); }

bool Group_VisibleAtFrame(Element* element, const ChannelTiming* time) {
  if (!time || ObjectNodeKind(element) != kKindGroup) return true;
  // Frames count from 1 and sequence steps from 0, so frame 1 gives f = 0.
  const int32_t f = ChannelTiming_Frame(time) - 1;
  if (Group_IsSequence(element)) {
    GroupElement* g = Group_Record(element);
    const int32_t total = SyncSequenceTotal(g);
    return SequenceStep(&g->sequence, f) % total == 0;
  }
  if (Group_IsSequenceChild(element)) {
    GroupElement* parent = Group_Record(Element_GetParent(element));
    const int32_t total = SyncSequenceTotal(parent);
    const int32_t n = ObjectNodeChildCount(parent);
    const int32_t k = ObjectNodeChildIndex(parent, element);
    // With 3 children the total is 4: remainder 0 shows the group itself, 1 the child with index
    // 3, 2 index 2 and 3 index 1, so rising steps go through the children from the last to the
    // first.
    return SequenceStep(&parent->sequence, f) % total == n - k + 1;
  }
  return true;
}

// Handles just full effectors of subtype 4 with option bit 0 set, and runs before the elements are
// evaluated. Channels 2010 and 2070 are passed on to the effector at each call, whether or not
// their value changed.
void Effector_RefreshListAtTime(const ElementStack& list, const ChannelTiming* time) {
  for (int32_t i = 0; i <= list.TopIndex(); ++i) {
    Element* e = IntStack_At(list, i);
    if (ObjectNodeKind(e) != kKindEffector || !Element_IsFull(e)) continue;
    if (e->kindData.subtype != 4 || !Bit(e->kindData.optionWord, 0)) continue;
    Channel* folder = Channel_FindById(Element_GetChannels(e), 2000);
    if (!folder) continue;
    Channel* c = Channel_Next(folder);
    // The count bounds the walk to the folder's own descendants. A nested folder is skipped but
    // still uses up one of the count.
    for (int32_t n = 0; c && n < folder->descendantCount; ++n, c = Channel_Next(c)) {
      if (c->valueKind == ChannelFolder) continue;
      double value[4] = {};
      Channel_Evaluate(c, time, c->valueKind == ChannelThree ? ValueTypeThree : ValueTypeDouble, value);
      if (c->id == 2010 || c->id == 2070) ChannelChange_Effector(e, c);
    }
  }
}

void Scene_EvaluateListAtTime(const ElementStack& list, const ChannelTiming* time) {
  EvaluateList(list, time, [](Element*) { return true; });
}

void Scene_EvaluateVisibleAtTime(const ElementStack& list, const ChannelTiming* time) {
  // flagB of the time switches the filter off; a null time leaves it on.
  const bool all = time && time->flagB != 0;
  EvaluateList(list, time, [all](Element* e) { return all || EvaluatedWhenFiltered(e); });
}

// Refreshes each group of a model file. The active flag comes from the version without a time, so
// the sequence step plays no part. Time mode 1 skips the plug-in and layout steps; in other modes
// the plug-in instance gets its time before its channels are loaded.
void ModelFile_RefreshGroupsAtTime(Element* modelFile, int32_t timeMode, double time, double tolerance) {
  ElementStack groups;
  for (Element* g = ModelFile_FirstGroup(modelFile, groups); g; g = TreeWalk_Next(groups)) {
    Element_UpdateActive(g);
    Element_SetChannelTiming(g, timeMode);
    if (timeMode != 1) {
      if (PlugInInstance* instance = Element_GetPlugInInstance(g))
        if (PluginHostServices* host = PluginHost::Get()) {
          host->PlugInSetTime(instance, 5, 0, 0);
          host->PlugInLoadChannels(instance);
        }
      if (GroupsServices* groupServices = Groups::Get()) groupServices->Layout_MarkRow(g, 3);
    }
    ReloadBones(g);
    Element_RefreshGeometry(g);
    Element_SnapToKey(g, time, tolerance);
    Element_Update(g);
  }
}
