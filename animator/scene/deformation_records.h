#pragma once
// The deformation records an element keeps (object kinds 18 to 20: a
// deformation holds morph records, a morph record holds morph targets) and
// its skin record.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/vertex/vertex_list.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"
#include "base/object_list.h"
#include "renderer/DeformMgr/source/DeformSkin.h"

struct Element;
struct SkinBinding;  // a bone's record of one group it skins

constexpr std::uint16_t kObjectDeformation = 18;
constexpr std::uint16_t kObjectMorphRecord = 19;
constexpr std::uint16_t kObjectMorphTarget = 20;

struct MorphVertexSet {
  std::int32_t words[3] = {};
  std::unique_ptr<VertexList> vertices;
};

struct MorphTarget : Atlas::ObjectNode {
  MorphVertexSet sets[3];
  std::int32_t elementId = 0;  // the target element, found again by id
  Element* element = nullptr;
};

struct MorphRecord : Atlas::ObjectNode {
  std::int32_t words[2] = {};
  double weight = 0;
  Atlas::FS_Locator source;
  Atlas::ObjectNode* targets = nullptr;  // MorphTarget list
};

struct Deformation : Atlas::ObjectNode {
  FWStr<255> name;
  std::int32_t words[2] = {};
  Atlas::ObjectNode* morphs = nullptr;  // MorphRecord list
};

// The state bits of skin data: what must be made again before it is used.
constexpr std::uint32_t kSkinWeightsStale = 1u << 0;
constexpr std::uint32_t kSkinActiveListStale = 1u << 1;
constexpr std::uint32_t kSkinRecordsStale = 1u << 2;
constexpr std::uint32_t kSkinWeightMapsStale = 1u << 3;  // the records' weight-map blocks
constexpr std::uint32_t kSkinAllStale = 0xf;

// The skin of a group: its bind matrix, its settings and the bone records
// the skin blend reads (native records; the stream carries their encoded
// form).  The influences are the bones' records of the group.
struct SkinData {
  Element* owner = nullptr;
  std::uint32_t state = kSkinAllStale;
  Atlas::Matrix4 bind;
  std::vector<FastSkinBone> fastBones;  // one per active influence
  std::vector<std::vector<SkinWeightEntry>> weightLists;  // the fast bones' lists
  std::vector<SkinBinding*> activeInfluences;
  std::vector<SlowSkinBone> slowBones;  // one per deforming influence
  std::vector<SkinBinding*> deformingInfluences;
  std::vector<Element*> deformingBones;  // the bone of each deforming influence
  std::uint8_t thresholdOn = 1;
  double threshold = 0.0001;
  std::int32_t falloff = 3;  // 1 to 6
  std::int32_t maxInfluences = 5;
};

// Drops the bone records and marks everything stale.
inline void SkinData_Invalidate(SkinData* skin) {
  skin->fastBones.clear();
  skin->weightLists.clear();
  skin->slowBones.clear();
  skin->state = kSkinAllStale;
}

// New records with a fresh id.
template <class Record, std::uint16_t Kind>
Record* DeformationNode_New() {
  auto* node = new Record;
  Atlas::ObjectNodeInit(node, Kind, 1);
  Atlas::ObjectNodeNewID(node);
  return node;
}
inline MorphTarget* MorphTarget_New() { return DeformationNode_New<MorphTarget, kObjectMorphTarget>(); }
inline MorphRecord* MorphRecord_New() { return DeformationNode_New<MorphRecord, kObjectMorphRecord>(); }
inline Deformation* Deformation_New() { return DeformationNode_New<Deformation, kObjectDeformation>(); }
// Whole lists are freed by the deformers services (DeformationList_Free).
