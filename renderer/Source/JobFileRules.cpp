#include "renderer/Source/JobFileRules.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "renderer/services/files/UFile.h"

namespace {

namespace fs = std::filesystem;

// Folders of the system: refused themselves and with everything inside them.
const char* const kSystemTrees[] = {"/bin", "/boot", "/dev",  "/etc", "/lib", "/lib32", "/lib64",
                                    "/libx32", "/proc", "/sbin", "/sys", "/usr"};
// Folders that hold other users' or programs' files: refused themselves only.
const char* const kSharedFolders[] = {"/home", "/media", "/mnt", "/opt", "/root", "/run",
                                      "/srv",  "/tmp",   "/var", "/var/tmp"};

// The folder with every link and ".." resolved; empty when it cannot be had.
fs::path Resolved(const std::string& folder) {
  std::error_code error;
  fs::path p = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return {};
  return p.has_filename() ? p : p.parent_path();  // no trailing separator
}

bool Inside(const fs::path& folder, const fs::path& path) {
  if (folder.empty() || path.empty()) return false;
  auto f = folder.begin(), p = path.begin();
  for (; f != folder.end(); ++f, ++p)
    if (p == path.end() || *f != *p) return false;
  return true;
}

bool IsUsersHome(const fs::path& folder) {
  const char* env = std::getenv("HOME");
  if (env && *env && Resolved(env) == folder) return true;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir && *user->pw_dir && Resolved(user->pw_dir) == folder;
}

}  // namespace

bool MayBeTempFolder(const UFFileRec* folder) {
  if (!folder || !folder->path || !folder->path[0]) return true;  // the home folder stands in
  // The layer keeps the part of the path up to its last '/'.
  std::string path = folder->path;
  path.erase(path.rfind('/') + 1);
  const fs::path resolved = Resolved(path.empty() ? "." : path);
  if (resolved.empty() || resolved == resolved.root_path() || IsUsersHome(resolved)) return false;
  for (const char* tree : kSystemTrees)
    if (Inside(Resolved(tree), resolved) || Inside(tree, resolved)) return false;
  for (const char* shared : kSharedFolders)
    if (resolved == Resolved(shared) || resolved == fs::path(shared)) return false;
  return true;
}

bool MayDeleteJobFile(const UFFileRec* file, const UFFileRec* tempFolder, const UFFileRec* controlFile) {
  if (!file || !file->path) return false;
  const std::string target = UFResolvedPath(file);
  if (target.empty()) return false;
  const fs::path name = fs::path(target).filename();
  if (name.empty() || name == "." || name == "..") return false;
  std::error_code ignored;
  if (fs::is_directory(fs::symlink_status(target, ignored))) return false;
  if (controlFile && UFResolvedPath(controlFile) == target) return false;
  if (UFJobWrote(file)) return true;
  if (!tempFolder || !tempFolder->path || !tempFolder->path[0]) return false;
  std::string folder = tempFolder->path;
  folder.erase(folder.rfind('/') + 1);
  return Inside(Resolved(folder.empty() ? "." : folder), fs::path(target).parent_path());
}
