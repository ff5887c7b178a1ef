/*
 * Builds the bytes of a control file in memory for the tests. Path strings become table entries,
 * the table is serialised with its own offsets, and the job puts header, extra data, table, frame
 * data and command records one after another. The record helpers append to the command stream, so
 * their call order is the order of the records in the file.
 */
#include "control_file_builder.h"

#include "base/fourcc.h"

std::vector<std::uint8_t> BuildTable(const std::vector<TableEntry>& entries) {
  ByteWriter body;
  std::vector<std::uint32_t> offsets;
  // Offsets count from the table's start, past two words and one offset per entry: with two
  // entries the first body lies at 8 + 4 * 2 = 16.
  std::uint32_t head = 8 + 4 * static_cast<std::uint32_t>(entries.size());
  for (const TableEntry& e : entries) {
    offsets.push_back(head + static_cast<std::uint32_t>(body.Bytes().size()));
    body.BE32(0).BE16(0).U8(0).U8(e.flags).Zeros(15).BE32(static_cast<std::uint32_t>(e.first.size()));
    for (const std::string& c : e.first) body.BE16(static_cast<std::uint16_t>(c.size())).Text(c);
    body.BE32(static_cast<std::uint32_t>(e.replacement.size()));
    for (const std::string& c : e.replacement) body.BE16(static_cast<std::uint16_t>(c.size())).Text(c);
  }
  ByteWriter table;
  table.BE32(1002).BE32(static_cast<std::uint32_t>(entries.size()));
  for (std::uint32_t o : offsets) table.BE32(o);
  std::vector<std::uint8_t> bytes = table.Bytes();
  bytes.insert(bytes.end(), body.Bytes().begin(), body.Bytes().end());
  return bytes;
}

TableEntry PathEntry(const std::string& path, bool folder) {
  TableEntry e;
  e.flags = folder ? 0x02 : 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    e.first.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // A folder path ending in a slash leaves an empty last component: "/a/" splits into "", "a", ""
  // and keeps "", "a".
  if (folder && e.first.back().empty()) e.first.pop_back();
  return e;
}

std::vector<std::uint8_t> ControlJobFile::Bytes() const {
  const std::vector<std::uint8_t> tableBytes = BuildTable(table);
  // The header is 56 bytes: version, flags, nine section words and creator make 48, then 8 zeros.
  const auto tableOffset = static_cast<std::uint32_t>(56 + afterHeader.size());
  const auto tableLength = static_cast<std::uint32_t>(tableBytes.size());
  const auto dataLength = static_cast<std::uint32_t>(frameData.size());
  const std::uint32_t dataOffset = dataLength ? tableOffset + tableLength : 0;
  const std::uint32_t commandOffset = tableOffset + tableLength + dataLength;
  std::uint32_t s[9] = {0, 0, tableLength, tableOffset, 0, 0, dataLength, dataOffset, commandOffset};
  // Forced words replace only what the header claims; the blocks stay where they were, so a test
  // can make one field disagree with the real layout.
  if (forceSections)
    for (int i = 0; i < 9; ++i) s[i] = sections[i];
  ByteWriter w;
  w.BE32(version).BE32(flags);
  for (std::uint32_t v : s) w.BE32(v);
  w.BE32(creator).Zeros(8);
  std::vector<std::uint8_t> bytes = w.Bytes();
  bytes.insert(bytes.end(), afterHeader.begin(), afterHeader.end());
  bytes.insert(bytes.end(), tableBytes.begin(), tableBytes.end());
  bytes.insert(bytes.end(), frameData.begin(), frameData.end());
  bytes.insert(bytes.end(), commands.Bytes().begin(), commands.Bytes().end());
  return bytes;
}

void AddInit(ByteWriter& w, std::int32_t frames, std::int32_t folderIndex, std::int32_t outputIndex,
             std::int32_t memoryNeeded) {
  w.Text("INIT").BE32(1).BE32(static_cast<std::uint32_t>(frames)).BE32(1).BE32(0).BE32(1);
  w.BE64(0x3FA1111111111111ull);  // 1/30 s
  w.BE32(static_cast<std::uint32_t>(folderIndex)).BE32(static_cast<std::uint32_t>(outputIndex));
  w.BE32(static_cast<std::uint32_t>(memoryNeeded));
}

// The length goes out even for empty text, as a zero word with nothing after it.
void AddMessage(ByteWriter& w, const std::string& text) {
  w.Text("MESG").BE32(static_cast<std::uint32_t>(text.size())).Text(text);
}
