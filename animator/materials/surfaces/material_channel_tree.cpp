/*
 * Declares the surface channels of an owner from one static table. MaterialDeclareChannels walks
 * the rows in order, creates a channel for each, links it to its folder and appends it to the
 * owner's list, which is stored back once at the end. The same table answers name lookups, so a
 * channel and its name id cannot drift apart. Row order matters twice: it becomes the list order,
 * and a folder has to come before its children.
 */
#include "animator/materials/surfaces/material_channel_tree.h"

#include <map>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/scene/element_access.h"

namespace {

// None marks rows without a colour, the folders and scalars.
enum class Default : std::uint8_t { None, White, Black, Grey };

// One channel to declare. Which default counts depends on the kind: `value` for a scalar, `colour`
// for a colour, neither for a folder.
struct TreeRow {
  std::int32_t id;
  std::int16_t kind;
  std::int32_t folder;  // 0: none
  std::int16_t nameId;
  double value;  // scalars
  Default colour;
  std::int16_t interpolation;
  std::int16_t valueType;
  std::int16_t group;
};

constexpr std::int16_t F = ChannelFolder, S = ChannelScalar, C = ChannelColour;
constexpr Default N = Default::None, W = Default::White, B = Default::Black, G = Default::Grey;

// Id, kind, folder, name id, default, curve type, value type, group number.
const TreeRow kTree[] = {
    {2000, F, 0, 85, 0, N, 0, 0, 2},        {2200, F, 2000, 63, 0, N, 0, 0, 2},
    {2010, C, 2200, 35, 0, W, 2, 3, 2},     {2210, S, 2200, 191, 1, N, 6, 4, 2},
    {2150, S, 2200, 101, 1, N, 6, 4, 2},    {2330, S, 2200, 208, 0, N, 6, 4, 2},
    {2260, F, 2000, 86, 0, N, 0, 0, 2},     {2030, C, 2260, 35, 0, W, 2, 3, 2},
    {2270, S, 2260, 191, 1, N, 6, 4, 2},    {2220, F, 2000, 65, 0, N, 0, 0, 2},
    {2040, C, 2220, 35, 0, W, 2, 2, 2},     {2410, S, 2220, 191, 1, N, 6, 4, 2},
    {2230, S, 2220, 107, 0, N, 6, 4, 2},    {2090, S, 2220, 70, 200, N, 6, 4, 2},
    {2160, S, 2220, 102, 1, N, 6, 4, 2},    {2570, F, 2000, 330, 0, N, 0, 0, 2},
    {2580, S, 2570, 331, 0, N, 2, 5, 2},    {2590, S, 2570, 332, 1, N, 6, 4, 2},
    {2650, S, 2570, 333, 15, N, 6, 4, 2},   {2660, S, 2570, 334, 0.5, N, 6, 4, 2},
    {2670, S, 2570, 335, 1, N, 6, 4, 2},    {2340, F, 2000, 67, 0, N, 0, 0, 2},
    {2060, C, 2340, 35, 0, B, 2, 3, 2},     {2350, S, 2340, 191, 0, N, 6, 4, 2},
    {2370, S, 2340, 72, 0, N, 6, 4, 2},     {2380, S, 2340, 197, 1, N, 6, 4, 2},
    {2470, F, 2340, 226, 0, N, 0, 0, 2},    {2440, S, 2470, 227, 0, N, 6, 4, 2},
    {2450, S, 2470, 228, 8, N, 4, 5, 2},    {2460, S, 2470, 229, 5, N, 6, 4, 2},
    {2700, F, 2340, 235, 0, N, 0, 0, 2},    {2710, S, 2700, 236, 0, N, 6, 4, 2},
    {2720, C, 2700, 237, 0, W, 2, 2, 2},    {2730, S, 2700, 238, 1, N, 6, 4, 2},
    {2740, S, 2700, 239, 1, N, 6, 4, 2},    {2750, S, 2700, 240, 1, N, 6, 4, 2},
    {4000, F, 2340, 337, 0, N, 0, 0, 2},    {4010, S, 4000, 338, 1, N, 6, 4, 2},
    {4020, S, 4000, 339, 1, N, 6, 4, 2},    {4030, S, 4000, 340, 1, N, 6, 4, 2},
    {2320, F, 2000, 66, 0, N, 0, 0, 2},     {2050, C, 2320, 35, 0, B, 2, 2, 2},
    {2100, S, 2320, 106, 1, N, 6, 4, 2},    {2430, S, 2320, 71, 1, N, 6, 4, 2},
    {2360, S, 2320, 197, 0, N, 6, 4, 2},    {2110, S, 2320, 72, 0, N, 6, 4, 2},
    {2080, C, 2320, 69, 0, B, 2, 2, 2},     {2850, F, 2320, 326, 0, N, 0, 0, 2},
    {2820, S, 2850, 327, 0, N, 6, 4, 2},    {2830, S, 2850, 328, 8, N, 4, 5, 2},
    {2840, S, 2850, 329, 5, N, 6, 4, 2},    {2480, S, 2320, 251, 10, N, 6, 4, 2},
    {2600, F, 2320, 230, 0, N, 0, 0, 2},    {2610, S, 2600, 231, 0, N, 6, 4, 2},
    {2620, S, 2600, 232, 1, N, 6, 4, 2},    {2630, S, 2600, 233, 1, N, 6, 4, 2},
    {2640, S, 2600, 234, 1, N, 6, 4, 2},    {2870, S, 2600, 360, 0.2, N, 6, 4, 2},
    {2300, F, 2000, 188, 0, N, 0, 0, 2},    {2170, C, 2300, 35, 0, B, 2, 2, 2},
    {2310, S, 2300, 191, 1, N, 6, 4, 2},    {2390, S, 2300, 211, 0, N, 6, 4, 2},
    {2400, S, 2300, 72, 1, N, 6, 4, 2},     {2760, F, 2300, 245, 0, N, 0, 0, 2},
    {2770, S, 2760, 246, 0, N, 6, 4, 2},    {2780, S, 2760, 247, 10, N, 6, 4, 2},
    {2790, C, 2760, 248, 0, G, 2, 2, 2},    {2800, S, 2760, 249, 1, N, 6, 4, 2},
    {2810, S, 2760, 250, 100, N, 6, 4, 2},  {2860, S, 2760, 358, 1, N, 6, 4, 2},
    {2240, F, 2000, 68, 0, N, 0, 0, 2},     {2070, C, 2240, 35, 0, B, 2, 2, 2},
    {2250, S, 2240, 191, 1, N, 6, 4, 2},    {2280, F, 2000, 190, 0, N, 0, 0, 2},
    {2190, C, 2280, 190, 0, B, 2, 2, 2},    {2290, S, 2280, 191, 0, N, 6, 4, 2},
    {2420, F, 2000, 209, 0, N, 0, 0, 3},    {2180, S, 2420, 210, 0, N, 6, 4, 3},
    {2500, F, 2000, 152, 0, N, 0, 0, 3},    {2510, C, 2500, 153, 0, B, 2, 2, 3},
    {2520, S, 2500, 154, 1, N, 6, 4, 3},    {2530, C, 2500, 155, 0, B, 2, 2, 3},
    {2540, S, 2500, 156, 1, N, 6, 4, 3},    {2550, C, 2500, 157, 0, B, 2, 2, 3},
    {2560, S, 2500, 158, 1, N, 6, 4, 3},
};

// Writes alpha first, at full opacity, then three equal components, so Grey becomes 255, 127, 127,
// 127.
void ColourBytes(Default d, std::uint8_t out[4]) {
  const std::uint8_t v = d == Default::White ? 255 : d == Default::Grey ? 127 : 0;
  out[0] = 255;
  out[1] = out[2] = out[3] = v;
}

}  // namespace

