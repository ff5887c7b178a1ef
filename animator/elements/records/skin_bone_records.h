#pragma once
// The bones that deform a skinned group, and the skin blend's records made
// from them: what a group's skin data holds before it is drawn, written or
// handed to the renderer.
#include <vector>

#include "animator/scene/skin_record_services.h"
#include "base/math/matrix4.h"
#include "renderer/DeformMgr/source/DeformSkin.h"

struct Element;
struct SkinBinding;
struct SkinData;

// One bone acting on one group: the bone and its binding of the group.
struct SkinInfluence {
  Element* bone = nullptr;
  SkinBinding* binding = nullptr;

  // The bone's envelope at time zero in the group's bind space (length,
  // strength, radii, falloff curve and switches from the bone), the skin's
  // settings and the bone's move since the bind in `pose`: the record the
  // blend weighs and moves the points by.
  SlowSkinBone Prepare(const SkinData& skin, SkinPose pose) const;
  // The bone's move since the bind: its rest matrix times its matrix in
  // `pose`, for points and for normals.
  void CurrentMatrices(Atlas::Matrix4* points, Atlas::Matrix4* normals, SkinPose pose) const;
};

// The bone's set rule for the element; a bone that lists no sets admits
// every element, whatever its rule.
bool BoneAdmits(const Element* bone, const Element* element);

// The collections each empty `out`, fill it and answer whether it holds any.
// Every bone (effector of subtype 4) in the scene's hierarchy order, or in
// the effector list's when that order cannot be had.
bool CollectBones(std::vector<Element*>& out);
// Every bone with a binding of the element, in the effector list's order.
bool CollectBonesOfElement(const Element* element, std::vector<Element*>& out);
// Every binding of the element, bone by bone in CollectBones order.
bool CollectInfluencesOfElement(const Element* element, std::vector<SkinInfluence>& out);
// Those of bones that deform (option bit 0) and whose set rule admits it.
bool CollectDeformingInfluences(const Element* element, std::vector<SkinInfluence>& out);
// Those of the deforming influences that are active.
bool CollectActiveInfluences(const Element* element, std::vector<SkinInfluence>& out);
bool ElementHasBoneInfluence(const Element* element);

// The weights of every deforming influence again, from the bones' envelopes
// over the group's display-mesh points, kept in the bindings; nothing
// without deforming influences or points.
void SkinComputeWeights(SkinData* skin);
// Brings the skin up to date: the weights when stale (they stay stale while
// the group has no points), then one envelope record per deforming
// influence and one weight-list record per active one, with the bones in
// `pose`.
void SkinUpdate(SkinData* skin, SkinPose pose = SkinPose::kNow);

// The bind pose into every binding of the skin's group that is not marked:
// the group's rest matrix is the skin's bind matrix, the bone's the inverse
// of its matrix now.  Marked bindings keep theirs.
void SkinTakeBindPose(SkinData* skin);

// Binds the bones to the group in one undo step: a binding for each bone
// that has none, the skin data when the group has none, and the bind pose
// for the new bindings.  False, nothing bound, with an alert when the
// element is no group or lies at or above one of the bones; false without
// one when no bones are given.
bool SkinBindBones(Element* group, const std::vector<Element*>& bones);
// The same bind recording no undo step, for an import, which is none: the
// step's close would count as an edit of the project the import made.
bool SkinBindBonesUnrecorded(Element* group, const std::vector<Element*>& bones);

// The bones a bind takes from the selection: mode 1 the selected bones, in
// selection order; mode 2, for each selected element, the highest bone at
// or above it (each once), then every bone at or below those, in walk order.
std::vector<Element*> SkinBonesOfSelection(int mode);
// SkinBindBones with the bones of the selection by that mode.
bool SkinBindBones(Element* element, int mode);

// Each inside the caller's undo step, each recording what it changes: the
// bone's binding of the group goes (false when it had none); the group's
// skin data goes.
bool SkinUnbindBone(Element* bone, Element* group);
void SkinRemoveSkinData(Element* group);
// After a change of the bone's envelope, switches or sets: the skins of the
// groups it binds weigh again, and their geometry follows.
void BoneChanged(Element* bone);

// Every bone's binding of each selected skinned element and its skin data
// go, in one undo step.
void SkinRemoveFromSelection();

// SkinUpdate for the display meshes' and the deformer streams' skins.
SkinRecordServices& SkinBoneRecordServices();
