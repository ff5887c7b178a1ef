// File records: opening, reading, writing, positions, renaming and deleting.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "base/files/fs_actions.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer/services/memory/ByteUtils.h"

namespace {

// Upper limit of one read or write call, 1 GiB, since systems cap or reject larger requests. The
// transfer loops split around it: a 2.5 GiB request goes out as 1, 1 and 0.5 GiB.
constexpr std::uint64_t kMaxSyscallBytes = 1u << 30;

// Returns a descriptor, or -1 with errno set. Only directories are turned away: a read-only open
// of one succeeds, so the type has to be checked afterwards. The mode 0666 matters only with
// O_CREAT and is narrowed by the umask.
int OpenRegular(const char* path, int flags) {
  int fd = open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    // Set after close, which may itself change errno; the caller reports this value.
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Opens the record's path; a read-only open also looks in the home folder.
void OpenWith(UFFileRec* file, int flags, bool homeFallback) {
  if (!file) return;
  if (file->isOpen) UFClose(file);
  int fd = file->path ? OpenRegular(file->path, flags) : -1;
  // Kept now because the home folder attempt can overwrite errno. If both attempts fail, the error
  // reported is the one for the record's own path.
  int error = file->path ? errno : ENOENT;
  if (fd < 0 && homeFallback && !file->pinned && file->path && UFGetDefaultPath()[0] != '\0') {
    char* alternative = UFCopyPath(UFLastComponent(file->path));
    // When the home folder copy is the path that just failed, a second attempt would be pointless.
    if (alternative && std::strcmp(alternative, file->path) != 0) {
      fd = OpenRegular(alternative, flags);
      if (fd >= 0) {
        UFAdoptPath(file, alternative);
        // The record owns the string now; clearing the pointer keeps the free below from releasing
        // it.
        alternative = nullptr;
      }
    }
    UFFreeString(alternative);
  }
  if (fd < 0) {
    errno = error;
    UFReportErrno(9, file);
    return;
  }
  file->handle = fd;
  file->isOpen = 1;
  file->exists = 1;
  // Only creating opens enter the file among the job's own files, which decides whether the job
  // may later delete it as a temporary.
  if (flags & O_CREAT) UFNoteCreated(file->path);
}

}  // namespace

void UFOpenR(UFFileRec* file) { OpenWith(file, O_RDONLY, true); }
void UFOpen(UFFileRec* file) { OpenWith(file, O_RDWR, false); }
void UFOpenW(UFFileRec* file) { OpenWith(file, O_WRONLY, false); }
// O_TRUNC empties an existing file at once; UFCreateReplacement is the way to keep the old content
// until the new is complete.
void UFCreate(UFFileRec* file) { OpenWith(file, O_RDWR | O_CREAT | O_TRUNC, false); }
void UFCreateW(UFFileRec* file) { OpenWith(file, O_WRONLY | O_CREAT | O_TRUNC, false); }

void UFClose(UFFileRec* file) {
  if (!file || !file->isOpen) return;
  int fd = file->handle;
  // The record gives up the descriptor before close runs, so even a failed close leaves it closed
  // and the number is never closed twice.
  file->isOpen = 0;
  file->handle = -1;
  if (close(fd) != 0) UFReportErrno(14, file);
}

void UFFlush(UFFileRec* file) {
  if (!file || file->handle < 0) return;
  if (fsync(file->handle) != 0) UFReportErrno(8, file);
}

std::uint64_t UFRead(UFFileRec* file, void* buffer, std::uint64_t count) {
  if (UEAborted() || count == 0) return 0;
  auto* p = static_cast<unsigned char*>(buffer);
  std::uint64_t done = 0;
  while (done < count) {
    std::uint64_t want = count - done < kMaxSyscallBytes ? count - done : kMaxSyscallBytes;
    ssize_t n = read(file->handle, p + done, want);
    // A signal arrived before any data moved; the same request is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      UESystemError(kFileLayerTag, 15, static_cast<std::int32_t>(done), file);
      break;
    }
    if (n == 0) break;  // end of file
    done += static_cast<std::uint64_t>(n);
  }
  return done;
}

std::uint64_t UFReadEndian(UFFileRec* file, void* buffer, std::uint64_t count) {
  std::uint64_t n = UFRead(file, buffer, count);
  // After a failed read the error is already reported, so the short count must not be reported a
  // second time below.
  if (UEAborted() || count == 0) return n;
  if (n < count) {
    // A value cut short by the end of the file is no value.
    std::memset(buffer, 0, count);
    UESystemError(kFileLayerTag, 15, static_cast<std::int32_t>(n), file);
    return n;
  }
  // The file holds the high byte first: the bytes 00 00 01 2C become the native value 300.
  ReverseField(buffer, static_cast<std::int32_t>(count));
  return n;
}

std::uint64_t UFWrite(UFFileRec* file, const void* buffer, std::uint64_t count) {
  if (UEAborted() || count == 0) return 0;
  const auto* p = static_cast<const unsigned char*>(buffer);
  std::uint64_t done = 0;
  while (done < count) {
    std::uint64_t want = count - done < kMaxSyscallBytes ? count - done : kMaxSyscallBytes;
    ssize_t n = write(file->handle, p + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a full disk is assumed to give the report a
      // meaningful code.
      if (n == 0) errno = ENOSPC;
      UFReportErrno(16, file);
      break;
    }
    done += static_cast<std::uint64_t>(n);
  }
  return done;
}

