/*
 * Keeps the numbered list of files a scene names and turns those names into locators. Names are
 * cut to 255 bytes on entry and on lookup alike, so an overlong name finds its own entry again. A
 * map beside the list gives each name's number, and both must change together.
 */
#include "animator/interchange/lightwave/scene_file_table.h"

#include <algorithm>

#include "base/files/fs_stored_path.h"

using Atlas::FS_Locator;

namespace {

constexpr std::size_t kNameMax = 255;

}  // namespace

std::string SceneFile_LocatorText(const std::string& name) {
  return Atlas::FS_CleanStoredPath(name.substr(0, kNameMax));
}

std::string SceneFile_LeafName(const std::string& name) {
  const std::string text = SceneFile_LocatorText(name);
  const std::size_t last = text.rfind(kSceneFileSeparator);
  return last == std::string::npos ? text : text.substr(last + 1);
}

std::int32_t SceneFileTable::IndexOf(const std::string& name) const {
  const auto found = firstOfName_.find(name.substr(0, kNameMax));
  return found == firstOfName_.end() ? 0 : found->second;
}

// The number must be from 1 to Size(). Entries behind it move down by one, so numbers held
// elsewhere go stale.
void SceneFileTable::Erase(std::int32_t number) {
  entries_.erase(entries_.begin() + (number - 1));
  firstOfName_.clear();
  // Runs backwards so that the first of equal names is written last and wins: for a, b, a the name
  // "a" ends at 1.
  for (std::size_t i = entries_.size(); i-- > 0;) firstOfName_[entries_[i].name] = std::int32_t(i + 1);
}

std::int32_t SceneFileTable::FindOrAdd(const std::string& name) {
  if (name.empty()) return 0;
  if (const std::int32_t found = IndexOf(name)) return found;
  SceneFileEntry entry;
  entry.name = name.substr(0, kNameMax);
  entry.locatorText = SceneFile_LocatorText(entry.name);
  entries_.push_back(std::move(entry));
  // Reads the name back from the list, since entry was moved from.
  firstOfName_.emplace(entries_.back().name, std::int32_t(entries_.size()));
  return std::int32_t(entries_.size());
}

void LocatorFromText(const std::string& text, FS_Locator& locator) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find(kSceneFileSeparator, start);
    if (end == std::string::npos) {
      // Empty text still appends one empty component.
      if (start < text.size() || start == 0) locator.Append(text.substr(start).c_str());
      return;
    }
    locator.Append(text.substr(start, end - start).c_str());
    start = end + 1;
    if (start == text.size()) return;  // nothing follows a trailing separator
  }
}

bool LocateRelative(const FS_Locator& relative, const FS_Locator& first, const FS_Locator& second,
                    FS_Locator& result) {
  // The search takes the second folder ahead of the first, hence the swapped arguments.
  return Atlas::FS_FindFileInFolders(relative, second, first, result);
}

bool LocateReferencedFile(const std::string& text, const FS_Locator& first, const FS_Locator& second,
                          FS_Locator& result) {
  return Atlas::FS_ResolveStoredPath(text.data(), text.size(), second, first, result);
}

bool LocateReferencedEntry(const SceneFileEntry& entry, const FS_Locator& first, const FS_Locator& second,
                           FS_Locator& result) {
  return LocateReferencedFile(entry.locatorText, first, second, result);
}
