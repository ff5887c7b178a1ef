/*
 * Narrows an element to its light record and reads or changes its type, master, photon, shadow,
 * picture map and geometry fields, and describes the channels a light declares. The accessors that
 * take an Element pass through Light_Record first, so another kind of element leaves them without
 * effect. One table turns channel ids into numbers for both the declarations and the name lookup.
 * The area channels are built as a detached list, then joined to the caller's list or stored in
 * the light.
 */
#include "animator/elements/records/light_record.h"

#include <algorithm>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/kind_channel_tables.h"
#include "animator/scene/views_services.h"
#include "base/object_list.h"

namespace {

constexpr std::int32_t kAreaFolder = 5030;

struct NameEntry {
  std::int32_t id;
  std::int32_t name;
};

// Each id occurs once but the names repeat: 5310 and 5360 both give 316, so a name cannot be
// turned back into an id.
constexpr NameEntry kNames[] = {
    {1000, 89},  {1010, 5},   {1030, 6},   {1040, 7},   {1050, 8},   {1100, 12},  {1110, 28},  {1240, 13},
    {1250, 14},  {1260, 15},  {1970, 132}, {2000, 48},  {2010, 49},  {2020, 51},  {2030, 52},  {2040, 50},
    {2050, 35},  {2060, 61},  {2070, 62},  {2080, 53},  {2090, 54},  {2100, 57},  {2110, 59},  {2120, 60},
    {2130, 55},  {2140, 56},  {2150, 58},  {2170, 104}, {2180, 108}, {2190, 109}, {2200, 110}, {2210, 111},
    {2220, 113}, {2230, 114}, {2250, 206}, {2260, 207}, {3010, 90},  {3020, 180}, {3040, 179}, {3050, 182},
    {3070, 181}, {4000, 112}, {4010, 127}, {4020, 128}, {4030, 129}, {4040, 77},  {4050, 78},  {4060, 79},
    {4070, 80},  {4080, 81},  {4090, 217}, {4100, 218}, {4110, 301}, {5000, 241}, {5010, 242}, {5020, 243},
    {5030, 287}, {5040, 288}, {5050, 289}, {5060, 290}, {5070, 291}, {5080, 292}, {5090, 293}, {5110, 295},
    {5120, 296}, {5130, 297}, {5170, 302}, {5180, 303}, {5190, 304}, {5200, 305}, {5210, 306}, {5220, 307},
    {5240, 309}, {5250, 310}, {5300, 314}, {5310, 316}, {5320, 317}, {5330, 318}, {5340, 319}, {5350, 315},
    {5360, 316}, {5370, 317}, {5380, 318}, {5390, 319}, {5400, 320}, {5410, 321}, {5420, 322}, {5430, 324},
    {5440, 341}, {5450, 342}, {5460, 343}, {5470, 344},
};
// Declared channels without a name in the channel choice.
constexpr std::int32_t kUnnamed[] = {1030, 1040, 1050, 1240, 1250, 1260, 1970, 3020, 3040, 3050, 3070};

std::int32_t Lookup(std::int32_t id) {
  for (const NameEntry& e : kNames)
    if (e.id == id) return e.name;
  return 0;
}

// Climbs the parent links starting above the channel, so a folder is not its own descendant and a
// null channel gives false.
bool DescendsFrom(const Channel* channel, const Channel* folder) {
  for (const Channel* p = channel ? channel->parent : nullptr; p; p = p->parent)
    if (p == folder) return true;
  return false;
}

void StoreList(Element* light, Channel* head) {
  Element_SetChannels(light, head);
  Channel_ResetRefCounts(head);
}

}  // namespace

