#pragma once
// What the plug-in host asks of the group code for model plug-ins: the
// geometry word and texture-coordinate switch of a group, the group
// enumeration installed while groups regenerate, the object file records
// handed to plug-ins, weight map names, the generating-element mark and the
// regeneration of a model plug-in group.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
class FWString;

// Bits of a group's geometry word: which vertex data its mesh keeps.
inline constexpr std::uint32_t kGeometryColours = 1u << 0;
inline constexpr std::uint32_t kGeometryNormals = 1u << 1;
inline constexpr std::uint32_t kGeometryTexture = 1u << 2;
inline constexpr std::uint32_t kGeometryTextureList1 = 1u << 3;
inline constexpr std::uint32_t kGeometrySet = 1u << 31;

// The sub-groups of a group, as the group code walks them while it
// regenerates: installed for the time of the walk.
class GroupEnumerator {
 public:
  virtual ~GroupEnumerator() = default;
  virtual std::int32_t Count(Element* group) = 0;
  // The n-th (1-based), null past the end.
  virtual Element* Nth(Element* group, std::int32_t n) = 0;
};
using GroupEnumeration = ServiceSlot<GroupEnumerator>;

class GroupPlugInServices {
 public:
  virtual ~GroupPlugInServices() = default;
  virtual std::uint32_t Group_GeometryWord(const Element* group) = 0;
  virtual void Group_SetGeometryWord(Element* group, std::uint32_t word) = 0;
  // Set when the group carries texture coordinates of its own.
  virtual bool Group_TextureCoordinateSwitch(const Element* group) = 0;
  // 'DELG': the element that generated the group.
  virtual void Group_SetGeneratingElement(Element* group, Element* generator) = 0;
  // The object file records of a group as plug-ins receive them (608, 264,
  // 144 and 720 bytes); an element that is not a group gets the defaults.
  virtual void FillObjectHeaderRecord(Element* element, void* record) = 0;
  virtual void FillGroupAttributes(Element* element, void* record) = 0;
  virtual void FillGroupBlurRecord(Element* element, void* record) = 0;
  // The group's first map of a map kind (5 texture, 1 bump, 11 reflection).
  virtual void FillMapRecord(Element* element, std::int32_t mapKind, void* record) = 0;
  // The material attributes (264 bytes) of that map; the defaults without one.
  virtual void FillMapAttributes(Element* element, std::int32_t mapKind, void* record) = 0;
  // The name of weight map n (1-based); false past the last.
  virtual bool Group_WeightMapName(Element* group, std::int32_t n, FWString& out) = 0;
  virtual std::int32_t Group_WeightMapCount(Element* group) = 0;
  // The values of weight map n, one per vertex; null past the last.
  virtual const void* Group_WeightMapData(Element* group, std::int32_t n) = 0;
  // Regenerates a model plug-in group with the child groups that render
  // (object synchronisation) or, for the views and dialog previews, that are
  // shown.
  virtual void RegenerateModelPlugInGroup(Element* group, std::int32_t frame, double time, double secondTime) = 0;
  virtual void RegenerateShownModelPlugInGroup(Element* group, std::int32_t frame, double time,
                                               double secondTime) = 0;
};
using GroupPlugIns = ServiceSlot<GroupPlugInServices>;
