/*
 * Builds, copies and frees the scene's world elements and answers questions about their channels,
 * options and fog. Worlds_Install hands two objects with static lifetime to the scene's kind
 * tables, and their methods forward to the free functions below. A new world is initialised, named
 * and then given its channels from the constant row table. Most functions first pass their element
 * through World_Record, so another kind of element, or null, leads to no action or a default
 * result. Channel ids link the row table, the name lookups and the conversion of older settings,
 * so an id has to change in all of them together.
 */
#include "animator/rigging/world_element.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_services.h"
#include "base/object_list.h"
#include "base/string_lists.h"

namespace {

constexpr std::int16_t kWorldNameItem = 2;

// Which fields count depends on kind: a scalar uses value and unit, a colour uses colour, and a
// folder uses neither. A parent of 0 puts the channel at the top level; otherwise it is the id of
// a folder row.
struct ChannelRow {
  std::int32_t id;
  std::int16_t kind;
  std::int32_t parent;
  std::int16_t name;
  double value;             // scalars
  std::uint8_t colour[4];   // colours, A R G B
  std::int16_t unit;        // the value format of scalars
};

constexpr ChannelRow F(std::int32_t id, std::int32_t parent, std::int16_t name) {
  return {id, ChannelFolder, parent, name, 0, {}, 0};
}
constexpr ChannelRow S(std::int32_t id, std::int32_t parent, std::int16_t name, double value, std::int16_t unit) {
  return {id, ChannelScalar, parent, name, value, {}, unit};
}
// Takes red, green, blue but stores an opaque alpha first: C(2410, 0, 86, 32, 32, 32) holds {255,
// 32, 32, 32}.
constexpr ChannelRow C(std::int32_t id, std::int32_t parent, std::int16_t name, std::uint8_t r, std::uint8_t g,
                       std::uint8_t b) {
  return {id, ChannelColour, parent, name, 0, {255, r, g, b}, 2};
}

// A folder must stand before the rows that name it as parent, since WorldDeclareChannels looks
// parents up among the folders it has already added. A child placed earlier would be declared
// without a parent.
constexpr ChannelRow kRows[] = {
    C(2410, 0, 86, 32, 32, 32),   F(2010, 0, 146),          C(2140, 2010, 35, 0, 0, 0),
    S(2100, 2010, 149, 0, 6),     S(2110, 2010, 148, 0, 6), S(2120, 2010, 151, 0, 6),
    S(2130, 2010, 150, 1, 6),     F(2040, 0, 212),          S(2500, 2040, 71, 1, 5),
    F(2050, 0, 252),              F(2060, 2050, 253),       S(2510, 2060, 256, 0, 7),
    S(2520, 2060, 257, 200, 4),   S(2540, 2060, 259, 176, 6), S(2550, 2060, 260, 24, 6),
    S(2560, 2060, 261, 1, 6),     S(2570, 2060, 262, 0, 6), S(2580, 2060, 263, 0, 7),
    C(2590, 2060, 264, 255, 0, 0), F(2070, 2050, 254),      S(2600, 2070, 265, 1, 7),
    S(2610, 2070, 266, 0.5, 6),   C(2620, 2070, 267, 255, 255, 255), S(2630, 2070, 268, 0, 7),
    S(2640, 2070, 269, 100, 6),   F(2080, 2050, 255),       S(2650, 2080, 270, 0, 4),
    S(2790, 2080, 359, 1, 6),     S(2660, 2080, 271, 1, 6), S(2670, 2080, 272, 1, 6),
    S(2720, 2080, 323, 1, 6),     F(2730, 2050, 282),       S(2740, 2730, 283, 0, 7),
    S(2750, 2730, 336, 50, 4),    S(2760, 2730, 284, 1, 6), S(2770, 2730, 285, 1, 6),
    S(2780, 2730, 286, 1, 6),
};

struct NameEntry {
  std::int32_t id;
  std::int32_t name;
};

// Also the ids of older worlds whose channels move elsewhere on reading.
constexpr NameEntry kNames[] = {
    {2010, 146}, {2020, 138}, {2030, 142}, {2040, 212}, {2050, 252}, {2060, 253}, {2070, 254}, {2080, 255},
    {2100, 149}, {2110, 148}, {2120, 151}, {2130, 150}, {2140, 35},  {2200, 139}, {2210, 140}, {2220, 141},
    {2300, 143}, {2310, 144}, {2320, 145}, {2400, 136}, {2410, 86},  {2500, 71},  {2720, 323}, {2730, 282},
    {2740, 283}, {2750, 336}, {2760, 284}, {2770, 285}, {2780, 286}, {2790, 359},
};
// Differs from kNames for two ids: 2140 gives 147 instead of 35, and 2410 gives 137 instead of 86.
// Folders and the ids above 2500 are absent, so they give 0.
constexpr NameEntry kNamesB[] = {
    {2100, 149}, {2110, 148}, {2120, 151}, {2130, 150}, {2140, 147}, {2200, 139}, {2210, 140},
    {2220, 141}, {2300, 143}, {2310, 144}, {2320, 145}, {2400, 136}, {2410, 137}, {2500, 71},
};

// The result 0 means that the id is not listed, so no entry may use 0 as its name.
std::int32_t Find(std::span<const NameEntry> table, std::int32_t id) {
  for (const NameEntry& e : table)
    if (e.id == id) return e.name;
  return 0;
}

class WorldChannelTableImpl final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kTableRows; }
  std::int32_t CreationName(std::int32_t id) const override { return WorldChannelNameId(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return WorldChannelNameIdB(id); }

 private:
  // The second number is not the row's position: 2500 stands in the seventh row and carries 13.
  static constexpr std::array<KindChannelRow, 7> kTableRows = {{
      {2410, 1}, {2140, 2}, {2100, 3}, {2110, 4}, {2120, 5}, {2130, 6}, {2500, 13},
  }};
};

