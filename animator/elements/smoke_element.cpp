/*
 * Builds, copies and frees smoke elements, declares their channels, and answers which of 18 layout
 * rows are set in a caller's selection bytes. Smoke_Create fills the record, hangs the channel
 * list on it and attaches the view primitive; Smoke_Free undoes this and is also the cleanup when
 * creating or copying throws. Channel lookups go through two constant tables, one from id to name
 * index and one from id to selection bit. Smoke_Install gives the scene bare pointers to two
 * objects of static lifetime, and Smoke_Uninstall replaces them with null.
 */
#include "animator/elements/smoke_element.h"

#include <array>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_primitive.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/fw_string.h"
#include "base/math/rotation_order.h"

namespace {

constexpr std::int32_t kTransformFolder = 1970;
constexpr std::int32_t kSmokeFolder = 3000;

struct NameEntry {
  std::int32_t id;
  std::int16_t name;
};
// Covers more ids than kRows: the two folders and the single position axes 1030, 1040 and 1050
// have a name here but no layout row. Name indexes do not follow id order (2060 is 125, 2070 is
// 120), so they can't be computed from the id.
constexpr NameEntry kNames[] = {
    {1970, 132}, {1010, 5},   {1030, 6},   {1040, 7},   {1050, 8},   {1120, 30},  {1130, 29},
    {1140, 28},  {1200, 32},  {1210, 33},  {1220, 34},  {3000, 185}, {2000, 115}, {2010, 116},
    {2020, 117}, {2030, 118}, {2040, 119}, {2050, 124}, {2060, 125}, {2070, 120}, {2080, 121},
    {2090, 122}, {2100, 123},
};

// The layout window's rows, with the bit each keeps in the element's
// channel-selection bytes.
constexpr std::array<KindChannelRow, 18> kRows = {{{1010, 4},
                                                   {1120, 5},
                                                   {1130, 6},
                                                   {1140, 7},
                                                   {1200, 8},
                                                   {1210, 9},
                                                   {1220, 10},
                                                   {2000, 11},
                                                   {2010, 12},
                                                   {2020, 13},
                                                   {2030, 14},
                                                   {2040, 15},
                                                   {2050, 16},
                                                   {2060, 17},
                                                   {2070, 18},
                                                   {2080, 19},
                                                   {2090, 20},
                                                   {2100, 21}}};

// Null for an id without a row, such as folder 3000 or position axis 1030. The pointer leads into
// the constant table, so it stays valid.
const KindChannelRow* RowOf(std::int32_t id) {
  for (const KindChannelRow& r : kRows)
    if (r.id == id) return &r;
  return nullptr;
}

// Bit 21 lies in byte 2 at position 5, so a two-byte span reads it as clear. The size test must
// come first because it guards the index.
bool BitSet(std::span<const std::uint8_t> bits, std::int16_t bit) {
  const std::size_t byte = std::size_t(bit / 8);
  return byte < bits.size() && (bits[byte] >> (bit % 8) & 1u);
}

class SmokeChannelTable final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kRows; }
  // Knows every id the smoke declares, while DisplayName answers only for layout rows: id 1030
  // gives 6 here and 0 there.
  std::int32_t CreationName(std::int32_t id) const override { return Smoke_ChannelNameIndex(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return Smoke_KeyableChannelNameIndex(id); }
};
const SmokeChannelTable kTable;

// The parameters' defaults are what the renderer's smoke settings give at
// time 0; the last four are counts and resolutions, marked by flag bit 1.
struct Parameter {
  std::int32_t id;
  double value;
  bool counted;
};
constexpr Parameter kParameters[] = {
    {2000, 0, false}, {2010, 0, false}, {2020, 1, false}, {2030, 0.5, false}, {2040, 1, false}, {2050, 1, false},
    {2060, 0.5, false}, {2070, 8, true}, {2080, 200, true}, {2090, 2, true}, {2100, 7, true},
};
constexpr std::uint32_t kCountedFlag = ChannelLockedBit;

