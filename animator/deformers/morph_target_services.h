#pragma once
// The morph targets of the elements' deformations as the object file code
// loads their vertex lists: each target names an object file and has
// sub-records, each with up to three vertex lists whose chunks lie in that
// file.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/service_slot.h"

struct Element;
struct VertexList;
namespace Atlas {
struct ObjectNode;
}

// Where one vertex list of a sub-record lies in the target's file.
struct MorphListSource {
  Atlas::FourCC id = 0;
  std::uint32_t position = 0;
  std::uint32_t size = 0;
};

class MorphTargetServices {
 public:
  virtual ~MorphTargetServices() = default;
  // The morph targets of every deformation of every element, or with a
  // chain those of the chain's elements.
  virtual std::vector<Atlas::ObjectNode*> MorphTargets(Element* chain) = 0;
  // Flag bit 30: every list is to be read again.
  virtual bool MorphTarget_ReloadAll(Atlas::ObjectNode* target) = 0;
  virtual Atlas::FS_Locator MorphTarget_File(Atlas::ObjectNode* target) = 0;
  virtual std::int32_t MorphTarget_SubRecordCount(Atlas::ObjectNode* target) = 0;
  // List 0 and 1 always, 2 for the morph dialog's loading.
  virtual MorphListSource MorphTarget_ListSource(Atlas::ObjectNode* target, std::int32_t sub, std::int32_t list) = 0;
  virtual bool MorphTarget_HasList(Atlas::ObjectNode* target, std::int32_t sub, std::int32_t list) = 0;
  // Takes the list (null for none read).
  virtual void MorphTarget_SetList(Atlas::ObjectNode* target, std::int32_t sub, std::int32_t list,
                                   std::unique_ptr<VertexList> vertices) = 0;
};

using MorphTargets = ServiceSlot<MorphTargetServices>;
