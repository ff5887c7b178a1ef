/*
 * Runs file and folder operations on locators through POSIX calls. A locator becomes a path
 * string, a system call acts on it, and a failure's errno turns into an FS code, in many places
 * after a check whether the parent folder exists. Folder walks collect the names first and then
 * hand the entries to an action one at a time; the recursive delete is built from such walks
 * nested in each other. Nothing is kept between calls but errno, which has to be read before
 * another system call can change it.
 */
#include "base/files/fs_actions.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

namespace Atlas {

namespace {

bool StatPath(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool IsFolderPath(const std::string& path) {
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

// The path without the separators a folder-form path ends in ("/" stays).
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// lstat looks at the link itself, but a trailing slash would make the system follow it, so callers
// pass the file form of the path.
bool IsLinkPath(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// ENOENT covers both a missing file and a missing folder on its way; the
// folder case has its own code.
int MapForPath(int error, const std::string& path) {
  if (error == ENOENT) {
    // Trailing slashes go first, so that "x/y/" has the parent "x" and not "x/y".
    std::string p = WithoutTrailingSlashes(path);
    auto slash = p.find_last_of('/');
    // A bare "a.txt" has the parent ".", "/a.txt" has "/", and "x/y/a.txt" has "x/y".
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    if (!IsFolderPath(parent)) return kFS_DirectoryNotFound;
  }
  return FS_MapErrno(error);
}

// errno is copied into the argument before MapForPath runs, whose own stat call may overwrite it.
// Call this directly after the failing system call.
int LastErrorFor(const std::string& path) { return MapForPath(errno, path); }

std::string FilePath(const FS_Locator& l) { return l.PathString(false); }
std::string FolderPath(const FS_Locator& l) { return l.PathString(true); }

// Copies from the current offsets until read reports the end of the data. Returns the code of the
// first read or write error; what was written by then stays in the target, and cleaning up is the
// caller's task.
int CopyContents(int from, int to) {
  std::vector<char> buffer(65536);
  for (;;) {
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return FS_MapLastError();
    }
    if (n == 0) return kFS_NoError;
    // write may take less than it was given: if 65536 bytes were read and 40000 accepted, the next
    // turn writes 25536 bytes from offset 40000.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(to, buffer.data() + done, std::size_t(n - done));
      if (w < 0) {
        // A signal interrupted the call before it moved any data, so the same piece is tried
        // again.
        if (errno == EINTR) continue;
        return FS_MapLastError();
      }
      done += w;
    }
  }
}

// Names of a folder's entries in name order, or false when it cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // readdir gives entries in no defined order; sorting by byte value makes the walks repeatable,
  // with "B" before "a".
  std::sort(names.begin(), names.end());
  return true;
}

// Walks one level of a folder and visits either its subfolders or everything else, as the flag
// says. The names are complete before the first visit, so an action may delete the entry it is
// given without disturbing the walk.
template <class Action>
int ForEachEntry(const FS_Locator& folder, Action& action, bool folders) {
  std::string base = FolderPath(folder);
  std::vector<std::string> names;
  // A folder that cannot be listed counts as empty, so the result is success with no visits.
  if (!ListFolder(base, names)) return kFS_NoError;
  FS_Locator entry;
  for (const std::string& name : names) {
    // The test follows links: a link to a folder goes with the folders, while a link whose target
    // is gone goes with the files. Names are joined straight onto the base, which relies on the
    // folder form ending in a slash.
    if (IsFolderPath(base + name) != folders) continue;
    entry.SetFromPath((base + name).c_str());
    action.Visit(entry);
  }
  return kFS_NoError;
}

// Uses the raising form, so the first file that cannot be deleted ends the walk.
class DeleteFileAction : public FS_FileAction {
 public:
  void Visit(const FS_Locator& file) override { FS_DeleteFile(file); }
};

// Deletes a folder tree depth first: subfolders by recursion, then the files, then the folder
// itself, because rmdir accepts only an empty folder. A failure at any depth propagates and leaves
// in place what was not yet deleted.
class DeleteFolderAction : public FS_DirectoryAction {
 public:
  void Visit(const FS_Locator& folder) override {
    // A link to a folder is listed as a folder, but only the link belongs to
    // the tree: what it points at stays.
    if (IsLinkPath(FilePath(folder))) return FS_DeleteFile(folder);
    FS_Locator self = folder;  // the walker reuses its locator
    DeleteFolderAction inner;
    FS_ForEachDirectory(self, inner);
    DeleteFileAction files;
    FS_ForEachFile(self, files);
    FS_RemoveDirectory(self);
  }
};

}  // namespace

// Many error numbers share one FS code, so errno cannot be recovered from the result. ENOENT
// always means a missing file here; callers that must tell a missing folder apart go through
// MapForPath or test errno themselves.
int FS_MapErrno(int error) {
  switch (error) {
    case 0: return kFS_NoError;
    case ENOENT: return kFS_FileNotFound;
    case ENOTDIR: return kFS_DirectoryNotFound;
    case EACCES:
    case EPERM: return kFS_InvalidPrivilege;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return kFS_InvalidAccess;
    case ENAMETOOLONG:
    case ELOOP: return kFS_BadPathName;
    case EISDIR: return kFS_NotAFile;
    case EEXIST: return kFS_DuplicateFile;
    case EROFS:
    case EFBIG: return kFS_WriteError;
    case ENOSPC:
    case EDQUOT: return kFS_DiskFull;
    case ENOTEMPTY: return kFS_DirectoryNotEmpty;
    case ENODEV:
    case ENXIO: return kFS_VolumeNotFound;
    // Unlisted errors, EIO and EINVAL among them, become the general code 1, so a failure never
    // passes as success.
    default: return kFS_IOError;
  }
}

int FS_MapLastError() { return FS_MapErrno(errno); }

// stat follows links, so a link whose target is missing does not exist here, while a FIFO or a
// device does.
bool FS_FileExists(const FS_Locator& file) {
  struct stat st;
  return !file.IsEmpty() && StatPath(FilePath(file), st) && !S_ISDIR(st.st_mode);
}

bool FS_IsRegularFile(const FS_Locator& file) {
  struct stat st;
  return !file.IsEmpty() && StatPath(FilePath(file), st) && S_ISREG(st.st_mode);
}

bool FS_DirectoryExists(const FS_Locator& folder) { return !folder.IsEmpty() && IsFolderPath(FolderPath(folder)); }

int FS_CreateFilePAC(const FS_Locator& file) {
  std::string path = FilePath(file);
  // O_EXCL makes the existence test and the creation one step: of two callers racing for the name,
  // one gets the file and the other EEXIST, which maps to kFS_DuplicateFile.
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return LastErrorFor(path);
  ::close(fd);
  return kFS_NoError;
}

void FS_CreateFile(const FS_Locator& file) { FS_ThrowError(FS_CreateFilePAC(file)); }

// unlink removes a link and not its target, which DeleteFolderAction relies on for links to
// folders. A real folder is refused.
int FS_DeleteFilePAC(const FS_Locator& file) {
  std::string path = FilePath(file);
  return ::unlink(path.c_str()) == 0 ? kFS_NoError : LastErrorFor(path);
}

void FS_DeleteFile(const FS_Locator& file) { FS_ThrowError(FS_DeleteFilePAC(file)); }

namespace {

// Copies a file's contents and permissions.  Without replace, the target is
// created and must not exist (EEXIST gives code 1, as a move onto a file
// does); created tells whether this call made the target.
int CopyFile(const std::string& from, const std::string& to, bool replace, bool& created) {
  created = false;
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return LastErrorFor(from);
  struct stat st;
  // Opening a folder for reading succeeds, so it has to be turned away here, before the target is
  // touched.
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    return kFS_NotAFile;
  }
  // The target's truncation would empty a source that is the same file.
  struct stat existing;
  if (::stat(to.c_str(), &existing) == 0 && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
    ::close(in);
    return kFS_InvalidAccess;
  }
  // The mask 07777 keeps the permission bits and drops the file type. open applies them only to a
  // file it creates, less the umask; an existing target that is truncated keeps its own mode.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  int out = ::open(to.c_str(), flags, st.st_mode & 07777);
  if (out < 0) {
    int code = errno == EEXIST && !replace ? kFS_IOError : LastErrorFor(to);
    ::close(in);
    return code;
  }
  // O_EXCL succeeds only for a new file, so success without replace proves that this call made the
  // target. With replace that is unknown, and created stays false.
  created = !replace;
  int code = CopyContents(in, out);
  // Some file systems report a failed write only at close. That error counts unless the copy
  // already failed, in which case the earlier code is kept.
  if (::close(out) != 0 && code == kFS_NoError) code = FS_MapLastError();
  ::close(in);
  return code;
}

}  // namespace