// Gives every channel of one element the same group, selection state and name lookup, so
// DeclareChannels states only what differs. Release hands over the finished list and comes after
// the last Add.
class Declarer {
 public:
  explicit Declarer(Element* e) : e_(e) {}
  // The default is passed untyped, so what it points to must fit the kind: one double for
  // ChannelScalar, three in a row for ChannelThree, null for a folder.
  Channel* Add(std::int16_t kind, std::int32_t id, Channel* parent, const void* value, std::uint32_t flags = 0) {
    const AnimationPrefWords& prefs = AnimationPrefs();
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.group = 1;
    d.selection = 1;
    d.nameIndex = Smoke_ChannelNameIndex(id);
    d.element = e_;
    d.parent = parent;
    d.flags = flags;
    d.defaultValue = value;
    // Folders hold no value, so speed, interpolation and unit keep the declaration's own defaults
    // for them.
    if (kind != ChannelFolder) {
      d.speedOn = prefs.speedOnNewChannels == 1 ? 1 : 0;
      d.interpolation = prefs.defaultInterpolation;
      d.unit = 5;
    }
    return list_.Add(d);
  }
  Channel* Release() { return list_.Release(); }

 private:
  Element* e_;
  ChannelListBuilder list_;
};

void DeclareChannels(Element* e) {
  // Static, so the addresses passed as defaults outlive this call, as those of gWorkPoint and
  // kParameters do.
  static constexpr double kZero = 0, kOne = 1;
  Declarer list(e);
  // Each folder is added before its children because they need the returned pointer as their
  // parent.
  Channel* transform = list.Add(ChannelFolder, kTransformFolder, nullptr, nullptr);
  // Position is declared one way or the other: as scalars 1030, 1040 and 1050 (axis 2 gives 1030 +
  // 20), or as the single vector 1010.
  if (AnimationPrefs().newPositionMode == 2) {
    for (int axis = 0; axis < 3; ++axis) list.Add(ChannelScalar, 1030 + 10 * axis, transform, &gWorkPoint[axis]);
  } else {
    list.Add(ChannelThree, 1010, transform, gWorkPoint);
  }
  for (std::int32_t id : {1120, 1130, 1140}) list.Add(ChannelScalar, id, transform, &kZero);
  for (std::int32_t id : {1200, 1210, 1220}) list.Add(ChannelScalar, id, transform, &kOne);
  Channel* smoke = list.Add(ChannelFolder, kSmokeFolder, nullptr, nullptr);
  for (const Parameter& p : kParameters)
    list.Add(ChannelScalar, p.id, smoke, &p.value, p.counted ? kCountedFlag : 0);
  Channel* head = list.Release();
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
}

// Forwards to the free functions, so calls through the scene's table and direct calls share one
// implementation.
class SmokeRoutines final : public ElementKindRoutines {
 public:
  Element* Create(const FWString* name) override { return Smoke_Create(name); }
  void Copy(const Element* source, Element* target) override { Smoke_Copy(source, target); }
  void Free(Element* element) override { Smoke_Free(element); }
};

}  // namespace

// A checked downcast that tests for null and for the kind in one step. The rest of the smoke code
// relies on it to turn away foreign elements.
SmokeElement* SmokeRecord(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindSmoke ? static_cast<SmokeElement*>(element) : nullptr;
}

Element* Smoke_Create(const FWString* name) {
  auto* e = new SmokeElement;
  // The kind has to be set before anything below can throw, since Smoke_Free in the handler
  // ignores an element that SmokeRecord does not recognise.
  Element_InitFull(e, kKindSmoke);
  try {
    FWDynamicString text;
    if (name) text = *name;
    else Element_DefaultName(kKindSmoke, text);
    Element_SetName(e, text);
    // Bits 0, 1, 2 and 6 of the joint word from the new elements' defaults.
    constexpr std::uint32_t kTaken = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 6;
    // Bit 29 is set whatever the preferred defaults say; only the four bits in kTaken are asked of
    // them.
    Element_SetHierarchyFlags(e, Element_HierarchyFlagsWithPreferred(e, kTaken) | 1u << 29);
    Element_SetRotationMode(e, Atlas::kRotateZXY);
    // The settings record in the object file keeps this same option as bit 1 of flags2.
    Element_SetDisplayOption(e, 1, true);
    DeclareChannels(e);
    Element_DeriveTransformModes(e);
    e->value = 0;
    e->byteValue = 1;
    for (int axis = 0; axis < 3; ++axis) {
      e->sizes[axis] = 1.0;
      // Copied by value, so moving the work point later leaves this smoke where it is.
      e->point[axis] = gWorkPoint[axis];
    }
    // No extents are set here. Tool placement and the file reader each give the region its box
    // afterwards.
    e->kindData.boxRegion = RegionBox{};
    e->kindData.boxRegion.value = 1;
    e->secondWord = 0;
    e->secondVector[0] = 5.0;
    e->secondVector[1] = 5.0;
    e->secondVector[2] = 1.0;
    // Owned by the element from here on and deleted in Smoke_Free.
    e->primitive = new SmokePrimitive(e);
  } catch (...) {
    Smoke_Free(e);
    throw;
  }
  return e;
}

