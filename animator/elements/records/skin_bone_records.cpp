/*
 * Collects the bones bound to a group, turns each bone and its binding into the records the skin
 * blend reads, and binds or unbinds bones. A bind adds bindings and skin data, takes the bind pose
 * and invalidates the skin; a later SkinUpdate makes stale weights and then rebuilds the records
 * from the bindings. The bindings carry the state between those steps: matrices[0] is the bone's
 * rest matrix, matrices[1] the group's, and `active` says that weights have been stored. The lists
 * that share an index, such as influences and weight lists, must keep the same order.
 */
#include "animator/elements/records/skin_bone_records.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "animator/channels/channel_reads.h"
#include "animator/deformers/element_deformation.h"
#include "animator/deformers/skin_weights.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/rigging/skin_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/shell_services.h"
#include "animator/scene/skin_preferences.h"
#include "animator/scene/undo_part_records.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {

constexpr std::int16_t kBoneSubtype = 4;
constexpr std::uint32_t kBoneDeforms = 1u << 0;
constexpr std::uint32_t kBoneFalloffOn = 1u << 1;
constexpr std::uint32_t kBoneStrengthByLength = 1u << 2;
// Set on the group's existing bindings while a bind runs and cleared before it ends, so
// SkinTakeBindPose can tell them from the bindings just added.
constexpr std::uint32_t kBindingMarked = 1u << 0;
constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kAlertNotAGroup = 141;
constexpr std::int16_t kAlertGroupAboveBone = 142;

// A matrix with no normal matrix gives a default-constructed one, so callers need no failure path.
Atlas::Matrix4 NormalOf(const Atlas::Matrix4& m) {
  Atlas::Matrix4 n;
  if (!Atlas::MatrixNormalMatrix(m, n)) n = Atlas::Matrix4();
  return n;
}

// The kind and subtype are tested before the cast, and null gives null, so this serves both as the
// bone test and as the cast.
EffectorElement* AsBone(Element* e) {
  return e && e->kind == kKindEffector && e->kindData.subtype == kBoneSubtype ? static_cast<EffectorElement*>(e)
                                                                               : nullptr;
}

// The bone's weight map for the group, when it keeps one that holds data.
SkinUserMap WeightMapOf(const Element* bone, const Element* group) {
  // The result is a pointer and a length into the entry's own data; an entry without data counts
  // the same as no entry.
  const GroupMapEntry* map = EffectorMapForGroup(bone, group);
  if (!map || map->data.empty()) return {};
  return {map->data.data(), map->data.size()};
}

}  // namespace

// The rest matrix undoes the bone's frame at the bind and the present frame is then applied, so a
// bone that has not moved changes nothing. A bone bound at x = 5 has a rest translation of -5; now
// at x = 8, it gives a move of +3.
void SkinInfluence::CurrentMatrices(Atlas::Matrix4* points, Atlas::Matrix4* normals, SkinPose pose) const {
  // An element that is no bone stands still.
  Atlas::Matrix4 now;
  if (AsBone(bone)) {
    if (pose == SkinPose::kBlurSample)
      Element_GetBlurPivotFrame(bone, &now);
    else
      Element_GetPivotFrame(bone, &now);
  }
  const Atlas::Matrix4& rest = binding->matrices[0];
  Atlas::MatrixMultiply(rest, now, *points);
  Atlas::MatrixMultiply(NormalOf(rest), NormalOf(now), *normals);
}

