/*
 * Makes, copies and frees light elements and declares the channels each new one starts with.
 * Light_KindRoutines exposes the three life-cycle functions behind the common ElementKindRoutines
 * interface. NewLightElement builds a light in a fixed order and, if a step throws, undoes it
 * through FreeLightElement. LightCreateChannels declares the transform channels in code, as they
 * depend on preferences, and the rest from kRows, where a folder must come before the rows under
 * it. A second table, kTableRows, lists a subset of the channels and is served through
 * Light_ChannelTable.
 */
#include "animator/elements/light_element.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/light_accessors.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/elements/light_primitive.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/views_services.h"
#include "base/object_list.h"

namespace {

constexpr std::int16_t kLightNameItem = 2;
constexpr std::int32_t kLightRotationOrder = 14;
constexpr std::int32_t kFlareFolder = 3010;

constexpr int kKey = kLightKeyCurve;

// One declared channel of the light's table, in declaration order.
struct ChannelRow {
  std::int32_t id;
  std::int16_t kind;
  std::int32_t parent;  // 0 at the top
  std::int16_t group;
  std::int16_t selection;
  double value;  // scalars; colours: 1 white, 0 opaque black
  int curve;     // kKey or a curve kind
  std::int16_t unit;
  bool keyFlag;
  // Defaults to false, so folder and colour rows need not mention it. In kRows just 2220 and 2230
  // set it.
  bool locked = false;
};

// Folders carry no value: the zeros for value, curve and unit are fillers, and AddRow passes a
// null value pointer.
constexpr ChannelRow F(std::int32_t id, std::int32_t parent, std::int16_t group, std::int16_t selection) {
  return {id, ChannelFolder, parent, group, selection, 0, 0, 0, false};
}
constexpr ChannelRow S(std::int32_t id, std::int32_t parent, std::int16_t group, std::int16_t selection, double value,
                       std::int16_t unit, bool keyFlag = false, bool locked = false) {
  return {id, ChannelScalar, parent, group, selection, value, kKey, unit, keyFlag, locked};
}
// The last argument is a switch, not a brightness: any value but 0 gives white. Row 4030 is the
// one that passes 0.
constexpr ChannelRow C(std::int32_t id, std::int32_t parent, std::int16_t group, std::int16_t selection,
                       double white = 1) {
  return {id, ChannelColour, parent, group, selection, white, CurveLinear, 2, false};
}

// Everything after the transform folder's own rows (1000-1110 and the area
// folder are declared in code: they depend on the key defaults).
constexpr ChannelRow kRows[] = {
    C(2050, 0, 3, 1),
    F(3040, 0, 2, 1),
    S(2000, 3040, 2, 1, 30.0, 6),
    S(2010, 3040, 2, 1, 45.0, 6),
    S(2030, 3040, 2, 1, 1.0, 5),
    S(2040, 3040, 2, 1, 1.0, 5),
    S(2170, 3040, 2, 1, 0, 5),
    S(2250, 3040, 2, 1, 0, 5),
    S(2260, 3040, 2, 1, 0, 5),
    F(5170, 3040, 3, 1),
    S(2020, 5170, 3, 1, 0, 6, true),
    S(5190, 5170, 3, 1, 1.5, 6, true),
    S(5180, 5170, 3, 1, 1.0, 6, true),
    S(5400, 5170, 3, 1, 100.0, 6, true),
    S(5200, 5170, 3, 1, 0.5, 6, true),
    F(5060, 3040, 3, 1),
    S(5070, 5060, 3, 1, 0, 7, true),
    F(5080, 5060, 3, 1),
    S(5090, 5080, 3, 1, 100.0, 4, true),
    F(5110, 5060, 3, 1),
    S(5120, 5110, 3, 1, 1.0, 6, true),
    S(5130, 5110, 3, 1, 1.0, 6, true),
    S(5410, 5060, 3, 1, 0, 6, true),
    F(5300, 3040, 3, 1),
    S(5310, 5300, 3, 1, 0.25, 6, true),
    S(5320, 5300, 3, 1, 0.25, 6, true),
    S(5330, 5300, 3, 1, 0.75, 6, true),
    S(5340, 5300, 3, 1, 0.75, 6, true),
    F(5350, 3040, 3, 1),
    S(5360, 5350, 3, 1, 0.25, 6, true),
    S(5370, 5350, 3, 1, 0.25, 6, true),
    S(5380, 5350, 3, 1, 0.75, 6, true),
    S(5390, 5350, 3, 1, 0.75, 6, true),
    F(3050, 0, 4, 2),
    C(2060, 3050, 4, 2),
    C(2070, 3050, 4, 2),
    S(2080, 3050, 4, 1, 0, 5),
    S(2090, 3050, 4, 1, 0, 5),
    S(2100, 3050, 4, 2, 1.0, 5),
    S(2180, 3050, 4, 2, 1.0, 5),
    S(2200, 3050, 4, 2, 1.0, 5),
    S(2220, 3050, 4, 2, 100.0, 4, false, true),
    F(3070, 0, 5, 2),
    C(2110, 3070, 5, 2),
    C(2120, 3070, 5, 2),
    S(2130, 3070, 5, 1, 0, 5),
    S(2140, 3070, 5, 1, 0, 5),
    S(2150, 3070, 5, 2, 1.0, 5),
    S(2190, 3070, 5, 2, 1.0, 5),
    S(2210, 3070, 5, 2, 1.0, 5),
    S(2230, 3070, 5, 2, 100.0, 4, false, true),
    F(3020, 0, 6, 2),
    S(4010, 3020, 6, 1, 1280.0, 4),
    S(4020, 3020, 6, 1, 1280.0, 4),
    C(4030, 3020, 6, 2, 0),
    S(4040, 3020, 6, 2, 1.0, 5),
    S(4050, 3020, 6, 2, 5.0, 5),
    S(4060, 3020, 6, 2, 1.0, 5),
    S(4070, 3020, 6, 2, 3.0, 5),
    S(4080, 3020, 6, 2, 5.0, 4),
    S(4000, 3020, 6, 2, 1.0, 6),
    S(4090, 3020, 6, 2, 0, 6),
    S(4100, 3020, 6, 1, 0, 6),
    S(5450, 3020, 6, 1, 2.0, 6),
    S(4110, 3020, 3, 1, 0, 6, true),
    S(5420, 3020, 3, 1, 0, 6, true),
    S(5430, 3020, 3, 1, 1.0, 6, true),
    F(5000, 0, 3, 2),
    S(5010, 5000, 3, 2, 1.0, 6),
    S(5020, 5000, 3, 2, 0, 6),
    F(5210, 0, 3, 1),
    S(5220, 5210, 3, 1, 100.0, 6, true),
    S(5460, 5210, 3, 1, 100.0, 6, true),
    S(5470, 5210, 3, 1, 100.0, 6, true),
    S(5240, 5210, 3, 1, 10.0, 4, true),
    S(5250, 5210, 3, 1, 0.65, 6, true),
    S(5440, 5210, 3, 1, 200.0, 4, true),
};

// Stateless, so the single constant kTable can be handed out by reference.
class LightChannelTableImpl final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kTableRows; }
  std::int32_t CreationName(std::int32_t id) const override { return LightChannelSlot(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return LightChannelNameId(id); }

 private:
  // The order is that of the table, not of the declarations: 2220 with 44 stands between 22 and
  // 23. The size is written out, so adding a row means raising 41; too small a number does not
  // compile, and too large a one leaves value-initialised rows at the end. Channels such as 5180
  // and 5400 are declared in kRows but have no row here.
  static constexpr std::array<KindChannelRow, 41> kTableRows = {{
      {1000, 3},  {1010, 4},  {1100, 5},  {1110, 6},  {2000, 7},  {2010, 8},  {2020, 9},  {2030, 10}, {2040, 11},
      {2170, 12}, {2050, 13}, {2060, 14}, {2070, 15}, {2110, 16}, {2120, 17}, {2080, 18}, {2090, 19}, {2100, 20},
      {2180, 21}, {2200, 22}, {2220, 44}, {2130, 23}, {2140, 24}, {2150, 25}, {2190, 26}, {2210, 27}, {2230, 45},
      {4010, 28}, {4020, 29}, {4030, 30}, {4000, 31}, {4040, 32}, {4050, 33}, {4060, 34}, {4070, 35}, {4080, 36},
      {4090, 46}, {4100, 47}, {3010, 37}, {2250, 42}, {2260, 43},
  }};
};

