#pragma once
// The files a foreign scene names, numbered from 1 in the order met, and the
// search that finds each on this machine.  Names come from another machine:
// a drive ("C:\") is dropped and '/', '\' and ':' all split components.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/files/fs_locator.h"

// Splits the locator text of an entry.
constexpr char kSceneFileSeparator = 0x1F;

struct SceneFileEntry {
  std::string name;         // as met, at most 255 bytes
  std::string locatorText;  // the name with its drive dropped and separators made 0x1F
  Atlas::FS_Locator location;  // filled once the file is found
};

// The name's locator text: a leading "X:\" (a letter, names longer than 3
// bytes) dropped, every '/', '\' and ':' turned into 0x1F.
std::string SceneFile_LocatorText(const std::string& name);
// The text after the last separator of the locator text: the file's name.
std::string SceneFile_LeafName(const std::string& name);

class SceneFileTable {
 public:
  // The number of the first entry of that name (exact, case included); 0 for none.
  std::int32_t IndexOf(const std::string& name) const;
  // 0 for an empty name; otherwise the entry's number, a new entry appended
  // when the name is new.
  std::int32_t FindOrAdd(const std::string& name);
  std::int32_t FindOrAddEntry(const SceneFileEntry& entry) { return FindOrAdd(entry.name); }

  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // Numbered from 1.
  SceneFileEntry& At(std::int32_t number) { return entries_.at(std::size_t(number - 1)); }
  const SceneFileEntry& At(std::int32_t number) const { return entries_.at(std::size_t(number - 1)); }
  const std::vector<SceneFileEntry>& Entries() const { return entries_; }
  void Erase(std::int32_t number);
  void Clear() { entries_.clear(), firstOfName_.clear(); }

 private:
  std::vector<SceneFileEntry> entries_;
  // Each name's first entry: scenes name tens of thousands of files.
  std::unordered_map<std::string, std::int32_t> firstOfName_;
};

// Appends each 0x1F-separated piece of the text to the locator as a
// component; empty pieces between separators too, nothing after a trailing one.
void LocatorFromText(const std::string& text, Atlas::FS_Locator& locator);

// Looks for the file the locator text names: the second folder (when it has
// components) followed by the relative components, then the first folder
// followed by them, then the first folder with the last component alone.
// Each component is taken as written and, failing that, by a case-blind
// match in its folder.  True with the file's locator and type in result;
// result unchanged otherwise.
bool LocateReferencedFile(const std::string& text, const Atlas::FS_Locator& first, const Atlas::FS_Locator& second,
                          Atlas::FS_Locator& result);
bool LocateReferencedEntry(const SceneFileEntry& entry, const Atlas::FS_Locator& first,
                           const Atlas::FS_Locator& second, Atlas::FS_Locator& result);
// The same tries for components already split.
bool LocateRelative(const Atlas::FS_Locator& relative, const Atlas::FS_Locator& first, const Atlas::FS_Locator& second,
                    Atlas::FS_Locator& result);