// Three-part and colour channels fix their own unit and value type, so the unit argument counts
// only for the remaining kinds. The default value is handed on as a pointer, not read here.
ChannelDeclaration LightChannelDeclaration(Element* light, std::int16_t kind, std::int32_t id, Channel* parent,
                                           std::int16_t group, std::int16_t selection, const void* value, int curve,
                                           std::int16_t unit, bool keyFlag) {
  const AnimationPrefWords& prefs = AnimationPrefs();
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.group = group;
  d.selection = selection;
  d.nameIndex = std::int16_t(LightChannelSlot(id));
  d.element = light;
  d.parent = parent;
  d.defaultValue = value;
  // kLightKeyCurve (-1) asks for the interpolation set in the preferences; any other number is
  // taken as it is, like the 0 of the area folder.
  d.interpolation = curve == kLightKeyCurve ? prefs.defaultInterpolation : curve;
  d.speedOn = keyFlag && prefs.speedOnNewChannels == 1 ? 1 : 0;
  d.unit = kind == ChannelThree ? 5 : kind == ChannelColour ? 2 : unit;
  d.valueType = kind == ChannelThree ? ValueTypeThree : kind == ChannelColour ? ValueTypeColour : ValueTypeDouble;
  return d;
}

namespace {

// The area size folder and its two channels under the parent.
Channel* BuildAreaChannels(Element* light, Channel* parent) {
  // Static, since the declarations receive its address rather than the number.
  static constexpr double kTen = 10.0;
  ChannelListBuilder list;
  Channel* folder =
      list.Add(LightChannelDeclaration(light, ChannelFolder, kAreaFolder, parent, 1, 1, nullptr, 0, 0, false));
  for (std::int32_t id : {5040, 5050})
    list.Add(LightChannelDeclaration(light, ChannelScalar, id, folder, 1, 1, &kTen, kLightKeyCurve, 6, true));
  return list.Release();
}

}  // namespace

// The cast holds only for a full element of the light kind, so the null, kind and fullness tests
// all stand in front of it.
LightElement* Light_Record(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindLight && Element_IsFull(element)
             ? static_cast<LightElement*>(element)
             : nullptr;
}

const LightElement* Light_Record(const Element* element) { return Light_Record(const_cast<Element*>(element)); }

void LightSetChanged() {
  if (ViewsServices* views = Views::Get()) views->LightSetChanged();
}

// Types 0 and 1 each clear only their own pair of values; any other type clears neither. The flag
// word is adjusted last, because type 1 zeroes it first: bits 4 and 24 go on and bit 25 off, which
// puts the level in bits 24-25 at 1. After type 1 the word is therefore 0x01000010.
void ShadowSettingsInit(ShadowSettings& shadow, std::int16_t type) {
  shadow.type = type;
  if (type == 0) {
    shadow.values[0][0] = shadow.values[0][1] = 0;
    shadow.mapFile.Clear();
  } else if (type == 1) {
    shadow.values[1][0] = shadow.values[1][1] = 0;
    shadow.samples = 12;
  }
  shadow.SetFlags((shadow.Flags() | 1u << 4 | 1u << 24) & ~(1u << 25));
}

void LightSetType(Element* light, std::int16_t type) {
  // The engine light kind of each type; the ambient light keeps its own.
  static constexpr std::int32_t kEngineKinds[8] = {-1, 0, 1, 2, -1, 3, 2, 4};
  LightElement* l = Light_Record(light);
  if (!l || l->type == type) return;
  l->type = type;
  // A type outside 1 to 7 is stopped before the table is indexed, and type 4 finds -1; both keep
  // the engine kind they had. Types 3 and 6 share engine kind 2.
  if (type >= 1 && type <= 7 && kEngineKinds[type] >= 0) l->engineLight.type = kEngineKinds[type];
  LightSetChanged();
}

void LightSetMaster(Element* light, Element* master) {
  LightElement* l = Light_Record(light);
  if (!l) return;
  l->masterLight = master;
  Atlas::ObjectNodeSetAttachment(l, master, kAttachLightOrMaterial);
}

bool LightGetPhotonsOn(const Element* light) {
  const LightElement* l = Light_Record(light);
  return l && (l->photonFlags & 2u);
}

void LightSetPhotonsOn(Element* light, bool on) {
  if (LightElement* l = Light_Record(light)) l->photonFlags = std::uint8_t(on ? l->photonFlags | 2u : l->photonFlags & ~2u);
}

