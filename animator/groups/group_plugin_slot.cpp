#include "animator/groups/group_plugin_slot.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/scene/fact_records.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/groups/group_count_callbacks.h"
#include "animator/groups/group_map_entries.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/groups/group_record_conversions.h"
#include "animator/groups/model_plugin_regeneration.h"
#include "animator/materials/map_render_services.h"
#include "animator/plugin_host/map_record_services.h"
#include "animator/scene/record_defaults.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "base/object_list.h"

namespace {

// The reply blocks a plug-in receives hold the records' native layouts.
constexpr std::size_t kHeaderBlock = 608, kAttributesBlock = 264, kBlurBlock = 144, kMapBlock = 720;
static_assert(sizeof(GroupInfoRecord) == kHeaderBlock);
static_assert(sizeof(MatrixRecord) == kBlurBlock);
static_assert(sizeof(MapRecordBody) <= kMapBlock);
static_assert(sizeof(MaterialAttributes) <= kAttributesBlock);

constexpr int kShownBit = 29;

template <class Record>
void Hand(const Record& from, void* to, std::size_t block) {
  std::memset(to, 0, block);
  std::memcpy(to, &from, sizeof from);
}

}  // namespace

void PlugInGroupChildCounts(Element* group, std::int32_t* below, std::int32_t* children) {
  if (GroupCountCallback callback = CountCallbackScope::Current()) {
    *below = callback(group, group, -1, children).count;
    return;
  }
  *below = Atlas::ObjectNodeDescendantCount(group);
  *children = Atlas::ObjectNodeChildCount(group);
}

std::uint32_t GroupPlugInSlot::Group_GeometryWord(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g ? g->plugInOverride : 0;
}

void GroupPlugInSlot::Group_SetGeometryWord(Element* group, std::uint32_t word) {
  if (GroupElement* g = Group_Record(group)) g->plugInOverride = word | kGeometrySet;
}

bool GroupPlugInSlot::Group_TextureCoordinateSwitch(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return false;
  if (g->plugIn && (g->plugInOverride & kGeometrySet)) return (g->plugInOverride & kGeometryTexture) != 0;
  return g->coordinateList != 0;
}

void GroupPlugInSlot::Group_SetGeneratingElement(Element* group, Element* generator) {
  if (GroupElement* g = Group_Record(group)) g->plugInParent = Group_Record(generator);
}

void GroupPlugInSlot::FillObjectHeaderRecord(Element* element, void* record) {
  GroupInfoRecord header;
  if (Group_Record(element)) {
    std::int32_t below = 0, children = 0;
    PlugInGroupChildCounts(element, &below, &children);
    const std::uint8_t shown = (Element_GetFlags(element) >> kShownBit) & 1u;
    Group_MakeGINF(&header, element, shown, true, nullptr, nullptr, below, children, -1);
  }
  Hand(header, record, kHeaderBlock);
}

void GroupPlugInSlot::FillGroupAttributes(Element* element, void* record) {
  MaterialAttributes attributes;
  if (Group_Record(element)) Group_MakeGATR(element, &attributes, nullptr, gProjectTime.currentTime);
  Hand(attributes, record, kAttributesBlock);
}

void GroupPlugInSlot::FillGroupBlurRecord(Element* element, void* record) {
  MatrixRecord blur;
  // Both blur modes let through: the plug-in reads the group's own setting.
  if (Group_Record(element)) Group_MakeGBLR(&blur, element, false, false, 3, 0);
  Hand(blur, record, kBlurBlock);
}

namespace {

// The group's first enabled map of the type; null when it has none or is
// not a group.
const Atlas::ObjectNode* FirstMapOfType(Element* element, std::int32_t mapType) {
  MapRenderServices* maps = MapRender::Get();
  MapRecordServices* queries = MapRecords::Get();
  if (!Group_Record(element) || !maps || !queries) return nullptr;
  for (const Atlas::ObjectNode* map = Element_GetTextureMaps(element); map; map = Atlas::ObjectNodeNext(map))
    if (maps->MapRecordType(map) == mapType && queries->MapRecordEnabled(map)) return map;
  return nullptr;
}

}  // namespace

