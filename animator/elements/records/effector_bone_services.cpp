// The element side of the deformers' bone services.
#include "animator/elements/records/effector_bone_services.h"

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/deformer_bone_host.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/hierarchy.h"
#include "base/math/matrix.h"

namespace {

constexpr std::uint32_t kBoneDeforms = 1u << 0;
constexpr std::uint32_t kBoneInfoFlags = 0xEu;  // falloff, strength by length, push
constexpr std::uint32_t kRestWithoutDeformation = 1u << 7;

// A channel's value now (0 without the channel).
double Now(Channel* channels, std::int32_t id) {
  // The start value is also the answer when the id has no channel.
  double v = 0;
  if (Channel* c = Channel_FindById(channels, id)) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

bool IsBone(const Element* e) {
  return e && Atlas::ObjectNodeKind(e) == kKindEffector && e->kindData.subtype == kEffectorSubtypeBone;
}

// The rest matrix of every element below the owner: each placed with its
// animated move and scale taken out (parents first, so children rest on
// resting parents), then every cache given back with only that kept.
void TakeRestMatrices(const std::vector<Element*>& below) {
  // The whole transform is saved because placing an element overwrites its scale, local matrix and
  // cached matrices.
  std::vector<TransformRecord> saved;
  saved.reserve(below.size());
  for (Element* e : below) {
    saved.push_back(e->transform);
    e->transform.ownScale[0] = e->transform.ownScale[1] = e->transform.ownScale[2] = 1;
    Atlas::MatrixSetIdentity(e->transform.m[kLocalMatrixIndex]);
    const std::uint32_t flags = Element_GetHierarchyFlags(e);
    // The flag is raised for this one update and the word read before is put back, so later
    // updates see the element's own flags.
    Element_SetHierarchyFlags(e, flags | kRestWithoutDeformation);
    Element_UpdateMatrices(e);
    Element_SetHierarchyFlags(e, flags);
    e->transform.m[3] = e->transform.m[kWorldMatrixIndex];
  }
  // Giving back waits until every element is placed: restoring a parent in the first loop would
  // let its children rest on the animated parent.
  for (std::size_t i = 0; i < below.size(); ++i) {
    const Atlas::Matrix4 rest = below[i]->transform.m[3];
    below[i]->transform = saved[i];
    below[i]->transform.m[3] = rest;
  }
}

class Host : public DeformerBoneHostServices {
 public:
  // Fills the list with the deforming bones below the owner that admit it, then leaves a rest
  // matrix in the transform of every element below, bone or not, since a bone may hang under
  // something else. BoneInfo reads those matrices, so this has to run first.
  std::int32_t BoneList(Element* owner, DeformerBoneRequest& r) override {
    std::vector<Element*> below;
    ElementStack stack;
    for (Element* e = HierarchyWalkAll_Begin(owner, stack); e; e = HierarchyWalkAll_Next(stack)) below.push_back(e);
    r.list.clear();
    for (Element* e : below)
      if (IsBone(e) && (e->kindData.optionWord & kBoneDeforms) && BoneAdmits(e, owner)) r.list.push_back(e);
    r.count = static_cast<std::int32_t>(r.list.size());
    TakeRestMatrices(below);
    // Read after the transforms are given back, so the owner's matrix is the current one, not a
    // resting one.
    Element_GetWorldMatrix(owner, &r.matrix);
    return 0;
  }

  // Answers 3 and leaves the values untouched when the request names no bone, otherwise 0.
  std::int32_t BoneInfo(DeformerBoneRequest& r) override {
    if (!IsBone(r.bone)) return 3;
    const auto* bone = static_cast<const EffectorElement*>(r.bone);
    BoneRecord& v = r.values;
    // Replaces the whole word: an option word of 0xF gives 0xE, the deform bit being dropped.
    // Anything BoneActive added before is lost too, so BoneActive has to follow this call.
    v.boneFlags = static_cast<std::int32_t>(bone->kindData.optionWord & kBoneInfoFlags);
    Channel* channels = r.bone->channels;
    v.innerRadius = Now(channels, 2040);
    v.outerRadius = Now(channels, 2050);
    v.inflate = Now(channels, 2060);
    v.length = Now(channels, 2010);
    v.strength = Now(channels, 2020);
    v.falloffType = bone->falloffShape;
    EffectorBoneRestInverse(r.bone, &v.restMatrix);
    EffectorBoneWorldMatrix(r.bone, &v.poseMatrix);
    // Emptied first so a request used again does not keep the last bone's weights. What is set
    // after it points into the map's own data and holds only while that data stays put.
    v.weightMap = {};
    if (r.element)
      if (const GroupMapEntry* map = EffectorMapForGroup(r.bone, r.element))
        v.weightMap = {map->data.data(), map->data.size()};
    return 0;
  }

  std::int32_t BoneActive(DeformerBoneRequest& r) override {
    // The off bit is only ever added here; a bone that passes leaves the flags as they were.
    if (!IsBone(r.bone)) return 3;
    // A bone that skins the element deforms it through the skin; it holds
    // nothing here.
    if (r.element && EffectorFindSkinBinding(r.bone, r.element) && BoneAdmits(r.bone, r.element))
      r.values.boneFlags |= kBoneOff;
    return 0;
  }
};

}  // namespace

void EffectorBoneRestInverse(const Element* effector, Atlas::Matrix4* out) {
  Atlas::MatrixSetIdentity(*out);
  if (!IsBone(effector)) return;
  Atlas::Matrix4 offset, rest, m;
  Element_GetOrientationMatrix(effector, &offset);
  Element_GetCachedMatrix4(effector, &rest);
  Atlas::MatrixMultiply(offset, rest, m);
  // A matrix that cannot be inverted, such as one with a zero scale, gives the identity. With no
  // offset and a rest 5 along x, the result moves by -5 along x.
  if (!Atlas::MatrixInvert(m, *out)) Atlas::MatrixSetIdentity(*out);
}

DeformerBoneHostServices& EffectorBoneHostServices() {
  // Made on the first call and shared by every caller; it declares no fields, so all state travels
  // in the request.
  static Host host;
  return host;
}
