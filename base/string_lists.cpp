/*
 * Looks up strings and numbers in list and table resources, and builds a string table in memory
 * from one list. The free functions fetch the resource on each call and check every position
 * against its size before reading. StringTable copies its list once and afterwards works on its
 * own data: a byte buffer with offsets for the positive indexes, and separate string objects for
 * the negative ones. Freed editable entries wait in a set for reuse.
 */
#include "base/string_lists.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/byte_order.h"
#include "base/files/resource_file.h"

namespace {

constexpr Atlas::FourCC kStringList = Atlas::MakeFourCC("STR#");
constexpr Atlas::FourCC kTable = Atlas::MakeFourCC("TABL");

// String index of a list held in bytes, or null when the list does not hold it.
const std::uint8_t* FindListString(const std::uint8_t* bytes, std::uint32_t size, int index) {
  // The result points at the length byte, not at the first character. A negative count fails the
  // next test for any index, since index is at least 1 here.
  if (!bytes || size < 2 || index < 1) return nullptr;
  const int count = std::int16_t(Atlas::LoadBE16(bytes));
  if (index > count) return nullptr;
  std::uint32_t at = 2;
  for (int i = 1;; ++i) {
    // The first test keeps size - at - 1 from wrapping below zero.
    if (at >= size || bytes[at] > size - at - 1) return nullptr;  // runs past the resource
    if (i == index) return bytes + at;
    at += 1u + bytes[at];
  }
}

// The result points into the resource's own bytes; the callers here copy from it at once.
const std::uint8_t* FindListString(int listId, int index) {
  Handle list = GetResource(kStringList, listId);
  return list ? FindListString(list->data, list->size, index) : nullptr;
}

struct TableView {
  std::int32_t defaultValue = 0;
  std::vector<std::int32_t> entries;  // only those the resource really holds
};

std::optional<TableView> ReadTable(int tableId) {
  const ResourceData table(kTable, tableId);
  if (table.Length() < 8) return std::nullopt;
  TableView view;
  view.defaultValue = std::int32_t(Atlas::LoadBE32(table.Data()));
  // A 20-byte table that claims 1000 entries yields the 3 it has room for.
  const std::uint32_t count = std::min(Atlas::LoadBE32(table.Data() + 4), (table.Length() - 8) / 4);
  for (std::uint32_t i = 0; i < count; ++i) view.entries.push_back(std::int32_t(Atlas::LoadBE32(table.Data() + 8 + 4 * i)));
  return view;
}

}  // namespace

PStr* GetIndString(PStr* destination, int listId, int index) {
  if (!destination) return nullptr;
  CopyPString(FindListString(listId, index), destination);
  return destination;
}

void GetIndStringToFWString(FWString& out, int listId, int index) { PStringToFWString(FindListString(listId, index), out); }

// The buffer needs 256 bytes: up to 255 characters plus the NUL, which is written even when the
// string is missing.
bool GetIndStringLen(char* buffer, std::uint32_t& length, int listId, int index) {
  const std::uint8_t* s = FindListString(listId, index);
  length = s ? s[0] : 0;
  if (s) std::memcpy(buffer, s + 1, length);
  buffer[length] = '\0';
  return s != nullptr;
}

void FWString::SetFromStringList(int listId, int index) {
  char buffer[256];
  std::uint32_t length = 0;
  GetIndStringLen(buffer, length, listId, index);
  Set(buffer, length);
}

ResourceData::ResourceData(Atlas::FourCC type, int id) : id_(id), type_(type) {
  if (Handle handle = GetResource(type, id)) bytes_.assign(handle->data, handle->data + GetHandleSize(handle));
}

// Bytes of destination past the copied length keep their values, and a missing resource leaves all
// of it untouched.
ResourceData::ResourceData(Atlas::FourCC type, int id, void* destination, std::uint32_t destinationSize)
    : ResourceData(type, id) {
  if (destination && !bytes_.empty()) std::memcpy(destination, bytes_.data(), std::min(destinationSize, Length()));
}

int CountResources(Atlas::FourCC type, int firstId, int lastId) {
  int found = 0;
  for (int id = std::min(firstId, lastId); id <= std::max(firstId, lastId); ++id)
    if (GetResource(type, id)) ++found;
  return found;
}

// With default -1 and entries 10 20 30, index 2 gives 20 and index 4 gives -1.
std::int32_t TableResourceValue(std::int32_t index, int tableId) {
  const std::optional<TableView> table = ReadTable(tableId);
  if (!table) return index;
  if (index >= 1 && std::size_t(index) <= table->entries.size()) return table->entries[std::size_t(index - 1)];
  return table->defaultValue;
}

