#include "base/files/fs_safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <string>

#include "base/files/fs_actions.h"
#include "base/files/fs_temp_names.h"
#include "base/platform_text.h"

namespace Atlas {

namespace {

// Makes backup 1 while the document stays where it is: a second name for the
// same file, or a copy where the file system has no hard links.
void KeepAsBackup(const FS_Locator& document, const FS_Locator& backup) {
  if (::link(document.PathString().c_str(), backup.PathString().c_str()) == 0) return;
  if (errno == EEXIST) FS_ThrowError(kFS_DuplicateFile);
  FS_CopyFile(document, backup);
}

void SyncFolderOf(const FS_Locator& file) {
  FS_Locator folder = file;
  folder.RemoveLeaf();
  int fd = ::open(folder.IsEmpty() ? "." : folder.PathString(true).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A document reached through symbolic links is the file they lead to: the
// save replaces that file and the links stay, still leading to it.  A link
// whose target is missing gets its target written.
FS_Locator FollowLinks(const FS_Locator& document) {
  std::string path = document.PathString();
  // As many hops as the system follows; a loop is left to fail on open.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(std::size_t(PATH_MAX), '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || std::size_t(n) >= target.size()) break;
    target.resize(std::size_t(n));
    if (target[0] != '/') {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  if (path == document.PathString()) return document;
  FS_Locator followed(path.c_str());
  followed.SetKind(document.Kind());
  return followed;
}

}  // namespace

void FS_SafeSave::BackupLocator(const FS_Locator& destination, std::int32_t n, FS_Locator& out) {
  out = destination;
  if (n <= 0 || destination.IsEmpty()) return;
  std::string suffix = n == 1 ? ".bak" : ".bak " + std::to_string(n);
  const FWDynamicString& leaf = destination.Leaf();
  std::string name(leaf.Data(), leaf.Length());
  if (name.size() + suffix.size() > 31) {
    std::uint32_t keep = std::uint32_t(31 - suffix.size());
    name.resize(FWCharStart(name.c_str(), keep));
  }
  out.RemoveLeaf();
  out.Append((name + suffix).c_str());
}

FS_SafeSave::FS_SafeSave(const FS_Locator& destination, int mode, std::int32_t backups,
                         FS_NewFilePlacement placement, FS_LinkHandling links)
    : destination_(links == FS_LinkHandling::kSaveTarget ? FollowLinks(destination) : destination),
      working_(destination_),
      backups_(backups) {
  if (placement == FS_NewFilePlacement::kBeside || FS_FileExists(destination_)) {
    FS_Locator folder = destination_;
    folder.RemoveLeaf();
    FS_UniqueTempLocator(folder, working_);
  }
  stream_ = std::make_unique<Strm_FileStream>(working_, mode);
}

FS_SafeSave::~FS_SafeSave() {
  if (committed_) return;
  stream_.reset();
  FS_DeleteFilePAC(working_);  // a destructor raises nothing
}

void FS_SafeSave::Commit() {
  if (committed_) return;
  // A commit that failed has already closed the new file: nothing is left to commit.
  if (!stream_) throw FS_FileNotOpenX();
  stream_->Sync();
  stream_.reset();
  if (!working_.Equals(destination_)) {
    // Drop the backups beyond the number kept (all of them with 0), then
    // shift the rest up by one.
    FS_Locator backup, previous;
    for (std::int32_t n = backups_ > 1 ? backups_ : 1;; ++n) {
      BackupLocator(destination_, n, backup);
      if (!FS_FileExists(backup)) break;
      FS_DeleteFile(backup);
    }
    for (std::int32_t n = backups_; n >= 2; --n) {
      BackupLocator(destination_, n - 1, previous);
      BackupLocator(destination_, n, backup);
      if (FS_FileExists(previous)) FS_MoveFile(previous, backup);
    }
    if (backups_ >= 1 && FS_FileExists(destination_)) {
      BackupLocator(destination_, 1, backup);
      KeepAsBackup(destination_, backup);
    }
    // The new file keeps the document's permissions, then takes its place in
    // one step: at every moment the name holds a complete document.
    std::string target = destination_.PathString(), source = working_.PathString();
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) ::chmod(source.c_str(), st.st_mode & 07777);
    if (::rename(source.c_str(), target.c_str()) != 0) FS_ThrowError(FS_MapLastError());
  }
  SyncFolderOf(destination_);
  committed_ = true;
}

}  // namespace Atlas
