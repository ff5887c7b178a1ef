// The force's channel list, the kind's channel table and the parameter
// block read from the channels.
#include <array>
#include <map>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/transform_access.h"
#include "base/files/strm_stream.h"

namespace {

// One channel to declare. Parent 0 means no folder; any other parent must be the id of a folder
// row that comes earlier in the list.
struct Row {
  std::int32_t id;
  std::int16_t kind;
  std::int32_t parent;
  double value;
};

struct NameEntry {
  std::int32_t id, name;
};

// Channel id and name index. An id that is missing here gets name 0.
constexpr NameEntry kNames[] = {
    {1010, 5},   {1030, 6},   {1040, 7},   {1050, 8},   {1120, 30},  {1130, 29},  {1140, 28},  {1200, 32},
    {1210, 33},  {1220, 34},  {1970, 132}, {2000, 345}, {2010, 346}, {2020, 347}, {2030, 348}, {2040, 349},
    {2050, 350}, {2060, 351}, {2070, 352}, {2080, 353}, {2090, 354}, {2100, 355}, {2110, 356}, {2120, 357},
};

// The kind's fixed table. It lists position as the single channel 1010 and has no rows for 1030,
// 1040 and 1050, whichever form ForceDeclareChannels makes.
class ChannelTable final : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return kRows; }
  std::int32_t CreationName(std::int32_t id) const override { return ForceChannelNameId(id); }
  std::int32_t DisplayName(std::int32_t id) const override { return ForceChannelNameIdB(id); }

 private:
  // Folder 2040 has a row, folder 2070 none.
  static constexpr std::array<KindChannelRow, 18> kRows = {{
      {1010, 4},  {1120, 5},  {1130, 6},  {1140, 7},  {1200, 8},  {1210, 9},  {1220, 10}, {2010, 11}, {2020, 12},
      {2120, 13}, {2030, 14}, {2040, 15}, {2050, 16}, {2060, 17}, {2080, 18}, {2090, 19}, {2100, 20}, {2110, 21},
  }};
};

const ChannelTable kTable;

// The rows in creation order, each folder ahead of its children. Separate position gives three
// scalars (1030, 1040, 1050) in place of the one triple 1010, so the list has 23 rows instead of
// 21.
std::vector<Row> RowsFor(bool separatePosition) {
  std::vector<Row> rows = {{1970, ChannelFolder, 0, 0}};
  if (separatePosition)
    for (std::int32_t id : {1030, 1040, 1050}) rows.push_back({id, ChannelScalar, 1970, 0});
  else
    rows.push_back({1010, ChannelThree, 1970, 0});
  for (std::int32_t id : {1120, 1130, 1140}) rows.push_back({id, ChannelScalar, 1970, 0});
  for (std::int32_t id : {1200, 1210, 1220}) rows.push_back({id, ChannelScalar, 1970, 1});
  const Row parameters[] = {
      {2000, ChannelFolder, 0, 0},    {2010, ChannelScalar, 2000, 1.0}, {2020, ChannelScalar, 2000, 10.0},
      {2120, ChannelScalar, 2000, 100}, {2030, ChannelScalar, 2000, 1.0}, {2040, ChannelFolder, 2000, 0},
      {2050, ChannelScalar, 2040, 0.5}, {2060, ChannelScalar, 2040, 0.5}, {2070, ChannelFolder, 0, 0},
      {2080, ChannelScalar, 2070, 0},   {2090, ChannelScalar, 2070, 1.0}, {2100, ChannelScalar, 2070, 0},
      {2110, ChannelScalar, 2070, 0.5},
  };
  rows.insert(rows.end(), std::begin(parameters), std::end(parameters));
  return rows;
}

// Reads one channel at the given timing, or its current value when timing is null. A missing
// channel gives the fallback.
float Value(Element* force, std::int32_t id, const ChannelTiming* timing, float fallback) {
  double v = fallback;
  Channel* c = Channel_FindById(Element_GetChannels(force), id);
  if (!c) return fallback;
  if (timing) Channel_Evaluate(c, timing, ValueTypeDouble, &v);
  else Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return float(v);
}

}  // namespace

