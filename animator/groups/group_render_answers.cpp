/*
 * Answers render questions by reading a group's record, material block, channels and maps, without
 * changing them. Whether a group renders, draws outlines or passes the effect test depends on
 * GroupMaster, so a linked group can take these from another element. Blur, radiosity and stored
 * user values come from the group's own record. Map questions go through FirstMap, which needs
 * both map services installed.
 */
#include "animator/groups/group_render_answers.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/display/drawing/region.h"
#include "animator/materials/map_render_services.h"
#include "animator/scene/materials_services.h"
#include "animator/plugin_host/map_record_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/group_element.h"
#include "base/math/matrix.h"

namespace {

constexpr std::int32_t kReflectionClass = 2;
constexpr std::int32_t kEffectMapType = 13;
constexpr std::uint32_t kShadingFieldNone = 15;

bool Bit(std::uint32_t word, int bit) { return (word >> bit & 1u) != 0; }

// The first map of the group's list, then of its instance source's, that
// the test takes.
template <class Test>
Atlas::ObjectNode* FirstMap(const Element* group, Test test) {
  MapRenderServices* maps = MapRender::Get();
  MapRecordServices* records = MapRecords::Get();
  if (!maps || !records || !Group_Record(group)) return nullptr;
  const Element* source = GroupInstanceSource(group);
  // When the group is its own instance source the second entry becomes null, so its list is not
  // searched twice. The group's own maps come first and win over those of the source.
  for (const Element* owner : {group, source == group ? nullptr : source}) {
    if (!owner) continue;
    for (Atlas::ObjectNode* map = Element_GetTextureMaps(owner); map; map = Atlas::ObjectNodeNext(map))
      if (records->MapRecordEnabled(map) && test(*maps, map)) return map;
  }
  return nullptr;
}

}  // namespace

std::uint32_t GroupRenderFlags(const Element* element) {
  const GroupMaterialBlock* block = Group_MaterialBlock(element);
  return block ? std::uint32_t(block->values[1]) : 0;
}

bool GroupRenders(const Element* group) {
  if (!Group_Record(group)) return false;
  const Element* source = GroupMaster(group);
  const GroupMaterialBlock* block = Group_MaterialBlock(source);
  // The shift is done before the mask, so bits 8 to 11 are tested: 0xF00 gives 15 and does not
  // render, 0x300 gives 3 and does.
  return block && (block->optionWord >> 8 & 0xfu) != kShadingFieldNone;
}

Element* GroupInstanceSource(const Element* group) {
  const GroupElement* g = Group_Record(group);
  if (!g) return nullptr;
  return g->linkedMaterial ? g->linkedMaterial : const_cast<GroupElement*>(g);
}

std::int32_t GroupInstanceMode(const Element* group) { return Group_GetMaterialLinkMode(group); }

Element* GroupMaster(const Element* group) { return Group_GetMaterialSource(const_cast<Element*>(group)); }

Atlas::ObjectNode* GroupReflectionMapWithProjection(const Element* group, std::int32_t projection) {
  return FirstMap(group, [&](MapRenderServices& maps, const Atlas::ObjectNode* map) {
    return maps.MapRecordClass(map) == kReflectionClass && maps.MapRecordGetProjection(map) == projection;
  });
}

bool GroupPassesEffectTest(const Element* group, double time) {
  const Element* master = GroupMaster(group);
  if (!master) return false;
  Channel* channels = Element_GetChannels(master);
  double amount = 0;
  // An amount that cannot be read or is 0 ends the test, whatever the flag, colour or maps say.
  if (!ChannelList_ValueAt(channels, 2290, time, ValueTypeDouble, &amount) || amount == 0) return false;
  if (Bit(GroupRenderFlags(master), 28)) return true;
  std::uint8_t argb[4] = {};
  // The first byte is left out of the test: 255, 0, 0, 0 counts as black, while 255, 0, 0, 1
  // passes.
  if (ChannelList_ValueAt(channels, 2190, time, ValueTypeColour, argb) && (argb[1] || argb[2] || argb[3]))
    return true;
  // The maps are looked up from the group, not the master, so FirstMap also reaches a source
  // linked in a mode other than 1.
  return FirstMap(group, [](MapRenderServices& maps, const Atlas::ObjectNode* map) {
           return maps.MapRecordType(map) == kEffectMapType;
         }) != nullptr;
}

bool GroupDrawsOutlines(const Element* group) {
  if (!Group_Record(group)) return false;
  const GroupMaterialBlock* block = Group_MaterialBlock(GroupMaster(group));
  // The mask keeps the top three bits, and one of them is enough: 0x20000000 passes, 0x10000000
  // does not.
  return block && (std::uint32_t(block->values[0]) & 0xE0000000u) != 0;
}

void GroupStoredUserValues(const Element* group, std::int32_t* first, std::int32_t* second) {
  const GroupElement* g = Group_Record(group);
  if (first) *first = g ? g->source.valueA : 0;
  if (second) *second = g ? g->source.valueB : 0;
}

std::int32_t GroupBlurMode(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g ? g->source.method : 0;
}

bool GroupRadiosityOn(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g && g->drad != 0;
}

float GroupRadiosityReflectance(const Element* group) {
  const GroupElement* g = Group_Record(group);
  return g ? float(g->material.factors[0]) : 0.0f;
}

void GroupPlacedCentre(const Element* group, double out[3]) {
  // Cleared first, so that an element without a group record yields the origin.
  out[0] = out[1] = out[2] = 0;
  if (!Group_Record(group)) return;
  RegionBox bounds;
  Group_GetBoundsRecord(const_cast<Element*>(group), &bounds);
  RegionGetCenter(bounds, out);
  TransformRecord t;
  Element_CopyMatrixCache(group, &t);
  Atlas::Matrix4 placed;
  // The array counts from 0, so m[0] is matrix 1 and m[5] is matrix 6.
  Atlas::Matrix4::Multiply(placed, t.m[0], t.m[5]);
  Atlas::TransformPointInPlace(out[0], out[1], out[2], placed);
}
