#include "animator/interchange/fbx/import/fbx_skin_binding.h"

#include <algorithm>

#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/scene_evaluation_services.h"
#include "base/math/matrix.h"
#include "base/math/matrix4.h"

namespace {

bool IsAtOrAbove(const Element* upper, const Element* lower) {
  for (const Element* e = lower; e; e = Element_GetParent(e))
    if (e == upper) return true;
  return false;
}

// A bone or group whose place at the bind overflows would throw the bound
// points out of the scene (and the renderer refuses such a skin whole).
bool PlacedInRange(const Element* e, bool group) {
  Atlas::Matrix4 m;
  if (group)
    Element_GetWorldMatrix(e, &m);
  else
    Element_GetPivotFrame(e, &m);
  return Atlas::MatrixIsFinite(m);
}

// The places in `skin.bones` of the bones the group can be skinned to.
std::vector<std::size_t> SkinningBones(const FbxSkinToBind& skin) {
  std::vector<std::size_t> out;
  std::vector<Element*> taken;
  for (std::size_t i = 0; i < skin.bones.size(); ++i) {
    Element* e = skin.bones[i];
    const bool bone = e && e->kind == kKindEffector && Element_GetSubtype(e) == kEffectorSubtypeBone;
    if (!bone || IsAtOrAbove(skin.group, e) || IsAtOrAbove(e, skin.group) || !PlacedInRange(e, false)) continue;
    if (std::find(taken.begin(), taken.end(), e) != taken.end()) continue;
    taken.push_back(e);
    out.push_back(i);
  }
  return out;
}

SkinBinding* BindingOf(Element* bone, const Element* group) {
  for (SkinBinding& b : static_cast<EffectorElement*>(bone)->skinBindings)
    if (b.bound == group) return &b;
  return nullptr;
}

// Each bone's rest from the file's bind: the group's points leave the skin's
// bind matrix for where the file puts them with the bone at time 0, then
// enter the bone's frame of time 0.  A bone whose matrices do not invert
// keeps the rest of the pose of time 0, its points where the group puts them.
void TakeFileBind(const FbxSkinToBind& skin, const std::vector<std::size_t>& taken) {
  SkinData* data = Element_GetSkin(skin.group);
  Atlas::Matrix4 unbind;
  if (!data || !Atlas::MatrixInvert(data->bind, unbind)) return;
  for (const std::size_t i : taken) {
    SkinBinding* binding = BindingOf(skin.bones[i], skin.group);
    Atlas::Matrix4 frame, unframe, placed, rest;
    Element_GetPivotFrame(skin.bones[i], &frame);
    if (!binding || !Atlas::MatrixInvert(frame, unframe)) continue;
    Atlas::MatrixMultiply(unbind, skin.placedByFile[i], placed);
    Atlas::MatrixMultiply(placed, unframe, rest);
    // A file's bind that flattens the points or holds no numbers is no bind.
    if (Atlas::Matrix4 check; Atlas::MatrixInvert(rest, check)) binding->matrices[0] = rest;
  }
  SkinData_Invalidate(data);
  Group_RebuildDerivedGeometry(skin.group);
}

}  // namespace

void FBXBindSkins(const std::vector<FbxSkinToBind>& skins) {
  if (skins.empty()) return;
  // The bind takes the bones' and the group's world matrices as they stand:
  // new elements have none until the scene is evaluated.
  SceneEvaluationServices* scene = SceneEvaluation::Get();
  if (scene) scene->Scene_EvaluateAt(0, 0, false);
  for (const FbxSkinToBind& skin : skins) {
    if (!skin.group || skin.group->kind != kKindGroup || !PlacedInRange(skin.group, true)) continue;
    const std::vector<std::size_t> taken = SkinningBones(skin);
    std::vector<Element*> bones;
    for (const std::size_t i : taken) bones.push_back(skin.bones[i]);
    // The import is no undo step, so neither is its bind: an Undo would
    // take the skin alone off the imported scene.
    if (bones.empty() || !SkinBindBonesUnrecorded(skin.group, bones)) continue;
    if (skin.placedByFile.size() == skin.bones.size()) TakeFileBind(skin, taken);
  }
  if (scene) scene->Scene_RestoreCurrentTime();
}
