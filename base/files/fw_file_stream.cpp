/*
 * Keeps its own 64-bit position and hands it to the buffered file with each transfer, so reads and
 * writes share one position and moving it touches no data. Reading, writing, positioning and
 * asking the size go through EnsureOpen first, which lets the stream be used again after Close.
 * Error numbers from the file are turned into stream exceptions here.
 */
#include "base/files/fw_file_stream.h"

#include <fcntl.h>

#include <cerrno>
#include <limits>

namespace {

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

constexpr std::int64_t kLastPosition = std::numeric_limits<std::int64_t>::max();

}  // namespace

FWFileStream::FWFileStream(std::int32_t accessMode, std::int32_t byteOrder, const char* path)
    : FWStream(accessMode, byteOrder), path_(path) {
  int flags = O_RDONLY;
  if (accessMode == kWriteOnly) {
    flags = O_WRONLY | O_CREAT | O_TRUNC;
  } else if (accessMode == kReadWrite) {
    // Update an existing file in place; only a missing file is created.
    flags = O_RDWR | O_CREAT;
  }
  if (const int error = file_.Open(path_.CString(), flags)) {
    if (IsDiskFull(error)) throw FWDiskFullException();
    throw FWOpenFailedException();
  }
}

FWFileStream::~FWFileStream() = default;

void FWFileStream::EnsureOpen() {
  if (file_.IsOpen()) return;
  // Neither creates nor empties the file, so what was written before Close survives a reopening.
  if (file_.Open(path_.CString(), AccessMode() == kReadOnly ? O_RDONLY : O_RDWR) != 0) throw FWOpenFailedException();
  position_ = 0;
}

void FWFileStream::ThrowWriteFailure(int error) {
  if (IsDiskFull(error)) throw FWDiskFullException();
  throw FWWriteFailedException();
}

void FWFileStream::Read(void* buffer, std::uint32_t n) {
  CheckReadable();
  EnsureOpen();
  if (n == 0) return;
  // Compares with the room left instead of adding, since position_ + n could overflow: 10 below
  // the limit, n = 10 passes and n = 11 throws.
  if (std::int64_t(n) > kLastPosition - position_) throw FWReadFailedException();
  std::size_t got = 0;
  // The end of the file is a failure too: the caller asked for n bytes.
  if (file_.ReadAt(std::uint64_t(position_), buffer, n, got) != 0 || got < n) throw FWReadFailedException();
  // Reached only after a full read, so a failed one leaves the position where it was.
  position_ += n;
}

void FWFileStream::Write(const void* buffer, std::uint32_t n) {
  CheckWritable();
  EnsureOpen();
  if (std::int64_t(n) > kLastPosition - position_) {
    // No file reaches that far; the document lacks these bytes for good.
    file_.Fail(EFBIG);
    ThrowWriteFailure(EFBIG);
  }
  if (const int error = file_.WriteAt(std::uint64_t(position_), buffer, n)) ThrowWriteFailure(error);
  position_ += n;
}

std::int64_t FWFileStream::GetPosition() {
  EnsureOpen();
  return position_;
}

void FWFileStream::SetPosition(std::int64_t position) {
  EnsureOpen();
  if (position < 0) throw FWSetPositionFailedException();
  position_ = position;
}

std::int64_t FWFileStream::GetSize() {
  EnsureOpen();
  std::uint64_t size = 0;
  if (file_.Size(size) != 0) throw FWGetSizeFailedException();
  return std::int64_t(size);
}

void FWFileStream::Close() {
  if (const int error = file_.Close()) ThrowWriteFailure(error);
}
