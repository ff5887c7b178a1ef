#pragma once
// The channels the time-line window shows, per element kind: one 64-bit
// mask per kind, a bit per channel of the kind's list.
#include <cstdint>

struct DisplayStateRecord {
  std::int32_t head = 0;
  // Cameras, lights, groups, effectors, smoke, the world, model files,
  // materials, IK handles, lighting stages and forces, in this order.
  std::uint32_t masks[11][2] = {};
};

// Every channel on; null for a null record.
DisplayStateRecord* DisplayStateInit(DisplayStateRecord* record);
// The kind's two mask words, null for a kind without one.
std::uint32_t* KindSettingsEntry(DisplayStateRecord* record, std::int32_t kind);
