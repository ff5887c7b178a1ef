// File records: folders, making and releasing records, names and checks.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFileInternal.h"

namespace {

constexpr std::size_t kFolderMax = 259;
// Both folder strings are either empty or end in '/', so a bare name can be appended to them
// directly. The extra byte holds the terminator.
char gHome[kFolderMax + 1];
char gTemp[kFolderMax + 1];

// Copies the part of path up to and including its last '/' into folder when
// it has 1 to 259 characters; false (folder untouched) otherwise.
bool TakeFolderPart(const char* path, char* folder) {
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  if (!slash) return false;
  // The slash itself is counted: "/job/a.img" has it at index 4, so n is 5 and the folder is
  // "/job/".
  std::size_t n = static_cast<std::size_t>(slash - path) + 1;
  if (n > kFolderMax) return false;
  std::memcpy(folder, path, n);
  folder[n] = '\0';
  return true;
}

// Opens for reading only a regular file (a folder, a FIFO or a device is not
// a file here).  Anything else is never opened: opening a FIFO releases a
// writer waiting on it, and opening a device may act on the device.  The
// probe never waits.
bool ProbeFile(const char* path) {
  struct stat before;
  if (stat(path, &before) != 0 || !S_ISREG(before.st_mode)) return false;
  // Without O_NONBLOCK the open could wait if a FIFO took the path's place after the stat above.
  // The fstat below repeats the check on what was really opened.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

}  // namespace

// The caller owns the copy and gives it back through UFFreeString. The code is only the number
// reported when memory runs out; s must not be null.
char* UFDupString(const char* s, std::int32_t code) {
  std::size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(AllocateMemoryBlock(n));
  if (!copy) {
    UEMemoryError(kFileLayerTag, code, static_cast<std::int64_t>(n), nullptr);
    return nullptr;
  }
  std::memcpy(copy, s, n);
  return copy;
}

void UFFreeString(char* s) { ReleaseMemoryBlock(s); }

// Call this straight after the failing system call, since errno is read here and any call in
// between may change it.
void UFReportErrno(std::int32_t code, const UFFileRec* file) {
  UESystemError(kFileLayerTag, code, errno, file);
}

bool UFHasFolderPart(const char* s) {
  // Testing for the empty string first keeps s + 1 inside the string. "a/b" and "/a" have a folder
  // part, "a.img" has none.
  return s[0] == '/' || (s[0] != '\0' && std::strchr(s + 1, '/') != nullptr);
}

// The result points into path, so it lives no longer than path does. A path ending in '/' gives an
// empty string.
const char* UFLastComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void UFInitialize() {
  gHome[0] = '\0';
  gTemp[0] = '\0';
  UFForgetCreated();
}

// Setting the home folder also resets the temporary folder to it, so a different temporary folder
// must be set afterwards. A path without a slash, or with too long a folder part, leaves both
// empty.
void UFSetDefaultPath(const char* path) {
  gHome[0] = '\0';
  gTemp[0] = '\0';
  if (TakeFolderPart(path, gHome)) std::strcpy(gTemp, gHome);
  UFNoteTempFolder(gTemp);
}

const char* UFGetDefaultPath() { return gHome; }
const char* UFGetTempFolderPath() { return gTemp; }

void UFSetTempFolder(const UFFileRec* folder) {
  if (folder && folder->path && folder->path[0] != '\0') {
    // TakeFolderPart leaves its target alone on failure, so clearing first keeps the former folder
    // from surviving an unusable path. Only the part up to the last '/' counts: "/tmp/x" gives
    // "/tmp/".
    gTemp[0] = '\0';
    TakeFolderPart(folder->path, gTemp);
  } else {
    std::strcpy(gTemp, gHome);
  }
  UFNoteTempFolder(gTemp);
}

UFFileRec* UFAllocateFile() {
  auto* file = static_cast<UFFileRec*>(AllocateMemoryBlock(sizeof(UFFileRec)));
  if (!file) {
    UEMemoryError(kFileLayerTag, 1, sizeof(UFFileRec), nullptr);
    return nullptr;
  }
  // Zeroing lets UFReleaseFile take a record that was only partly filled, as UFMakeRecord does
  // when a copy fails. The handle needs -1 because 0 is a valid descriptor.
  std::memset(file, 0, sizeof *file);
  file->handle = -1;
  return file;
}

// The record owns its table, path and name, so these go before the block that points to them.
void UFReleaseFile(UFFileRec* file) {
  if (!file) return;
  UFClose(file);
  ReleaseMemoryBlock(file->table);
  UFFreeString(file->path);
  UFFreeString(file->name);
  ReleaseMemoryBlock(file);
}

// A null result means either null input or no memory, and UFMakeRecord looks at s to tell them
// apart. With home "/job/", "a.img" becomes "/job/a.img" and an empty string becomes "/job/".
char* UFCopyPath(const char* s) {
  if (!s) return nullptr;
  if (UFHasFolderPart(s)) return UFDupString(s, 1);
  std::string joined = std::string(gHome) + s;
  return UFDupString(joined.c_str(), 2);
}

void UFPathToFSSpec(UFFileRec* file) {
  file->spec.volume = 0;
  file->spec.dirID = 0;
  const char* p = file->path ? file->path : "";
  // A Pascal string keeps its length in one byte, so a path of 256 characters or more is reduced
  // to its last component.
  PStrCToP(std::strlen(p) < 256 ? p : UFLastComponent(p), file->spec.name);
  std::size_t d = std::strlen(gHome);
  int n = file->spec.name[0];
  // Only a name without any slash gets the home folder put before it, and only if both fit in 254
  // characters. With home "/job/", d is 5 and "a.img" has n 5, giving a length of 10.
  if (!std::memchr(file->spec.name + 1, '/', n) && d + n <= 254) {
    // The name moves up before the folder is written over its old place; the two ranges can
    // overlap, hence memmove.
    std::memmove(file->spec.name + 1 + d, file->spec.name + 1, n);
    std::memcpy(file->spec.name + 1, gHome, d);
    file->spec.name[0] = static_cast<unsigned char>(d + n);
  }
}

// Takes ownership of path, which must not be the record's present path, as that is freed first.
// The name stays as it was, so checksums taken from it do not change.
void UFAdoptPath(UFFileRec* file, char* path) {
  UFFreeString(file->path);
  file->path = path;
  UFPathToFSSpec(file);
}

// Null input is allowed and gives a record with no path, named after the home folder. The name is
// a separate copy, so it survives a later UFAdoptPath. On any failed copy the whole record is
// released.
UFFileRec* UFMakeRecord(const char* s) {
  UFFileRec* file = UFAllocateFile();
  if (!file) return nullptr;
  file->path = UFCopyPath(s);
  if (s && !file->path) {
    UFReleaseFile(file);
    return nullptr;
  }
  file->name = UFDupString(file->path ? file->path : gHome, 1);
  if (!file->name) {
    UFReleaseFile(file);
    return nullptr;
  }
  UFPathToFSSpec(file);
  return file;
}

// False does not mean there is no record: for a missing file *out still holds one that the caller
// must release. It is null only when memory ran out.
bool UFGetPathFile(const char* path, UFFileRec** out) {
  *out = UFMakeRecord(path);
  return *out && UFValidate(*out);
}

bool UFGetExactPathFile(const char* path, UFFileRec** out) {
  *out = UFMakeRecord(path);
  if (!*out) return false;
  (*out)->pinned = 1;
  // The pin is set before this call because UFValidate reads it to skip the search in the home
  // folder.
  return UFValidate(*out);
}

bool UFGetControlFile(UFFileRec** out) {
  if (UFGetPathFile("Radeda.ccn", out)) return true;
  // Unlike UFGetPathFile, a failure here leaves the caller nothing to release.
  UFReleaseFile(*out);
  *out = nullptr;
  return false;
}

bool UFGetCacheFile(const char* path, UFFileRec** out) {
  return UFGetPathFile(path && path[0] ? path : "CachePageFile", out);
}

void UFGetNameFile(const UFFileRec* folder, const char* name, UFFileRec** out) {
  // No folder record means the temporary folder; a record without a path means the home folder.
  const char* base = folder ? (folder->path ? folder->path : gHome) : gTemp;
  std::string joined;
  if (UFHasFolderPart(name)) {
    joined = name;
  } else {
    const char* slash = std::strrchr(base, '/');
    // Everything after the last slash of base is dropped, so "/job/x" with "b.img" gives
    // "/job/b.img". If base has no slash the name stays bare, and UFMakeRecord puts it in the home
    // folder.
    if (slash) joined.assign(base, static_cast<std::size_t>(slash - base) + 1);
    joined += name;
  }
  *out = UFMakeRecord(joined.c_str());
  UFFileRec* file = *out;
  if (!file) return;
  // A fresh file: remove what lies at exactly this path, never a namesake elsewhere.
  if (unlink(file->path) == 0) {
    UFNoteDeleted(file->path);
  } else if (errno != ENOENT) {
    // Nothing to remove is the normal case and passes silently. After any other failure the error
    // is reported, but the caller still gets the record.
    UFReportErrno(30, file);
  }
  file->exists = 0;
}

bool UFGetFile(const UFFileRec*, const unsigned char* name, std::int32_t, std::int32_t, UFFileRec** out) {
  // Room for the 255 characters a Pascal string can hold and the terminator.
  char path[256];
  PStrPToC(name, path);
  return UFGetPathFile(path, out);
}

// The table is not copied and stays null, so releasing the copy cannot free the original's table.
// Path and name are duplicated, each record freeing its own.
UFFileRec* UFCopyFile(const UFFileRec* file) {
  if (!file) return nullptr;
  UFFileRec* copy = UFAllocateFile();
  if (!copy) return nullptr;
  auto dup = [](const char* s, char** dest) {
    if (!s) return true;
    std::size_t n = std::strlen(s) + 1;
    *dest = static_cast<char*>(AllocateMemoryBlock(n));
    if (*dest) std::memcpy(*dest, s, n);
    return *dest != nullptr;
  };
  if (!dup(file->path, &copy->path) || !dup(file->name, &copy->name)) {
    UFReleaseFile(copy);
    return nullptr;
  }
  copy->spec = file->spec;
  copy->handle = file->handle;  // shared: the copy reads through it but never closes it
  copy->exists = file->exists;
  copy->pinned = file->pinned;
  return copy;
}

const char* UFGetFilePath(const UFFileRec* file) { return file ? file->path : nullptr; }

bool UFGetFullName(const UFFileRec* file, char* buffer) {
  const char* s = file ? file->path : nullptr;
  if (!s || s[0] == '\0') s = file ? file->name : nullptr;
  if (!s) s = "";
  std::size_t n = std::strlen(s);
  // The buffer must hold 1023 bytes: at most 1022 characters and the terminator. A null buffer
  // just asks whether there is a name.
  if (n > 1022) n = 1022;
  if (buffer) {
    std::memcpy(buffer, s, n);
    buffer[n] = '\0';
  }
  return n > 0;
}

void UFGetName(const UFFileRec* file, unsigned char* out) {
  out[0] = 0;
  if (file && file->path) PStrCToP(UFLastComponent(file->path), out);
}

// Gives the folder part, slash included, as a Pascal string: "/job/a.img" yields "/job/". A folder
// longer than kPStrMax loses its end.
void UFGetVolumeName(const UFFileRec* file, unsigned char* out) {
  out[0] = 0;
  if (!file || !file->path) return;
  const char* slash = std::strrchr(file->path, '/');
  if (!slash) return;
  std::size_t n = static_cast<std::size_t>(slash - file->path) + 1;
  if (n > static_cast<std::size_t>(kPStrMax)) n = kPStrMax;
  std::memcpy(out + 1, file->path, n);
  out[0] = static_cast<unsigned char>(n);
}

std::uint32_t UFGetType(UFFileRec* file) {
  if (!UFValidate(file)) return 0;
  PString n;
  UFGetName(file, n);
  int len = n[0];
  if (len <= 4 || n[len - 3] != '.') return Atlas::MakeFourCC("????");
  PString ext;
  ext[0] = 4;
  std::memcpy(ext + 1, n + len - 3, 4);
  PStrUpperCase(ext);
  return (std::uint32_t(ext[1]) << 24) | (std::uint32_t(ext[2]) << 16) | (std::uint32_t(ext[3]) << 8) | ext[4];
}

namespace {

void Checksum(const UFFileRec* file, std::uint32_t pair[2]) {
  pair[0] = pair[1] = 0;
  if (!file) return;
  std::uint32_t a = 0x01234567u, b = 0x07654321u;
  // The whole path: two paths that share a long beginning are two files.
  const char* s = file->name ? file->name : "";
  for (std::size_t i = 0; s[i] != '\0'; ++i) {
    // The sign is extended explicitly, so a byte such as 0xE9 adds 0xFFFFFFE9 whether or not plain
    // char is signed. The sums and products wrap at 32 bits.
    auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(s[i])));
    a = (a + c) * 0x01234567u;
    b = (b + c) * 0x07654321u;
  }
  pair[0] = a;
  pair[1] = b;
}

}  // namespace

