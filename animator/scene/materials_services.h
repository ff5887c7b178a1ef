#pragma once

#include "base/service_slot.h"

struct Element;
struct GroupMaterialBlock;
namespace Atlas {
struct ObjectNode;
}

// What the scene asks of materials and texture maps.
class MaterialsServices {
 public:
  virtual ~MaterialsServices() = default;
  // Texture-map records (object kind 12).
  virtual Atlas::ObjectNode* MapRecordCreateDefault(Element* owner) = 0;
  virtual void MapRecordCopy(Atlas::ObjectNode* source, Atlas::ObjectNode* target) = 0;
  virtual Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* first) = 0;  // answers null
  // A group's instance record follows its master after a material channel
  // changed.
  virtual void Group_RefreshInstanceFromMaster(Element* group) = 0;
  // A material element's settings block (the layout of a group's own block).
  virtual const GroupMaterialBlock* Material_GetBlock(const Element* material) = 0;
  // Pushes a group's material block into its linked material, or pulls it back.
  virtual void Material_PushFromGroup(Element* group, bool flag) = 0;
  virtual void Material_PullToGroup(Element* group, bool flag) = 0;
};

using Materials = ServiceSlot<MaterialsServices>;
