#pragma once
// The group side of the model plug-in callbacks (GroupPlugInServices): the
// geometry word, the texture-coordinate switch, the generating element and
// the object file records a plug-in reads of a group, and the regeneration
// the object synchronisation asks for.  What needs the strength maps or the
// material code's map records throws std::logic_error naming itself, as a
// missing service does.
#include "animator/plugin_host/group_plugin_services.h"

class GroupPlugInSlot : public GroupPlugInServices {
 public:
  std::uint32_t Group_GeometryWord(const Element* group) override;
  void Group_SetGeometryWord(Element* group, std::uint32_t word) override;
  bool Group_TextureCoordinateSwitch(const Element* group) override;
  void Group_SetGeneratingElement(Element* group, Element* generator) override;
  void FillObjectHeaderRecord(Element* element, void* record) override;
  void FillGroupAttributes(Element* element, void* record) override;
  void FillGroupBlurRecord(Element* element, void* record) override;
  void FillMapRecord(Element* element, std::int32_t mapKind, void* record) override;
  void FillMapAttributes(Element* element, std::int32_t mapKind, void* record) override;
  bool Group_WeightMapName(Element* group, std::int32_t n, FWString& out) override;
  std::int32_t Group_WeightMapCount(Element* group) override;
  const void* Group_WeightMapData(Element* group, std::int32_t n) override;
  void RegenerateModelPlugInGroup(Element* group, std::int32_t frame, double time, double secondTime) override;
  void RegenerateShownModelPlugInGroup(Element* group, std::int32_t frame, double time, double secondTime) override;
};

// The child counts of a plug-in group's header record: the installed count
// callback's groups below and direct children, else the hierarchy's
// descendant and child counts.
void PlugInGroupChildCounts(Element* group, std::int32_t* below, std::int32_t* children);