void Smoke_Free(Element* element) {
  SmokeElement* s = SmokeRecord(element);
  if (!s) return;
  Element_FreeParts(s);
  // The exchange clears the member before the primitive's destructor runs, so the element never
  // points at a primitive being destroyed.
  delete std::exchange(s->primitive, nullptr);
  delete s;
}

// If copying the common part throws, the target itself is freed before the exception goes on, so a
// caller must neither use nor free it afterwards. Copying an element onto itself does nothing.
void Smoke_Copy(const Element* source, Element* target) {
  const SmokeElement* s = SmokeRecord(const_cast<Element*>(source));
  SmokeElement* t = SmokeRecord(target);
  if (!s || !t || s == t) return;
  try {
    Element_CopyCommon(s, t);
  } catch (...) {
    Smoke_Free(t);
    throw;
  }
  t->value = s->value;
  t->byteValue = s->byteValue;
  // The target's primitive is not assigned here; it compares regions at its next Update and
  // reshapes its box if they differ.
  t->kindData.boxRegion = s->kindData.boxRegion;
  t->secondWord = s->secondWord;
  t->dspf = s->dspf;
  for (int axis = 0; axis < 3; ++axis) {
    t->sizes[axis] = s->sizes[axis];
    t->point[axis] = s->point[axis];
    t->secondVector[axis] = s->secondVector[axis];
  }
}

// No entry has name 0, so 0 clearly means an unknown id.
std::int16_t Smoke_ChannelNameIndex(std::int32_t id) {
  for (const NameEntry& e : kNames)
    if (e.id == id) return e.name;
  return 0;
}

std::int16_t Smoke_KeyableChannelNameIndex(std::int32_t id) { return RowOf(id) ? Smoke_ChannelNameIndex(id) : 0; }

// Counts from 1: 1 gives 1010, 8 gives 2000, 18 gives 2100, while 0 and 19 both give 0. The order
// of kRows is therefore part of the result.
std::int32_t Smoke_ChannelByIndex(std::int32_t i) {
  return i >= 1 && i <= std::int32_t(kRows.size()) ? kRows[std::size_t(i - 1)].id : 0;
}

// Bits outside the rows are not counted: the bytes FF 00 00 in hex give 4, for bits 4 to 7.
std::int32_t Smoke_CountSelected(std::span<const std::uint8_t> bits) {
  std::int32_t n = 0;
  for (const KindChannelRow& r : kRows)
    if (BitSet(bits, r.bit)) ++n;
  return n;
}

// First means first in kRows, which also runs in ascending bit order: with bits 7 and 11 set the
// answer is 1140. No id is 0, so 0 means nothing is selected.
std::int32_t Smoke_FirstSelected(std::span<const std::uint8_t> bits) {
  for (const KindChannelRow& r : kRows)
    if (BitSet(bits, r.bit)) return r.id;
  return 0;
}

bool Smoke_IsSelected(std::span<const std::uint8_t> bits, std::int32_t id) {
  const KindChannelRow* r = RowOf(id);
  return r && BitSet(bits, r->bit);
}

// Leaves the bytes alone for an id without a row or a bit past the end. For id 2070 the bit is 18,
// so byte 2 changes under mask 4 and its other bits stay.
void Smoke_SetSelected(std::span<std::uint8_t> bits, std::int32_t id, bool on) {
  const KindChannelRow* r = RowOf(id);
  if (!r || std::size_t(r->bit / 8) >= bits.size()) return;
  const std::uint8_t mask = std::uint8_t(1u << (r->bit % 8));
  std::uint8_t& byte = bits[std::size_t(r->bit / 8)];
  byte = on ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
}

void Smoke_Install() {
  static SmokeRoutines routines;
  Element_SetKindRoutines(kKindSmoke, &routines);
  Kind_SetChannelTable(kKindSmoke, &kTable);
}

void Smoke_Uninstall() {
  Element_SetKindRoutines(kKindSmoke, nullptr);
  Kind_SetChannelTable(kKindSmoke, nullptr);
}
