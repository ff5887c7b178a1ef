#include "animator/palettes/tool_button_records.h"

#include "base/byte_order.h"

namespace {

std::int32_t ReadBE32(const std::uint8_t* p) { return std::int32_t(Atlas::LoadBE32(p)); }

bool InGrid(std::int32_t v) { return v >= 1 && v <= kToolButtonGridLimit; }

}  // namespace

std::optional<std::vector<ToolButtonRecord>> ToolsPaletteReadButtonRecords(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  const std::int32_t count = ReadBE32(bytes.data());
  // The count is checked against the bytes before anything is made for it.
  if (count < 0 || std::uint64_t(count) > (bytes.size() - 4) / kToolButtonRecordSize) return std::nullopt;
  std::vector<ToolButtonRecord> records(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + 4 + std::size_t(i) * kToolButtonRecordSize + 32;
    ToolButtonRecord& r = records[std::size_t(i)];
    r.picture = ReadBE32(p);
    for (int layout = 0; layout < 2; ++layout) {
      r.column[layout] = ReadBE32(p + 4 + layout * 8);
      r.row[layout] = ReadBE32(p + 8 + layout * 8);
      if (!InGrid(r.column[layout]) || !InGrid(r.row[layout])) return std::nullopt;
    }
  }
  return records;
}