std::int32_t LightGetPhotonMode(const Element* light) {
  const LightElement* l = Light_Record(light);
  if (!l) return 0;
  return (l->photonFlags & 4u) ? 1 : (l->photonFlags & 8u) ? 2 : 0;
}

void LightSetPhotonMode(Element* light, std::int32_t mode) {
  LightElement* l = Light_Record(light);
  if (!l || mode < 0 || mode > 2) return;
  // Both mode bits (mask 12) are cleared first, so the modes exclude each other. From flags 6 (on,
  // mode 1), mode 2 gives 6 & ~12 = 2, then 2 | 8 = 10: still on.
  std::uint8_t f = std::uint8_t(l->photonFlags & ~12u);
  if (mode == 1) f |= 4u;
  if (mode == 2) f |= 8u;
  l->photonFlags = f;
}

// A null list stands for the light's own channels. With a parent the joined list is only returned,
// so the caller must keep the new head; without one it is also stored in the light.
Channel* LightAddMissingChannels(Element* element, Channel* list, Channel* parent) {
  LightElement* l = Light_Record(element);
  if (!l) return list;
  Channel* head = list ? list : Element_GetChannels(l);
  if (Channel_FindById(head, kAreaFolder)) return head;
  if (parent) return ChannelList_Append(head, BuildAreaChannels(l, parent), nullptr);
  Channel* transform = Channel_FindById(head, kTransformFolder);
  if (!transform) return head;
  // Expects the folder's descendants to follow it in one run. The walk stops at the first channel
  // outside the folder, so the new channels close the transform group and not the whole list.
  Channel* last = transform;
  while (Channel* next = Channel_Next(last)) {
    if (!DescendsFrom(next, transform)) break;
    last = next;
  }
  head = ChannelList_Append(head, BuildAreaChannels(l, transform), last);
  StoreList(l, head);
  return head;
}

void LightSetShadowSampling(Element* light, std::int32_t setting) {
  if (LightElement* l = Light_Record(light))
    l->shadow.SetFlags((l->shadow.Flags() & ~(3u << 24)) | (std::uint32_t(setting) & 3u) << 24);
}

std::int32_t LightPictureMapIndex(const Element* light) {
  const LightElement* l = Light_Record(light);
  return l ? Atlas::ObjectNodeIndexOf(l->textureMaps, l->pictureMap) : 0;
}

void LightForgetPictureMap(Element* owner, const Atlas::ObjectNode* map) {
  LightElement* l = owner ? Light_Record(owner) : nullptr;
  if (l && map && l->pictureMap == map) {
    l->pictureMap = nullptr;
    l->pictureMapMode = 0;
  }
}

std::int32_t LightChannelSlot(std::int32_t id) { return Lookup(id); }

// Differs from LightChannelSlot for the ids in kUnnamed: 3020 has slot 180 but name 0.
std::int32_t LightChannelNameId(std::int32_t id) {
  if (std::find(std::begin(kUnnamed), std::end(kUnnamed), id) != std::end(kUnnamed)) return 0;
  return Lookup(id);
}


LightLink LightGeometryRecord(const LightElement& l) {
  LightLink record;
  record.mode = l.geometryKind;
  std::copy(l.geometryScale, l.geometryScale + 3, record.values);
  record.flags[0] = l.geometryScaleByElement;
  record.flags[1] = l.flags[kLightGeometryOn];
  record.linked = l.geometryElement;
  FWDynamicString path;
  if (l.geometryFile.Count() > 0) l.geometryFile.GetPathText(path);
  record.text = path;
  return record;
}

void LightRestoreGeometryRecord(LightElement& l, const LightLink& record) {
  l.geometryKind = record.mode;
  std::copy(record.values, record.values + 3, l.geometryScale);
  l.geometryScaleByElement = record.flags[0] != 0;
  l.flags[kLightGeometryOn] = record.flags[1] != 0;
  l.geometryElement = record.linked;
  // Cleared first, so a record without a path leaves no file behind from the state being replaced.
  l.geometryFile.Clear();
  if (record.text.Length() > 0) l.geometryFile.SetFromPath(record.text);
  l.geometryModel.reset();
  l.geometryModelBuilt = 0;
}
