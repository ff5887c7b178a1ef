#include "animator/handoff/file_table_builder.h"

#include <sys/stat.h>

#include <ctime>
#include <string_view>
#include <vector>

#include "animator/handoff/control_words.h"
#include "base/byte_order.h"

namespace {

struct FileFacts {
  std::uint32_t size = 0;
  std::uint32_t type = 0;
  std::tm stamp{};
  bool stamped = false;
  bool folder = false;
};

// Size, type and modification time (UTC) as the file system has them now; a
// folder has none, a missing file only its type.
FileFacts FactsOf(const Atlas::FS_Locator& locator) {
  FileFacts facts;
  struct stat st;
  const bool found = ::stat(locator.PathString().c_str(), &st) == 0;
  facts.folder = found && S_ISDIR(st.st_mode);
  if (facts.folder) return facts;
  facts.type = locator.Kind();
  if (!found) return facts;
  // The size is informational: a file beyond 4 GB shows the largest word.
  facts.size = std::uint64_t(st.st_size) > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(st.st_size);
  facts.stamped = ::gmtime_r(&st.st_mtim.tv_sec, &facts.stamp) != nullptr;
  return facts;
}

// The renderer reads a leaf of at most 255 bytes; a longer one is cut there,
// at the start of the character that would cross it.
std::string_view EntryLeaf(const std::string& leaf) {
  constexpr std::size_t kLeafMax = 255;
  if (leaf.size() <= kLeafMax) return leaf;
  std::size_t n = kLeafMax;
  while (n > 0 && (std::uint8_t(leaf[n]) & 0xC0) == 0x80) --n;
  return std::string_view(leaf).substr(0, n);
}

}  // namespace

std::int32_t FileTableBuilder::FileTableAdd(const Atlas::FS_Locator& locator, std::uint32_t usage) {
  Key key{Atlas::FS_StoredComponents(locator), usage};
  auto found = indices_.find(key);
  if (found != indices_.end()) return found->second;

  for (const std::string& c : key.first)
    if (c.size() > 0xFFFF) throw ControlFileRangeX("A path component is too long for the control file.");
  const FileFacts facts = FactsOf(locator);
  if (!(usage & 0xFu) && !locator.IsEmpty()) inputs_.push_back(locator);
  const std::uint32_t start = entries_.GetSize();
  entries_.SetPosition(start);
  Atlas::Strm_Write32(entries_, 0);  // next entry, filled in by Write
  Atlas::Strm_Write32(entries_, usage);
  Atlas::Strm_Write32(entries_, facts.size);
  Atlas::Strm_Write32(entries_, facts.type);
  Atlas::Strm_Write16(entries_, facts.stamped ? std::uint16_t(facts.stamp.tm_year + 1900) : 0);
  Atlas::Strm_Write8(entries_, facts.stamped ? std::uint8_t(facts.stamp.tm_mon) : 0);
  Atlas::Strm_Write8(entries_, facts.stamped ? std::uint8_t(facts.stamp.tm_mday - 1) : 0);
  Atlas::Strm_Write8(entries_, facts.stamped ? std::uint8_t(facts.stamp.tm_hour) : 0);
  Atlas::Strm_Write8(entries_, facts.stamped ? std::uint8_t(facts.stamp.tm_min) : 0);
  Atlas::Strm_Write8(entries_, facts.stamped ? std::uint8_t(facts.stamp.tm_sec) : 0);
  Atlas::Strm_Write32(entries_, std::uint32_t(key.first.size()));
  for (std::size_t i = 0; i < key.first.size(); ++i) {
    const bool leaf = i + 1 == key.first.size() && !facts.folder;
    const std::string_view c = leaf ? EntryLeaf(key.first[i]) : std::string_view(key.first[i]);
    Atlas::Strm_Write16(entries_, std::uint16_t(c.size()));
    entries_.Write(c.data(), std::uint32_t(c.size()));
  }
  Atlas::Strm_Write32(entries_, 0);  // no second path

  const std::int32_t index = std::int32_t(starts_.size());
  starts_.push_back(start);
  indices_.emplace(std::move(key), index);
  return index;
}

std::uint32_t FileTableBuilder::FileTableWrite(Atlas::Strm_Stream& stream) {
  const std::uint64_t n = starts_.size();
  const std::uint64_t h = 8 + 4 * n;
  const std::uint64_t end = std::uint64_t(stream.GetPosition()) + h + entries_.GetSize();
  ControlWord(end, "the end of the file-name table");
  // Entries are contiguous, so each one's next-entry offset is the start of
  // the one behind it, relative to the table's start; the last keeps 0.  The
  // render manager's rewriter (farm/manager/control_file_table.cpp) writes
  // the word the same way; the renderer never reads it.
  std::vector<std::uint8_t> bytes(entries_.Data(), entries_.Data() + entries_.GetSize());
  for (std::size_t i = 0; i + 1 < starts_.size(); ++i)
    Atlas::StoreBE32(bytes.data() + starts_[i], std::uint32_t(starts_[i + 1] + h));
  Atlas::Strm_Write32(stream, kMagic);
  Atlas::Strm_Write32(stream, std::uint32_t(n));
  for (std::uint32_t start : starts_) Atlas::Strm_Write32(stream, std::uint32_t(start + h));
  if (!bytes.empty()) stream.Write(bytes.data(), std::uint32_t(bytes.size()));
  return std::uint32_t(end);
}

void FileTableBuilder::FileTableReset() {
  indices_.clear();
  starts_.clear();
  inputs_.clear();
  entries_.SetContents(nullptr, 0);
}

FileTableBuilder& ControlFileNames() {
  static FileTableBuilder table;
  return table;
}
