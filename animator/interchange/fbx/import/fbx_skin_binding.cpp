#include "animator/interchange/fbx/import/fbx_skin_binding.h"

#include <algorithm>

#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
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

// The bones the group can be skinned to.
std::vector<Element*> SkinningBones(const FbxSkinToBind& skin) {
  std::vector<Element*> out;
  for (Element* e : skin.bones) {
    const bool bone = e && e->kind == kKindEffector && Element_GetSubtype(e) == kEffectorSubtypeBone;
    if (!bone || IsAtOrAbove(skin.group, e) || IsAtOrAbove(e, skin.group) || !PlacedInRange(e, false)) continue;
    if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  }
  return out;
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
    // The import is no undo step, so neither is its bind: an Undo would
    // take the skin alone off the imported scene.
    if (const std::vector<Element*> bones = SkinningBones(skin); !bones.empty())
      SkinBindBonesUnrecorded(skin.group, bones);
  }
  if (scene) scene->Scene_RestoreCurrentTime();
}
