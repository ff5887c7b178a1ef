// The kind-independent channel table operations, the group kind's table and
// the channels of a new group.
#include "animator/scene/kind_channel_tables.h"

#include <array>
#include <map>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/material_channel_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"

namespace {

struct NameEntry {
  std::int32_t id;
  std::int32_t name;
};

// Returns -1 for an id that is not listed, which the callers tell apart from a name by its sign.
std::int32_t Lookup(std::span<const NameEntry> names, std::int32_t id) {
  for (const NameEntry& e : names)
    if (e.id == id) return e.name;
  return -1;
}

// The group's rows and names. Each name lookup tries the group's own list, then the material
// kind's table, and gives 0 when that table is not registered.
class GroupChannelTable final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kRows; }

  // Ids the group does not name itself take the material kind's names.
  std::int32_t CreationName(std::int32_t id) const override {
    const std::int32_t own = Lookup(kCreationNames, id);
    if (own >= 0) return own;
    // Looked up on each call, since the material table can be registered or removed at any time.
    const KindChannelTable* material = Kind_ChannelTable(kKindMaterial);
    return material ? material->CreationName(id) : 0;
  }
  std::int32_t DisplayName(std::int32_t id) const override {
    const std::int32_t own = Lookup(kDisplayNames, id);
    if (own >= 0) return own;
    const KindChannelTable* material = Kind_ChannelTable(kKindMaterial);
    return material ? material->DisplayName(id) : 0;
  }

 private:
  // Row order is what Kind_ChannelAt and Kind_FirstEnabled follow, and it differs from bit order:
  // 2150 is row 11 but has bit 23. The bits run from 4 to 38 without repeats, so a full mask takes
  // 5 bytes. Changing a bit changes what existing masks mean.
  static constexpr std::array<KindChannelRow, 35> kRows = {{
      {1000, 4},   {1010, 5},   {1020, 6},   {1120, 7},   {1130, 8},     {1140, 9},   {1200, 10},
      {1210, 11},  {1220, 12},  {2010, 13},  {2150, 23},  {2330, 37},    {2030, 15},  {2040, 16},
      {2160, 24},  {2090, 21},  {2050, 17},  {2080, 20},  {2110, 22},    {2060, 18},  {2370, 14},
      {2170, 34},  {2390, 35},  {2070, 19},  {2190, 36},  {2510, 25},    {2520, 26},  {2530, 27},
      {2540, 28},  {2550, 29},  {2560, 30},  {3010, 31},  {40000, 38},   {30000, 32}, {1000000, 33},
  }};
  static constexpr std::array<NameEntry, 19> kCreationNames = {{
      {1000, 89},  {1010, 5},   {1020, 20},  {1030, 6},   {1040, 7},   {1050, 8},   {1060, 21},
      {1070, 22},  {1080, 23},  {1120, 30},  {1130, 29},  {1140, 28},  {1200, 32},  {1210, 33},
      {1220, 34},  {1970, 132}, {3010, 135}, {30000, 100}, {40000, 199},
  }};
  // Shorter than the creation list: 1030, for example, is named 6 on creation, but its display
  // name comes from the material table.
  static constexpr std::array<NameEntry, 13> kDisplayNames = {{
      {1000, 89},  {1010, 5},   {1020, 20},  {1120, 30},   {1130, 29},    {1140, 28},  {1200, 32},
      {1210, 33},  {1220, 34},  {3010, 135}, {30000, 100}, {40000, 199},  {1000000, 162},
  }};
};

const GroupChannelTable kGroupTable;

// A local static is built on first use, so tables can be registered from other static
// initialisers. The map holds plain pointers, so a table must outlive its entry.
std::map<std::int32_t, const KindChannelTable*>& Registered() {
  static std::map<std::int32_t, const KindChannelTable*> tables;
  return tables;
}

// Accepts a null table, so callers can pass the result of Kind_ChannelTable unchecked.
const KindChannelRow* FindRow(const KindChannelTable* table, std::int32_t id) {
  if (!table) return nullptr;
  for (const KindChannelRow& row : table->Rows())
    if (row.id == id) return &row;
  return nullptr;
}

bool BitSet(std::span<const std::uint8_t> mask, std::int32_t bit) {
  const size_t byte = size_t(bit) / 8;
  // The sign and size tests come first and stop the read for a negative bit or one past the mask.
  // Bit 13 is bit 5 of byte 1.
  return bit >= 0 && byte < mask.size() && (mask[byte] >> (bit % 8)) & 1u;
}

}  // namespace

