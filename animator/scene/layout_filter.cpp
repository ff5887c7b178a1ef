/*
 * Answers channel questions for a fixed list of kinds by turning the 64-bit set into a byte mask
 * and passing it to the kind's channel table functions. The mask is rebuilt on each call; kinds
 * off the list return before that.
 */
#include "animator/scene/layout_filter.h"

#include <algorithm>
#include <vector>

#include "animator/scene/kind_channel_tables.h"

namespace {

bool AnswersFilter(std::int32_t kind) {
  for (std::int32_t k : {1, 3, 4, 5, 6, 10, 13, 16, 21, 22, 30})
    if (k == kind) return true;
  return false;
}

// The set as the kind's byte mask, widened with set bytes to cover every
// bit the kind's table numbers.
std::vector<std::uint8_t> MaskOf(std::int32_t kind, std::uint64_t set) {
  // Starting at 63 guarantees the eight bytes that the set fills below. With a highest bit of 70
  // the mask has 9 bytes, and byte 8 stays 0xFF, so bits 64 to 71 read as enabled.
  std::int32_t highest = 63;
  if (const KindChannelTable* table = Kind_ChannelTable(kind))
    for (const KindChannelRow& row : table->Rows()) highest = std::max<std::int32_t>(highest, row.bit);
  std::vector<std::uint8_t> mask(std::size_t(highest / 8 + 1), 0xFF);
  for (std::size_t k = 0; k < 8; ++k) mask[k] = std::uint8_t(set >> (8 * k));
  return mask;
}

}  // namespace

std::int32_t LayoutFilter_Count(std::int32_t kind, std::uint64_t set) {
  return AnswersFilter(kind) ? Kind_CountEnabled(kind, MaskOf(kind, set)) : 0;
}

std::int32_t LayoutFilter_First(std::int32_t kind, std::uint64_t set) {
  return AnswersFilter(kind) ? Kind_FirstEnabled(kind, MaskOf(kind, set)) : 0;
}

bool LayoutFilter_IsEnabled(std::int32_t kind, std::uint64_t set, std::int32_t id) {
  return AnswersFilter(kind) && Kind_IsEnabled(kind, MaskOf(kind, set), id);
}
