/*
 * Loads the error texts into one static set of tables and answers codes from it.
 * LoadErrorMessageTables has to run before the first lookup; until then the tables are empty and
 * ErrorMessageForCode returns false. The general text is read into a fixed buffer and the two
 * record tables through memory streams, but every text passes through CountedText, which bounds
 * its length byte.
 */
#include "base/error_messages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/files/strm_memory_stream.h"
#include "base/env_exception.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace Atlas {

namespace {

struct ErrorRange {
  std::int32_t lowest;
  std::int32_t highest;
  std::string text;
};

struct ErrorCode {
  std::int32_t code;
  std::string text;
};

struct ErrorMessageTables {
  std::string general;
  std::vector<ErrorRange> ranges;  // in resource order: the first match wins
  std::vector<ErrorCode> codes;
};

ErrorMessageTables& Tables() {
  static ErrorMessageTables tables;
  return tables;
}

// A length byte and up to 63 characters; longer counts are cut.
std::string CountedText(const std::uint8_t* field, std::size_t available) {
  if (available == 0) return {};
  // The smallest of three limits counts: a length byte of 20 in a resource of 5 bytes gives 4
  // characters, and 200 in a full field gives 63.
  const std::size_t length = std::min<std::size_t>({field[0], kErrorTextMaxLength, available - 1});
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

std::string ReadTextField(Strm_Stream& stream) {
  std::uint8_t field[kErrorTextFieldSize];
  stream.Read(field, sizeof field);
  return CountedText(field, sizeof field);
}

}  // namespace

void LoadErrorMessageTables() {
  ErrorMessageTables& tables = Tables();
  tables = ErrorMessageTables{};

  std::uint8_t general[kErrorTextFieldSize] = {};
  const ResourceData unknown(kGeneralErrorTextType, kErrorMessageTablesId, general, sizeof general);
  tables.general = CountedText(general, std::min<std::size_t>(unknown.Length(), sizeof general));

  // Records are appended one by one: a count that the resource does not hold
  // ends at the first short read instead of reserving memory for it.
  try {
    // Both tables share one try block, so an exception among the ranges also skips the single
    // codes.
    const ResourceData ranges(kErrorRangeTableType, kErrorMessageTablesId);
    Strm_MemoryStream stream(const_cast<std::uint8_t*>(ranges.Data()), ranges.Length());
    for (std::uint32_t n = Strm_Read32(stream); n > 0; --n) {
      const std::int32_t lowest = std::int32_t(Strm_Read32(stream));
      const std::int32_t highest = std::int32_t(Strm_Read32(stream));
      // The text is read before push_back runs, so a throw during the read leaves only whole
      // records behind.
      tables.ranges.push_back({lowest, highest, ReadTextField(stream)});
    }
    const ResourceData codes(kErrorCodeTableType, kErrorMessageTablesId);
    Strm_MemoryStream codeStream(const_cast<std::uint8_t*>(codes.Data()), codes.Length());
    for (std::uint32_t n = Strm_Read32(codeStream); n > 0; --n) {
      const std::int32_t code = std::int32_t(Strm_Read32(codeStream));
      tables.codes.push_back({code, ReadTextField(codeStream)});
    }
  } catch (const Env_ExceptionX&) {
    // A missing or short table: keep what was read.
  }
}

bool ErrorMessageForCode(FWString& text, std::int16_t code) {
  const ErrorMessageTables& tables = Tables();
  for (const ErrorCode& c : tables.codes) {
    // The 16-bit code widens to 32 bits for the comparison, so a record for 40000 can never match.
    if (c.code == code) {
      text.Set(c.text.data(), std::uint32_t(c.text.size()));
      return true;
    }
  }
  for (const ErrorRange& r : tables.ranges) {
    if (r.lowest <= code && code <= r.highest) {
      text.Set(r.text.data(), std::uint32_t(r.text.size()));
      return true;
    }
  }
  if (tables.general.empty()) return false;
  text.Set(tables.general.data(), std::uint32_t(tables.general.size()));
  FWStr<15> number;
  // The longest number a 16-bit code can give, -32768, has six characters.
  number.SetNumber(code);
  text.SubstituteParam(number, 0);
  return true;
}

}  // namespace Atlas
