/*
 * Declares two adapters without data members, so a single object of each can serve every group,
 * and all state stays in the elements and records passed in. The object-file slot works in both
 * directions, making records from a group and applying records to it; the render slot only
 * answers, taking its groups as const. Records are filled in memory the caller provides.
 */
#pragma once
// The groups' answers to the object-file writer (GroupRecordServices) and to
// the control-file writer (GroupRenderServices).  The record methods forward
// to the group record conversions, the surface-optics and shading-record
// methods to the materials, and the render questions to the group record's
// answers.  Groups_Install puts both into their slots.
#include "animator/files/group_record_services.h"
#include "animator/shell/group_render_services.h"

// Methods marked final must match a virtual of the base and cannot be overridden further, so a
// changed parameter has to change in the base too.
class GroupRecordSlot : public GroupRecordServices {
 public:
  void Group_MakeGINF(GroupInfoRecord* out, const Element* group, std::uint8_t shown, bool product,
                      const double* boxMin, const double* boxMax, std::int32_t value1, std::int32_t value2,
                      std::int16_t samplesLevel) final;
  void Group_ApplyGINF(const GroupInfoRecord* header, Element* group) final;
  // Covers only part of Group_ApplyGINF, which does this step itself: the flag word, element name,
  // shown bit and samples setting stay as they were.
  void Group_ApplyGINFCommon(const GroupInfoRecord* header, Element* group) final;
  void Group_MakeGATR(const Element* group, MaterialAttributes* attributes, UnitColorRecord* outline,
                      double time) final;
  void Group_ApplyMaterialRecords(Element* group, const MaterialAttributes* attributes,
                                  const UnitColorRecord* outline, std::int32_t layout) final;
  void Group_MakeGBLR(MatrixRecord* out, const Element* group, bool savedMatrix, bool product,
                      std::uint32_t renderBlurFlags, float limit) final;
  void Group_ApplyGBLR(const MatrixRecord* blur, Element* group) final;
  void Group_ApplyBIGA(const std::uint32_t* word, Element* group) final;

  void GroupMaterialApply(Element* group, const MaterialAttributes& attributes,
                          const UnitColorRecord& outline) override;
  void GroupSurfaceMake(Element* group, MaterialRecord* out) override;
  void GroupSurfaceApply(Element* group, const MaterialRecord& record) override;
  std::uint32_t GroupShadowWord(Element* group) override;
  void GroupSetShadowWord(Element* group, std::uint32_t word) override;
  bool GroupUsesReferenceVertices(Element* group) override;
  void GroupSetDisplacementHeight(Element* group, float height) override;
  void ModelFileAddBox(Element* modelFile, const float box[6]) override;
  void ModelFileInfoApply(Element* modelFile, const FileInfoRecord& info) override;
};

// Elements and maps are returned as pointers to the scene's own objects, not as copies, and a map
// pointer is null when the group has no such map.
class GroupRenderSlot : public GroupRenderServices {
 public:
  void Group_MakeGIMN(const Element* group, std::uint8_t shown, std::int32_t value1, std::int32_t value2,
                      std::int16_t samplesLevel, GroupInfoRecord* out, const Element* partner) final;
  // Runs the same conversion as the object-file slot's method, so a change to that conversion
  // reaches both writers.
  void Group_MakeGATR(const Element* group, MaterialAttributes* attributes, UnitColorRecord* outline,
                      double time) final;
  void Group_MakeGBLR(MatrixRecord* out, const Element* group, bool savedMatrix, bool product,
                      std::uint32_t renderBlurFlags, float limit) final;

  bool Group_Renders(const Element* group) override;
  std::uint32_t Group_RenderFlags(const Element* group) override;
  Atlas::ObjectNode* Group_GetCubeReflectionMap(const Element* group) override;
  Atlas::ObjectNode* Group_GetMirrorMap(const Element* group) override;
  bool Group_PassesEffectTest(const Element* group, double time) override;
  Element* Group_GetMaster(const Element* group) override;
  // For a group, this differs from Group_GetMaster only when it is linked in a mode other than 1.
  // Linked to B in mode 1, both give B; in another mode this gives B while the master is the group
  // itself.
  Element* Group_GetInstanceSource(const Element* group) override;
  std::int32_t Group_GetInstanceMode(const Element* group) override;
  bool GroupReplicatesChildren(const Element* group) override;
  void GroupUserValues(const Element* group, std::int32_t* first, std::int32_t* second) override;
  std::int32_t GroupBlurSamples(const Element* group) override;
  bool GroupHasOutline(const Element* group) override;
  bool GroupRadiositySwitch(const Element* group) override;
  float GroupRadiosityValue(const Element* group) override;
  void RegionGetCenter(const Element* group, double out[3]) override;
};

// Installs one GroupRecordSlot, one GroupRenderSlot and one GroupPlugInSlot.
void Groups_Install();