// The two ids tested first have names but no row in the table, so the scan alone would return 0
// for them.
std::int32_t MaterialChannelNameId(std::int32_t id) {
  if (id == 2020) return 64;
  if (id == 1000000) return 162;
  for (const TreeRow& row : kTree)
    if (row.id == id) return row.nameId;
  return 0;
}

// Rows are appended without looking for ids already in the list, so this is meant to run once for
// an owner.
void MaterialDeclareChannels(Element* owner) {
  if (!owner) return;
  const AnimationPrefWords& prefs = AnimationPrefs();
  Channel* head = Element_GetChannels(owner);
  // Maps ids to the channels made so far, which is how a child finds its parent: 2470 sits in
  // folder 2340 and itself holds 2440, so both folders must be made by then.
  std::map<std::int32_t, Channel*> made;
  Channel* tail = head;
  while (Channel_Next(tail)) tail = Channel_Next(tail);
  for (const TreeRow& row : kTree) {
    ChannelDeclaration d;
    d.valueKind = row.kind;
    d.id = row.id;
    d.group = row.group;
    d.selection = 1;
    d.nameIndex = row.nameId;
    d.element = owner;
    // If the folder could not be created, the lookup yields null and the child is declared without
    // a parent.
    d.parent = row.folder ? made[row.folder] : nullptr;
    d.interpolation = row.interpolation;
    d.valueType = row.valueType;
    // Scalars follow the preference for new keys, except the two stepped ones.
    d.speedOn = row.kind == S && row.id != 2580 && row.id != 2180 && prefs.speedOnNewChannels == 1 ? 1 : 0;
    // Defaults are handed over by address. A scalar's points into the static table, a colour's at
    // this buffer, which lasts only for the current pass of the loop.
    std::uint8_t colour[4];
    if (row.kind == C) {
      ColourBytes(row.colour, colour);
      d.defaultValue = colour;
    } else if (row.kind == S) {
      d.defaultValue = &row.value;
    }
    Channel* c = Channel_Create(d);
    // A failed row is skipped; tail stays on the last channel that was made, so the next one still
    // joins the list correctly.
    if (!c) continue;
    made[row.id] = c;
    head = ChannelList_Append(head, c, tail);
    tail = c;
  }
  // The owner gets the head only after the loop, as it may have changed if the list began empty.
  // The reset then covers the whole list, the owner's earlier channels included.
  Element_SetChannels(owner, head);
  Channel_ResetRefCounts(head);
}

// The channel argument is ignored, since the list is read from the owner itself.
void MaterialChannelSlot::Material_CreateChannels(Channel*, Element* owner) { MaterialDeclareChannels(owner); }
