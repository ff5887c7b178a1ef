#pragma once
// Channel value tables: copied channel values row by row, each value a small
// typed record, as the layout window puts them on the clipboard ('TWSP') and
// its paste and channel presets read them back.  Little-endian whatever the
// machine:
//   header  version (4), row count, column count (32-bit each)
//   row     value count n (32-bit), then n records
//   record  type (16-bit), flag (16-bit, 1 when a key is on the frame), data
//           length L (32-bit), then L data bytes
// Older tables have shorter record headers: version 1 only the type,
// version 2 the type and the flag (their data length follows from the
// type); version 3 is version 4's.
//
// The readers take tables from the clipboard, so every position they answer
// lies inside the bytes given: a row or record that would run past them
// reads as missing (0).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/env_exception.h"

// Value types of the records, with their data bytes.
enum ValueTableType : std::int16_t {
  kTableInt16 = 2,   // 2
  kTableOnOff = 3,   // 2: 0 off, else on
  kTableInt32 = 4,   // 4
  kTableDouble = 8,  // 8
  kTableColour = 14,  // 4 bytes alpha, red, green, blue
  kTableThree = 15,   // 3 doubles
};
// Type 0 is an empty value (no data); 5-7 and 9-13 carry no data either.

inline constexpr std::int32_t kValueTableVersion = 4;
inline constexpr std::size_t kValueTableHeaderBytes = 12;
// Larger tables are refused with std::bad_alloc: sizes stay far from the
// 32-bit limits of the format's lengths.
inline constexpr std::size_t kValueTableMaxBytes = std::size_t(256) << 20;

// A table being written; owns its bytes.
class ValueTable {
 public:
  explicit ValueTable(std::size_t byteLimit = kValueTableMaxBytes) : limit_(byteLimit) {}
  const std::uint8_t* Bytes() const { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size(); }
  // The room the growth rule gave the table.
  std::size_t Capacity() const { return capacity_; }

 private:
  friend void ValueTable_Start(ValueTable& table, std::int32_t rows, std::int32_t columns);
  friend std::size_t ValueTable_AppendBytes(ValueTable& table, const void* bytes, std::size_t length);

  std::vector<std::uint8_t> bytes_;
  std::size_t capacity_ = 0;
  std::size_t limit_;
};

// The capacity after appending `length` to `used` bytes of `capacity`: the
// old capacity plus the length plus 1024, or twice the old one when that is
// more (a block grown by a fixed step is copied whole at every step), never
// above the limit.  Throws std::bad_alloc when used + length exceeds it.
std::size_t ValueTable_GrownCapacity(std::size_t capacity, std::size_t used, std::size_t length,
                                     std::size_t limit);

// Writers.  Each leaves the table as it was when it throws (std::bad_alloc).
// Start empties the table and writes the header.
void ValueTable_Start(ValueTable& table, std::int32_t rows, std::int32_t columns);
// Answers the number of bytes appended.
std::size_t ValueTable_AppendBytes(ValueTable& table, const void* bytes, std::size_t length);
void ValueTable_AppendInt(ValueTable& table, std::int32_t value);
// A version-4 record; `data` holds the type's value in the machine's form
// (an int16_t, int32_t, double, three doubles or four bytes); null stands
// for zeros.
void ValueTable_AppendValue(ValueTable& table, std::int16_t type, std::int16_t flag, const void* data);

// Readers.  Positions are byte offsets into the table; 0, where the header
// lies, stands for none.
struct ValueTableBytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
inline ValueTableBytes ValueTable_BytesOf(const ValueTable& table) { return {table.Bytes(), table.Size()}; }

// The header's version, 0 when the bytes hold no header or a version other
// than 1-4.
std::int32_t ValueTable_Version(ValueTableBytes table);
// The header's counts; false (and 0) without a readable header.
bool ValueTable_Size(ValueTableBytes table, std::int32_t* columns, std::int32_t* rows);
// Row n (1-based).
std::size_t ValueTable_Row(ValueTableBytes table, std::int32_t n);
// Record n (1-based) of a row.
std::size_t ValueTable_Value(ValueTableBytes table, std::size_t row, std::int32_t version, std::int32_t n);
// The position after a record.
std::size_t ValueTable_NextValue(ValueTableBytes table, std::size_t record, std::int32_t version);
// The position after a row's last record.
std::size_t ValueTable_SkipRow(ValueTableBytes table, std::size_t row, std::int32_t version);
// The data bytes of a record's type.
std::int32_t ValueTable_DataSize(ValueTableBytes table, std::size_t record);
std::int16_t ValueTable_Type(ValueTableBytes table, std::size_t record);
// 0 for version 1 records, which have none.
std::int16_t ValueTable_Flag(ValueTableBytes table, std::size_t record, std::int32_t version);
// The record's value into `destination` in the machine's form (room for
// ValueTable_DataSize bytes); answers the bytes written, 0 for a record that
// is missing or does not fit.
std::int32_t ValueTable_CopyData(ValueTableBytes table, std::size_t record, std::int32_t version, void* destination);

// Whether the header and every row and record lie inside the bytes: a paste
// takes a table whole or not at all.
bool ValueTable_Fits(ValueTableBytes table);

// A table that does not fit its bytes.
class ValueTableDamagedX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "ValueTableDamagedX"; }
};

// The table as text: per row the texts of its values (integers, "ON" or
// "OFF", numbers in the program's number format; nothing for other types or
// missing values), a tab between columns when there are two or more, a
// carriage return between rows when there are two or more.  Throws
// ValueTableDamagedX for a table that does not fit, std::bad_alloc when the
// text would exceed kValueTableMaxBytes.
std::string ValueTable_ToText(ValueTableBytes table);
