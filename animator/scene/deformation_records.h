#pragma once
// The morph records an element keeps (object kinds 18 to 20: a morph set
// holds morph records, a morph record holds morph targets) and its skin
// record.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/vertex/vertex_list.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"
#include "base/object_list.h"
#include "renderer/DeformMgr/source/DeformSkin.h"

struct Element;
struct SkinBinding;  // a bone's record of one group it skins

constexpr std::uint16_t kObjectMorphSet = 18;
constexpr std::uint16_t kObjectMorphRecord = 19;
constexpr std::uint16_t kObjectMorphTarget = 20;

constexpr Atlas::FourCC kMorphNoChunk = 0x3F3F3F3F;  // "????": an empty slot

// One vertex list of a target: where its chunk data lies in the record's
// object file, and the list read from there.
struct MorphDataSlot {
  std::int32_t position = 0;  // of the chunk's data; 0 or less: nothing to read
  std::int32_t size = 0;
  std::unique_ptr<VertexList> list;
  Atlas::FourCC chunkCode = kMorphNoChunk;
};

enum MorphSlotIndex : int { kMorphPositions = 0, kMorphNormals = 1, kMorphThirdSlot = 2 };

struct MorphRecord;
struct MorphSet;

// The target geometry of one group of the morphed model in one file.
struct MorphTarget : Atlas::ObjectNode {
  MorphRecord* record = nullptr;
  Element* group = nullptr;
  std::int32_t groupId = 0;  // the group found again by id after a read or an undo
  MorphDataSlot slots[3];    // positions, normals, third slot
};

constexpr std::uint32_t kMorphEnabled = 1u << 0;     // of a set and of a record
constexpr std::uint32_t kMorphSelected = 1u << 31;   // a record picked in the morph dialog

// One target object file of a set.
struct MorphRecord : Atlas::ObjectNode {
  MorphSet* set = nullptr;
  std::uint32_t flags = 0;  // kMorphEnabled, kMorphSelected
  Atlas::FS_Locator file;
  Atlas::ObjectNode* targets = nullptr;  // MorphTarget list
  MorphTarget* lastTarget = nullptr;     // the last lookup's answer
  double weight = 0;
  std::int32_t amountChannel = 0;
};

// A named group of target files of a model file or a group.
struct MorphSet : Atlas::ObjectNode {
  Element* owner = nullptr;
  FWStr<255> name;
  std::uint32_t flags = 0;  // kMorphEnabled, kMorphSelected
  std::int32_t channelFolder = 0;
  Atlas::ObjectNode* records = nullptr;  // MorphRecord list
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
// Bare records; the morph operations (animator/deformers/morph_sets.h) fill
// them, and whole lists are freed by the deformers services
// (DeformationList_Free).
inline MorphTarget* MorphTarget_New() { return DeformationNode_New<MorphTarget, kObjectMorphTarget>(); }
inline MorphRecord* MorphRecord_New() { return DeformationNode_New<MorphRecord, kObjectMorphRecord>(); }
inline MorphSet* MorphSet_New() { return DeformationNode_New<MorphSet, kObjectMorphSet>(); }

// Gives every set of the list, record and target its owning record again
// (after a read, a copy or an undo): the back links are not stored.
inline void MorphSetList_LinkOwners(Atlas::ObjectNode* first, Element* owner) {
  for (Atlas::ObjectNode* s = first; s; s = s->next) {
    if (Atlas::ObjectNodeKind(s) != kObjectMorphSet) continue;
    auto* set = static_cast<MorphSet*>(s);
    set->owner = owner;
    for (Atlas::ObjectNode* r = set->records; r; r = r->next) {
      auto* record = static_cast<MorphRecord*>(r);
      record->set = set;
      record->lastTarget = nullptr;
      for (Atlas::ObjectNode* t = record->targets; t; t = t->next) static_cast<MorphTarget*>(t)->record = record;
    }
  }
}
