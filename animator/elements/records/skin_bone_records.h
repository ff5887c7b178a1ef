#pragma once
// The bones that deform a skinned group, and the skin blend's records made
// from them: what a group's skin data holds before it is drawn, written or
// handed to the renderer.
#include <vector>

struct Element;
struct SkinBinding;
struct SkinData;

struct SkinInfluence {
  Element* bone = nullptr;
  SkinBinding* binding = nullptr;  // the bone's binding of the group
};

// The bone's set rule for the element; a bone that lists no sets admits
// every element, whatever its rule.
bool BoneAdmits(const Element* bone, const Element* element);

// Bones (effectors of subtype 4) that deform (option bit 0), whose set rule
// admits the group and that hold a binding of it, in the effector list's
// order.
std::vector<SkinInfluence> SkinCollectDeformingInfluences(const Element* group);

// Brings the skin's records up to date: weights again from the bones'
// envelopes over the group's points when they are stale (stored in the
// bindings), then one envelope record and one weight-list record per
// deforming bone, with the bones' current matrices.
void SkinUpdateRecords(SkinData* skin);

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

class SkinRecordServices;
// SkinUpdateRecords for the display meshes' skins.
SkinRecordServices& SkinBoneRecordServices();