const LightChannelTableImpl kTable;

class LightRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return NewLightElement(name); }
  void Copy(const Element* source, Element* target) override { CopyLightElement(source, target); }
  void Free(Element* element) override { FreeLightElement(element); }
};

// The folders declared so far, for the rows that go under them.
using Folders = std::map<std::int32_t, Channel*>;

// Declares one row and adds it to the list. For S(2000, 3040, 2, 1, 30.0, 6) it finds the folder
// added for 3040, passes the address of 30.0 and uses the kKey curve with unit 6. If the parent
// had not been added yet, the map lookup would give null, the same as for a top-level row, and the
// channel would be declared without its folder.
void AddRow(ChannelListBuilder& list, Folders& folders, Element* light, const ChannelRow& row) {
  static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
  static constexpr std::uint8_t kBlack[4] = {255, 0, 0, 0};
  Channel* parent = row.parent ? folders[row.parent] : nullptr;
  // The value travels as an untyped pointer, so its target must match the kind: four bytes for a
  // colour, a double for a scalar.
  const void* value = row.kind == ChannelColour ? static_cast<const void*>(row.value ? kWhite : kBlack)
                      : row.kind == ChannelScalar ? static_cast<const void*>(&row.value)
                                                  : nullptr;
  ChannelDeclaration d =
      LightChannelDeclaration(light, row.kind, row.id, parent, row.group, row.selection, value, row.curve, row.unit, row.keyFlag);
  // The shadow colour alone is declared without alpha.
  if (row.id == 4030) d.valueType = ValueTypeOpaqueColour;
  Channel* c = list.Add(d);
  // The declaration has no place for the lock, so the bit is set on the finished channel.
  if (c && row.locked) c->flags |= ChannelLockedBit;
  if (c && row.kind == ChannelFolder) folders[row.id] = c;
}

