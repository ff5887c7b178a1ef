#include "animator/files/scratch_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

// The program's "Temp" folder, registered by the shell at start-up.
constexpr std::int32_t kProgramTempFolder = 1004;
constexpr int kNamesList = 30000;
constexpr int kScratchNameItem = 23;
constexpr const char* kScratchFolder = "Scratch Files";
constexpr const char* kFallbackName = "Clipboard Scratch";

// The scratch folder, made 0700 when missing.  One that is not a folder of
// this user's own (a link, another user's) raises: a file in it could be
// read or swapped by others.
void ScratchFolder(Atlas::FS_Locator* out) {
  Atlas::FS_ResolveFolder(kProgramTempFolder, *out);
  if (out->IsEmpty()) Atlas::FS_ThrowError(Atlas::kFS_DirectoryNotFound);
  out->Append(kScratchFolder);
  const std::string path = out->PathString();
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Atlas::FS_ThrowError(Atlas::FS_MapLastError());
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) Atlas::FS_ThrowError(Atlas::FS_MapLastError());
  if (!S_ISDIR(st.st_mode)) Atlas::FS_ThrowError(Atlas::kFS_NotADirectory);
  if (st.st_uid != ::geteuid()) Atlas::FS_ThrowError(Atlas::kFS_InvalidPrivilege);
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) Atlas::FS_ThrowError(Atlas::FS_MapLastError());
}

std::string ScratchLeaf() {
  FWStr<255> name;
  GetIndStringToFWString(name, kNamesList, kScratchNameItem);
  std::string leaf = name.Length() ? std::string(name.Data(), name.Length()) : std::string(kFallbackName);
  return leaf + " " + std::to_string(::getpid());
}

}  // namespace

void GetScratchFileLocator(Atlas::FS_Locator* out) {
  ScratchFolder(out);
  out->Append(ScratchLeaf().c_str());
  out->SetKind(Atlas::MakeFourCC("????"));
}

bool EnsureScratchFile(Atlas::FS_Locator* out) {
  try {
    GetScratchFileLocator(out);
    if (!Atlas::FS_FileExists(*out)) Atlas::FS_CreateFile(*out);
    return true;
  } catch (...) {
    return false;
  }
}

void DeleteScratchFile() {
  Atlas::FS_Locator file;
  GetScratchFileLocator(&file);
  if (Atlas::FS_FileExists(file)) Atlas::FS_DeleteFile(file);
}

std::optional<std::vector<std::uint8_t>> ReadScratchFile() {
  try {
    Atlas::FS_Locator file;
    GetScratchFileLocator(&file);
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    std::vector<std::uint8_t> bytes(stream.GetSize());
    if (!bytes.empty()) stream.Read(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

bool WriteScratchFile(const std::vector<std::uint8_t>& bytes, Atlas::FS_Locator* out) {
  GetScratchFileLocator(out);
  if (Atlas::FS_FileExists(*out)) return false;
  // Made exclusively: a file that appeared since the test is not written.
  const int created = Atlas::FS_CreateFilePAC(*out);
  if (created == Atlas::kFS_DuplicateFile) return false;
  Atlas::FS_ThrowError(created);
  try {
    Atlas::Strm_FileStream stream(*out, Atlas::kStrmWrite);
    if (!bytes.empty()) stream.Write(bytes.data(), std::uint32_t(bytes.size()));
    stream.Flush();
  } catch (...) {
    // A cut payload left behind would refuse every later paste.
    Atlas::FS_DeleteFilePAC(*out);
    throw;
  }
  return true;
}

void ScratchFile_RemoveStale() {
  try {
    DeleteScratchFile();
  } catch (...) {
  }
}