int FS_CopyFilePAC(const FS_Locator& source, const FS_Locator& target) {
  bool created = false;
  return CopyFile(FilePath(source), FilePath(target), true, created);
}

void FS_CopyFile(const FS_Locator& source, const FS_Locator& target) { FS_ThrowError(FS_CopyFilePAC(source, target)); }

namespace {

// Renames without replacing: an existing target is an error (code 1).
int RenameNoReplace(const std::string& from, const std::string& to) {
  // The kernel checks the target and renames in one step, so no file that appears in between is
  // overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return kFS_NoError;
  if (errno == EINVAL || errno == ENOSYS) {  // a file system without the flag
    struct stat st;
    // lstat also finds a link whose target is missing, which rename would otherwise replace.
    if (::lstat(to.c_str(), &st) == 0) return kFS_IOError;
    if (::rename(from.c_str(), to.c_str()) == 0) return kFS_NoError;
  }
  if (errno == EEXIST || errno == ENOTEMPTY) return kFS_IOError;
  // The negative value lies outside the FS codes and tells the caller that the paths are on
  // different file systems. It must not leave the PAC functions, since FS_ThrowError raises
  // nothing for it.
  return errno == EXDEV ? -EXDEV : LastErrorFor(from);
}

}  // namespace

// Within one file system this is a single rename. Across file systems it becomes copy and delete,
// during which both files exist for a while.
int FS_MoveFilePAC(const FS_Locator& source, const FS_Locator& target) {
  std::string from = FilePath(source), to = FilePath(target);
  int code = RenameNoReplace(from, to);
  if (code != -EXDEV) return code;
  // Another file system: copy into a new file, then remove the original.  An
  // existing target is an error here too, and only a copy this call created
  // is removed when the copy fails.
  bool created = false;
  if ((code = CopyFile(from, to, false, created)) != kFS_NoError) {
    if (created) ::unlink(to.c_str());
    return code;
  }
  // An original that stays means the move failed: take the copy back.
  if ((code = FS_DeleteFilePAC(source)) != kFS_NoError) ::unlink(to.c_str());
  return code;
}