// Declares the force's channels and hangs them on the element. An element of another kind is left
// alone.
void ForceDeclareChannels(Element* element) {
  ForceElement* f = Force_Record(element);
  if (!f) return;
  const AnimationPrefWords& prefs = AnimationPrefs();
  ChannelListBuilder list;
  std::map<std::int32_t, Channel*> folders;
  const double zero[3] = {0, 0, 0};
  for (const Row& row : RowsFor(prefs.newPositionMode == 2)) {
    ChannelDeclaration d;
    d.valueKind = row.kind;
    d.id = row.id;
    d.group = 1;
    d.selection = 1;
    d.nameIndex = std::int16_t(ForceChannelNameId(row.id));
    d.element = f;
    // The folder was stored when its own row was handled. With a child ahead of its folder, the
    // map would make a null entry and the child would get no parent.
    d.parent = row.parent ? folders[row.parent] : nullptr;
    if (row.kind == ChannelScalar) {
      // Points into the row list, which lives until the loop ends, so the pointer holds through
      // list.Add.
      d.defaultValue = &row.value;
      d.unit = row.id == 2120 ? 4 : 6;
      d.interpolation = prefs.defaultInterpolation;
      d.speedOn = prefs.speedOnNewChannels == 1;
      // 2120 is the one whole-number channel; ForceReadChannels turns it into the sample count.
      d.valueType = row.id == 2120 ? ValueTypeInt32 : ValueTypeDouble;
    } else if (row.kind == ChannelThree) {
      d.defaultValue = zero;
      d.interpolation = prefs.defaultInterpolation;
      d.speedOn = prefs.speedOnNewChannels == 1;
      d.valueType = ValueTypeThree;
    }
    Channel* c = list.Add(d);
    if (row.kind == ChannelFolder) folders[row.id] = c;
  }
  // The new channels are joined to the list the element already has. The head that comes back is
  // stored, and the reference counts are reset over the joined list.
  Channel* head = ChannelList_Append(Element_GetChannels(f), list.Release(), nullptr);
  Element_SetChannels(f, head);
  Channel_ResetRefCounts(head);
}

std::int32_t ForceChannelNameId(std::int32_t id) {
  for (const NameEntry& e : kNames)
    if (e.id == id) return e.name;
  return 0;
}

// As ForceChannelNameId, but with no name for the three separate position channels and their
// folder: 1030 gives 6 there and 0 here.
std::int32_t ForceChannelNameIdB(std::int32_t id) {
  if (id == 1030 || id == 1040 || id == 1050 || id == 1970) return 0;
  return ForceChannelNameId(id);
}

// The row and mask helpers from here on add the force kind to the calls shared by all kinds.
std::int32_t ForceChannelAt(std::int32_t row) { return Kind_ChannelAt(kKindForce, row); }
std::int32_t ForceChannelCountEnabled(std::span<const std::uint8_t> mask) { return Kind_CountEnabled(kKindForce, mask); }
std::int32_t ForceChannelFirstEnabled(std::span<const std::uint8_t> mask) { return Kind_FirstEnabled(kKindForce, mask); }
bool ForceChannelIsEnabled(std::span<const std::uint8_t> mask, std::int32_t id) {
  return Kind_IsEnabled(kKindForce, mask, id);
}
void ForceChannelSetEnabled(std::span<std::uint8_t> mask, std::int32_t id, bool on) {
  Kind_SetEnabled(kKindForce, mask, id, on);
}
const KindChannelTable& Force_ChannelTable() { return kTable; }

// 0 for an element that is not a force.
double ForceStrengthNow(Element* force) {
  double v = 0;
  if (Force_Record(force)) Element_GetChannelValue(force, 2010, nullptr, ValueTypeDouble, &v);
  return v;
}

// Each read passes the block's own default as fallback, so a missing channel keeps that default.
// An element that is not a force gives the whole default block.
ForceParameterBlock ForceReadChannels(Element* force, const ChannelTiming* timing) {
  ForceParameterBlock b;
  if (!Force_Record(force)) return b;
  b.strength = Value(force, 2010, timing, b.strength);
  b.maximumSpeed = Value(force, 2020, timing, b.maximumSpeed);
  // The cast cuts toward zero: 99.9 becomes 99.
  b.sampleCount = std::int32_t(Value(force, 2120, timing, float(b.sampleCount)));
  b.keepFactor = Value(force, 2030, timing, b.keepFactor);
  b.linearDrag = Value(force, 2050, timing, b.linearDrag);
  b.angularDrag = Value(force, 2060, timing, b.angularDrag);
  b.noiseAmplitude = Value(force, 2080, timing, b.noiseAmplitude);
  b.noiseSize = Value(force, 2090, timing, b.noiseSize);
  b.noiseSpeed = Value(force, 2100, timing, b.noiseSpeed);
  b.falloffExponent = Value(force, 2110, timing, b.falloffExponent);
  return b;
}

// The order of the writes is the record's layout: strength, maximum speed and sample count, seven
// more floats, then three zero words. Moving or dropping one shifts everything a reader takes
// after it.
void ForceParameterBlockWrite(Atlas::Strm_Stream& s, const ForceParameterBlock& b) {
  Atlas::Strm_WriteFloat(s, b.strength);
  Atlas::Strm_WriteFloat(s, b.maximumSpeed);
  Atlas::Strm_Write32(s, std::uint32_t(b.sampleCount));
  for (float v : {b.keepFactor, b.linearDrag, b.angularDrag, b.noiseAmplitude, b.noiseSize, b.noiseSpeed,
                  b.falloffExponent})
    Atlas::Strm_WriteFloat(s, v);
  for (int i = 0; i < 3; ++i) Atlas::Strm_Write32(s, 0);
}

// The force's own record comes first, then the parameters at their current values. For an element
// that is not a force, ForceElementWrite throws before anything is written.
void ForceObjectRecordWrite(Atlas::Strm_Stream& s, Element* force) {
  ForceElementWrite(s, force);
  ForceParameterBlockWrite(s, ForceReadChannels(force, nullptr));
}
