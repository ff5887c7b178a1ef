#pragma once
// A framework stream over a file with a 256 KB buffer, so that many small
// typed reads and writes do not reach the system one by one.  Positions are
// 64-bit.  A failed write is sticky: every later write and Close throws it
// again, so a file with bytes missing is never closed as complete.
#include <memory>

#include "base/files/buffered_file.h"
#include "base/files/fw_stream.h"
#include "base/fw_string.h"

class FWFileStream : public FWStream {
 public:
  static constexpr std::size_t kBufferSize = 262144;

  // Opens at once: read-only opens an existing file; write-only creates the
  // file or empties it; read-write opens an existing file for update keeping
  // its content, or creates it.  FWDiskFullException when the disk is full,
  // FWOpenFailedException for any other failure.
  FWFileStream(std::int32_t accessMode, std::int32_t byteOrder, const char* path);
  // Closes quietly; call Close first where a late write error matters.
  ~FWFileStream() override;

  // Throws FWReadFailedException on an error and when the file ends before n bytes.
  void Read(void* buffer, std::uint32_t n) override;
  void Write(const void* buffer, std::uint32_t n) override;
  std::int64_t GetPosition() override;
  void SetPosition(std::int64_t position) override;
  // Leaves the position where it was.
  std::int64_t GetSize() override;

  // Writes out the buffer and closes the file, throwing what a write throws
  // when that fails.  The next operation opens the file again at position 0,
  // keeping its content.
  void Close();
  const FWString& Path() const { return path_; }

 private:
  void EnsureOpen();
  [[noreturn]] static void ThrowWriteFailure(int error);

  FWDynamicString path_;
  Atlas::BufferedFile file_{kBufferSize};
  std::int64_t position_ = 0;
};