void FS_MoveFile(const FS_Locator& source, const FS_Locator& target) { FS_ThrowError(FS_MoveFilePAC(source, target)); }

int FS_ReplaceFilePAC(const FS_Locator& source, const FS_Locator& target) {
  const std::string from = FilePath(source), to = FilePath(target);
  if (::rename(from.c_str(), to.c_str()) == 0) return kFS_NoError;
  // There is no copy across file systems as in FS_MoveFilePAC, because a copy would let readers
  // see a half-written target. That case and a folder as the target give code 1.
  return errno == EXDEV || errno == EISDIR ? kFS_IOError : LastErrorFor(from);
}

// Folders are moved by rename alone; a target on another file system is code 1 and nothing is
// copied. Slashes at the end are stripped so that a link at either path is treated as the link.
int FS_MoveDirectoryPAC(const FS_Locator& source, const FS_Locator& target) {
  std::string from = WithoutTrailingSlashes(FolderPath(source)), to = WithoutTrailingSlashes(FolderPath(target));
  int code = RenameNoReplace(from, to);
  return code == -EXDEV ? kFS_IOError : code;
}

void FS_MoveDirectory(const FS_Locator& source, const FS_Locator& target) {
  FS_ThrowError(FS_MoveDirectoryPAC(source, target));
}

int FS_CreateDirectoryPAC(const FS_Locator& folder) {
  std::string path = FolderPath(folder);
  if (::mkdir(path.c_str(), 0777) == 0) return kFS_NoError;
  // mkdir makes one level, so ENOENT means that a folder above it is missing.
  if (errno == ENOENT) return kFS_DirectoryNotFound;
  if (errno == EEXIST) return kFS_IOError;
  return FS_MapLastError();
}