// Replacing the head and resetting the reference counts belong together; both places here that
// change the list's head go through this function.
void StoreList(Element* light, Channel* head) {
  Element_SetChannels(light, head);
  Channel_ResetRefCounts(head);
}

// Each raw pointer is cleared before its object is freed, so the light holds no dangling pointer
// meanwhile and a second call finds nothing to free. The flare leaves the plug-in list before it
// is destroyed.
void FreeOwnedParts(LightElement* l) {
  if (PlugInInstance* flare = std::exchange(l->flareInstance, nullptr)) {
    PlugInListRemove(flare);
    PlugInInstanceFree(flare, true);
  }
  l->geometryModel.reset();
  delete std::exchange(l->primitive, nullptr);
}

}  // namespace

ElementKindRoutines& Light_KindRoutines() {
  // Built on the first call, so it is ready even if another static initialiser asks for it.
  static LightRoutines routines;
  return routines;
}

const KindChannelTable& Light_ChannelTable() { return kTable; }

// ---------------------------------------------------------------------------
// Life cycle

Element* NewLightElement(const FWString* name) {
  auto* l = new LightElement;
  // The flag bytes that start on.
  for (int flag : {kLightFogOption2, kLightGlowOption2, kLightSpecularOn, kLightDiffuseOn, kLightShowCone,
                   kLightShowFlare, kLightLightsViews})
    l->flags[flag] = 1;
  l->engineLight.type = 2;
  Element_InitFull(l, kKindLight);
  // From here on a failure frees the partly built light and passes the exception on. That relies
  // on flareInstance and primitive being null until they are set, as FreeOwnedParts acts on
  // whatever they hold.
  try {
    if (name) {
      FWStr<255> text;
      text = *name;
      Element_SetName(l, text);
    } else {
      FWDynamicString text;
      // Lighting stages and lights share one numbering: with one stage and two lights counted, the
      // number is 4.
      Element_NumberedName(kKindNameList, kLightNameItem,
                           Element_CountOfKind(kKindLightingStage) + Element_CountOfKind(kKindLight) + 1, text);
      Element_SetName(l, text);
    }
    // The mask is 2 + 4 + 64 = 70. Bits 3 and 29 are OR-ed in afterwards, so they are on whatever
    // the helper returns.
    constexpr std::uint32_t kTaken = 1u << 1 | 1u << 2 | 1u << 6;
    Element_SetHierarchyFlags(l, Element_HierarchyFlagsWithPreferred(l, kTaken) | 1u << 3 | 1u << 29);
    Element_SetRotationMode(l, kLightRotationOrder);
    Element_SetDisplayOption(l, 1, true);
    Element_SetDisplayOption(l, 2, true);
    LightCreateChannels(l);
    Element_DeriveTransformModes(l);
    ShadowSettingsInit(l->shadow, 0);
    l->primitive = new LightPrimitive(l);
  } catch (...) {
    FreeLightElement(l);
    throw;
  }
  LightSetChanged();
  return l;
}