// The bone is cast without a test, so it must be one; the collectors below yield only bones.
// `pose` affects only the two matrices CurrentMatrices fills: the envelope is the same in either
// pose.
SlowSkinBone SkinInfluence::Prepare(const SkinData& skin, SkinPose pose) const {
  const auto* effector = static_cast<const EffectorElement*>(bone);
  Channel* channels = bone->channels;
  SlowSkinBone b;
  b.length = ChannelList_DoubleAt(channels, 2010, 0);
  b.strength = ChannelList_DoubleAt(channels, 2020, 0);
  const double inner = ChannelList_DoubleAt(channels, 2040, 0);
  const double outer = ChannelList_DoubleAt(channels, 2050, 0);
  // The radii are kept squared and the range is the difference of the squares: an inner radius of
  // 2 and an outer of 5 give 4, 25 and 21, not 3 squared.
  b.innerLimit = inner * inner;
  b.outerLimit = outer * outer;
  b.falloffRange = b.outerLimit - b.innerLimit;
  const std::uint32_t flags = effector->kindData.optionWord;
  b.boneFlags = (flags & kBoneFalloffOn ? kSlowBoneUseFalloff : 0) |
                (flags & kBoneStrengthByLength ? kSlowBoneWeightByLength : 0);
  b.falloffType = effector->falloffShape;
  b.distancePower = skin.falloff;
  b.maxInfluences = skin.maxInfluences;
  // A threshold that is switched off becomes 0 here, whatever number the skin still holds.
  b.threshold = skin.thresholdOn ? skin.threshold : 0;
  b.userMap = WeightMapOf(bone, skin.owner);
  b.meshMatrix = binding->matrices[1];
  b.meshNormalMatrix = NormalOf(b.meshMatrix);
  // This is the rest matrix alone, without the bone's present move, unlike boneMatrix below.
  b.strengthMatrix = binding->matrices[0];
  CurrentMatrices(&b.boneMatrix, &b.boneNormalMatrix, pose);
  return b;
}

namespace {

// Every binding of the group, whatever its bone's switches.
template <class Visit>
void ForEachBindingOf(const Element* group, Visit visit) {
  // The binding pointers are gathered before the first visit, so a visit may change a binding but
  // must not remove one.
  std::vector<SkinInfluence> influences;
  CollectInfluencesOfElement(group, influences);
  for (const SkinInfluence& in : influences) visit(static_cast<EffectorElement*>(in.bone), *in.binding);
}

// Climbs from `other` to the root; an element counts as at or above itself.
bool AtOrAbove(const Element* element, Element* other) {
  for (Element* e = other; e; e = Element_GetParent(e))
    if (e == element) return true;
  return false;
}

void ShowAlert(std::int16_t item) {
  if (ShellServices* shell = Shell::Get()) shell->ShowAlert(kAlertList, item);
}

// The binding becomes active even when its list is empty, so a deforming bone that reaches no
// point still gets a weight-list record in SkinUpdate.
void StoreWeights(SkinBinding* binding, const std::vector<SkinWeightEntry>& list) {
  binding->active = 1;
  binding->weights.clear();
  binding->weights.reserve(list.size());
  for (const SkinWeightEntry& e : list) binding->weights.push_back({e.vertex, 0, e.weight});
}

// The points the weights are made for: the group's display mesh's, as the
// blend takes them.
const VertexList* SkinPoints(Element* group) {
  // The element's own vertex list wins over the display mesh's. Null means there is nothing to
  // weigh yet, which SkinUpdate takes as a reason to keep the weights stale.
  if (group->kindData.vertexList) return group->kindData.vertexList;
  GroupElement* g = Group_Record(group);
  GroupsServices* groups = Groups::Get();
  return g && g->mesh && groups ? groups->MeshGetVertices(g->mesh) : nullptr;
}

}  // namespace

bool BoneAdmits(const Element* bone, const Element* element) {
  return !EffectorHasSets(bone) || EffectorAffects(bone, element);
}

bool CollectBones(std::vector<Element*>& out) {
  out.clear();
  ElementStack walk;
  // The top index is itself a valid entry, hence the `<=` in the loop.
  if (Hierarchy_Contains(walk, nullptr))
    for (std::int32_t i = 0; i <= IntStack_TopIndex(walk); ++i)
      if (Element* e = IntStack_At(walk, i); AsBone(e)) out.push_back(e);
  // A bone the walk does not reach (no walk, or a parent that does not list
  // it as a child) still counts, in the effector list's order.
  const std::unordered_set<Element*> walked(out.begin(), out.end());
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
    if (AsBone(e) && !walked.contains(e)) out.push_back(e);
  return !out.empty();
}

// A bone appears once here however many bindings it has, whereas CollectInfluencesOfElement gives
// one entry for each binding.
bool CollectBonesOfElement(const Element* element, std::vector<Element*>& out) {
  out.clear();
  if (element)
    for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
      if (AsBone(e) && EffectorFindSkinBinding(e, element)) out.push_back(e);
  return !out.empty();
}

// Each influence points at a binding inside its bone's own list, so the result must not be kept
// across a change to that list.
bool CollectInfluencesOfElement(const Element* element, std::vector<SkinInfluence>& out) {
  out.clear();
  std::vector<Element*> bones;
  if (element && CollectBones(bones))
    for (Element* bone : bones)
      for (SkinBinding& b : static_cast<EffectorElement*>(bone)->skinBindings)
        if (b.bound == element) out.push_back({bone, &b});
  return !out.empty();
}

