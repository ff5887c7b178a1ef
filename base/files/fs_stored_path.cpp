/*
 * Finds a file on this machine from a path stored elsewhere. FS_ResolveStoredPath splits the bytes
 * into a relative locator, FS_FindFileInFolders picks the folders to try and their order, and
 * FS_FindUnder walks the disk one component at a time. FS_CleanStoredPath turns a written path
 * into the separated form that the splitting expects. The lookups only read the disk, and a miss
 * is answered with false.
 */
#include "base/files/fs_stored_path.h"

#include <dirent.h>
#include <strings.h>

#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"

namespace Atlas {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The folder's entry whose name matches the component whatever its case;
// empty when none (the first in directory order when several).
std::string CaseBlindMatch(const FS_Locator& folder, const std::string& component) {
  // A folder that cannot be opened gives the same empty answer as one without a match.
  DIR* dir = opendir(folder.PathString(true).c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, component.c_str()) == 0) {
      // The name is copied because the entry belongs to the directory stream and is gone after
      // closedir.
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Components are copied as they are, so a step up stays empty and the root stays "/"; FS_FindUnder
// refuses both.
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
  // ".png" gives 0 here, whereas FS_Locator::FileType would look up "png" for the same name.
  if (dot == std::string::npos || dot == 0) return 0;
  return FS_TypeForExtension(leaf.substr(dot + 1).c_str());
}

}  // namespace

std::string FS_CleanStoredPath(std::string text) {
  // "C:\Work\a.png" loses three characters and becomes "Work", separator, "a.png". A drive with
  // nothing after it is not stripped.
  if (text.size() > 3 && IsLetter(text[0]) && text[1] == ':' && text[2] == '\\') text.erase(0, 3);
  for (char& c : text)
    if (c == '/' || c == '\\' || c == ':') c = kStoredPathSeparator;
  return text;
}

bool FS_FindUnder(const FS_Locator& folder, const std::vector<std::string>& components, std::uint32_t kind,
                  FS_Locator& result) {
  if (folder.IsEmpty() || components.empty()) return false;
  FS_Locator path = folder;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& c = components[i];
    // One such component fails the whole lookup. A '/' inside a component would make it span
    // several levels, past the check made on each one.
    if (c.empty() || c == "." || c == ".." || c.find('/') != std::string::npos) return false;
    // The exact name is tried on a copy, so path still names the parent folder when the case-blind
    // search needs it. An exact match therefore wins over one differing in case.
    FS_Locator exact = path;
    exact.Append(c.c_str());
    const bool last = i + 1 == components.size();
    // A pipe or a device named by a stored path would hang or never end the read.
    const bool present = last ? FS_IsRegularFile(exact) : FS_DirectoryExists(exact);
    if (present) {
      path = exact;
      continue;
    }
    const std::string other = CaseBlindMatch(path, c);
    if (other.empty()) return false;
    path.Append(other.c_str());
    // The match was made by name alone, so its type is tested here. If it is the wrong type the
    // lookup fails, without trying further entries.
    if (!(last ? FS_IsRegularFile(path) : FS_DirectoryExists(path))) return false;
  }
  path.SetKind(kind);
  result = path;
  return true;
}

bool FS_FindFileInFolders(const FS_Locator& relative, const FS_Locator& first, const FS_Locator& second,
                          FS_Locator& result) {
  const std::vector<std::string> parts = ComponentsOf(relative);
  if (parts.empty()) return false;
  const std::uint32_t kind = relative.Kind();
  // For {"Shots", "a.png"} the order is first/Shots/a.png, second/Shots/a.png, then second/a.png.
  if (FS_FindUnder(first, parts, kind, result) || FS_FindUnder(second, parts, kind, result)) return true;
  // A single component was already tried alone under the second folder, hence the size test.
  return parts.size() > 1 && FS_FindUnder(second, {parts.back()}, kind, result);
}

bool FS_ResolveStoredPath(const char* bytes, std::size_t length, const FS_Locator& first, const FS_Locator& second,
                          FS_Locator& result) {
  const std::string text(bytes, length);
  FS_Locator relative;
  std::size_t start = 0;
  std::string piece;
  for (;;) {
    const std::size_t end = text.find(kStoredPathSeparator, start);
    piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos) break;
    if (!piece.empty()) relative.Append(piece.c_str());
    start = end + 1;
  }
  // Bytes ending in a separator leave an empty last piece, which FS_FindUnder refuses. Skipping it
  // would let the folder name before it be taken for the file. Zero bytes fail the same way.
  relative.Append(piece.c_str());  // the last piece always
  relative.SetKind(TypeOfLeaf(piece));
  return FS_FindFileInFolders(relative, first, second, result);
}

}  // namespace Atlas