void FS_CreateDirectory(const FS_Locator& folder) { FS_ThrowError(FS_CreateDirectoryPAC(folder)); }

int FS_RemoveDirectoryPAC(const FS_Locator& folder) {
  std::string path = FolderPath(folder);
  if (::rmdir(path.c_str()) == 0) return kFS_NoError;
  if (errno == ENOENT) return kFS_DirectoryNotFound;
  // Tested here because FS_MapErrno would give kFS_DirectoryNotFound for ENOTDIR.
  if (errno == ENOTDIR) return kFS_NotADirectory;
  // POSIX lets rmdir report a folder with contents as EEXIST or ENOTEMPTY; the second reaches the
  // same code through FS_MapLastError.
  if (errno == EEXIST) return kFS_DirectoryNotEmpty;
  return FS_MapLastError();
}

void FS_RemoveDirectory(const FS_Locator& folder) { FS_ThrowError(FS_RemoveDirectoryPAC(folder)); }

namespace {

int FullFileSize(const FS_Locator& file, std::uint64_t& size) {
  std::string path = FilePath(file);
  struct stat st;
  if (!StatPath(path, st)) return LastErrorFor(path);
  if (S_ISDIR(st.st_mode)) return kFS_NotAFile;
  size = std::uint64_t(st.st_size);
  return kFS_NoError;
}

}  // namespace

int FS_GetFileSizePAC(const FS_Locator& file, std::uint32_t& size) {
  std::uint64_t full = 0;
  const int code = FullFileSize(file, full);
  // Keeps the size modulo 4294967296: a file of 5000000000 bytes gives 705032704. On failure the
  // caller's value is left alone.
  if (code == kFS_NoError) size = std::uint32_t(full);
  return code;
}

std::uint32_t FS_GetFileSize(const FS_Locator& file) {
  std::uint32_t size = 0;
  FS_ThrowError(FS_GetFileSizePAC(file, size));
  return size;
}

int FS_GetModificationDatePAC(const FS_Locator& file, FS_FileDate& date) {
  std::string path = FilePath(file);
  struct stat st;
  if (!StatPath(path, st)) return LastErrorFor(path);
  if (S_ISDIR(st.st_mode)) return kFS_NotAFile;
  std::tm utc{};
  if (!::gmtime_r(&st.st_mtim.tv_sec, &utc)) return kFS_IOError;
  // tm counts years from 1900 and days from 1, while FS_FileDate holds the full year and days from
  // 0: 1 March 2024 becomes year 2024, month 2, day 0. Fractions of a second are dropped.
  date.year = utc.tm_year + 1900;
  date.month = std::uint8_t(utc.tm_mon);
  date.day = std::uint8_t(utc.tm_mday - 1);
  date.hour = std::uint8_t(utc.tm_hour);
  date.minute = std::uint8_t(utc.tm_min);
  date.second = std::uint8_t(utc.tm_sec);
  return kFS_NoError;
}

void FS_GetModificationDate(const FS_Locator& file, FS_FileDate& date) {
  FS_ThrowError(FS_GetModificationDatePAC(file, date));
}

int FS_GetFileStampPAC(const FS_Locator& file, FS_FileStamp& stamp) {
  std::string path = FilePath(file);
  struct stat st;
  if (!StatPath(path, st)) return LastErrorFor(path);
  if (S_ISDIR(st.st_mode)) return kFS_NotAFile;
  // Seconds are widened to 64 bits before the multiplication; 1.5 seconds after the epoch gives
  // 1500000000.
  stamp.modifiedNanoseconds = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.size = std::uint64_t(st.st_size);
  return kFS_NoError;
}

FS_FileStamp FS_GetFileStamp(const FS_Locator& file) {
  FS_FileStamp stamp;
  FS_ThrowError(FS_GetFileStampPAC(file, stamp));
  return stamp;
}