const WorldChannelTableImpl kTable;

class WorldRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return WorldRecordNew(name); }
  void Copy(const Element* source, Element* target) override { WorldRecordCopy(source, target); }
  void Free(Element* element) override { WorldRecordFree(element); }
};

// A world without the channel is left as it is, with no error. The bytes are in the order A, R, G,
// B.
void StoreColour(Element* world, std::int32_t id, const std::uint8_t argb[4]) {
  if (Channel* c = Channel_FindById(Element_GetChannels(world), id)) Channel_StoreValue(c, KeyAll, ValueTypeColour, argb);
}

void StoreScalar(Element* world, std::int32_t id, double value) {
  if (Channel* c = Channel_FindById(Element_GetChannels(world), id)) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
}

}  // namespace

// The downcast is valid only because the kind is checked first, so code that needs the world's own
// fields should get its pointer here.
WorldElement* World_Record(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindWorld ? static_cast<WorldElement*>(element) : nullptr;
}

// Casting const away selects the other overload, which only inspects the element; without the cast
// this would call itself. The result is const again.
const WorldElement* World_Record(const Element* element) { return World_Record(const_cast<Element*>(element)); }

ElementKindRoutines& World_KindRoutines() {
  // Built on the first call and kept until the program ends, so the pointer given to the kind
  // table does not dangle.
  static WorldRoutines routines;
  return routines;
}

const KindChannelTable& World_ChannelTable() { return kTable; }

Element* WorldRecordNew(const FWString* name) {
  auto* w = new WorldElement;
  // The kind has to be set before the steps below: WorldDeclareChannels and WorldRecordFree both
  // do nothing for an element that World_Record does not recognise.
  Element_InitLight(w, kKindWorld);
  try {
    FWDynamicString text;
    if (name)
      text = *name;
    else
      GetIndStringToFWString(text, kSceneNameList, kWorldNameItem);
    Element_SetName(w, text);
    WorldDeclareChannels(w);
  } catch (...) {
    WorldRecordFree(w);
    throw;
  }
  return w;
}