// Does nothing if Light_Record yields no light. The common parts go first, then those a light
// owns, then the record itself; the change notice comes after the delete and so cannot refer to
// the light.
void FreeLightElement(Element* element) {
  LightElement* l = Light_Record(element);
  if (!l) return;
  Element_FreeParts(l);
  FreeOwnedParts(l);
  delete l;
  LightSetChanged();
}

// Copies onto a light that already exists; copying a light to itself is ignored. The target keeps
// its own primitive, which was built for it.
void CopyLightElement(const Element* sourceElement, Element* targetElement) {
  const LightElement* s = Light_Record(sourceElement);
  LightElement* t = Light_Record(targetElement);
  if (!s || !t || s == t) return;
  // The target belongs to the caller: a step that throws leaves it valid
  // (whatever was copied so far stays) and the failure passes on.
  // As a camera's picture, a light's picture map is not copied; the common
  // copy replaces the maps the target's named.
  t->pictureMap = nullptr;
  t->pictureMapMode = 0;
  // Comes before the flare step, which may have to remove flare channels from the target's list
  // again.
  Element_CopyCommon(s, t);
  t->flareFlags = s->flareFlags;
  LightSetMaster(t, s->masterLight);
  t->linkMask = s->linkMask;
  std::copy(std::begin(s->flags), std::end(s->flags), t->flags);
  t->shadow = s->shadow;
  t->glowSmoke = s->glowSmoke;
  t->fogSmoke = s->fogSmoke;
  LightObjectList_Copy(&s->objectList, &t->objectList);
  if (s->flareInstance) {
    PlugInInstanceCopy(s->flareInstance, &t->flareInstance, t);
    if (!t->flareInstance) {
      // Without its instance the flare's channels have no owner.
      if (Channel* folder = Channel_FindById(Element_GetChannels(t), kFlareFolder))
        StoreList(t, Channel_DeleteChildren(Element_GetChannels(t), folder, true));
      // Takes back the flags copied further up, since they would describe a flare the target does
      // not have.
      t->flareFlags = 0;
    }
  }
  t->luxValue = s->luxValue;
  t->geometryKind = s->geometryKind;
  std::copy(std::begin(s->geometryScale), std::end(s->geometryScale), t->geometryScale);
  t->geometryScaleByElement = s->geometryScaleByElement;
  t->twoSided = s->twoSided;
  t->geometryElement = s->geometryElement;
  t->geometryFile = s->geometryFile;
  // The built model is not shared. The target drops its old one and is marked as not built,
  // because the geometry settings it came from have just been replaced.
  t->geometryModel.reset();
  t->geometryModelBuilt = 0;
  t->photonFlags = s->photonFlags;
  t->portSet = s->portSet;
  t->optionBits = s->optionBits;
  t->dropoffType = s->dropoffType;
  t->photonMapSettings = s->photonMapSettings;
  // With the settings copied verbatim, both lights would name the same photon map file.
  MakePhotonMapNameUnique(t, &t->photonMapSettings.file);
  LightSetType(t, s->type);
  // Set after LightSetType, so the source's word stands even if changing the type alters it.
  t->modeWord = s->modeWord;
}

