/*
 * Writes channel values into a little-endian byte table and reads them back by byte offset. A
 * writer calls ValueTable_Start, then for each row appends the value count with
 * ValueTable_AppendInt and that many records with ValueTable_AppendValue; nothing here compares
 * the counts with what follows. Rows and records vary in length, so the readers find a position by
 * walking from the header. RowCount and RecordDataLength check the bounds on that walk, and an
 * offset of 0 passes through it as a failure. ValueTable_ToText checks the whole table first and
 * then walks it once.
 */
#include "animator/channels/value_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "base/byte_order.h"
#include "base/number_format.h"

namespace {

constexpr std::size_t kGrowthStep = 1024;

// Types not listed have size 0, so their records are a bare header in versions 1 and 2.
std::int32_t TypeDataSize(std::int16_t type) {
  switch (type) {
    case kTableInt16:
    case kTableOnOff: return 2;
    case kTableInt32:
    case kTableColour: return 4;
    case kTableDouble: return 8;
    case kTableThree: return 24;
    default: return 0;
  }
}

std::size_t RecordHeaderBytes(std::int32_t version) { return version == 1 ? 2 : version == 2 ? 4 : 8; }

// Subtracting after the first test keeps a huge length from wrapping around. For 16 bytes, at 12
// and length 8, it compares 8 with 4 and answers false.
bool Holds(ValueTableBytes table, std::size_t at, std::size_t length) {
  return table.data && at <= table.size && length <= table.size - at;
}

// The record's data length, or -1 when the record does not fit.
std::int64_t RecordDataLength(ValueTableBytes table, std::size_t record, std::int32_t version) {
  if (record < kValueTableHeaderBytes || version < 1 || version > kValueTableVersion) return -1;
  const std::size_t header = RecordHeaderBytes(version);
  if (!Holds(table, record, header)) return -1;
  const std::int32_t typed = TypeDataSize(std::int16_t(Atlas::LoadLE16(table.data + record)));
  std::int64_t length = typed;
  if (header == 8) {
    // The stored length may exceed the type's size. An int16 record with length 6 gives its first
    // 2 bytes as the value, and the next record starts 14 bytes on.
    length = Atlas::LoadLE32(table.data + record + 4);
    // Shorter than its type: the value cannot be read from it.
    if (length < typed) return -1;
  }
  if (!Holds(table, record + header, std::size_t(length))) return -1;
  return length;
}

// The value count of a row, or -1 when the count is missing or negative.
std::int32_t RowCount(ValueTableBytes table, std::size_t row) {
  if (row < kValueTableHeaderBytes || !Holds(table, row, 4)) return -1;
  const auto count = std::int32_t(Atlas::LoadLE32(table.data + row));
  return count < 0 ? -1 : count;
}

void AppendText(std::string& text, const unsigned char* counted) {
  text.append(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Adds nothing for a record that cannot be read or has no data, nor for colours and triples, which
// reach the default case. The 24-byte buffer fits the largest type.
void AppendValueText(std::string& text, ValueTableBytes table, std::size_t record, std::int32_t version) {
  unsigned char data[24];
  if (ValueTable_CopyData(table, record, version, data) == 0) return;
  unsigned char counted[256];
  switch (ValueTable_Type(table, record)) {
    case kTableInt16: {
      std::int16_t v;
      std::memcpy(&v, data, sizeof v);
      FormatIntegerPString(counted, v);
      return AppendText(text, counted);
    }
    case kTableOnOff: {
      std::int16_t v;
      std::memcpy(&v, data, sizeof v);
      text += v ? "ON" : "OFF";
      return;
    }
    case kTableInt32: {
      std::int32_t v;
      std::memcpy(&v, data, sizeof v);
      FormatIntegerPString(counted, v);
      return AppendText(text, counted);
    }
    case kTableDouble: {
      double v;
      std::memcpy(&v, data, sizeof v);
      FormatNumberPString(counted, v);
      return AppendText(text, counted);
    }
    default: return;
  }
}

}  // namespace

// From an empty table, 12 bytes give 0 + 12 + 1024 = 1036. A full table of 4000 that takes 32 more
// gets 8000, as doubling beats 5056. The result is never below the needed size, which the first
// test has held to the limit.
std::size_t ValueTable_GrownCapacity(std::size_t capacity, std::size_t used, std::size_t length,
                                     std::size_t limit) {
  if (used > limit || length > limit - used) throw std::bad_alloc();
  const std::size_t needed = used + length;
  if (needed <= capacity) return capacity;
  std::size_t grown = capacity > limit ? limit : capacity;
  grown = std::max(grown + std::min(length, limit) + kGrowthStep, 2 * grown);
  return std::max(needed, std::min(grown, limit));
}

void ValueTable_Start(ValueTable& table, std::int32_t rows, std::int32_t columns) {
  std::uint8_t header[kValueTableHeaderBytes];
  Atlas::StoreLE32(header, std::uint32_t(kValueTableVersion));
  Atlas::StoreLE32(header + 4, std::uint32_t(rows));
  Atlas::StoreLE32(header + 8, std::uint32_t(columns));
  // Clearing a vector keeps its storage, so capacity_ still matches the reserved room.
  table.bytes_.clear();
  ValueTable_AppendBytes(table, header, sizeof header);
}

// The bytes must not lie in the table itself, because reserve may move its storage. capacity_
// changes after reserve has succeeded, so a failed allocation leaves both as they were.
std::size_t ValueTable_AppendBytes(ValueTable& table, const void* bytes, std::size_t length) {
  if (!length) return 0;
  const std::size_t capacity = ValueTable_GrownCapacity(table.capacity_, table.bytes_.size(), length, table.limit_);
  if (capacity != table.capacity_) {
    table.bytes_.reserve(capacity);
    table.capacity_ = capacity;
  }
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  table.bytes_.insert(table.bytes_.end(), p, p + length);
  return length;
}

void ValueTable_AppendInt(ValueTable& table, std::int32_t value) {
  std::uint8_t bytes[4];
  Atlas::StoreLE32(bytes, std::uint32_t(value));
  ValueTable_AppendBytes(table, bytes, sizeof bytes);
}

// The record is put together on the stack and appended in one call, so a throw cannot leave half a
// record behind.
void ValueTable_AppendValue(ValueTable& table, std::int16_t type, std::int16_t flag, const void* data) {
  const std::int32_t length = TypeDataSize(type);
  std::uint8_t record[8 + 24] = {};
  Atlas::StoreLE16(record, std::uint16_t(type));
  Atlas::StoreLE16(record + 2, std::uint16_t(flag));
  Atlas::StoreLE32(record + 4, std::uint32_t(length));
  std::uint8_t* out = record + 8;
  // Null data skips the copying but not the length: a null double still takes 16 bytes, with
  // length 8 and eight zeros.
  switch (data ? length : 0) {
    case 2: {
      std::int16_t v;
      std::memcpy(&v, data, sizeof v);
      Atlas::StoreLE16(out, std::uint16_t(v));
      break;
    }
    case 4:
      if (type == kTableColour) {
        std::memcpy(out, data, 4);
      } else {
        std::int32_t v;
        std::memcpy(&v, data, sizeof v);
        Atlas::StoreLE32(out, std::uint32_t(v));
      }
      break;
    case 8:
    case 24:
      for (std::int32_t i = 0; i < length / 8; ++i) {
        double v;
        std::memcpy(&v, static_cast<const std::uint8_t*>(data) + 8 * i, sizeof v);
        Atlas::StoreLE64(out + 8 * i, std::bit_cast<std::uint64_t>(v));
      }
      break;
    default: break;
  }
  ValueTable_AppendBytes(table, record, 8 + std::size_t(length));
}

std::int32_t ValueTable_Version(ValueTableBytes table) {
  if (!Holds(table, 0, kValueTableHeaderBytes)) return 0;
  const auto version = std::int32_t(Atlas::LoadLE32(table.data));
  return version >= 1 && version <= kValueTableVersion ? version : 0;
}

// The counts are given as stored and may be negative; ValueTable_Fits is what rejects those.
bool ValueTable_Size(ValueTableBytes table, std::int32_t* columns, std::int32_t* rows) {
  const bool readable = ValueTable_Version(table) != 0;
  if (columns) *columns = readable ? std::int32_t(Atlas::LoadLE32(table.data + 8)) : 0;
  if (rows) *rows = readable ? std::int32_t(Atlas::LoadLE32(table.data + 4)) : 0;
  return readable;
}

// Each call walks from the first row, so a loop over the rows is cheaper with ValueTable_SkipRow.
std::size_t ValueTable_Row(ValueTableBytes table, std::int32_t n) {
  const std::int32_t version = ValueTable_Version(table);
  std::int32_t rows = 0;
  ValueTable_Size(table, nullptr, &rows);
  if (!version || n < 1 || n > rows) return 0;
  std::size_t row = kValueTableHeaderBytes;
  for (std::int32_t r = 1; r < n && row; ++r) row = ValueTable_SkipRow(table, row, version);
  return RowCount(table, row) < 0 ? 0 : row;
}

std::size_t ValueTable_Value(ValueTableBytes table, std::size_t row, std::int32_t version, std::int32_t n) {
  const std::int32_t count = RowCount(table, row);
  if (n < 1 || n > count) return 0;
  std::size_t record = row + 4;
  for (std::int32_t i = 1; i < n && record; ++i) record = ValueTable_NextValue(table, record, version);
  return record && RecordDataLength(table, record, version) >= 0 ? record : 0;
}

// A double at offset 16 leads to 32 in version 4 (8 header, 8 data) and to 26 in version 1 (2
// header, 8 data). After the last record the answer can equal the table's size, so it need not be
// a readable record.
std::size_t ValueTable_NextValue(ValueTableBytes table, std::size_t record, std::int32_t version) {
  const std::int64_t length = RecordDataLength(table, record, version);
  if (length < 0) return 0;
  return record + RecordHeaderBytes(version) + std::size_t(length);
}

std::size_t ValueTable_SkipRow(ValueTableBytes table, std::size_t row, std::int32_t version) {
  const std::int32_t count = RowCount(table, row);
  if (count < 0) return 0;
  std::size_t at = row + 4;
  // Every record takes bytes, so a count larger than the table ends early.
  for (std::int32_t i = 0; i < count && at; ++i) at = ValueTable_NextValue(table, at, version);
  return at;
}

std::int32_t ValueTable_DataSize(ValueTableBytes table, std::size_t record) {
  return TypeDataSize(ValueTable_Type(table, record));
}

std::int16_t ValueTable_Type(ValueTableBytes table, std::size_t record) {
  if (record < kValueTableHeaderBytes || !Holds(table, record, 2)) return 0;
  return std::int16_t(Atlas::LoadLE16(table.data + record));
}

std::int16_t ValueTable_Flag(ValueTableBytes table, std::size_t record, std::int32_t version) {
  if (version < 2 || record < kValueTableHeaderBytes || !Holds(table, record, 4)) return 0;
  return std::int16_t(Atlas::LoadLE16(table.data + record + 2));
}

// Copies the type's size, not the stored length. RecordDataLength has made sure that at least this
// many bytes are there.
std::int32_t ValueTable_CopyData(ValueTableBytes table, std::size_t record, std::int32_t version, void* destination) {
  if (RecordDataLength(table, record, version) < 0 || !destination) return 0;
  const std::int16_t type = ValueTable_Type(table, record);
  const std::int32_t size = TypeDataSize(type);
  const std::uint8_t* in = table.data + record + RecordHeaderBytes(version);
  auto* out = static_cast<std::uint8_t*>(destination);
  switch (size) {
    case 2: {
      const auto v = std::int16_t(Atlas::LoadLE16(in));
      std::memcpy(out, &v, sizeof v);
      break;
    }
    case 4:
      if (type == kTableColour) {
        std::memcpy(out, in, 4);
      } else {
        const auto v = std::int32_t(Atlas::LoadLE32(in));
        std::memcpy(out, &v, sizeof v);
      }
      break;
    case 8:
    case 24:
      for (std::int32_t i = 0; i < size / 8; ++i) {
        const auto v = std::bit_cast<double>(Atlas::LoadLE64(in + 8 * i));
        std::memcpy(out + 8 * i, &v, sizeof v);
      }
      break;
    default: break;
  }
  return size;
}

// Bytes after the last row are accepted, and value counts are not compared with the column count.
bool ValueTable_Fits(ValueTableBytes table) {
  const std::int32_t version = ValueTable_Version(table);
  std::int32_t rows = 0, columns = 0;
  ValueTable_Size(table, &columns, &rows);
  if (!version || rows < 0 || columns < 0) return false;
  std::size_t row = kValueTableHeaderBytes;
  for (std::int32_t r = 0; r < rows; ++r) {
    row = ValueTable_SkipRow(table, row, version);
    if (!row) return false;
  }
  return true;
}

std::string ValueTable_ToText(ValueTableBytes table) {
  if (!ValueTable_Fits(table)) throw ValueTableDamagedX();
  const std::int32_t version = ValueTable_Version(table);
  std::int32_t rows = 0, columns = 0;
  ValueTable_Size(table, &columns, &rows);
  // The separators alone, before anything is gathered: a header may ask for
  // far more columns than its rows hold values.
  const std::uint64_t tabs = columns >= 2 ? std::uint64_t(rows) * std::uint64_t(columns - 1) : 0;
  // Two rows of three columns count as 4 tabs and 2 row ends. The 64-bit product cannot overflow,
  // since both counts are non-negative 32-bit numbers here.
  if (tabs + std::uint64_t(rows) > kValueTableMaxBytes) throw std::bad_alloc();
  std::string text;
  std::size_t row = kValueTableHeaderBytes;
  for (std::int32_t r = 1; r <= rows; ++r) {
    if (r > 1 && rows >= 2) text += '\r';
    const std::int32_t count = RowCount(table, row);
    std::size_t record = row + 4;
    for (std::int32_t c = 1; c <= columns; ++c) {
      if (c > 1) text += '\t';
      // A row with fewer values than columns still gets its tabs, so the columns stay aligned.
      if (c > count) continue;
      AppendValueText(text, table, record, version);
      record = ValueTable_NextValue(table, record, version);
    }
    if (text.size() > kValueTableMaxBytes) throw std::bad_alloc();
    // Skips from the row's start, not from the last record read, because a row may hold more
    // values than there are columns; those extra values are left out of the text.
    row = ValueTable_SkipRow(table, row, version);
  }
  return text;
}