// Erasing keeps the order of the rest, so two calls with nothing changed between them give the
// same indexes.
bool CollectDeformingInfluences(const Element* element, std::vector<SkinInfluence>& out) {
  CollectInfluencesOfElement(element, out);
  std::erase_if(out, [element](const SkinInfluence& in) {
    return !(in.bone->kindData.optionWord & kBoneDeforms) || !BoneAdmits(in.bone, element);
  });
  return !out.empty();
}

bool CollectActiveInfluences(const Element* element, std::vector<SkinInfluence>& out) {
  CollectDeformingInfluences(element, out);
  std::erase_if(out, [](const SkinInfluence& in) { return !in.binding->active; });
  return !out.empty();
}

bool ElementHasBoneInfluence(const Element* element) {
  std::vector<Element*> bones;
  return CollectBonesOfElement(element, bones);
}

// Returns with the old weights untouched when there are no points or no deforming influences.
void SkinComputeWeights(SkinData* skin) {
  if (!skin || !skin->owner) return;
  std::vector<SkinInfluence> influences;
  const VertexList* points = SkinPoints(skin->owner);
  if (!CollectDeformingInfluences(skin->owner, influences) || !points) return;
  // The weights are made in the bind pose: the bones' moves do not count.
  std::vector<SlowSkinBone> bones;
  bones.reserve(influences.size());
  for (const SkinInfluence& in : influences) bones.push_back(in.Prepare(*skin, SkinPose::kNow));
  const auto lists = SkinEnvelopeWeights(bones, *points);
  // Relies on lists[i] belonging to influences[i]: the envelope records were pushed in that same
  // order.
  for (std::size_t i = 0; i < influences.size(); ++i) StoreWeights(influences[i].binding, lists[i]);
}

// Works in two stages: it makes stale weights where it can, then rebuilds both record sets from
// the bindings. The records are rebuilt even when the weights were fresh, because the bones may
// have moved.
void SkinUpdate(SkinData* skin, SkinPose pose) {
  if (!skin || !skin->owner) return;
  // Without points the weights stay stale, to be made once the mesh is in.
  std::uint32_t stillStale = 0;
  if (skin->state & kSkinWeightsStale) {
    if (SkinPoints(skin->owner))
      SkinComputeWeights(skin);
    else
      stillStale = kSkinWeightsStale;
  }
  // Collected after the weights are made, because storing weights is what turns a new binding
  // active; collected earlier, it would miss its first fast record.
  std::vector<SkinInfluence> deforming, active;
  CollectDeformingInfluences(skin->owner, deforming);
  CollectActiveInfluences(skin->owner, active);

  // These two lists and the slow records share one index per deforming influence.
  skin->deformingInfluences.clear();
  skin->deformingBones.clear();
  std::vector<SlowSkinBone> slow;
  slow.reserve(deforming.size());
  for (const SkinInfluence& in : deforming) {
    skin->deformingInfluences.push_back(in.binding);
    skin->deformingBones.push_back(in.bone);
    slow.push_back(in.Prepare(*skin, pose));
  }

  skin->activeInfluences.clear();
  // Each fast record keeps a bare pointer into these lists, so they must stay untouched for as
  // long as fastBones is in use.
  skin->weightLists.assign(active.size(), {});
  std::vector<FastSkinBone> fast(active.size());
  for (std::size_t i = 0; i < active.size(); ++i) {
    SkinBinding* binding = active[i].binding;
    skin->activeInfluences.push_back(binding);
    for (const SkinBinding::Weight& w : binding->weights) skin->weightLists[i].push_back({w.index, w.weight});
    FastSkinBone& f = fast[i];
    // Taken only after the list is filled, since a push_back may move its storage.
    f.weightList = skin->weightLists[i].data();
    f.entryCount = std::int32_t(skin->weightLists[i].size());
    f.userMap = WeightMapOf(active[i].bone, skin->owner);
    f.meshMatrix = binding->matrices[1];
    f.meshNormalMatrix = NormalOf(f.meshMatrix);
    active[i].CurrentMatrices(&f.boneMatrix, &f.boneNormalMatrix, pose);
  }
  skin->slowBones = std::move(slow);
  skin->fastBones = std::move(fast);
  // Assigned rather than masked: every state bit is cleared except staleness that could not be
  // dealt with for want of points.
  skin->state = stillStale;
}

