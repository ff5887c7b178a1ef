#include "farm/manager/control_file_table.h"

#include <string>

#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"

namespace {

constexpr std::uint32_t kTableVersion = 1002;
constexpr std::uint32_t kLengthWord = 16;
constexpr std::uint32_t kPositionWord = 20;
// next, flags, extra, type, date, and the two component counts.
constexpr std::uint32_t kSmallestEntry = 16 + kRcpFileDateSize + 8;

struct TablePlace {
  std::uint32_t position = 0;
  std::uint32_t length = 0;
  std::uint32_t fileSize = 0;
};

// The table's place from the header; it must lie inside the file.
TablePlace PlaceOf(Atlas::Strm_Stream& stream) {
  TablePlace t;
  t.fileSize = stream.GetSize();
  if (t.fileSize < kPositionWord + 4) throw RCP_ExceptionX();
  stream.SetPosition(kLengthWord);
  t.length = Atlas::Strm_Read32(stream);
  t.position = Atlas::Strm_Read32(stream);
  if (t.position > t.fileSize || t.length > t.fileSize - t.position) throw RCP_ExceptionX();
  return t;
}

std::uint32_t ReadCount(Atlas::Strm_Stream& table, std::uint32_t smallestItem) {
  const std::uint32_t n = Atlas::Strm_Read32(table);
  if (std::uint64_t(n) * smallestItem > Atlas::Strm_BytesLeft(table)) throw RCP_ExceptionX();
  return n;
}

Atlas::FS_Locator ReadLocation(Atlas::Strm_Stream& table) {
  const std::uint32_t n = ReadCount(table, 2);
  std::vector<std::string> components;
  components.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint16_t length = Atlas::Strm_Read16(table);
    if (length > Atlas::Strm_BytesLeft(table)) throw RCP_ExceptionX();
    std::string text(length, '\0');
    if (length) table.Read(text.data(), length);
    // A NUL would cut the path short at the system call.
    if (text.find('\0') != std::string::npos) throw RCP_ExceptionX();
    components.push_back(std::move(text));
  }
  Atlas::FS_Locator out;
  Atlas::FS_LocatorFromStored(components, out);
  return out;
}

void WriteLocation(Atlas::Strm_Stream& out, const Atlas::FS_Locator& location) {
  const std::vector<std::string> components = Atlas::FS_StoredComponents(location);
  Atlas::Strm_Write32(out, std::uint32_t(components.size()));
  for (const std::string& c : components) {
    if (c.size() > 0xFFFF) throw RCP_ExceptionX();
    Atlas::Strm_Write16(out, std::uint16_t(c.size()));
    if (!c.empty()) out.Write(c.data(), std::uint32_t(c.size()));
  }
}

ControlFileEntry ReadEntry(Atlas::Strm_Stream& table) {
  ControlFileEntry e;
  Atlas::Strm_Read32(table);  // next: recomputed when written
  e.SetFlags(Atlas::Strm_Read32(table));
  e.SetExtra(Atlas::Strm_Read32(table));
  e.SetFileType(Atlas::Strm_Read32(table));
  e.SetDate(RCP_ReadFileDate(table));
  e.SetSource(ReadLocation(table));
  e.SetTransfer(ReadLocation(table));
  return e;
}

void ParseTable(Atlas::Strm_MemoryStream& table, std::vector<ControlFileEntry>& entries) {
  if (Atlas::Strm_Read32(table) != kTableVersion) throw RCP_ExceptionX();
  const std::uint32_t n = ReadCount(table, 4);
  std::vector<std::uint32_t> offsets(n);
  for (std::uint32_t& o : offsets) {
    o = Atlas::Strm_Read32(table);
    if (o > table.GetSize() || table.GetSize() - o < kSmallestEntry) throw RCP_ExceptionX();
  }
  // Entry 0 follows the offsets; each later one is found by its offset.
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i > 0) table.SetPosition(offsets[i]);
    entries.push_back(ReadEntry(table));
  }
}

}  // namespace

void ReadControlFileTable(Atlas::Strm_Stream& stream, std::vector<ControlFileEntry>& entries) {
  entries.clear();
  const TablePlace place = PlaceOf(stream);
  if (place.length < 8) throw RCP_ExceptionX();
  // The length is bounded by the file, so the copy never exceeds it.
  std::vector<std::uint8_t> bytes(place.length);
  stream.SetPosition(place.position);
  stream.Read(bytes.data(), place.length);
  Atlas::Strm_MemoryStream table(bytes.data(), place.length);
  try {
    ParseTable(table, entries);
  } catch (const Atlas::FS_EndOfDataX&) {
    entries.clear();
    throw RCP_ExceptionX();
  } catch (...) {
    entries.clear();
    throw;
  }
}

void WriteControlFileTable(Atlas::Strm_Stream& stream, const std::vector<ControlFileEntry>& entries) {
  TablePlace place = PlaceOf(stream);

  // The whole table is made first: nothing reaches the file unless it can
  // be written entirely.
  Atlas::Strm_MemoryStream table;
  const std::uint64_t head = 8 + 4 * std::uint64_t(entries.size());
  if (head > 0xFFFFFFFFu) throw RCP_ExceptionX();
  Atlas::Strm_Write32(table, kTableVersion);
  Atlas::Strm_Write32(table, std::uint32_t(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) Atlas::Strm_Write32(table, 0);
  std::vector<std::uint32_t> starts;
  for (const ControlFileEntry& e : entries) {
    starts.push_back(table.GetPosition());
    Atlas::Strm_Write32(table, 0);
    Atlas::Strm_Write32(table, e.Flags());
    Atlas::Strm_Write32(table, e.Extra());
    Atlas::Strm_Write32(table, e.FileType());
    RCP_WriteFileDate(table, e.Date());
    WriteLocation(table, e.Source());
    WriteLocation(table, e.Transfer());
  }
  const std::uint32_t length = table.GetSize();
  std::vector<std::uint8_t> bytes(table.Data(), table.Data() + length);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    Atlas::StoreBE32(bytes.data() + 8 + 4 * i, starts[i]);
    // The next-entry word is relative to the table's start, as the
    // control-file writer (animator/handoff/file_table_builder.cpp) writes it;
    // the renderer never reads it.
    if (i + 1 < starts.size()) Atlas::StoreBE32(bytes.data() + starts[i], starts[i + 1]);
  }

  // A table followed by other data moves to the end of the file.
  if (place.position + place.length < place.fileSize) place.position = place.fileSize;
  if (std::uint64_t(place.position) + length > 0xFFFFFFFFu) throw RCP_ExceptionX();
  stream.SetPosition(place.position);
  stream.Write(bytes.data(), length);
  stream.SetPosition(kLengthWord);
  Atlas::Strm_Write32(stream, length);
  Atlas::Strm_Write32(stream, place.position);
  if (auto* file = dynamic_cast<Atlas::Strm_FileStream*>(&stream)) file->Flush();
}
