/*
 * Unpacks the fixed big-endian record into host integers, clearing the target first so that short
 * input leaves zeros, and builds the name string from the length byte that the parser has already
 * capped at 31.
 */
#include "animator/handoff/film_formats/cine_record.h"

#include <algorithm>

#include "base/byte_order.h"

void ReadCineRecord(std::span<const std::uint8_t> data, CineRecord* out) {
  *out = CineRecord{};
  if (data.size() < kCineRecordSize) return;
  std::copy_n(data.begin(), 32, out->name);
  out->name[0] = std::uint8_t(std::min<int>(out->name[0], kCineNameMax));
  out->first = std::int32_t(Atlas::LoadBE32(&data[32]));
  out->second = std::int32_t(Atlas::LoadBE32(&data[36]));
  out->third = std::int32_t(Atlas::LoadBE32(&data[40]));
  out->fourth = std::int32_t(Atlas::LoadBE32(&data[44]));
}

std::string CineRecordName(const CineRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.name + 1), record.name[0]);
}
