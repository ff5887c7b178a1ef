#include "animator/interchange/shockwave/shockwave_skin_bones.h"

#include <algorithm>

#include "animator/channels/channel_reads.h"
#include "animator/interchange/shockwave/shockwave_element_conversion.h"
#include "animator/interchange/shockwave/shockwave_engine_exception.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/interchange/u3d/u3d_author.h"
#include "animator/interchange/u3d/u3d_writer.h"
#include "animator/rigging/skin_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"

namespace {

constexpr std::int32_t kBoneLength = 2010;
std::int32_t ParentIndex(const std::vector<ShockWaveSkinBone>& bones, const Element* bone) {
  for (const Element* e = Element_GetParent(bone); e; e = Element_GetParent(e))
    for (std::size_t i = 0; i < bones.size(); ++i)
      if (bones[i].element == e) return std::int32_t(i);
  return -1;
}

}  // namespace

std::vector<ShockWaveSkinBone> ShockWaveSkinBones(const Element* group) {
  std::vector<ShockWaveSkinBone> out;
  SkinData* skin = Element_GetSkin(group);
  if (!skin || !skin->owner) return out;
  if (SkinServices* skins = Skins::Get()) skins->Skin_Prepare(skin->owner);
  DeformersServices* deformers = Deformers::Get();
  if (!deformers) return out;
  const std::vector<Element*> elements = deformers->Skin_CollectBones(skin);
  // The records are made per deforming bone in that order; records that
  // do not match the list (a skin whose records could not be made) give
  // no bones rather than bones with another bone's weights.
  if (skin->fastBones.size() != elements.size() || skin->deformingInfluences.size() != elements.size() ||
      skin->weightLists.size() != elements.size())
    return out;
  out.resize(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    ShockWaveSkinBone& b = out[i];
    b.element = elements[i];
    b.rest = skin->deformingInfluences[i]->matrices[0];
    b.current = skin->fastBones[i].boneMatrix;
    b.weights = skin->weightLists[i];
    b.strength = skin->fastBones[i].userMap;
  }
  return out;
}

std::vector<std::string> ShockWaveBoneNames(ShockWaveNaming& naming, const Element* group,
                                            const std::vector<ShockWaveSkinBone>& bones) {
  std::vector<std::string> names;
  names.reserve(bones.size());
  for (const ShockWaveSkinBone& bone : bones) names.push_back(naming.BoneName(group, bone.element));
  return U3D::UniqueFileNames(names);
}

std::unique_ptr<U3D::AuthorBones> ShockWaveMakeBones(ShockWaveSceneBuilder& builder, const Element* group,
                                                     const std::vector<ShockWaveSkinBone>& bones) {
  auto made = builder.MakeBones(std::uint32_t(bones.size()));
  const std::vector<std::string> names = ShockWaveBoneNames(builder.naming, group, bones);
  for (std::size_t i = 0; i < bones.size(); ++i) {
    U3D::Bone bone;
    bone.name = names[i];
    bone.parent = ParentIndex(bones, bones[i].element);
    bone.length = float(ChannelList_DoubleAt(bones[i].element->channels, kBoneLength, 0));
    ShockWaveRotation(bones[i].rest, bone.rotation);
    ShockWaveCheck(made->SetBone(std::uint32_t(i), bone));
  }
  return made;
}

void ShockWaveSetBoneWeights(const std::vector<ShockWaveSkinBone>& bones, U3D::AuthorMesh& mesh) {
  std::vector<std::size_t> cursor(bones.size(), 0);
  std::vector<std::uint32_t> touching;
  std::vector<double> weights;  // doubles: a weight of 1e100 does not fit a float
  const std::uint32_t positions = mesh.Description().positions;
  for (std::uint32_t v = 0; v < positions; ++v) {
    touching.clear();
    weights.clear();
    double sum = 0;
    for (std::size_t b = 0; b < bones.size(); ++b) {
      const std::vector<SkinWeightEntry>& list = bones[b].weights;
      // Entries out of rising order are passed over, as the blend does.
      while (cursor[b] < list.size() && list[cursor[b]].vertex < std::int32_t(v)) ++cursor[b];
      if (cursor[b] >= list.size() || list[cursor[b]].vertex != std::int32_t(v)) continue;
      // As the blend weighs it: the strength byte, and no weight past the
      // largest a bone may take.
      const double w = std::min(list[cursor[b]].weight * SkinUserMapFactor(bones[b].strength, std::int32_t(v)),
                                kSkinMaximumWeight);
      ++cursor[b];
      if (!(w > 0)) continue;
      touching.push_back(std::uint32_t(b));
      weights.push_back(w);
      sum += w;
    }
    if (touching.empty() || !(sum > 0)) continue;
    std::vector<U3D::Influence> influences(touching.size());
    for (std::size_t k = 0; k < touching.size(); ++k) influences[k] = {touching[k], float(weights[k] / sum)};
    ShockWaveCheck(mesh.SetWeights(v, influences));
  }
}