int FS_SetFileDatePAC(const FS_Locator& file, const FS_FileDate& date) {
  // The fields are unsigned, so only upper limits need a test. The day is not held against the
  // month's length: timegm carries 31 February 2023 over to 3 March.
  if (date.month > 11 || date.day > 30 || date.hour > 23 || date.minute > 59 || date.second > 60) return kFS_IOError;
  std::string path = FilePath(file);
  struct stat st;
  if (!StatPath(path, st)) return LastErrorFor(path);
  if (S_ISDIR(st.st_mode)) return kFS_NotAFile;
  std::tm utc{};
  utc.tm_year = date.year - 1900;
  utc.tm_mon = date.month;
  utc.tm_mday = date.day + 1;
  utc.tm_hour = date.hour;
  utc.tm_min = date.minute;
  utc.tm_sec = date.second;
  // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the new
  // modification time, in whole seconds.
  const timespec times[2] = {{0, UTIME_OMIT}, {::timegm(&utc), 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return LastErrorFor(path);
  return kFS_NoError;
}

void FS_SetFileDate(const FS_Locator& file, const FS_FileDate& date) {
  FS_ThrowError(FS_SetFileDatePAC(file, date));
}

int FS_ForEachFilePAC(const FS_Locator& folder, FS_FileAction& action) { return ForEachEntry(folder, action, false); }

void FS_ForEachFile(const FS_Locator& folder, FS_FileAction& action) {
  FS_ThrowError(FS_ForEachFilePAC(folder, action));
}

int FS_ForEachDirectoryPAC(const FS_Locator& folder, FS_DirectoryAction& action) {
  return ForEachEntry(folder, action, true);
}

void FS_ForEachDirectory(const FS_Locator& folder, FS_DirectoryAction& action) {
  FS_ThrowError(FS_ForEachDirectoryPAC(folder, action));
}

// Finds the first missing level, then creates from there down. For a/b/c/d with a and b present,
// the search stops at index 2 with level at a/b/c; c is made first, then d.
void FS_MakeDirectories(const FS_Locator& folder) {
  FS_Locator level;
  std::uint32_t i = 0;
  for (; i < folder.Count(); ++i) {
    level.Append(folder.At(i));
    if (!FS_DirectoryExists(level)) break;
  }
  // Every level exists, or the locator has none.
  if (i == folder.Count()) return;
  const std::uint32_t firstMissing = i;
  try {
    FS_CreateDirectory(level);
    for (++i; i < folder.Count(); ++i) {
      level.Append(folder.At(i));
      FS_CreateDirectory(level);
    }
  } catch (...) {
    // Take back what was made, deepest first; what existed before stays.
    for (std::uint32_t n = level.Count(); n > firstMissing; --n) {
      // When d failed in the example, level still names it, so its existence is tested first; then
      // c is removed and the loop stops at b. The PAC form keeps a failed removal from hiding the
      // error that is rethrown.
      if (FS_DirectoryExists(level)) FS_RemoveDirectoryPAC(level);
      level.RemoveLeaf();
    }
    throw;
  }
}

void FS_DeleteSubfolders(const FS_Locator& folder) {
  DeleteFolderAction action;
  FS_ForEachDirectory(folder, action);
}

// A missing file gives false, but a failure after the existence checks is raised. Dates are
// compared in whole seconds, coarser than FS_FileStamp.
bool FS_SameSizeAndDate(const FS_Locator& a, const FS_Locator& b) {
  if (!FS_FileExists(a) || !FS_FileExists(b)) return false;
  // Whole sizes: files 4 GB apart have the same low 32 bits.
  std::uint64_t sizeA = 0, sizeB = 0;
  FS_ThrowError(FullFileSize(a, sizeA));
  FS_ThrowError(FullFileSize(b, sizeB));
  if (sizeA != sizeB) return false;
  FS_FileDate da, db;
  FS_GetModificationDate(a, da);
  FS_GetModificationDate(b, db);
  return da == db;
}

// Device and inode numbers together identify a file, so two hard links to it also count as the
// same. Empty locators match nothing, not even each other.
bool FS_SameExistingFile(const FS_Locator& a, const FS_Locator& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  struct stat sa, sb;
  return ::stat(a.PathString().c_str(), &sa) == 0 && ::stat(b.PathString().c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Compares the leaf names first, which needs no disk access, and turns any exception from the
// later steps into false.
bool FS_SameFileVersion(const FS_Locator& a, const FS_Locator& b) {
  try {
    if (a.IsEmpty() || b.IsEmpty() || !a.Leaf().Compare(b.Leaf())) return false;
    return FS_SameSizeAndDate(a, b);
  } catch (...) {
    return false;
  }
}

}  // namespace Atlas