// With entries 10 20 30, value 30 gives 3 and value 25 comes back as 25.
std::int32_t TableResourceIndex(std::int32_t value, int tableId) {
  const std::optional<TableView> table = ReadTable(tableId);
  if (!table) return value;
  const auto it = std::find(table->entries.begin(), table->entries.end(), value);
  return it == table->entries.end() ? value : std::int32_t(it - table->entries.begin()) + 1;
}

// Skips the two count bytes and finds the strings by walking their lengths: 2 'A' 'B' 1 'C' gives
// offsets 0 and 3. Offsets are kept instead of pointers because the buffer can move when AddString
// extends it.
StringTable::StringTable(int listId) {
  const ResourceData list(kStringList, listId);
  if (list.Length() > 2) buffer_.assign(list.Data() + 2, list.Data() + list.Length());
  // Only strings that lie wholly inside the resource are taken.
  for (std::uint32_t at = 0; at < buffer_.size() && buffer_[at] < buffer_.size() - at; at += 1u + buffer_[at])
    offsets_.push_back(at);
}

// The pointer holds only until a string is appended to the buffer.
const PStr* StringTable::BufferString(std::int32_t index) const {
  if (index < 1 || index > StringCount()) return nullptr;
  return buffer_.data() + offsets_[std::size_t(index - 1)];
}

// Entries are separate heap objects, so a pointer to one stays good when the vector grows. A freed
// entry can still be read, with its old text, until it is reused.
const FWString* StringTable::Editable(std::int32_t index) const {
  if (index < 1 || index > EditableCount()) return nullptr;
  return editable_[std::size_t(index - 1)].get();
}

void StringTable::Get(std::int32_t index, FWString& out) const {
  // Index 0 takes the second branch and finds no entry. The most negative number is kept out
  // because negating it overflows.
  if (index > 0) {
    if (const PStr* s = BufferString(index)) PStringToFWString(s, out);
  } else if (index != std::numeric_limits<std::int32_t>::min()) {
    if (const FWString* e = Editable(-index)) out = *e;
  }
}

int StringTable::GetPString(std::int32_t index, PStr* out) const {
  FWStr<255> text;
  // Checked before Get so that out is not written when the index has no string.
  if (index > 0 ? !BufferString(index) : (index == std::numeric_limits<std::int32_t>::min() || !Editable(-index)))
    return 0;
  Get(index, text);
  return FWStringToPString(text, out, 255);
}

// The sign is ignored: 2 and -2 both replace editable entry 2, although Get reads 2 from the
// buffer.
std::int32_t StringTable::Set(std::int32_t index, const FWString& text) {
  if (index == 0 || index == std::numeric_limits<std::int32_t>::min()) return 0;
  const std::int32_t entry = index < 0 ? -index : index;
  if (entry > EditableCount()) return EditableCount();
  *editable_[std::size_t(entry - 1)] = text;
  return entry;
}

std::int32_t StringTable::SetPString(std::int32_t index, const PStr* text) {
  FWStr<255> value;
  PStringToFWString(text, value);
  return Set(index, value);
}

// Strings are never removed from the buffer, so an index once handed out stays valid.
std::int32_t StringTable::AddString(const FWString& text) {
  std::uint8_t counted[256];
  FWStringToPString(text, counted, 255);
  for (std::int32_t i = 1; i <= StringCount(); ++i)
    if (PStringEqual(BufferString(i), counted)) return i;
  // Taken before the insert, while the buffer's size is still the position where the new string
  // will start.
  offsets_.push_back(std::uint32_t(buffer_.size()));
  buffer_.insert(buffer_.end(), counted, counted + 1 + counted[0]);
  return StringCount();
}

std::int32_t StringTable::AddPString(const PStr* text) {
  FWStr<255> value;
  PStringToFWString(text, value);
  return AddString(value);
}

// The result is positive; Get needs it negated to read the entry back.
std::int32_t StringTable::AddEditable(const FWString& text) {
  if (!free_.empty()) {
    // The set is ordered, so its first element is the lowest: after entries 3 and 1 are freed, k
    // is 0 and the result is 1.
    const std::int32_t k = *free_.begin();
    free_.erase(free_.begin());
    *editable_[std::size_t(k)] = text;
    return k + 1;
  }
  editable_.push_back(std::make_unique<FWStr<255>>(text));
  return EditableCount();
}

std::int32_t StringTable::AddEditablePString(const PStr* text) {
  FWStr<255> value;
  PStringToFWString(text, value);
  return AddEditable(value);
}

// Only marks the entry: the text stays and EditableCount does not shrink. Freeing twice changes
// nothing, as the set holds a number once.
void StringTable::FreeEditable(std::int32_t index) {
  if (index == std::numeric_limits<std::int32_t>::min()) return;
  const std::int32_t entry = index < 0 ? -index : index;
  if (entry >= 1 && entry <= EditableCount()) free_.insert(entry - 1);
}