// ---------------------------------------------------------------------------
// Channels

void LightCreateChannels(Element* element) {
  LightElement* l = Light_Record(element);
  if (!l) return;
  const AnimationPrefWords& prefs = AnimationPrefs();
  static constexpr double kZero = 0.0, kOne = 1.0;
  static constexpr double kOrigin[3] = {0, 0, 0};
  ChannelListBuilder list;
  list.Add(LightChannelDeclaration(l, ChannelScalar, 1000, nullptr, 1, 1, &kOne, CurveStep, 7, false));
  Channel* transform = list.Add(LightChannelDeclaration(l, ChannelFolder, kTransformFolder, nullptr, 1, 1, nullptr, 0, 0, false));
  // A preference value of 2 declares three separate scalars, anything else one three-part channel.
  // A new light therefore has either 1030, 1040 and 1050 or 1010, so code that reads the position
  // must expect both forms. The second point below follows the same pattern with its own
  // preference.
  if (prefs.newPositionMode == 2) {
    for (std::int32_t id : {1030, 1040, 1050})
      list.Add(LightChannelDeclaration(l, ChannelScalar, id, transform, 1, 1, &kZero, kKey, 5, true));
  } else {
    list.Add(LightChannelDeclaration(l, ChannelThree, 1010, transform, 1, 1, kOrigin, CurveHermite, 5, true));
  }
  if (prefs.newSecondPointMode == 2) {
    for (std::int32_t id : {1240, 1250, 1260})
      list.Add(LightChannelDeclaration(l, ChannelScalar, id, transform, 1, 1, &kZero, kKey, 5, true));
  } else {
    list.Add(LightChannelDeclaration(l, ChannelThree, 1100, transform, 1, 1, kOrigin, CurveHermite, 5, true));
  }
  list.Add(LightChannelDeclaration(l, ChannelScalar, kRollChannel, transform, 1, 1, &kZero, kKey, 5, true));
  // The area channels follow the roll inside the transform folder.
  Channel* head = list.Release();
  // The list has been released by now, but transform still points at the folder in it, which the
  // added channels need as their parent. The returned head replaces the old one.
  head = LightAddMissingChannels(l, head, transform);
  ChannelListBuilder rest;
  // Starts empty and does not know the transform folder, so a parent named in kRows must itself be
  // a row of kRows.
  Folders folders;
  for (const ChannelRow& row : kRows) AddRow(rest, folders, l, row);
  head = ChannelList_Append(head, rest.Release(), nullptr);
  // Channels the element already has stay in front and the new ones follow. Nothing here looks for
  // ids that are already present, so a second call would declare them again.
  head = ChannelList_Append(Element_GetChannels(l), head, nullptr);
  StoreList(l, head);
}

// This and the following functions fix the kind to kKindLight and leave the work to the shared
// Kind_ functions, so callers need not name the kind.
std::int32_t LightChannelAt(std::int32_t row) { return Kind_ChannelAt(kKindLight, row); }
std::int32_t LightChannelCountEnabled(std::span<const std::uint8_t> mask) {
  return Kind_CountEnabled(kKindLight, mask);
}
std::int32_t LightChannelFirstEnabled(std::span<const std::uint8_t> mask) {
  return Kind_FirstEnabled(kKindLight, mask);
}
bool LightChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id) {
  return Kind_IsEnabled(kKindLight, mask, id);
}
// Unlike the queries above, this takes a writable span: the change goes into the caller's own
// mask.
void LightChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  Kind_SetEnabled(kKindLight, mask, id, on);
}