// The map records come from the material code's map conversion, at the
// current time; the frame index counts from 1.
void GroupPlugInSlot::FillMapRecord(Element* element, std::int32_t mapKind, void* record) {
  MapRecordBody body;
  const Atlas::ObjectNode* map = FirstMapOfType(element, mapKind);
  MapRenderServices& maps = MapRender::Require("map records");
  maps.ComputeMapParameters(element, map, nullptr, nullptr, &body, gProjectTime.currentTime);
  if (map) {
    const std::int32_t frame = maps.MapRecordFrameAt(map, gProjectTime.currentFrame, gProjectTime.currentTime) + 1;
    body.frameIndex = frame;
    body.real618 = float(Time_FrameToTime(frame));
  }
  Hand(body, record, kMapBlock);
}

// A map's own texture attributes are never set: the unset record, or the
// defaults when the group has no such map.
void GroupPlugInSlot::FillMapAttributes(Element* element, std::int32_t mapKind, void* record) {
  MaterialAttributes attributes;
  if (FirstMapOfType(element, mapKind)) InitMaterialAttributesUnset(&attributes);
  Hand(attributes, record, kAttributesBlock);
}
// Weight maps are the strength maps' records.
namespace {

// Map n (1-based) of the group's map list; null past the last.
GroupMapEntry* WeightMap(Element* group, std::int32_t n) {
  GroupElement* g = Group_Record(group);
  if (!g || n < 1) return nullptr;
  for (Atlas::ObjectNode* node = g->strengthMaps; node; node = Atlas::ObjectNodeNext(node))
    if (Atlas::ObjectNodeKind(node) == kObjectGroupMapEntry && --n == 0) return static_cast<GroupMapEntry*>(node);
  return nullptr;
}

}  // namespace

bool GroupPlugInSlot::Group_WeightMapName(Element* group, std::int32_t n, FWString& out) {
  const GroupMapEntry* map = WeightMap(group, n);
  if (!map) return false;
  out = map->name;
  return true;
}
std::int32_t GroupPlugInSlot::Group_WeightMapCount(Element* group) {
  const GroupElement* g = Group_Record(group);
  std::int32_t count = 0;
  for (Atlas::ObjectNode* node = g ? g->strengthMaps : nullptr; node; node = Atlas::ObjectNodeNext(node))
    if (Atlas::ObjectNodeKind(node) == kObjectGroupMapEntry) ++count;
  return count;
}
// The plug-in reads one byte per vertex of the model it is given, and the
// block carries no length: a strength or image map short of that count (the
// model file gained points since the map was made) grows to it first, as a
// regenerated model's maps do; one that still falls short is not handed out.
const void* GroupPlugInSlot::Group_WeightMapData(Element* group, std::int32_t n) {
  GroupMapEntry* map = WeightMap(group, n);
  if (!map) return nullptr;
  GroupDisplayMesh* model = Group_GetModel(group);
  const VertexList* vertices = MeshGetVertices(model);
  const std::int32_t count = vertices ? vertices->Count() : 0;
  const std::int32_t kind = GroupMapEntryKind(map);
  if (GroupMapEntryCount(map) < count && model == Group_Record(group)->mesh && (kind == 1 || kind == 2))
    GroupMapEntryResize(map, count);
  return map->data.empty() || GroupMapEntryCount(map) < count ? nullptr : map->data.data();
}
// The object synchronisation asks for the groups that render.
void GroupPlugInSlot::RegenerateModelPlugInGroup(Element* group, std::int32_t frame, double time, double secondTime) {
  ::RegenerateModelPlugInGroup(group, frame, time, secondTime, CountRenderGroupsBelow);
}
void GroupPlugInSlot::RegenerateShownModelPlugInGroup(Element* group, std::int32_t frame, double time,
                                                      double secondTime) {
  ::RegenerateModelPlugInGroup(group, frame, time, secondTime, CountVisibleGroupsBelow);
}
