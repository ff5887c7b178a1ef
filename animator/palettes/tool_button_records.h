#pragma once
// The tools palette's button resource ('PITS' 1000): a big-endian count,
// then per button 32 bytes of label, the base picture and its grid cell
// (1-based column and row) in each of the two arrangements.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct ToolButtonRecord {
  std::int32_t picture = 0;
  std::int32_t column[2] = {1, 1};
  std::int32_t row[2] = {1, 1};
};

constexpr std::size_t kToolButtonRecordSize = 52;
// A cell beyond this column or row is no palette's.
constexpr std::int32_t kToolButtonGridLimit = 64;

// The records, or nothing when the bytes are cut, the count is negative or
// more than they hold, or a cell lies outside the grid.
std::optional<std::vector<ToolButtonRecord>> ToolsPaletteReadButtonRecords(std::span<const std::uint8_t> bytes);
