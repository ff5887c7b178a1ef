/*
 * Builds the reference to a tag's data folder and does the file work on it: look up, empty,
 * create, list, delete and rename. Most operations turn the host reference into a path with
 * GetFolderPath and then use POSIX calls that do not follow a link in the last component. LookUp
 * separates a real folder from anything else at the path, and the deleting functions build on
 * ListFolder, which reports regular files only.
 */
#include "plugins/cloth/data_folder.h"

#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files/fs_folders.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/ui/bindings.h"

namespace {

constexpr std::int32_t kMaxPath = 4096;

bool IsRegularFile(const std::string& folder, const char* name) {
  struct stat s {};
  // lstat: a link is no file of the folder, wherever it points.
  return ::lstat((folder + "/" + name).c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// The folder itself, not what a link in its place names: a link put there
// would have the run empty and fill a folder of the user's.
enum class Found { kNothing, kFolder, kOther };
Found LookUp(TW_DirectoryRef folder) {
  std::string path;
  struct stat s {};
  if (!GetFolderPath(folder, path) || ::lstat(path.c_str(), &s) != 0) return Found::kNothing;
  return S_ISDIR(s.st_mode) ? Found::kFolder : Found::kOther;
}

}  // namespace

// Only names the folder; nothing is created on disk. The first append that fails stops the rest,
// and the partial reference is destroyed here.
TW_DirectoryRef DataFolderNamed(const PStr255& name) {
  Atlas::FS_Locator root;
  Atlas::FS_RendererFolder(root);
  if (root.IsEmpty()) return nullptr;
  TW_DirectoryRef folder = TW_MakeDirectoryRef();
  if (!folder) return nullptr;
  bool ok = true;
  for (std::uint32_t i = 0; i < root.Count() && ok; ++i) {
    const FWDynamicString& component = root.At(i);
    ok = TW_AppendDirectoryName(folder, std::string(component.Data(), component.Length()).c_str()) == 0;
  }
  ok = ok && TW_AppendDirectoryName(folder, "TW Sockets") == 0 &&
       TW_AppendDirectoryName(folder, "Veltrix Files") == 0 && TW_AppendDirectoryName(folder, PStrChars(name)) == 0;
  if (!ok) {
    TW_DestroyDirectoryRef(folder);
    return nullptr;
  }
  return folder;
}

TW_DirectoryRef GetDataFolder(const CVeltrixTag& tag) { return DataFolderNamed(tag.FolderName); }

// Trailing slashes have to go: with one, lstat would follow a link and report its target,
// defeating the checks in LookUp. A lone "/" is kept. The extra buffer byte holds the terminator
// at the full length.
bool GetFolderPath(TW_DirectoryRef folder, std::string& path) {
  path.clear();
  if (!folder) return false;
  const std::int32_t size = TW_GetDirectoryPathNameSize(folder);
  if (size <= 1 || size > kMaxPath) return false;
  char buffer[kMaxPath + 1];
  std::int32_t length = kMaxPath;
  TW_GetDirectoryPathName(folder, buffer, &length);
  if (length <= 0 || length > kMaxPath) return false;
  buffer[length] = 0;
  path.assign(buffer, std::strlen(buffer));
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return !path.empty();
}

bool FolderExists(TW_DirectoryRef folder) { return LookUp(folder) != Found::kNothing; }

bool EnsureFolder(TW_DirectoryRef folder) {
  switch (LookUp(folder)) {
    case Found::kFolder:
      DeleteFolderFiles(folder);
      return true;
    case Found::kOther:
      return false;
    case Found::kNothing:
      break;
  }
  // Looks again after creating, so success means that a real folder now stands there.
  return folder && TW_CreateDirectory(folder) == 0 && LookUp(folder) == Found::kFolder;
}

bool ListFolder(TW_DirectoryRef folder, const char* pattern, TVector<PStr255>& names) {
  std::string path;
  if (!GetFolderPath(folder, path)) return false;
  // O_NOFOLLOW refuses a link at the path even if it appeared after an earlier LookUp. Once
  // fdopendir succeeds, closedir also closes fd; otherwise it is closed by hand.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  // fnmatch would demand a dot for this pattern and, with FNM_PERIOD, pass over names that start
  // with one.
  const bool every = std::strcmp(pattern, "*.*") == 0;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (!every && ::fnmatch(pattern, name, FNM_PERIOD) != 0) continue;
    if (!IsRegularFile(path, name)) continue;
    // A name a counted string cannot hold is left as it is.
    const std::size_t n = std::strlen(name);
    if (n > std::size_t(kPStrBuiltMax)) continue;
    PStr255* slot = names.ElemNew();
    if (!slot) break;
    std::memcpy(slot->bytes + 1, name, n);
    PStrSetLength(*slot, int(n));
    found = true;
  }
  ::closedir(dir);
  return found;
}

// The names are collected before the first deletion, so the directory is not changed while it is
// being read.
void DeleteFolderFiles(TW_DirectoryRef folder) {
  TVector<PStr255> names;
  if (!ListFolder(folder, "*.*", names)) return;
  for (std::int32_t i = 0; i < names.Count(); ++i) {
    const TW_FileRef file = TW_MakeFileRef(folder, PStrChars(names.At(i)), FourCharCode("????"), "");
    if (!file) continue;
    TW_DeleteFile(file);
    TW_DestroyFileRef(file);
  }
}

bool DeleteFolder(TW_DirectoryRef folder) {
  if (!FolderExists(folder)) return true;
  DeleteFolderFiles(folder);
  std::string path;
  // rmdir removes only an empty folder, so a subfolder, a link or a file whose name ListFolder
  // passed over makes this false.
  return GetFolderPath(folder, path) && ::rmdir(path.c_str()) == 0;
}

// An existing target is replaced only if it is an empty folder; one with entries makes the rename
// fail.
bool MoveDataFolder(TW_DirectoryRef folder, TW_DirectoryRef to) {
  std::string from, target;
  return GetFolderPath(folder, from) && GetFolderPath(to, target) && std::rename(from.c_str(), target.c_str()) == 0;
}
