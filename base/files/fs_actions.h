#pragma once
// File and folder actions on locators. Each action that can fail has a form
// ending in PAC that returns an FS code (0 for success) and a raising form,
// named without the suffix, that hands the code to FS_ThrowError.
#include <cstdint>
#include <vector>

#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"

namespace Atlas {

// The FS code of a system error number (errno).
int FS_MapErrno(int error);
// The FS code of the calling thread's errno; call it right after the failure.
int FS_MapLastError();

struct FS_FileDate {
  std::int32_t year = 0;
  std::uint8_t month = 0;  // 0 to 11
  std::uint8_t day = 0;    // 0 to 30
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  bool operator==(const FS_FileDate&) const = default;
};

// Callbacks of the folder walkers; the locator passed is reused for every
// entry, so a callback that keeps it copies it.
class FS_FileAction {
 public:
  virtual ~FS_FileAction() = default;
  virtual void Visit(const FS_Locator& file) = 0;
};

class FS_DirectoryAction {
 public:
  virtual ~FS_DirectoryAction() = default;
  virtual void Visit(const FS_Locator& folder) = 0;
};

// Adds every visited entry to a list the caller owns.
class ListFilesAction : public FS_FileAction {
 public:
  explicit ListFilesAction(std::vector<FS_Locator>& files) : files_(files) {}
  void Visit(const FS_Locator& file) override { files_.push_back(file); }

 private:
  std::vector<FS_Locator>& files_;
};

bool FS_FileExists(const FS_Locator& file);       // exists and is not a folder
// A plain file (symbolic links followed): what may be opened to be read
// without waiting, where a FIFO with no writer would hold its reader.
bool FS_IsRegularFile(const FS_Locator& file);
bool FS_DirectoryExists(const FS_Locator& folder);

int FS_CreateFilePAC(const FS_Locator& file);  // a new empty file; an existing one is an error
void FS_CreateFile(const FS_Locator& file);
int FS_DeleteFilePAC(const FS_Locator& file);
void FS_DeleteFile(const FS_Locator& file);
int FS_CopyFilePAC(const FS_Locator& source, const FS_Locator& target);  // replaces the target
void FS_CopyFile(const FS_Locator& source, const FS_Locator& target);
int FS_MoveFilePAC(const FS_Locator& source, const FS_Locator& target);  // an existing target is an error
void FS_MoveFile(const FS_Locator& source, const FS_Locator& target);
// A file takes the place of another in the same file system in one step: the
// target is the old file or the new one, never neither.
int FS_ReplaceFilePAC(const FS_Locator& source, const FS_Locator& target);
int FS_MoveDirectoryPAC(const FS_Locator& source, const FS_Locator& target);
void FS_MoveDirectory(const FS_Locator& source, const FS_Locator& target);
int FS_CreateDirectoryPAC(const FS_Locator& folder);  // one level
void FS_CreateDirectory(const FS_Locator& folder);
int FS_RemoveDirectoryPAC(const FS_Locator& folder);  // an empty folder
void FS_RemoveDirectory(const FS_Locator& folder);
int FS_GetFileSizePAC(const FS_Locator& file, std::uint32_t& size);  // the low 32 bits
std::uint32_t FS_GetFileSize(const FS_Locator& file);
int FS_GetModificationDatePAC(const FS_Locator& file, FS_FileDate& date);  // UTC
void FS_GetModificationDate(const FS_Locator& file, FS_FileDate& date);
// Sets a file's last-write time (UTC); a field out of its range (month 0-11,
// day 0-30, hour 0-23, minute 0-59, second 0-60) is an I/O error.
int FS_SetFileDatePAC(const FS_Locator& file, const FS_FileDate& date);
void FS_SetFileDate(const FS_Locator& file, const FS_FileDate& date);

// What tells one version of a file from another: the last-write time in
// nanoseconds and the whole size. Two stamps are equal only when both are, so
// a file rewritten within the same second has a new stamp.
struct FS_FileStamp {
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t size = 0;
  bool operator==(const FS_FileStamp&) const = default;
};
int FS_GetFileStampPAC(const FS_Locator& file, FS_FileStamp& stamp);
FS_FileStamp FS_GetFileStamp(const FS_Locator& file);

// Calls the action for every file (or every subfolder) of a folder, in name
// order; a missing or unreadable folder calls nothing. An exception raised by
// the action ends the walk and propagates.
int FS_ForEachFilePAC(const FS_Locator& folder, FS_FileAction& action);
void FS_ForEachFile(const FS_Locator& folder, FS_FileAction& action);
int FS_ForEachDirectoryPAC(const FS_Locator& folder, FS_DirectoryAction& action);
void FS_ForEachDirectory(const FS_Locator& folder, FS_DirectoryAction& action);

// Creates every missing level; when one fails, the levels made so far are
// removed again and the failure is raised.
void FS_MakeDirectories(const FS_Locator& folder);
// Deletes every subfolder with its contents; files directly in the folder stay.
void FS_DeleteSubfolders(const FS_Locator& folder);

// Both name the same existing file, however the paths are spelled (links,
// "." and ".." components); never raises.
bool FS_SameExistingFile(const FS_Locator& a, const FS_Locator& b);
// Same leaf name, both exist, same size and modification date; never raises.
bool FS_SameFileVersion(const FS_Locator& a, const FS_Locator& b);
// Both exist with the same size and modification date.
bool FS_SameSizeAndDate(const FS_Locator& a, const FS_Locator& b);

}  // namespace Atlas
