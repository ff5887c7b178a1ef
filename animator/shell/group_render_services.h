#pragma once
// What the render hand-off asks of groups: whether they render, their render
// flags and reflection maps, the per-frame effect test, and the FACT records
// that describe them for a frame.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct GroupInfoRecord;
struct MaterialAttributes;
struct MatrixRecord;
struct UnitColorRecord;
namespace Atlas {
struct ObjectNode;
}

class GroupRenderServices {
 public:
  virtual ~GroupRenderServices() = default;
  // Render flag bit 2 set and the 4-bit render type not 15.
  virtual bool Group_Renders(const Element* group) = 0;
  // The render flag word of a group (or of a material).
  virtual std::uint32_t Group_RenderFlags(const Element* group) = 0;
  // The first enabled reflection map with projection code 4 (a cube) or 5
  // (a flat mirror) of the group or its instance source; null when none.
  virtual Atlas::ObjectNode* Group_GetCubeReflectionMap(const Element* group) = 0;
  virtual Atlas::ObjectNode* Group_GetMirrorMap(const Element* group) = 0;
  // Channel 2290 not 0 at the time and render flag 28, a colour other than
  // black in channel 2190, or an enabled map of type 13.
  virtual bool Group_PassesEffectTest(const Element* group, double time) = 0;

  // The group whose geometry and maps a group uses; the group an instance
  // shares its geometry with (the group itself otherwise) and its mode.
  virtual Element* Group_GetMaster(const Element* group) = 0;
  virtual Element* Group_GetInstanceSource(const Element* group) = 0;
  virtual std::int32_t Group_GetInstanceMode(const Element* group) = 0;
  // The replication switch on and the first user value above 1.
  virtual bool GroupReplicatesChildren(const Element* group) = 0;
  virtual void GroupUserValues(const Element* group, std::int32_t* first, std::int32_t* second) = 0;
  virtual std::int32_t GroupBlurSamples(const Element* group) = 0;
  virtual bool GroupHasOutline(const Element* group) = 0;
  virtual bool GroupRadiositySwitch(const Element* group) = 0;
  // The group's radiosity reflectance ('RADE').
  virtual float GroupRadiosityValue(const Element* group) = 0;
  // The centre of the group's region (its origin for a point).
  virtual void RegionGetCenter(const Element* group, double out[3]) = 0;

  // The FACT records of the group for the frame: the information record
  // (matrix 1 x the projection lock set's matrix for (partner, group), else
  // matrix 6; extent; flag word), the material attributes and outline
  // (either may be null), the blur record.
  virtual void Group_MakeGIMN(const Element* group, std::uint8_t shown, std::int32_t value1, std::int32_t value2,
                              std::int16_t samplesLevel, GroupInfoRecord* out, const Element* partner) = 0;
  virtual void Group_MakeGATR(const Element* group, MaterialAttributes* attributes, UnitColorRecord* outline,
                              double time) = 0;
  virtual void Group_MakeGBLR(MatrixRecord* out, const Element* group, bool savedMatrix, bool product,
                              std::uint32_t renderBlurFlags, float limit) = 0;
};

using GroupRender = ServiceSlot<GroupRenderServices>;
