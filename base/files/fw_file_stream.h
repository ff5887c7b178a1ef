#pragma once
// A framework stream over a file, through the C runtime with a 256 KB buffer
// so that many small typed reads and writes do not reach the system one by one.
#include <cstdio>
#include <memory>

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
  // when that fails.  The next operation opens the file again, keeping its content.
  void Close();
  const FWString& Path() const { return path_; }

 private:
  void EnsureOpen();
  void ThrowWriteFailure() const;
  // The C runtime needs a seek between a write and a following read (and back).
  void SwitchDirection(bool toWriting);

  std::FILE* file_ = nullptr;
  FWDynamicString path_;
  std::unique_ptr<char[]> buffer_;
  enum class LastOp { None, Read, Write } last_ = LastOp::None;
};