std::uint32_t UFGetChecksum(const UFFileRec* file, std::uint32_t pair[2]) {
  Checksum(file, pair);
  return pair[1];
}

// A null record has the pair 0, 0 and so matches a stored pair of zeros.
bool UFCompareChecksum(const UFFileRec* file, const std::uint32_t pair[2]) {
  std::uint32_t now[2];
  Checksum(file, now);
  return now[0] == pair[0] && now[1] == pair[1];
}

std::uint32_t UFGetStamp(const UFFileRec* file) {
  struct stat st;
  if (!file || !file->path || stat(file->path, &st) != 0) return 0;
  // FNV-1a over the size and the modification time, folded to 32 bits.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint64_t v : {static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                          static_cast<std::uint64_t>(st.st_mtim.tv_nsec)}) {
    for (int i = 0; i < 8; ++i) {
      // Bytes are taken by shifting, lowest first, so the result does not depend on the machine's
      // byte order.
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
  const auto stamp = static_cast<std::uint32_t>(h ^ (h >> 32));
  // Zero means no stamp could be taken, so a hash that folds to zero becomes 1.
  return stamp ? stamp : 1;
}

bool UFCompare(const UFFileRec* a, const UFFileRec* b) {
  // A record without a path equals nothing, not even itself.
  if (!a || !b || !a->path || !b->path) return false;
  return std::strncmp(a->path, b->path, 256) == 0;
}

std::uint64_t UFGetFree(const UFFileRec* file) {
  // The free space of the file system holding the file's folder (or, while
  // that folder does not exist yet, its nearest existing parent).
  std::string folder = file && file->path ? file->path : "";
  std::size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
  struct statvfs fs;
  for (;;) {
    if (statvfs(folder.c_str(), &fs) == 0) return std::uint64_t(fs.f_bavail) * fs.f_frsize;
    // Only a missing folder sends the search upwards: if "/job/new/" does not exist, "/job/" is
    // tried next. "/" and "." have no parent to try, which ends the loop.
    if (errno != ENOENT || folder == "/" || folder == ".") break;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
  }
  UFReportErrno(27, file);
  return 0;
}

bool UFValidate(UFFileRec* file) {
  if (!file) return false;
  // Once found, a file is not probed again, so a later removal goes unnoticed until something
  // clears this flag.
  if (file->exists) return true;
  if (!file->path) return false;
  if (ProbeFile(file->path)) {
    file->exists = 1;
    return true;
  }
  // Files missing at their path may have been placed beside the renderer.
  if (gHome[0] == '\0' || file->pinned) return false;
  // Only the last component is kept: with home "/job/", "/old/a.img" is looked for as
  // "/job/a.img".
  char* alternative = UFCopyPath(UFLastComponent(file->path));
  if (!alternative) return false;
  if (std::strcmp(alternative, file->path) != 0 && ProbeFile(alternative)) {
    // The record now owns the alternative path, so only the failing way out below frees it.
    UFAdoptPath(file, alternative);
    file->exists = 1;
    return true;
  }
  UFFreeString(alternative);
  return false;
}

bool UFCheck(UFFileRec* file, std::uint32_t, std::uint32_t) { return UFValidate(file); }
