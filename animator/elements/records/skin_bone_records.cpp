#include "animator/elements/records/skin_bone_records.h"

#include "animator/channels/channel_reads.h"
#include "animator/deformers/skin_weights.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/rigging/skin_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {

constexpr std::int16_t kBoneSubtype = 4;
constexpr std::uint32_t kBoneDeforms = 1u << 0;
constexpr std::uint32_t kBoneFalloffOn = 1u << 1;
constexpr std::uint32_t kBoneStrengthByLength = 1u << 2;

Atlas::Matrix4 NormalOf(const Atlas::Matrix4& m) {
  Atlas::Matrix4 n;
  if (!Atlas::MatrixNormalMatrix(m, n)) n = Atlas::Matrix4();
  return n;
}

// The bone's move since the bind: its rest matrix (the inverse of its matrix
// then) times its matrix now, for points and for normals.
void CurrentMatrices(const SkinInfluence& in, Atlas::Matrix4* points, Atlas::Matrix4* normals) {
  Atlas::Matrix4 now;
  Element_GetPivotFrame(in.bone, &now);
  const Atlas::Matrix4& rest = in.binding->matrices[0];
  Atlas::MatrixMultiply(rest, now, *points);
  Atlas::MatrixMultiply(NormalOf(rest), NormalOf(now), *normals);
}

// The bone's envelope at time zero, in the group's bind space.
SlowSkinBone EnvelopeBone(const SkinData& skin, const SkinInfluence& in) {
  const auto* bone = static_cast<const EffectorElement*>(in.bone);
  Channel* channels = in.bone->channels;
  SlowSkinBone b;
  b.length = ChannelList_DoubleAt(channels, 2010, 0);
  b.strength = ChannelList_DoubleAt(channels, 2020, 0);
  const double inner = ChannelList_DoubleAt(channels, 2040, 0);
  const double outer = ChannelList_DoubleAt(channels, 2050, 0);
  b.innerLimit = inner * inner;
  b.outerLimit = outer * outer;
  b.falloffRange = b.outerLimit - b.innerLimit;
  const std::uint32_t flags = bone->kindData.optionWord;
  b.boneFlags = (flags & kBoneFalloffOn ? kSlowBoneUseFalloff : 0) |
                (flags & kBoneStrengthByLength ? kSlowBoneWeightByLength : 0);
  b.falloffType = bone->falloffShape;
  b.distancePower = skin.falloff;
  b.maxInfluences = skin.maxInfluences;
  b.threshold = skin.thresholdOn ? skin.threshold : 0;
  b.meshMatrix = in.binding->matrices[1];
  b.meshNormalMatrix = NormalOf(b.meshMatrix);
  b.strengthMatrix = in.binding->matrices[0];
  CurrentMatrices(in, &b.boneMatrix, &b.boneNormalMatrix);
  return b;
}

void StoreWeights(SkinBinding* binding, const std::vector<SkinWeightEntry>& list) {
  binding->weights.clear();
  binding->weights.reserve(list.size());
  for (const SkinWeightEntry& e : list) binding->weights.push_back({e.vertex, 0, e.weight});
}

}  // namespace

bool BoneAdmits(const Element* bone, const Element* element) {
  return !EffectorHasSets(bone) || EffectorAffects(bone, element);
}

std::vector<SkinInfluence> SkinCollectDeformingInfluences(const Element* group) {
  std::vector<SkinInfluence> out;
  if (!group) return out;
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e)) {
    auto* bone = static_cast<EffectorElement*>(e);
    if (bone->kindData.subtype != kBoneSubtype || !(bone->kindData.optionWord & kBoneDeforms)) continue;
    if (!BoneAdmits(bone, group)) continue;
    for (SkinBinding& b : bone->skinBindings)
      if (b.bound == group) out.push_back({bone, &b});
  }
  return out;
}

void SkinUpdateRecords(SkinData* skin) {
  if (!skin || !skin->owner) return;
  const std::vector<SkinInfluence> influences = SkinCollectDeformingInfluences(skin->owner);
  std::vector<SlowSkinBone> slow;
  slow.reserve(influences.size());
  for (const SkinInfluence& in : influences) slow.push_back(EnvelopeBone(*skin, in));

  if ((skin->state & kSkinWeightsStale) && skin->owner->kindData.vertexList) {
    std::vector<SlowSkinBone> scratch = slow;
    const auto lists = SkinEnvelopeWeights(scratch, *skin->owner->kindData.vertexList);
    for (std::size_t i = 0; i < influences.size(); ++i) StoreWeights(influences[i].binding, lists[i]);
  }

  skin->deformingInfluences.clear();
  skin->activeInfluences.clear();
  skin->weightLists.assign(influences.size(), {});
  std::vector<FastSkinBone> fast(influences.size());
  for (std::size_t i = 0; i < influences.size(); ++i) {
    SkinBinding* binding = influences[i].binding;
    skin->deformingInfluences.push_back(binding);
    skin->activeInfluences.push_back(binding);
    for (const SkinBinding::Weight& w : binding->weights) skin->weightLists[i].push_back({w.index, w.weight});
    FastSkinBone& f = fast[i];
    f.weightList = skin->weightLists[i].data();
    f.entryCount = std::int32_t(skin->weightLists[i].size());
    f.meshMatrix = slow[i].meshMatrix;
    f.meshNormalMatrix = slow[i].meshNormalMatrix;
    f.boneMatrix = slow[i].boneMatrix;
    f.boneNormalMatrix = slow[i].boneNormalMatrix;
  }
  skin->slowBones = std::move(slow);
  skin->fastBones = std::move(fast);
  skin->state = 0;
}

SkinRecordServices& SkinBoneRecordServices() {
  struct Records final : SkinRecordServices {
    void Skin_UpdateRecords(SkinData* skin) override { SkinUpdateRecords(skin); }
  };
  static Records records;
  return records;
}
