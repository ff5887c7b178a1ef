// Version and directory references.
#include <memory>
#include <string>

#include "animator/plugin_host/api/file_refs.h"
#include "animator/plugin_host/api/plugin_home.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"

using namespace HostApi;

namespace {

// Hands out directory paths as handles, each owning its own locator. NewDirectory copies a locator
// and registers the copy, so changing a reference does not change the folder it was taken from.
// Name edits and queries work on the path in memory; the disk is touched when TW_CreateDirectory
// makes folders or TW_SetHomePath checks that one exists. Names and paths are read in two steps,
// first the size and then the text. The plug-in ends a reference with TW_DestroyDirectoryRef.
void DeleteLocator(void* object) { delete static_cast<Atlas::FS_Locator*>(object); }

TW_DirectoryRef NewDirectory(const Atlas::FS_Locator& from) {
  auto locator = std::make_unique<Atlas::FS_Locator>(from);
  const std::uint32_t id = HostHandleAdd(kDirectoryKind, locator.get(), DeleteLocator);
  // The table owns the copy once it has given an id. With id 0 the smart pointer keeps it and
  // deletes it on return.
  if (id != 0) locator.release();
  return ToHandle<TW_DirectoryRef>(id);
}

TW_DirectoryRef NamedFolder(std::int32_t folder) {
  return Guarded<TW_DirectoryRef>(nullptr, [&] {
    Atlas::FS_Locator resolved;
    Atlas::FS_ResolveFolder(folder, resolved);
    // A folder that could not be resolved gives null and not a reference to an empty path.
    return resolved.IsEmpty() ? nullptr : NewDirectory(resolved);
  });
}

// On success, out borrows the bytes of the locator's own component, so it is good only until the
// directory is changed or destroyed. On failure, out is left as it was.
const Atlas::FS_Locator* Component(TW_DirectoryRef directory, std::int32_t index, std::string_view& out) {
  const Atlas::FS_Locator* d = DirectoryOf(directory);
  // The test for a negative index comes before the cast, which would turn -1 into a huge unsigned
  // number.
  if (!d || index < 0 || std::uint32_t(index) >= d->Count()) return nullptr;
  const FWDynamicString& c = d->At(std::uint32_t(index));
  out = std::string_view(c.Data(), c.Length());
  return d;
}

}  // namespace

extern "C" {

std::int32_t TW_GetAPIVersion(void) { return 1; }

TW_DirectoryRef TW_MakeDirectoryRef(void) {
  // Starts with an empty path, to be filled by TW_AppendDirectoryName.
  return Guarded<TW_DirectoryRef>(nullptr, [] { return NewDirectory(Atlas::FS_Locator()); });
}

void TW_DestroyDirectoryRef(TW_DirectoryRef directory) {
  // The list of accepted kinds holds the directory kind alone, so a dialog or context handle
  // passed by mistake does not match it.
  Guarded([&] { HostHandleDestroy(Id(directory), &kDirectoryKind, 1); });
}

TW_DirectoryRef TW_GetHomeDirectory(void) {
  return Guarded<TW_DirectoryRef>(nullptr, [] {
    const Atlas::FS_Locator& home = PluginHostHomeDirectory();
    return home.IsEmpty() ? nullptr : NewDirectory(home);
  });
}

std::int32_t TW_SetHomePath(const char* path) {
  return Guarded<std::int32_t>(0, [&] {
    // The home can be replaced but not set up from here: while it is empty the call fails.
    if (!path || PluginHostHomeDirectory().IsEmpty()) return 0;
    Atlas::FS_Locator folder(path);
    if (folder.IsEmpty()) return 0;
    // The path names something inside the wanted folder, so its last part is dropped. A path of a,
    // b, c makes a, b the home; a path with a single part leaves nothing and is refused.
    folder.RemoveLeaf();
    if (folder.IsEmpty() || !Atlas::FS_DirectoryExists(folder)) return 0;
    PluginHostSetHomeDirectory(folder);
    return 1;
  });
}

TW_DirectoryRef TW_GetPreferencesDirectory(void) { return NamedFolder(Atlas::kFolderPreferences); }
TW_DirectoryRef TW_GetTemporaryDirectory(void) { return NamedFolder(Atlas::kFolderTemp); }

std::int32_t TW_AppendDirectoryName(TW_DirectoryRef directory, const char* name) {
  return Guarded<std::int32_t>(-2, [&] {
    Atlas::FS_Locator* d = DirectoryOf(directory);
    // -1 means a bad argument; -2 is the fallback of Guarded, for an append that threw.
    if (!d || !name) return -1;
    d->Append(name);
    return 0;
  });
}

void TW_RemoveLastDirectoryName(TW_DirectoryRef directory) {
  Guarded([&] {
    // An empty path has no last name, so removing from it does nothing.
    if (Atlas::FS_Locator* d = DirectoryOf(directory); d && !d->IsEmpty()) d->RemoveLeaf();
  });
}

std::int32_t TW_GetNumDirectoryNames(TW_DirectoryRef directory) {
  const Atlas::FS_Locator* d = DirectoryOf(directory);
  return d ? std::int32_t(d->Count()) : 0;
}

std::int32_t TW_GetDirectoryNameSize(TW_DirectoryRef directory, std::int32_t index) {
  std::string_view name;
  // Gives 0 for a bad handle or index.
  return Component(directory, index, name) ? SizeOf(name) : 0;
}

void TW_GetDirectoryName(TW_DirectoryRef directory, std::int32_t index, char* buffer, std::int32_t* length) {
  Guarded([&] {
    std::string_view name;
    Component(directory, index, name);  // none: the empty text
    CopyOut(name, buffer, length);
  });
}

std::int32_t TW_GetDirectoryPathNameSize(TW_DirectoryRef directory) {
  return Guarded<std::int32_t>(0, [&] {
    const Atlas::FS_Locator* d = DirectoryOf(directory);
    // Must build the path with the same flag as TW_GetDirectoryPathName, or the size would not fit
    // the text.
    return d ? SizeOf(d->PathString(true)) : 0;
  });
}

void TW_GetDirectoryPathName(TW_DirectoryRef directory, char* buffer, std::int32_t* length) {
  Guarded([&] {
    if (const Atlas::FS_Locator* d = DirectoryOf(directory)) CopyOut(d->PathString(true), buffer, length);
  });
}

std::int32_t TW_CreateDirectory(TW_DirectoryRef directory) {
  return Guarded<std::int32_t>(-2, [&] {
    const Atlas::FS_Locator* d = DirectoryOf(directory);
    if (!d) return -1;
    // An empty path names no folder and gives -2, the same code as a failure thrown while making
    // the folders.
    if (d->IsEmpty()) return -2;
    Atlas::FS_MakeDirectories(*d);
    return 0;
  });
}

}  // extern "C"