std::uint64_t UFWriteEndian(UFFileRec* file, void* buffer, std::uint64_t count) {
  if (UEAborted()) return 0;
  ReverseField(buffer, static_cast<std::int32_t>(count));
  std::uint64_t n = UFWrite(file, buffer, count);
  // Undoes the first reversal even when the write failed, so the caller's value is intact either
  // way. The buffer must therefore be writable, and it holds swapped bytes during the call.
  ReverseField(buffer, static_cast<std::int32_t>(count));
  return n;
}

std::int64_t UFGetPos(UFFileRec* file) {
  if (!file || !file->isOpen) return 0;
  off_t pos = lseek(file->handle, 0, SEEK_CUR);
  if (pos < 0) {
    UFReportErrno(29, file);
    return 0;
  }
  return pos;
}

void UFSetPos(UFFileRec* file, std::int64_t offset) {
  if (!file || !file->isOpen) return;
  if (lseek(file->handle, offset, SEEK_SET) < 0) UFReportErrno(3, file);
}

void UFSetSize(UFFileRec* file, std::int64_t size) {
  if (!file || !file->isOpen) return;
  // ftruncate leaves the file position alone, hence the separate seek to the new end.
  if (ftruncate(file->handle, size) != 0 || lseek(file->handle, size, SEEK_SET) < 0) UFReportErrno(6, file);
}

// Works on a closed record too, by opening it for the query and closing it again. That open may
// switch the record to a file in the home folder. An open record keeps its position, since fstat
// does not move it.
std::int64_t UFGetSize(UFFileRec* file) {
  if (!file) return 0;
  bool opened = false;
  if (!file->isOpen) {
    UFOpenR(file);
    if (!file->isOpen) return 0;
    opened = true;
  }
  struct stat st;
  std::int64_t size = 0;
  if (fstat(file->handle, &st) != 0) {
    UFReportErrno(5, file);
  } else {
    size = st.st_size;
  }
  if (opened) UFClose(file);
  return size;
}

// The sibling lies in the target's own folder, so the final rename stays within one file system
// and replaces the target in one step. The caller passes the returned string to
// UFFinishReplacement, which frees it.
char* UFCreateReplacement(UFFileRec* file) {
  if (!file || !file->path) return nullptr;
  if (file->isOpen) UFClose(file);
  static std::atomic<unsigned> serial{0};
  std::string sibling = file->path;
  std::size_t slash = sibling.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : sibling.substr(0, slash + 1);
  std::string last = UFLastComponent(file->path);
  std::string suffix = ".partial-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  // Keeps the whole component within 255 bytes, counting the leading dot. With a 15-byte suffix, a
  // 250-byte name is cut to 239: 1 + 239 + 15 = 255.
  if (last.size() + suffix.size() + 1 > 255) last.resize(255 - suffix.size() - 1);
  sibling = folder + "." + last + suffix;
  int fd = OpenRegular(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) {
    UFReportErrno(9, file);
    return nullptr;
  }
  struct stat st;
  // The rename brings the sibling's permissions along, so those of the file to be replaced are
  // copied first.
  if (stat(file->path, &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  char* copy = UFDupString(sibling.c_str(), 1);
  if (!copy) {
    close(fd);
    unlink(sibling.c_str());
    return nullptr;
  }
  // Registered before any data is written, so UFRemoveJobLeftovers can remove the sibling if the
  // job dies midway.
  UFNotePending(copy, true);
  file->handle = fd;
  file->isOpen = 1;
  return copy;
}

void UFFinishReplacement(UFFileRec* file, char* sibling, bool keep) {
  if (!file || !sibling) return;
  // Closing comes before the abort check because a failed close reports an error, which sets the
  // abort flag and so discards the sibling instead of installing it.
  UFClose(file);
  if (keep && !UEAborted()) {
    if (rename(sibling, file->path) == 0) {
      file->exists = 1;
      UFNoteCreated(file->path);
    } else {
      UFReportErrno(28, file);
      unlink(sibling);
    }
  } else {
    unlink(sibling);
  }
  // The entry is looked up by the string's text, so it must go before the string is freed.
  UFNotePending(sibling, false);
  UFFreeString(sibling);
}

bool UFRename(UFFileRec* file, const UFFileRec* destination) {
  if (!UFValidate(file) || !destination || !destination->path) return false;
  UFClose(file);
  // Asked while the record still names the old path; the job's claim on the file then moves to the
  // destination only if it had one.
  const bool ours = UFJobWrote(file);
  // The base library's move: never replaces what lies at the destination,
  // and copies across file systems.
  const int code = Atlas::FS_MoveFilePAC(Atlas::FS_Locator(file->path), Atlas::FS_Locator(destination->path));
  if (code != Atlas::kFS_NoError) {
    UESystemError(kFileLayerTag, 28, code, file);
    return false;
  }
  if (ours) {
    UFNoteDeleted(file->path);
    UFNoteCreated(destination->path);
  }
  char* moved = UFCopyPath(destination->path);
  if (!moved) return false;
  UFFreeString(file->path);
  file->path = moved;
  return true;
}

bool UFDelete(UFFileRec* file) {
  if (!file || !file->path) return false;
  // Only the file at the record's own path is deleted.
  if (unlink(file->path) == 0) {
    UFNoteDeleted(file->path);
    // Later checks trust this flag, so it must be cleared once the file is gone.
    file->exists = 0;
    return true;
  }
  // A file that is already missing is not an error: the result is false, but nothing is reported
  // and the job goes on.
  if (errno == ENOENT) {
    file->exists = 0;
    return false;
  }
  UFReportErrno(30, file);
  return false;
}
