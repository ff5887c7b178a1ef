/*
 * Connects the object-file and control-file writers to the code that knows groups. A call arrives
 * at a method of one of the two slot classes and is answered on the spot or passed to a conversion
 * function, the material services or one of the group's render answers. The slots hold no data, so
 * whatever a call changes lies in the element or record it was given. Groups_Install has to run
 * before a writer can reach either slot.
 */
#include "animator/groups/group_record_slots.h"
#include "animator/groups/group_surface_meshes.h"

#include <stdexcept>
#include <string>

#include "animator/groups/group_map_settings.h"
#include "animator/groups/group_record_conversions.h"
#include "animator/groups/group_plugin_slot.h"
#include "animator/groups/group_render_answers.h"
#include "animator/groups/strength_mesh.h"
#include "animator/channels/curves/project_time.h"
#include "animator/display/drawing/region.h"
#include "animator/materials/material_record.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "base/file_info_record.h"

namespace {

// Projection codes matched against a class 2 map's own code: 4 picks the cube map, 5 the mirror
// map.
constexpr std::int32_t kCubeProjection = 4;
constexpr std::int32_t kMirrorProjection = 5;
// Passed as the layout of Group_ApplyMaterialRecords, where 1 would have the attributes read as
// the older 'GATR'.
constexpr std::int32_t kCurrentAttributeLayout = 0;

}  // namespace

// The leading :: is needed here and in the other forwarders that share their name with a free
// function. Without it the name would find this member first, and the call would recurse without
// end.
void GroupRecordSlot::Group_MakeGINF(GroupInfoRecord* out, const Element* group, std::uint8_t shown, bool product,
                                     const double* boxMin, const double* boxMax, std::int32_t value1,
                                     std::int32_t value2, std::int16_t samplesLevel) {
  ::Group_MakeGINF(out, group, shown, product, boxMin, boxMax, value1, value2, samplesLevel);
}
void GroupRecordSlot::Group_ApplyGINF(const GroupInfoRecord* header, Element* group) {
  ::Group_ApplyGINF(header, group);
}
void GroupRecordSlot::Group_ApplyGINFCommon(const GroupInfoRecord* header, Element* group) {
  ::Group_ApplyGINFCommon(header, group);
}
void GroupRecordSlot::Group_MakeGATR(const Element* group, MaterialAttributes* attributes, UnitColorRecord* outline,
                                     double time) {
  ::Group_MakeGATR(group, attributes, outline, time);
}
void GroupRecordSlot::Group_ApplyMaterialRecords(Element* group, const MaterialAttributes* attributes,
                                                 const UnitColorRecord* outline, std::int32_t layout) {
  ::Group_ApplyMaterialRecords(group, attributes, outline, layout);
}
void GroupRecordSlot::Group_MakeGBLR(MatrixRecord* out, const Element* group, bool savedMatrix, bool product,
                                     std::uint32_t renderBlurFlags, float limit) {
  ::Group_MakeGBLR(out, group, savedMatrix, product, renderBlurFlags, limit);
}
void GroupRecordSlot::Group_ApplyGBLR(const MatrixRecord* blur, Element* group) { ::Group_ApplyGBLR(blur, group); }
void GroupRecordSlot::Group_ApplyBIGA(const std::uint32_t* word, Element* group) { ::Group_ApplyBIGA(word, group); }

// A shading record read again holds the attributes as this program writes
// them: the current layout.
void GroupRecordSlot::GroupMaterialApply(Element* group, const MaterialAttributes& attributes,
                                         const UnitColorRecord& outline) {
  ::Group_ApplyMaterialRecords(group, &attributes, &outline, kCurrentAttributeLayout);
}
void GroupRecordSlot::GroupSurfaceMake(Element* group, MaterialRecord* out) {
  if (!out) return;
  MaterialRecordServices& records = MaterialRecords::Require("material records");
  // Initialising comes before reading, so the read starts from a fresh record and not from
  // whatever the caller's memory held.
  records.MaterialInit(out);
  // The values are those at the project's current time, so the same group can give another record
  // once that time moves; Group_MakeGATR takes its time from the caller instead.
  records.Surface_ReadRecord(out, group, gProjectTime.currentTime);
}
void GroupRecordSlot::GroupSurfaceApply(Element* group, const MaterialRecord& record) {
  MaterialRecords::Require("material records").Surface_WriteRecord(record, group, 3);
}
// The object file's 'SHDF' word is the group's shading options word, the
// surface's `flgc` (the project's 'sflg').
std::uint32_t GroupRecordSlot::GroupShadowWord(Element* group) { return Group_GetShadingWord(group); }
void GroupRecordSlot::GroupSetShadowWord(Element* group, std::uint32_t word) { Group_SetShadingWord(group, word); }
// The group record holds no reference-vertex colours: its colours are
// written as plain vertex colours.
bool GroupRecordSlot::GroupUsesReferenceVertices(Element*) { return false; }
// The displacement height is the group's 'lwdh'.
void GroupRecordSlot::GroupSetDisplacementHeight(Element* group, float height) {
  // The height goes into the group's own material even when the group is linked to another
  // element; an element that is no group is left alone. Group_ApplyMaterialRecords also sets
  // 'lwdh', from field 10, so the later of the two calls decides the height.
  if (GroupElement* g = Group_Record(group)) g->material.scale = height;
}
void GroupRecordSlot::ModelFileAddBox(Element* modelFile, const float box[6]) {
  // The kind is tested before the cast below, because static_cast does no check of its own and
  // would treat another element's memory as a model file.
  if (!modelFile || Atlas::ObjectNodeKind(modelFile) != kKindModelFile || !box) return;
  RegionBox& region = static_cast<ModelFileElement*>(modelFile)->region;
  // Two opposite corners are enough to take in an axis-aligned box. A region reaching from 0 to 2
  // in x, given a box from -1 to 5, takes in -1 here and 5 on the next line and ends as -1 to 5.
  RegionAddPoint(&region, box[0], box[1], box[2]);
  RegionAddPoint(&region, box[3], box[4], box[5]);
}
// The model file keeps no totals of its own; its box is the file's.
void GroupRecordSlot::ModelFileInfoApply(Element* modelFile, const FileInfoRecord& info) {
  if (!modelFile || Atlas::ObjectNodeKind(modelFile) != kKindModelFile) return;
  RegionBox& region = static_cast<ModelFileElement*>(modelFile)->region;
  // This sets the box instead of growing it, so it belongs before any ModelFileAddBox calls for
  // the same model file; boxes added earlier would be lost.
  RegionSetBox(&region, info.boxMin[0], info.boxMin[1], info.boxMin[2], info.boxMax[0], info.boxMax[1],
               info.boxMax[2]);
}

