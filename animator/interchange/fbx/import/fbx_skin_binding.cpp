#include "animator/interchange/fbx/import/fbx_skin_binding.h"

#include <algorithm>

#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/scene_evaluation_services.h"

namespace {

bool IsAtOrAbove(const Element* upper, const Element* lower) {
  for (const Element* e = lower; e; e = Element_GetParent(e))
    if (e == upper) return true;
  return false;
}

// The bones the group can be skinned to.
std::vector<Element*> SkinningBones(const FbxSkinToBind& skin) {
  std::vector<Element*> out;
  for (Element* e : skin.bones) {
    const bool bone = e && e->kind == kKindEffector && Element_GetSubtype(e) == kEffectorSubtypeBone;
    if (!bone || IsAtOrAbove(skin.group, e) || IsAtOrAbove(e, skin.group)) continue;
    if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  }
  return out;
}

}  // namespace

void FBXBindSkins(const std::vector<FbxSkinToBind>& skins) {
  std::vector<std::pair<Element*, std::vector<Element*>>> bindings;
  for (const FbxSkinToBind& skin : skins) {
    if (!skin.group || skin.group->kind != kKindGroup) continue;
    std::vector<Element*> bones = SkinningBones(skin);
    if (!bones.empty()) bindings.emplace_back(skin.group, std::move(bones));
  }
  if (bindings.empty()) return;
  // The bind takes the bones' and the group's world matrices as they stand:
  // new elements have none until the scene is evaluated.
  SceneEvaluationServices* scene = SceneEvaluation::Get();
  if (scene) scene->Scene_EvaluateAt(0, 0, false);
  // The import is no undo step, so neither is its bind: an Undo would take
  // the skin alone off the imported scene.
  for (const auto& [group, bones] : bindings) SkinBindBonesUnrecorded(group, bones);
  if (scene) scene->Scene_RestoreCurrentTime();
}
