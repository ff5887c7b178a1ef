/*
 * Keeps one process-wide registry that maps file types to extensions and creators and back.
 * Registering creates it on demand; lookups and removals treat a missing registry as an empty one.
 * The four maps overlap, so each change has to keep them in step.
 */
#include "base/files/fs_file_types.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace Atlas {

namespace {

// The reverse maps hold one owner per key, the latest type registered. An older type can therefore
// still list an extension that now leads to another type.
struct Registry {
  std::map<std::uint32_t, std::vector<std::string>> extensionsOfType;
  std::map<std::uint32_t, std::uint32_t> creatorOfType;
  std::map<std::string, std::uint32_t> typeOfExtension;
  std::map<std::uint32_t, std::uint32_t> typeOfCreator;
};

std::unique_ptr<Registry>& TheRegistry() {
  static std::unique_ptr<Registry> registry;
  return registry;
}

Registry& Need() {
  if (!TheRegistry()) FS_CreateFileTypeRegistry();
  return *TheRegistry();
}

// Null becomes an empty string. Only A to Z change, whatever the locale.
std::string Lower(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

// Replaces any existing registry, so earlier registrations are dropped.
void FS_CreateFileTypeRegistry() { TheRegistry() = std::make_unique<Registry>(); }

void FS_ClearFileTypes() { TheRegistry().reset(); }

void FS_RegisterFileType(std::uint32_t type, const char* extension, std::uint32_t creator) {
  Registry& r = Need();
  std::string ext = Lower(extension);
  // Nothing filters repeats: an extension registered twice for a type is listed twice.
  r.extensionsOfType[type].push_back(ext);
  r.creatorOfType[type] = creator;
  r.typeOfExtension[ext] = type;
  r.typeOfCreator[creator] = type;
}

void FS_PreferExtension(std::uint32_t type, const char* extension) {
  if (!TheRegistry()) return;
  auto it = TheRegistry()->extensionsOfType.find(type);
  if (it == TheRegistry()->extensionsOfType.end()) return;
  std::vector<std::string>& list = it->second;
  const auto found = std::find(list.begin(), list.end(), Lower(extension));
  // Moves the match to the front and keeps the order of the rest: preferring c in a, b, c gives c,
  // a, b.
  if (found != list.end()) std::rotate(list.begin(), found, found + 1);
}

std::uint32_t FS_TypeForExtension(const char* extension) {
  if (!TheRegistry()) return 0;
  auto it = TheRegistry()->typeOfExtension.find(Lower(extension));
  return it == TheRegistry()->typeOfExtension.end() ? 0 : it->second;
}

std::uint32_t FS_TypeForExtension(const FWString& extension) {
  // The copy of exactly Length characters supplies the terminating null that the other overload
  // needs.
  return FS_TypeForExtension(std::string(extension.Data(), extension.Length()).c_str());
}

void FS_ExtensionForType(std::uint32_t type, FWString& out) {
  // Cleared first, so that an unknown type leaves an empty string and not the caller's old text.
  out.SetLength(0);
  if (!TheRegistry()) return;
  auto it = TheRegistry()->extensionsOfType.find(type);
  if (it != TheRegistry()->extensionsOfType.end() && !it->second.empty()) out = it->second.front().c_str();
}

std::string FS_NameWithExtension(const std::string& name, std::uint32_t type, const char* fallback) {
  // The fallback is used as given; with no extension known, "scene" and "dat" give "scene.dat".
  FWStr<31> extension;
  FS_ExtensionForType(type, extension);
  return name + "." + (extension.IsEmpty() ? fallback : extension.CString());
}

void FS_ExtensionsForType(std::uint32_t type, std::vector<FWStr<31>>& out) {
  out.clear();
  if (!TheRegistry()) return;
  auto it = TheRegistry()->extensionsOfType.find(type);
  if (it == TheRegistry()->extensionsOfType.end()) return;
  for (const std::string& ext : it->second) out.emplace_back(ext.c_str());
}

bool FS_IsKnownFileType(std::uint32_t type) {
  return type == 0 || (TheRegistry() && TheRegistry()->extensionsOfType.count(type) != 0);
}

std::uint32_t FS_CreatorForType(std::uint32_t type) {
  if (!TheRegistry()) return 0;
  auto it = TheRegistry()->creatorOfType.find(type);
  return it == TheRegistry()->creatorOfType.end() ? 0 : it->second;
}

void FS_UnregisterFileType(std::uint32_t type) {
  if (!TheRegistry()) return;
  Registry& r = *TheRegistry();
  auto exts = r.extensionsOfType.find(type);
  if (exts != r.extensionsOfType.end()) {
    for (const std::string& ext : exts->second) {
      auto owner = r.typeOfExtension.find(ext);
      // Another type may have taken the extension over since; its entry must stay.
      if (owner != r.typeOfExtension.end() && owner->second == type) r.typeOfExtension.erase(owner);
    }
    r.extensionsOfType.erase(exts);
  }
  auto creator = r.creatorOfType.find(type);
  if (creator != r.creatorOfType.end()) {
    auto owner = r.typeOfCreator.find(creator->second);
    // The same holds for a creator shared by several types: only the entry that still leads to
    // this type is erased.
    if (owner != r.typeOfCreator.end() && owner->second == type) r.typeOfCreator.erase(owner);
    r.creatorOfType.erase(creator);
  }
}

void FS_UnregisterExtension(std::uint32_t type, const char* extension) {
  if (!TheRegistry() || !extension) return;
  Registry& r = *TheRegistry();
  auto exts = r.extensionsOfType.find(type);
  if (exts == r.extensionsOfType.end()) return;
  std::vector<std::string>& list = exts->second;
  // The list holds lower-case text and the argument is not converted, so "ABC" finds nothing.
  auto match = std::find(list.begin(), list.end(), std::string(extension));
  if (match == list.end()) return;
  // Removing the only extension also has to clear the creator entries, which FS_UnregisterFileType
  // does.
  if (list.size() == 1) {
    FS_UnregisterFileType(type);
    return;
  }
  // Several extensions: the extension leaves both the lookup and the type's list.
  auto owner = r.typeOfExtension.find(*match);
  // match points into the list, so this lookup has to come before the erase below.
  if (owner != r.typeOfExtension.end() && owner->second == type) r.typeOfExtension.erase(owner);
  list.erase(std::remove(list.begin(), list.end(), std::string(extension)), list.end());
}

}  // namespace Atlas
