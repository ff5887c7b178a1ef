#pragma once
// The deformation records an element keeps (object kinds 18 to 20: a
// deformation holds morph records, a morph record holds morph targets) and
// its skin record.
#include <cstdint>
#include <memory>

#include "animator/display/vertex/vertex_list.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"
#include "base/object_list.h"

struct Element;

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

// The skin of a group or an effector: its bind matrix and settings.
struct Skin {
  Atlas::Matrix4 bind;
  float value = 0;
  std::int32_t words[2] = {};
};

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