ChannelListBuilder::~ChannelListBuilder() { ChannelList_FreeAll(head_); }

Channel* ChannelListBuilder::Add(const ChannelDeclaration& d) {
  // A failed creation leaves the list as it was, and later channels still follow the last good
  // one.
  Channel* c = Channel_Create(d);
  if (!c) return nullptr;
  if (tail_)
    Atlas::ObjectNodeInsertAfter(tail_, c);
  else
    head_ = c;
  tail_ = c;
  return c;
}

// Ownership passes to the caller. Clearing both ends keeps the destructor off the released
// channels and lets a later Add start a new list.
Channel* ChannelListBuilder::Release() {
  tail_ = nullptr;
  return std::exchange(head_, nullptr);
}

void Kind_SetChannelTable(std::int32_t kind, const KindChannelTable* table) {
  if (kind == kKindGroup) return;
  if (table)
    Registered()[kind] = table;
  else
    Registered().erase(kind);
}

const KindChannelTable* Kind_ChannelTable(std::int32_t kind) {
  if (kind == kKindGroup) return &kGroupTable;
  // Uses find because operator[] would insert a null entry for an unknown kind.
  auto it = Registered().find(kind);
  return it == Registered().end() ? nullptr : it->second;
}

std::int32_t Kind_ChannelCreationName(std::int32_t kind, std::int32_t id) {
  const KindChannelTable* table = Kind_ChannelTable(kind);
  return table ? table->CreationName(id) : 0;
}

std::int32_t Kind_ChannelCount(std::int32_t kind) {
  // Only the count is limited to kinds 1 to 30; the other calls look up any number.
  const KindChannelTable* table = kind >= 1 && kind <= 30 ? Kind_ChannelTable(kind) : nullptr;
  return table ? std::int32_t(table->Rows().size()) : 0;
}

std::int32_t Kind_ChannelAt(std::int32_t kind, std::int32_t row) {
  const KindChannelTable* table = Kind_ChannelTable(kind);
  // For the group, row 35 gives 1000000, while rows 0 and 36 give 0.
  if (!table || row < 1 || row > std::int32_t(table->Rows().size())) return 0;
  return table->Rows()[size_t(row - 1)].id;
}

std::int32_t Kind_ChannelDisplayName(std::int32_t kind, std::int32_t id) {
  const KindChannelTable* table = Kind_ChannelTable(kind);
  return table ? table->DisplayName(id) : 0;
}

// Counts table rows, not mask bits, so bits that no row uses are ignored. A group mask whose first
// byte is 0x30 has bits 4 and 5 set and counts 2.
std::int32_t Kind_CountEnabled(std::int32_t kind, std::span<const std::uint8_t> mask) {
  const KindChannelTable* table = Kind_ChannelTable(kind);
  std::int32_t count = 0;
  if (table)
    for (const KindChannelRow& row : table->Rows()) count += BitSet(mask, row.bit) ? 1 : 0;
  return count;
}

// First in row order, not the lowest bit: with bits 14 and 23 set the group answers 2150, since
// 2370 with bit 14 comes later.
std::int32_t Kind_FirstEnabled(std::int32_t kind, std::span<const std::uint8_t> mask) {
  const KindChannelTable* table = Kind_ChannelTable(kind);
  if (table)
    for (const KindChannelRow& row : table->Rows())
      if (BitSet(mask, row.bit)) return row.id;
  return 0;
}

bool Kind_IsEnabled(std::int32_t kind, std::span<const std::uint8_t> mask, std::int32_t id) {
  const KindChannelRow* row = FindRow(Kind_ChannelTable(kind), id);
  return row && BitSet(mask, row->bit);
}

void Kind_SetEnabled(std::int32_t kind, std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  const KindChannelRow* row = FindRow(Kind_ChannelTable(kind), id);
  // An unknown id or a bit past the mask's end is dropped; the mask is never grown.
  if (!row || size_t(row->bit) / 8 >= mask.size()) return;
  // For the group's 2010, bit 13, this is 0x20 in byte 1.
  const std::uint8_t bit = std::uint8_t(1u << (row->bit % 8));
  std::uint8_t& byte = mask[size_t(row->bit) / 8];
  byte = on ? std::uint8_t(byte | bit) : std::uint8_t(byte & ~bit);
}

