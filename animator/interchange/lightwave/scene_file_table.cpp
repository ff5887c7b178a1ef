#include "animator/interchange/lightwave/scene_file_table.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>

#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"

using Atlas::FS_Locator;

namespace {

constexpr std::size_t kNameMax = 255;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The folder's entry whose name matches the component whatever its case;
// empty when none (the first in directory order when several).
std::string CaseBlindMatch(const FS_Locator& folder, const std::string& component) {
  DIR* dir = opendir(folder.PathString(true).c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The folder followed by the components, each taken as written or by a
// case-blind match; true when the last names a plain file (a pipe or a
// device named by a scene would hang or never end the read).
bool TryUnder(const FS_Locator& folder, const std::vector<std::string>& components, std::uint32_t type,
              FS_Locator& result) {
  if (folder.IsEmpty() || components.empty()) return false;
  FS_Locator path = folder;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& c = components[i];
    if (c.empty() || c == "." || c == "..") return false;
    FS_Locator exact = path;
    exact.Append(c.c_str());
    const bool last = i + 1 == components.size();
    const bool present = last ? Atlas::FS_IsRegularFile(exact) : Atlas::FS_DirectoryExists(exact);
    if (present) {
      path = exact;
      continue;
    }
    const std::string other = CaseBlindMatch(path, c);
    if (other.empty()) return false;
    path.Append(other.c_str());
    if (!(last ? Atlas::FS_IsRegularFile(path) : Atlas::FS_DirectoryExists(path))) return false;
  }
  path.SetKind(type);
  result = path;
  return true;
}

std::vector<std::string> ComponentsOf(const FS_Locator& locator) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < locator.Count(); ++i) {
    const FWDynamicString& c = locator.At(i);
    out.emplace_back(c.Data(), c.Length());
  }
  return out;
}

// The type registered for the text after the last '.' of the leaf, when
// that '.' follows its first character; 0 otherwise.
std::uint32_t TypeOfLeaf(const std::string& leaf) {
  const std::size_t dot = leaf.rfind('.');
  if (dot == std::string::npos || dot == 0) return 0;
  return Atlas::FS_TypeForExtension(leaf.substr(dot + 1).c_str());
}

}  // namespace

std::string SceneFile_LocatorText(const std::string& name) {
  std::string text = name.substr(0, kNameMax);
  if (text.size() > 3 && IsLetter(text[0]) && text[1] == ':' && text[2] == '\\') text.erase(0, 3);
  for (char& c : text)
    if (c == '/' || c == '\\') c = kSceneFileSeparator;
  for (char& c : text)
    if (c == ':') c = kSceneFileSeparator;
  return text;
}

std::string SceneFile_LeafName(const std::string& name) {
  const std::string text = SceneFile_LocatorText(name);
  const std::size_t last = text.rfind(kSceneFileSeparator);
  return last == std::string::npos ? text : text.substr(last + 1);
}

std::int32_t SceneFileTable::IndexOf(const std::string& name) const {
  const std::string key = name.substr(0, kNameMax);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == key) return std::int32_t(i + 1);
  return 0;
}

std::int32_t SceneFileTable::FindOrAdd(const std::string& name) {
  if (name.empty()) return 0;
  if (const std::int32_t found = IndexOf(name)) return found;
  SceneFileEntry entry;
  entry.name = name.substr(0, kNameMax);
  entry.locatorText = SceneFile_LocatorText(entry.name);
  entries_.push_back(std::move(entry));
  return std::int32_t(entries_.size());
}

void LocatorFromText(const std::string& text, FS_Locator& locator) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find(kSceneFileSeparator, start);
    if (end == std::string::npos) {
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
  const std::vector<std::string> parts = ComponentsOf(relative);
  if (parts.empty()) return false;
  const std::uint32_t type = relative.Kind();
  if (!second.IsEmpty() && TryUnder(second, parts, type, result)) return true;
  if (TryUnder(first, parts, type, result)) return true;
  return parts.size() > 1 && TryUnder(first, {parts.back()}, type, result);
}

bool LocateReferencedFile(const std::string& text, const FS_Locator& first, const FS_Locator& second,
                          FS_Locator& result) {
  FS_Locator relative;
  std::size_t start = 0;
  std::string piece;
  for (;;) {
    const std::size_t end = text.find(kSceneFileSeparator, start);
    piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    if (!piece.empty()) relative.Append(piece.c_str());
    start = end + 1;
  }
  relative.Append(piece.c_str());  // the last piece always
  relative.SetKind(TypeOfLeaf(piece));
  return LocateRelative(relative, first, second, result);
}

bool LocateReferencedEntry(const SceneFileEntry& entry, const FS_Locator& first, const FS_Locator& second,
                           FS_Locator& result) {
  return LocateReferencedFile(entry.locatorText, first, second, result);
}