void WorldRecordCopy(const Element* sourceElement, Element* destination) {
  const WorldElement* s = World_Record(sourceElement);
  WorldElement* d = World_Record(destination);
  // Copying a world onto itself, or between elements that are not both worlds, is silently
  // ignored.
  if (!s || !d || s == d) return;
  // The destination is the caller's: a failing step leaves it valid and the
  // failure passes on.
  Element_CopyCommon(s, d);
  d->optionWord = s->optionWord;
  d->fogColourSource = s->fogColourSource;
  d->fogType = s->fogType;
  d->giLevel = s->giLevel;
  d->giValueA = s->giValueA;
  d->giValueB = s->giValueB;
  // Only the reference is copied, so both worlds then use the same selection set.
  d->giSet = s->giSet;
}

// Null and other kinds are ignored. The parts go first, while the record still exists, and the
// delete uses the WorldElement type that WorldRecordNew allocated.
void WorldRecordFree(Element* element) {
  WorldElement* w = World_Record(element);
  if (!w) return;
  Element_FreeParts(w);
  delete w;
}

void WorldDeclareChannels(Element* element) {
  WorldElement* w = World_Record(element);
  if (!w) return;
  const AnimationPrefWords& prefs = AnimationPrefs();
  ChannelListBuilder list;
  std::map<std::int32_t, Channel*> folders;
  for (const ChannelRow& row : kRows) {
    ChannelDeclaration d;
    d.valueKind = row.kind;
    d.id = row.id;
    d.group = 1;
    d.selection = 1;
    d.nameIndex = row.name;
    d.element = w;
    // Indexing the map with an unknown folder id yields null, which declares the channel at the
    // top level instead of failing.
    d.parent = row.parent ? folders[row.parent] : nullptr;
    if (row.kind == ChannelScalar) {
      // Points into kRows, which has static lifetime, so the address stays valid after the loop.
      d.defaultValue = &row.value;
      d.unit = row.unit;
      d.interpolation = prefs.defaultInterpolation;
      d.valueType = ValueTypeDouble;
    } else if (row.kind == ChannelColour) {
      d.defaultValue = row.colour;
      // Colours are always linear, while scalars follow the user's preferred interpolation.
      d.interpolation = CurveLinear;
      d.valueType = ValueTypeColour;
    }
    Channel* c = list.Add(d);
    if (c && row.kind == ChannelFolder) folders[row.id] = c;
  }
  Channel* head = list.Release();
  // Appends to whatever channels the element already has, so a second call on the same world would
  // declare them all twice. The returned head is stored because the list may have been empty
  // before.
  head = ChannelList_Append(Element_GetChannels(w), head, nullptr);
  Element_SetChannels(w, head);
  Channel_ResetRefCounts(head);
}

std::int32_t WorldChannelNameId(std::int32_t id) {
  // 2510, 2520 and 2540 to 2670 in steps of ten name 256, 257 and 259 to 272.
  if (id == 2510) return 256;
  if (id == 2520) return 257;
  // For example, 2600 gives 259 + 60 / 10 = 265. 2530 lies below the range and is not in kNames,
  // so it gives 0.
  if (id >= 2540 && id <= 2670 && id % 10 == 0) return 259 + (id - 2540) / 10;
  return Find(kNames, id);
}

std::int32_t WorldChannelNameIdB(std::int32_t id) { return Find(kNamesB, id); }

// This and the next four functions only fix the kind to kKindWorld; how ids relate to mask
// positions is decided in the Kind_ functions.
std::int32_t WorldChannelAt(std::int32_t row) { return Kind_ChannelAt(kKindWorld, row); }
std::int32_t WorldChannelCountEnabled(std::span<const std::uint8_t> mask) {
  return Kind_CountEnabled(kKindWorld, mask);
}
std::int32_t WorldChannelFirstEnabled(std::span<const std::uint8_t> mask) {
  return Kind_FirstEnabled(kKindWorld, mask);
}
bool WorldChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id) {
  return Kind_IsEnabled(kKindWorld, mask, id);
}
void WorldChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  Kind_SetEnabled(kKindWorld, mask, id, on);
}

bool ElementFlagTest(const Element* world, int n) {
  const WorldElement* w = World_Record(world);
  // The range check comes before the shift, because shifting a 32-bit value by a negative count or
  // by 32 or more is undefined. With an option word of 5, bits 0 and 2 are true and bit 1 is
  // false.
  return w && n >= 0 && n < 32 && (std::uint32_t(w->optionWord) >> n & 1u);
}

