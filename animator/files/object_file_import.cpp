#include "animator/files/object_file_import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "animator/files/object_file_format.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"

namespace {

constexpr std::size_t kNameLimit = 255;

struct BatchEntry {
  Atlas::FS_Locator file;
  std::string name;
  std::int64_t number = -1;
};

BatchEntry EntryOf(const Atlas::FS_Locator& file) {
  BatchEntry e;
  e.file = file;
  FWDynamicString leaf;
  if (!file.IsEmpty()) file.GetLeaf(leaf);
  std::string name(leaf.Data(), leaf.Length());
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits < name.size()) {
    // A run of digits too long for a number keeps its last eighteen.
    const std::string run = name.substr(name.size() - std::min<std::size_t>(name.size() - digits, 18));
    e.number = std::stoll(run);
    name.erase(digits);
  }
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  e.name = std::move(name);
  return e;
}

}  // namespace

bool IsObjectFile(const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    std::uint32_t left = s.GetSize();
    FactChunk c;
    while (NextFactChunk(s, left, c)) {
      if (c.IsForm() && c.formType == FactIds::k3DFL) return true;
      Atlas::StreamSkip(s, std::int32_t(c.size));
    }
  } catch (const Atlas::Env_ExceptionX&) {
  }
  return false;
}

void SortImportBatch(std::vector<Atlas::FS_Locator>& files) {
  std::vector<BatchEntry> entries;
  entries.reserve(files.size());
  for (const Atlas::FS_Locator& f : files) entries.push_back(EntryOf(f));
  std::stable_sort(entries.begin(), entries.end(), [](const BatchEntry& a, const BatchEntry& b) {
    const int order = std::strcoll(a.name.c_str(), b.name.c_str());
    if (order != 0) return order < 0;
    return a.number < b.number;
  });
  for (std::size_t i = 0; i < files.size(); ++i) files[i] = entries[i].file;
}
