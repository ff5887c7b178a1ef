/*
 * Carries the channel row switches of old projects over into the layout window's channel filter. A
 * table built on first use pairs a kind and channel id with a word and bit of the old column
 * block. The entry point walks that table and copies the state of each listed bit into the filter
 * set of the entry's kind.
 */
#include "animator/layout/layout_old_row_switches.h"

#include <vector>

#include "animator/layout/layout_filter_masks.h"
#include "animator/scene/kind_channel_tables.h"

namespace {

struct OldSwitch {
  std::int32_t kind, id;
  std::uint8_t word, bit;
};

// A run of channels `step` apart on consecutive bits.
void AddRun(std::vector<OldSwitch>& out, std::int32_t kind, std::int32_t firstId, std::int32_t step, int count,
            int word, int firstBit) {
  // With firstId 2000, step 10 and firstBit 2, the sixth channel (i = 5) is 2050 on bit 7.
  for (int i = 0; i < count; ++i)
    out.push_back({kind, firstId + step * i, std::uint8_t(word), std::uint8_t(firstBit + i)});
}

void AddList(std::vector<OldSwitch>& out, std::int32_t kind, std::initializer_list<std::int32_t> ids, int word,
             int firstBit) {
  int bit = firstBit;
  for (std::int32_t id : ids) out.push_back({kind, id, std::uint8_t(word), std::uint8_t(bit++)});
}

const std::vector<OldSwitch>& OldSwitches() {
  static const std::vector<OldSwitch> table = [] {
    constexpr std::int32_t kCamera = 1, kLight = 4, kGroup = 5, kEffector = 6, kSmoke = 10, kForce = 30;
    std::vector<OldSwitch> t;
    AddList(t, kCamera, {1010, 1100, 1110, 2000, 1000}, 0, 0);

    AddList(t, kLight, {1010, 1100}, 1, 0);
    AddRun(t, kLight, 2000, 10, 11, 1, 2);
    AddRun(t, kLight, 2110, 10, 5, 1, 13);
    AddList(t, kLight, {1000, 2170, 3010, 1110, 2180, 2190, 4030, 4040, 4000, 4010, 4020}, 1, 18);
    AddList(t, kLight, {4050, 4060, 4070, 4080}, 4, 2);

    AddList(t, kGroup, {1010, 1020, 1120, 1130, 1140, 1200, 1210, 1220}, 2, 0);
    AddRun(t, kGroup, 2000, 10, 10, 2, 8);
    AddList(t, kGroup, {2110, 1000, 2150, 2160, 30000, 3010}, 2, 18);
    AddRun(t, kGroup, 2500, 10, 7, 2, 24);

    AddList(t, kEffector, {1000, 1010, 1020, 1120, 1130, 1140, 1200, 1210, 1220}, 9, 0);

    // Both kinds read the same bits: bit 0 of word 12 switches channel 1010 of each.
    for (std::int32_t kind : {kSmoke, kForce}) AddList(t, kind, {1010, 1120, 1130, 1140, 1200, 1210, 1220}, 12, 0);
    AddRun(t, kSmoke, 2000, 10, 7, 12, 7);
    AddRun(t, kSmoke, 2070, 10, 4, 13, 0);
    return t;
  }();
  return table;
}

}  // namespace

void LayoutFilter_TakeOldRowSwitches(const std::array<std::uint32_t, kLayoutOldRowWords>& words,
                                     LayoutChannelFilter& filter) {
  for (const OldSwitch& s : OldSwitches()) {
    std::uint64_t* set = LayoutFilter_SetOf(filter, s.kind);
    if (!set) continue;
    // Every entry changes one switch in the set's current value, so channels without an entry keep
    // theirs.
    std::array<std::uint8_t, 8> bytes = LayoutFilter_Bytes(*set);
    Kind_SetEnabled(s.kind, bytes, s.id, (words[s.word] >> s.bit & 1u) != 0);
    *set = LayoutFilter_FromBytes(bytes);
  }
}