std::int32_t WorldHazeColorSource(const Element* world) {
  const WorldElement* w = World_Record(world);
  return w ? w->fogColourSource : 0;
}

WorldRenderSettings GetWorldRenderSettings(const Element* world) {
  WorldRenderSettings out;
  const WorldElement* w = World_Record(world);
  if (!w) return out;
  // The renderer knows fog kinds 1 to 4 only; a damaged project's other
  // value fogs linearly, as a new world does.
  out.hazeMode = w->fogType >= 1 && w->fogType <= 4 ? w->fogType : 1;
  out.giInterpolation = w->giValueA;
  out.giSourceMode = w->giValueB;
  out.giQuality = w->giLevel;
  return out;
}

bool WorldGISelectionHolds(const Element* world, const Element* element) {
  const WorldElement* w = World_Record(world);
  // An index of 0 counts as not found. A world without a set holds no element, rather than all of
  // them.
  return w && w->giSet && element && SelectionSet_IndexOf(w->giSet, element) > 0;
}

void WorldApplyLegacySettings(const LegacyWorldSettings& legacy, Element* world) {
  WorldElement* w = World_Record(world);
  if (!w) return;
  w->fogColourSource = legacy.fogColourSource;
  w->fogType = legacy.fogType;
  // Clears only bits 0 and 2, so the other options survive. An older word of 0x1800 sets both
  // again, giving 5 in these bits; 0x800 sets bit 0 and leaves bit 2 off.
  std::uint32_t word = std::uint32_t(w->optionWord) & ~(1u | 4u);
  if (legacy.optionWord >> 11 & 1u) word |= 1u;
  if (legacy.optionWord >> 12 & 1u) word |= 4u;
  w->optionWord = std::int32_t(word);
  // The older array holds the end before the start, so index 0 goes to 2110 and index 1 to 2100.
  // The channels must already be declared, or the values are dropped.
  StoreScalar(w, 2110, legacy.distances[0]);
  StoreScalar(w, 2100, legacy.distances[1]);
  StoreColour(w, 2140, legacy.colours[0]);
  StoreColour(w, 2410, legacy.colours[1]);
}

// Distances outside 0 to 1 are clamped first, which also keeps the power and the square root
// within their domains.
float WorldFogCurve(std::int16_t fogType, double d, double s, double e) {
  double v = 0;
  switch (fogType) {
    case 2:
      // Rises from 0 to 1 - 1/e, about 0.632, and stays there, so this type never reaches full
      // fog.
      v = d < 0 ? 0 : d > 1 ? 1 - std::exp(-1.0) : 1 - std::exp(-d);
      break;
    // Starts steeply: with s = 0, e = 1 and d = 0.5 it gives 0.5 to the power 0.5, about 0.707.
    case 3: v = d < 0 ? s : d > 1 ? e : s + (e - s) * std::pow(d, 1 - d); break;
    // A quarter circle: the same input gives the square root of 0.75, about 0.866.
    case 4: v = d < 0 ? s : d > 1 ? e : s + (e - s) * std::sqrt(1 - (1 - d) * (1 - d)); break;
    // Type 1 and unknown types are linear, matching the fallback in GetWorldRenderSettings.
    default: v = d < 0 ? s : d > 1 ? e : s + d * (e - s); break;
  }
  return float(v);
}

void Worlds_Install() {
  Element_SetKindRoutines(kKindWorld, &World_KindRoutines());
  Kind_SetChannelTable(kKindWorld, &World_ChannelTable());
}

void Worlds_Uninstall() {
  Element_SetKindRoutines(kKindWorld, nullptr);
  Kind_SetChannelTable(kKindWorld, nullptr);
}

// Must run before the values change. Unlike its neighbours it does not check the pointer, so the
// world must not be null.
void WorldRecordGIValues(WorldElement* world) {
  const std::int32_t values[4] = {world->giLevel, world->giValueA, world->giValueB,
                                  world->giSet ? Atlas::ObjectNodeIndexOf(SelectionSet_ListHead(), world->giSet) : 0};
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(world, kWorldFieldGIValues, sizeof values, values);
}
