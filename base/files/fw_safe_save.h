#pragma once
// Replacing a file through a framework stream: the new contents go to a
// working file beside it, which Commit puts in place in one rename, keeping
// a number of numbered backups.  It runs on the base library's safe save, so
// a failed or dropped save leaves the file and its backups as they were.
#include <cstdint>
#include <memory>

#include "base/files/fw_file_stream.h"

namespace Atlas {
class FS_SafeSave;
}

class FWSafeSave {
 public:
  // Opens the working file write-only with the byte order; throws
  // FWOpenFailedException (or FWDiskFullException) when it cannot.
  FWSafeSave(std::int32_t byteOrder, const char* targetPath, std::int32_t backups);
  // Without Commit the working file is deleted; the target stays as it was.
  ~FWSafeSave();
  FWSafeSave(const FWSafeSave&) = delete;
  FWSafeSave& operator=(const FWSafeSave&) = delete;

  FWFileStream& Stream() { return *stream_; }
  // Writes the stream out and puts the new file in place.  Throws what the
  // stream's close throws (FWDiskFullException when the disk is full), or
  // FWWriteFailedException when the file cannot be put in place; the target
  // then keeps its old contents.
  void Commit();

 private:
  std::unique_ptr<Atlas::FS_SafeSave> save_;
  std::unique_ptr<FWFileStream> stream_;
  bool committed_ = false;
};
