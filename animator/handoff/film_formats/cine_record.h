#pragma once
// Film formats: resources 'Cine' 1 to n of the application's resource file,
// each a 48-byte big-endian record: a counted name (a length byte and up to
// 31 characters in 32 bytes), the film width and height in millionths of
// the unit, and two further words nothing here reads.
#include <cstdint>
#include <span>
#include <string>

constexpr std::uint32_t kCineRecordSize = 48;
constexpr std::int32_t kCineNameMax = 31;

struct CineRecord {
  std::uint8_t name[32] = {};  // counted
  std::int32_t first = 0;      // film width x 1,000,000
  std::int32_t second = 0;     // film height x 1,000,000
  std::int32_t third = 0;
  std::int32_t fourth = 0;
};

// Parses a resource's bytes; with fewer than 48 bytes (none included) the
// name's length byte and the four words are 0.  A length byte beyond 31 is
// cut to 31 so the name never reads into the sizes.
void ReadCineRecord(std::span<const std::uint8_t> data, CineRecord* out);
// The name as text.
std::string CineRecordName(const CineRecord& record);
