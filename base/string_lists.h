#pragma once
// String lists ('STR#') and number tables ('TABL') from the open resource
// files, owned copies of resources, and StringTable, an in-memory table that
// starts from one list and grows with added and editable strings.
//
// 'STR#': a 16-bit signed count, then that many counted strings back to back.
// 'TABL': a 32-bit default, a 32-bit count, then count 32-bit entries.
// Big-endian.  Resource files are outside input: strings or entries that the
// resource does not really hold are treated as missing.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/pstring.h"

// Copies string index (from 1) of list listId into a 256-byte counted-string
// buffer; empty when the list or the string is missing.  Returns destination.
PStr* GetIndString(PStr* destination, int listId, int index);
void GetIndStringToFWString(FWString& out, int listId, int index);
// The same into a NUL-terminated 256-byte buffer with its length; false (and
// length 0) when missing.
bool GetIndStringLen(char* buffer, std::uint32_t& length, int listId, int index);

// An owned copy of one resource (empty when it does not exist).
class ResourceData {
 public:
  ResourceData(Atlas::FourCC type, int id);
  // Also copies the first min(destinationSize, length) bytes to destination.
  ResourceData(Atlas::FourCC type, int id, void* destination, std::uint32_t destinationSize);

  std::int32_t Id() const { return id_; }
  Atlas::FourCC Type() const { return type_; }
  std::uint32_t Length() const { return std::uint32_t(bytes_.size()); }
  const std::uint8_t* Data() const { return bytes_.empty() ? nullptr : bytes_.data(); }

 private:
  std::int32_t id_;
  Atlas::FourCC type_;
  std::vector<std::uint8_t> bytes_;
};

// How many ids from the smaller to the larger of the two have a resource.
int CountResources(Atlas::FourCC type, int firstId, int lastId);
// Entry index of table tableId; the default for an index outside 1..count;
// index itself when the table is missing or shorter than 8 bytes.
std::int32_t TableResourceValue(std::int32_t index, int tableId);
// 1-based index of the first entry equal to value; value itself otherwise.
std::int32_t TableResourceIndex(std::int32_t value, int tableId);

// Positive indexes (1, 2, ...) address the strings of the buffer, negative
// ones (-1, -2, ...) the editable entries.
class StringTable {
 public:
  explicit StringTable(int listId);

  void Get(std::int32_t index, FWString& out) const;  // out unchanged when out of range
  int GetPString(std::int32_t index, PStr* out) const;  // characters copied
  // Replaces editable entry |index|: |index|, or 0 for index 0 and the most
  // negative number, or the entry count (changing nothing) above it.
  std::int32_t Set(std::int32_t index, const FWString& text);
  std::int32_t SetPString(std::int32_t index, const PStr* text);
  // The index of an equal buffer string, appending the text when there is none.
  std::int32_t AddString(const FWString& text);
  std::int32_t AddPString(const PStr* text);
  // Stores text in the lowest free editable entry or a new one; its number from 1.
  std::int32_t AddEditable(const FWString& text);
  std::int32_t AddEditablePString(const PStr* text);
  void FreeEditable(std::int32_t index);

  std::int32_t StringCount() const { return std::int32_t(offsets_.size()); }
  std::int32_t EditableCount() const { return std::int32_t(editable_.size()); }

 private:
  // The counted string at buffer index (1-based), or null.
  const PStr* BufferString(std::int32_t index) const;
  const FWString* Editable(std::int32_t index) const;

  std::vector<std::uint8_t> buffer_;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::unique_ptr<FWStr<255>>> editable_;
  std::set<std::int32_t> free_;  // 0-based editable entries free for reuse
};