void GroupRenderSlot::Group_MakeGIMN(const Element* group, std::uint8_t shown, std::int32_t value1,
                                     std::int32_t value2, std::int16_t samplesLevel, GroupInfoRecord* out,
                                     const Element* partner) {
  ::Group_MakeGIMN(group, shown, value1, value2, samplesLevel, out, partner);
}
void GroupRenderSlot::Group_MakeGATR(const Element* group, MaterialAttributes* attributes, UnitColorRecord* outline,
                                     double time) {
  ::Group_MakeGATR(group, attributes, outline, time);
}
void GroupRenderSlot::Group_MakeGBLR(MatrixRecord* out, const Element* group, bool savedMatrix, bool product,
                                     std::uint32_t renderBlurFlags, float limit) {
  ::Group_MakeGBLR(out, group, savedMatrix, product, renderBlurFlags, limit);
}

bool GroupRenderSlot::Group_Renders(const Element* group) { return GroupRenders(group); }
std::uint32_t GroupRenderSlot::Group_RenderFlags(const Element* group) { return GroupRenderFlags(group); }
Atlas::ObjectNode* GroupRenderSlot::Group_GetCubeReflectionMap(const Element* group) {
  return GroupReflectionMapWithProjection(group, kCubeProjection);
}
Atlas::ObjectNode* GroupRenderSlot::Group_GetMirrorMap(const Element* group) {
  return GroupReflectionMapWithProjection(group, kMirrorProjection);
}
bool GroupRenderSlot::Group_PassesEffectTest(const Element* group, double time) {
  return GroupPassesEffectTest(group, time);
}
Element* GroupRenderSlot::Group_GetMaster(const Element* group) { return GroupMaster(group); }
Element* GroupRenderSlot::Group_GetInstanceSource(const Element* group) { return GroupInstanceSource(group); }
std::int32_t GroupRenderSlot::Group_GetInstanceMode(const Element* group) { return GroupInstanceMode(group); }
// The group record holds no replication switch: a group's children are
// written as they stand.
bool GroupRenderSlot::GroupReplicatesChildren(const Element*) { return false; }
void GroupRenderSlot::GroupUserValues(const Element* group, std::int32_t* first, std::int32_t* second) {
  GroupStoredUserValues(group, first, second);
}
std::int32_t GroupRenderSlot::GroupBlurSamples(const Element* group) { return GroupBlurMode(group); }
// The outline the project holds goes with every frame: the object file's
// 'GOUT' is only what the model had when it was converted.
bool GroupRenderSlot::GroupHasOutline(const Element* group) { return GroupDrawsOutlines(group); }
bool GroupRenderSlot::GroupRadiositySwitch(const Element* group) { return GroupRadiosityOn(group); }
// The reflectance is given even when the switch is off, so GroupRadiositySwitch has to be asked as
// well.
float GroupRenderSlot::GroupRadiosityValue(const Element* group) { return GroupRadiosityReflectance(group); }
void GroupRenderSlot::RegionGetCenter(const Element* group, double out[3]) { GroupPlacedCentre(group, out); }

void Groups_Install() {
  // The slots are handed out by address, so they are static: they outlive this function and stay
  // valid for the callers. A second call installs the same objects again.
  static GroupRecordSlot records;
  static GroupRenderSlot render;
  static GroupPlugInSlot plugIns;
  GroupRecords::Install(&records);
  GroupRender::Install(&render);
  GroupPlugIns::Install(&plugIns);
  GroupSurfaceMeshes_Install();
  GroupMapSettings_Install();
  StrengthMaps_Install();
}