std::int32_t Group_ChannelCreationName(std::int32_t id) { return kGroupTable.CreationName(id); }
std::int32_t Group_ChannelDisplayName(std::int32_t id) { return kGroupTable.DisplayName(id); }
std::int32_t Group_ChannelAt(std::int32_t row) { return Kind_ChannelAt(kKindGroup, row); }
std::int32_t Group_CountEnabled(std::span<const std::uint8_t> mask) { return Kind_CountEnabled(kKindGroup, mask); }
std::int32_t Group_FirstEnabled(std::span<const std::uint8_t> mask) { return Kind_FirstEnabled(kKindGroup, mask); }
bool Group_IsEnabled(std::span<const std::uint8_t> mask, std::int32_t id) {
  return Kind_IsEnabled(kKindGroup, mask, id);
}
void Group_SetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  Kind_SetEnabled(kKindGroup, mask, id, on);
}

// Builds the whole new list before freeing the old one, then attaches it and lets the material
// services add theirs. An element without a channel list is left alone.
void Group_CreateChannels(Element* group) {
  if (!Element_HasChannelList(group)) return;
  const AnimationPrefWords& prefs = AnimationPrefs();
  // Fills in what the group's channels have in common; the caller may adjust the result before
  // adding it.
  auto declare = [&](std::int16_t kind, std::int32_t id, Channel* parent, const void* value) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.group = 1;
    d.selection = 1;
    d.nameIndex = std::int16_t(Group_ChannelCreationName(id));
    d.element = group;
    d.parent = parent;
    d.defaultValue = value;
    d.speedOn = prefs.speedOnNewChannels == 1 ? 1 : 0;
    d.unit = 5;
    // Vector channels always start as Hermite; the preferred interpolation applies to the others.
    d.interpolation = kind == ChannelThree ? int(CurveHermite) : prefs.defaultInterpolation;
    d.valueType = kind == ChannelThree ? ValueTypeThree : ValueTypeDouble;
    return d;
  };
  // Declarations carry the address of their default value, so these have static storage.
  static constexpr double kZero = 0.0;
  static constexpr double kOne = 1.0;
  static constexpr double kOrigin[3] = {0, 0, 0};
  // Adds one transform part under the folder: a single vector channel in mode 1, and three scalars
  // wherever TransformPart_AxisIds returns ids for the mode. All three axes share one default.
  auto addPart = [&](ChannelListBuilder& list, int part, std::uint32_t mode, Channel* folder, const double* axisValue) {
    const TransformPartChannels ids = TransformPart_Channels(part);
    if (mode == 1) list.Add(declare(ChannelThree, ids.vector, folder, kOrigin));
    if (const std::int32_t* axes = TransformPart_AxisIds(ids, part, mode))
      for (int axis = 0; axis < 3; ++axis) list.Add(declare(ChannelScalar, axes[axis], folder, axisValue));
  };

  ChannelListBuilder list;
  ChannelDeclaration visible = declare(ChannelScalar, 1000, nullptr, &kOne);
  // Visibility overrides the common settings: no speed whatever the preference, its own unit, and
  // stepped keys so the value does not blend between them.
  visible.speedOn = 0;
  visible.unit = 7;
  visible.interpolation = CurveStep;
  list.Add(visible);
  // Added before the parts because they need its pointer as their parent.
  Channel* folder = list.Add(declare(ChannelFolder, kTransformFolder, nullptr, nullptr));
  // Any position preference other than 2 means mode 1; the second point's preference is passed on
  // as it is.
  addPart(list, TransformPosition, prefs.newPositionMode == 2 ? 2 : 1, folder, &kZero);
  addPart(list, TransformSecondPoint, std::uint32_t(prefs.newSecondPointMode), folder, &kZero);
  addPart(list, TransformRotation, 3, folder, &kZero);
  // Scale defaults to 1 on each axis; 0 would collapse the group.
  addPart(list, TransformScale, 2, folder, &kOne);

  ChannelList_Free(Element_GetChannels(group));
  // Released so that the builder's destructor does not free channels the group now holds.
  Channel* head = list.Release();
  Element_SetChannels(group, head);
  Channel_ResetRefCounts(head);
  if (MaterialChannelServices* materials = MaterialChannels::Get()) {
    materials->Material_CreateChannels(head, group);
    // Counts are reset again after the material call, on the list read back from the group, so
    // that its additions are covered.
    Channel_ResetRefCounts(Element_GetChannels(group));
  }
}
