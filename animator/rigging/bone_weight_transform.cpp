#include "animator/rigging/bone_weight_transform.h"

#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "renderer/DeformMgr/source/DeformSkin.h"

namespace {

// Records that are stale name bones or weights that may be gone: the blend
// runs only on records made since the last change of the skin.
SkinData* UsableSkin(Element* element) {
  SkinData* skin = element ? Element_GetSkin(element) : nullptr;
  return skin && !(skin->state & (kSkinRecordsStale | kSkinWeightMapsStale)) ? skin : nullptr;
}

// Table 1 holds the bones with weight lists, table 2 the bones weighing by
// their envelopes.
void Blend(Element* element, int table, std::int32_t vertex, double point[3], double normal[3]) {
  SkinData* skin = UsableSkin(element);
  if (!skin) return;
  if (table == 1 && !skin->fastBones.empty())
    DeformSkinVertexFast(skin->fastBones.data(), std::int32_t(skin->fastBones.size()), vertex, point, normal);
  else if (table == 2 && !skin->slowBones.empty())
    DeformSkinVertexSlow(skin->slowBones.data(), std::int32_t(skin->slowBones.size()), vertex, point, normal);
}

class BoneWeightSkins final : public SkinServices {
 public:
  bool Skin_HasBoneTable(Element* element, int table) override {
    const SkinData* skin = UsableSkin(element);
    if (!skin) return false;
    return table == 1 ? !skin->fastBones.empty() : table == 2 && !skin->slowBones.empty();
  }
  // The records are made again for the bones where they stand now (the
  // weights only when stale); a pass that does not start at vertex 0 must
  // not take the last pass's place in the weight lists.
  void Skin_Prepare(Element* element) override {
    SkinData* skin = element ? Element_GetSkin(element) : nullptr;
    if (!skin) return;
    if (SkinRecordServices* records = SkinRecords::Get()) records->Skin_UpdateRecords(skin, SkinPose::kNow);
    if (UsableSkin(element))
      for (FastSkinBone& bone : skin->fastBones) bone.cursor = 0;
  }
  void BoneWeightTransform(Element* element, int table, std::int32_t vertex, double point[3]) override {
    Blend(element, table, vertex, point, nullptr);
  }
  void BoneWeightTransformNormals(Element* element, int table, std::int32_t vertex, double point[3],
                                  double normal[3]) override {
    Blend(element, table, vertex, point, normal);
  }
};

}  // namespace

SkinServices& BoneWeightSkinServices() {
  static BoneWeightSkins skins;
  return skins;
}