// Marked bindings are passed over, so bones bound earlier keep the pose they were bound in while
// new ones take the present one.
void SkinTakeBindPose(SkinData* skin) {
  if (!skin || !skin->owner) return;
  ForEachBindingOf(skin->owner, [&](EffectorElement* bone, SkinBinding& b) {
    if (b.flags & kBindingMarked) return;
    // The skin's stored matrix is used, not the group's world matrix now, so a bone added later
    // shares the group rest matrix of the first bind.
    b.matrices[1] = skin->bind;
    Atlas::Matrix4 now;
    Element_GetPivotFrame(bone, &now);
    // A frame that cannot be inverted, such as one scaled to zero, leaves a default matrix in
    // place of a half-made result.
    if (!Atlas::MatrixInvert(now, b.matrices[0])) b.matrices[0] = Atlas::Matrix4();
  });
}

namespace {

// All tests come before the first change, so a refusal leaves the scene as it was. The result is
// also true when every bone was already bound and the group has its skin; the geometry is rebuilt
// then too.
bool BindBones(Element* group, const std::vector<Element*>& bones, bool recordUndo) {
  if (!group || group->kind != kKindGroup) {
    ShowAlert(kAlertNotAGroup);
    return false;
  }
  std::vector<Element*> found;
  // Drops elements that are no bones and repeats, keeping the order of first appearance.
  for (Element* e : bones)
    if (AsBone(e) && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
  if (found.empty()) return false;
  // A group at or above a bone, or below one, would move with the skin
  // twice over.
  for (Element* bone : found)
    if (AtOrAbove(group, bone) || AtOrAbove(bone, group)) {
      ShowAlert(kAlertGroupAboveBone);
      return false;
    }
  // The bones bound already keep their rest matrices.
  ForEachBindingOf(group, [](EffectorElement*, SkinBinding& b) { b.flags |= kBindingMarked; });
  {
    // The step lives only to the end of this block, so it closes before the bind pose is taken and
    // the geometry rebuilt.
    std::optional<SceneUndoStep> step;
    if (recordUndo) step.emplace();
    bool first = true;
    for (Element* bone : found) {
      if (EffectorFindSkinBinding(bone, group)) continue;
      if (recordUndo) {
        // Recorded before the binding is added, so that the record holds the state to go back to.
        // The group is recorded once, with the first bone that really gets a binding.
        Undo_RecordSkin(bone);
        if (first) Undo_RecordSkin(group);
      }
      first = false;
      EffectorAddSkinBinding(bone, group);
      // Reached only after a binding was added, so a bind that adds none makes no skin data
      // either. The owner is set at once because the skin functions here do nothing without it.
      if (!Element_GetSkin(group)) {
        auto* skin = new SkinData;
        skin->owner = group;
        SkinData_TakePreferences(skin);
        Element_GetWorldMatrix(group, &skin->bind);
        Element_SetSkin(group, skin);
        Element_PostChange(16, group, 0x7ffff0ffu);
        Element_PostChange(17, ChangeNumber(2), 0x4fffff0u);
        Element_PostChange(26, ChangeNumber(2), 0x4fffff0u);
      }
    }
  }
  // Still null when no binding was added and the group had no skin; the bind then answers false.
  SkinData* skin = Element_GetSkin(group);
  if (skin) {
    SkinTakeBindPose(skin);
    SkinData_Invalidate(skin);
  }
  // Comes before the failure return: a mark left behind would keep its binding out of the next
  // bind pose.
  ForEachBindingOf(group, [](EffectorElement*, SkinBinding& b) { b.flags &= ~kBindingMarked; });
  if (!skin) return false;
  Group_RebuildDerivedGeometry(group);
  Element_PostChange(9, nullptr, 0x7ffff000u);
  Element_PostChange(1, nullptr, 0x7fffff00u);
  Element_PostChange(18, ChangeNumber(418), 0x7ffff0ffu);
  return true;
}

}  // namespace

bool SkinBindBones(Element* group, const std::vector<Element*>& bones) { return BindBones(group, bones, true); }

bool SkinBindBonesUnrecorded(Element* group, const std::vector<Element*>& bones) {
  return BindBones(group, bones, false);
}

// A mode other than 1 or 2 gives an empty list, which a bind turns down without an alert.
std::vector<Element*> SkinBonesOfSelection(int mode) {
  std::vector<Element*> selected;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) selected.push_back(n->element);
  std::vector<Element*> out;
  const auto add = [&out](Element* e) {
    if (AsBone(e) && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  };
  if (mode == 1) {
    for (Element* e : selected) add(e);
    return out;
  }
  if (mode != 2) return out;
  std::vector<Element*> tops;
  for (Element* e : selected) {
    Element* top = nullptr;
    // The climb goes on past elements that are no bones: with bone A above a plain element above a
    // selected bone B, the top is A.
    for (Element* up = e; up; up = Element_GetParent(up))
      if (AsBone(up)) top = up;
    if (top && std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
  }
  for (Element* top : tops) {
    // The top is added before the walk, so it comes first; `add` drops it if the walk meets it
    // again.
    add(top);
    ElementStack stack;
    for (Element* e = HierarchyWalkAll_Begin(top, stack); e; e = HierarchyWalkAll_Next(stack)) add(e);
  }
  return out;
}

bool SkinBindBones(Element* element, int mode) {
  // The group is judged before the bones are looked for.
  if (!element || element->kind != kKindGroup) {
    ShowAlert(kAlertNotAGroup);
    return false;
  }
  return SkinBindBones(element, SkinBonesOfSelection(mode));
}

// A missing binding is found out before anything is recorded, so a false answer adds nothing to
// the undo step.
bool SkinUnbindBone(Element* bone, Element* group) {
  if (!EffectorFindSkinBinding(bone, group)) return false;
  Undo_RecordSkin(bone);
  return EffectorRemoveSkinBinding(bone, group);
}

void SkinRemoveSkinData(Element* group) {
  SkinData* skin = Element_GetSkin(group);
  if (!skin) return;
  Undo_RecordSkin(group);
  // Detached before the delete, so the group never points at freed skin data.
  Element_SetSkin(group, nullptr);
  delete skin;
}

// The order matters: every skin is invalidated first, then the hierarchy is evaluated, and only
// then is the geometry rebuilt. Rebuilding earlier could use the old weights or bone frames.
void BoneChanged(Element* bone) {
  EffectorElement* b = AsBone(bone);
  if (!b) return;
  std::vector<Element*> groups;
  for (const SkinBinding& binding : b->skinBindings)
    if (binding.bound) groups.push_back(binding.bound);
  for (Element* group : groups)
    if (SkinData* skin = Element_GetSkin(group)) SkinData_Invalidate(skin);
  ReevaluateElementHierarchy(bone);
  for (Element* group : groups) Group_RebuildDerivedGeometry(group);
}

void SkinRemoveFromSelection() {
  // The skinned elements are gathered before anything changes, and the undo step opens only if
  // there are any, so an unskinned selection leaves no empty step.
  std::vector<Element*> skinned;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (Element_GetSkin(n->element)) skinned.push_back(n->element);
  if (skinned.empty()) return;
  SceneUndoStep step;
  // A bone met again is recorded once, with every binding it had.
  std::vector<Element*> recorded;
  std::vector<Element*> bones;
  for (Element* element : skinned) {
    CollectBonesOfElement(element, bones);
    for (Element* e : bones) {
      if (std::find(recorded.begin(), recorded.end(), e) == recorded.end()) {
        Undo_RecordSkin(e);
        recorded.push_back(e);
      }
      // The bindings go before the skin data, and both before the geometry is rebuilt, so the
      // rebuild sees the element without its skin.
      EffectorRemoveSkinBinding(e, element);
    }
    SkinRemoveSkinData(element);
    Element_Update(element);
    Group_RebuildDerivedGeometry(element);
    Element_UpdateMatrices(element);
    Element_PostChange(9, nullptr, 0x7ffff000u);
    Element_PostChange(1, nullptr, 0x7fffff00u);
    Element_PostChange(18, ChangeNumber(418), 0x7ffff0ffu);
    Element_PostChange(17, ChangeNumber(2), 0x4fffff0u);
    Element_PostChange(16, element, 0x7ffff0ffu);
    Element_PostChange(26, ChangeNumber(2), 0x4fffff0u);
  }
}

SkinRecordServices& SkinBoneRecordServices() {
  struct Records final : SkinRecordServices {
    void Skin_UpdateRecords(SkinData* skin, SkinPose pose) override { SkinUpdate(skin, pose); }
  };
  // One object serves every call and holds no state, so the reference stays good while the program
  // runs.
  static Records records;
  return records;
}
