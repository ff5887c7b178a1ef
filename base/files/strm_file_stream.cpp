#include "base/files/strm_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/files/fs_actions.h"

namespace Atlas {

Strm_FileStream::Strm_FileStream(const FS_Locator& file, int mode) : locator_(file), mode_(mode) {
  std::string path = locator_.PathString();
  bool exists = FS_FileExists(locator_);
  int flags = O_CLOEXEC;
  switch (mode) {
    case kStrmRead:
      if (!exists) throw FS_FileNotFoundX();
      flags |= O_RDONLY;
      break;
    case kStrmWrite:
      if (!exists) FS_CreateFile(locator_);
      flags |= O_WRONLY | O_TRUNC;
      break;
    case kStrmReadWrite:
      if (!exists) FS_CreateFile(locator_);
      flags |= O_RDWR;
      break;
    default:
      throw FS_FileNotOpenX();
  }
  fd_ = ::open(path.c_str(), flags);
  if (fd_ < 0) throw FS_FileNotOpenX();
  buffer_ = std::make_unique<std::uint8_t[]>(kBufferSize);
}

Strm_FileStream::~Strm_FileStream() {
  try {
    FlushBuffer();
  } catch (...) {
    // Nothing can be raised from here; callers that care call Flush first.
  }
  ::close(fd_);
}

void Strm_FileStream::RaiseWriteError(int error) {
  int code = FS_MapErrno(error);
  if (code == kFS_DiskFull) throw FS_DiskFullX();
  throw FS_WriteErrorX();
}

void Strm_FileStream::FlushBuffer() {
  if (dirtyFrom_ == dirtyTo_) return;
  std::uint32_t from = dirtyFrom_, to = dirtyTo_;
  // Whatever happens, these bytes are no longer pending: a failed write is
  // raised once and the stream stays usable.
  dirtyFrom_ = dirtyTo_ = 0;
  while (from < to) {
    ssize_t n = ::pwrite(fd_, buffer_.get() + from, to - from, off_t(bufferStart_ + from));
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      bufferLength_ = 0;
      RaiseWriteError(error);
    }
    from += std::uint32_t(n);
  }
}

void Strm_FileStream::FillBuffer(std::uint64_t at) {
  FlushBuffer();
  bufferStart_ = at;
  bufferLength_ = 0;
  while (bufferLength_ < kBufferSize) {
    ssize_t n = ::pread(fd_, buffer_.get() + bufferLength_, kBufferSize - bufferLength_, off_t(at + bufferLength_));
    if (n < 0) {
      if (errno == EINTR) continue;
      bufferLength_ = 0;
      throw FS_ReadErrorX();
    }
    if (n == 0) break;
    bufferLength_ += std::uint32_t(n);
  }
}

void Strm_FileStream::Read(void* buffer, std::uint32_t count) {
  if (mode_ == kStrmWrite) throw FS_InvalidAccessX();
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::uint64_t at = position_;
  std::uint32_t left = count;
  while (left > 0) {
    if (at >= bufferStart_ && at < bufferStart_ + bufferLength_) {
      std::uint32_t offset = std::uint32_t(at - bufferStart_);
      std::uint32_t take = std::min(left, bufferLength_ - offset);
      std::memcpy(out, buffer_.get() + offset, take);
      out += take, at += take, left -= take;
      continue;
    }
    FillBuffer(at);
    if (bufferLength_ == 0) throw FS_EndOfDataX();  // the position stays where it was
  }
  position_ += count;
}

void Strm_FileStream::Write(const void* buffer, std::uint32_t count) {
  if (mode_ == kStrmRead) throw FS_InvalidAccessX();
  if (count == 0) return;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  const std::uint64_t at = position_;
  if (count >= kBufferSize) {  // large blocks go straight to the file
    FlushBuffer();
    bufferLength_ = 0;
    for (std::uint32_t done = 0; done < count;) {
      ssize_t n = ::pwrite(fd_, in + done, count - done, off_t(at + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseWriteError(errno);
      }
      done += std::uint32_t(n);
    }
  } else {
    bool fits = at >= bufferStart_ && at <= bufferStart_ + bufferLength_ && at + count <= bufferStart_ + kBufferSize;
    if (!fits) {
      FlushBuffer();
      bufferStart_ = at;
      bufferLength_ = 0;
    }
    std::uint32_t offset = std::uint32_t(at - bufferStart_);
    std::memcpy(buffer_.get() + offset, in, count);
    bufferLength_ = std::max(bufferLength_, offset + count);
    if (dirtyFrom_ == dirtyTo_) {
      dirtyFrom_ = offset, dirtyTo_ = offset + count;
    } else {
      dirtyFrom_ = std::min(dirtyFrom_, offset), dirtyTo_ = std::max(dirtyTo_, offset + count);
    }
  }
  position_ += count;
}

void Strm_FileStream::SetPosition(std::uint32_t position) {
  // The position is the stream's own; the file is touched by reads and writes.
  position_ = position;
}

std::uint32_t Strm_FileStream::GetSize() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw FS_ReadErrorX();
  std::uint64_t size = std::uint64_t(st.st_size);
  if (dirtyFrom_ != dirtyTo_) size = std::max(size, bufferStart_ + dirtyTo_);
  return std::uint32_t(size);
}

void Strm_FileStream::Flush() { FlushBuffer(); }

void Strm_FileStream::Sync() {
  FlushBuffer();
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) RaiseWriteError(errno);
}

Strm_TempFileStream::Strm_TempFileStream(const FS_Locator& file, int mode)
    : locator_(file), inner_(std::make_unique<Strm_FileStream>(locator_, mode)) {}

Strm_TempFileStream::~Strm_TempFileStream() {
  inner_.reset();
  FS_DeleteFilePAC(locator_);  // a file already gone is no failure worth raising here
}

}  // namespace Atlas
