/*
 * Switches all channels on and finds a kind's masks by linear search.
 */
#include "animator/palettes/display_state_record.h"

namespace {

constexpr std::int32_t kHead = 1000;
// The position here is the row in masks, so both orders must agree: kind 6 gives masks[3].
constexpr std::int32_t kKinds[11] = {1, 4, 5, 6, 10, 13, 3, 16, 21, 22, 30};

}  // namespace

DisplayStateRecord* DisplayStateInit(DisplayStateRecord* record) {
  if (!record) return nullptr;
  record->head = kHead;
  for (auto& mask : record->masks) mask[0] = mask[1] = 0xFFFFFFFFu;
  return record;
}

std::uint32_t* KindSettingsEntry(DisplayStateRecord* record, std::int32_t kind) {
  if (!record) return nullptr;
  for (int i = 0; i < 11; ++i)
    if (kKinds[i] == kind) return record->masks[i];
  return nullptr;
}
