#pragma once
// File-system exceptions and the numeric FS codes that file actions return.
// Each class answers what() with its own name; its description is the
// fixed English text of its failure, for the catching code to use or not.
#include "base/env_exception.h"

namespace Atlas {

// FS codes: 0 is success; 1 to 17 name the classes below.
enum FS_Code : int {
  kFS_NoError = 0,
  kFS_IOError = 1,
  kFS_InvalidPrivilege = 2,
  kFS_InvalidAccess = 3,
  kFS_BadPathName = 4,
  kFS_FileNotFound = 5,
  kFS_FileAlreadyOpen = 6,
  kFS_NotAFile = 7,
  kFS_DuplicateFile = 8,
  kFS_ReadError = 9,
  kFS_WriteError = 10,
  kFS_EndOfData = 11,
  kFS_DiskFull = 12,
  kFS_DirectoryNotFound = 13,
  kFS_DuplicateDirectory = 14,
  kFS_NotADirectory = 15,
  kFS_DirectoryNotEmpty = 16,
  kFS_VolumeNotFound = 17,
};

class FS_Exception : public Env_ExceptionX {
 public:
  FS_Exception() : FS_Exception("an I/O error occurred") {}
  // The description is not kept: the class alone tells the failure.
  explicit FS_Exception(const char* /*description*/) {}
  const char* what() const noexcept override { return "FS_Exception"; }
  // The class's fixed English description, as the reason of a failure
  // sentence ("Could not ... because <reason>.").
  virtual const char* Reason() const noexcept { return "an I/O error occurred"; }
};

#define ATLAS_FS_EXCEPTION(Name, description)                         \
  class Name : public FS_Exception {                                  \
   public:                                                            \
    Name() : FS_Exception(description) {}                             \
    const char* what() const noexcept override { return #Name; }      \
    const char* Reason() const noexcept override { return description; } \
  };

ATLAS_FS_EXCEPTION(FS_InvalidPrivilegeX, "you don't have access privileges")
ATLAS_FS_EXCEPTION(FS_InvalidAccessX, "the file could not be opened because of an access violation")
ATLAS_FS_EXCEPTION(FS_BadPathNameX, "an illegal file name was used")
ATLAS_FS_EXCEPTION(FS_FileNotFoundX, "the file was not found")
ATLAS_FS_EXCEPTION(FS_FileAlreadyOpenX, "the file was already open")
ATLAS_FS_EXCEPTION(FS_NotAFileX, "the specified object was not a file")
ATLAS_FS_EXCEPTION(FS_DuplicateFileX, "there were two files with the same name")
ATLAS_FS_EXCEPTION(FS_ReadErrorX, "there was an error while reading")
ATLAS_FS_EXCEPTION(FS_WriteErrorX, "there was an error while writing")
ATLAS_FS_EXCEPTION(FS_EndOfDataX, "there was no more data")
ATLAS_FS_EXCEPTION(FS_DiskFullX, "the disk was full")
ATLAS_FS_EXCEPTION(FS_DirectoryNotFoundX, "the directory was not found")
ATLAS_FS_EXCEPTION(FS_DuplicateDirectoryX, "there were two directories with the same name")
ATLAS_FS_EXCEPTION(FS_NotADirectoryX, "the specified object was not a directory")
ATLAS_FS_EXCEPTION(FS_DirectoryNotEmptyX, "the directory was not empty")
ATLAS_FS_EXCEPTION(FS_VolumeNotFoundX, "the drive/network-node/volume was not found")
// Raised directly by file streams; it has no FS code.
ATLAS_FS_EXCEPTION(FS_FileNotOpenX, "the file was not open")
// Data that does not follow its file format (a chunk running past its
// container, a size that cannot be); it has no FS code.
ATLAS_FS_EXCEPTION(Strm_FormatErrorX, "the data was not in the expected format")

#undef ATLAS_FS_EXCEPTION

// Raises the exception of an FS code 1 to 17; 0 and other values raise nothing.
void FS_ThrowError(int code);

}  // namespace Atlas
