#include "base/files/fw_file_stream.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace

FWFileStream::FWFileStream(std::int32_t accessMode, std::int32_t byteOrder, const char* path)
    : FWStream(accessMode, byteOrder), path_(path), buffer_(new char[kBufferSize]) {
  errno = 0;
  const char* mode = "rb";
  if (accessMode == kWriteOnly) {
    mode = "wb";
  } else if (accessMode == kReadWrite) {
    // Update an existing file in place; only a missing file is created.
    struct stat st;
    mode = ::stat(path_.CString(), &st) == 0 ? "rb+" : "wb+";
  }
  file_ = std::fopen(path_.CString(), mode);
  if (!file_) {
    if (IsDiskFull(errno)) throw FWDiskFullException();
    throw FWOpenFailedException();
  }
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

FWFileStream::~FWFileStream() {
  if (file_) std::fclose(file_);
}

void FWFileStream::EnsureOpen() {
  if (file_) return;
  file_ = std::fopen(path_.CString(), AccessMode() == kReadOnly ? "rb" : "rb+");
  if (!file_) throw FWOpenFailedException();
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
  last_ = LastOp::None;
}

void FWFileStream::SwitchDirection(bool toWriting) {
  const LastOp now = toWriting ? LastOp::Write : LastOp::Read;
  if (last_ != LastOp::None && last_ != now) std::fseek(file_, 0, SEEK_CUR);
  last_ = now;
}

void FWFileStream::ThrowWriteFailure() const {
  if (IsDiskFull(errno)) throw FWDiskFullException();
  throw FWWriteFailedException();
}

void FWFileStream::Read(void* buffer, std::uint32_t n) {
  CheckReadable();
  EnsureOpen();
  SwitchDirection(false);
  if (n == 0) return;
  const std::size_t got = std::fread(buffer, 1, n, file_);
  if (got != n) {
    // The end of the file is a failure too: the caller asked for n bytes.
    std::clearerr(file_);
    throw FWReadFailedException();
  }
}

void FWFileStream::Write(const void* buffer, std::uint32_t n) {
  CheckWritable();
  EnsureOpen();
  SwitchDirection(true);
  if (n == 0) return;
  errno = 0;
  if (std::fwrite(buffer, 1, n, file_) != n || std::ferror(file_)) {
    std::clearerr(file_);
    ThrowWriteFailure();
  }
}

std::int64_t FWFileStream::GetPosition() {
  EnsureOpen();
  const off_t position = ::ftello(file_);
  if (position < 0) throw FWGetPositionFailedException();
  return position;
}

void FWFileStream::SetPosition(std::int64_t position) {
  EnsureOpen();
  errno = 0;
  if (position < 0 || ::fseeko(file_, off_t(position), SEEK_SET) != 0) {
    if (IsDiskFull(errno)) throw FWDiskFullException();
    throw FWSetPositionFailedException();
  }
  last_ = LastOp::None;
}

std::int64_t FWFileStream::GetSize() {
  EnsureOpen();
  const off_t here = ::ftello(file_);
  if (here < 0) throw FWGetSizeFailedException();
  const bool atEnd = ::fseeko(file_, 0, SEEK_END) == 0;
  const off_t size = atEnd ? ::ftello(file_) : -1;
  ::fseeko(file_, here, SEEK_SET);
  last_ = LastOp::None;
  if (size < 0) throw FWGetSizeFailedException();
  return size;
}

void FWFileStream::Close() {
  if (!file_) return;
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  last_ = LastOp::None;
  if (!flushed || !closed) {
    errno = flushed ? errno : flushError;
    ThrowWriteFailure();
  }
}
