/*
 * Keeps one window of the file in memory, placed by bufferStart_ and bufferLength_, and serves
 * reads and small writes from it. Before the window moves, FlushBuffer writes the range dirtyFrom_
 * to dirtyTo_, so changed bytes reach the file before they are replaced. A write error goes from
 * WriteThrough through Fail into failure_ and stops later writes, while a read error is returned
 * and not kept. There is no locking, so calls on one object must not overlap.
 */
#include "base/files/buffered_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Atlas {

namespace {

// A positional system call for n bytes at offset; the count done or -1 with errno.
template <class Call>
ssize_t Retrying(Call call) {
  for (;;) {
    const ssize_t n = call();
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

BufferedFile::BufferedFile(std::size_t bufferSize) : capacity_(bufferSize), buffer_(new std::uint8_t[bufferSize]) {}

BufferedFile::~BufferedFile() {
  if (fd_ < 0) return;
  FlushBuffer();
  ::close(fd_);
}

int BufferedFile::Open(const char* path, int flags) {
  if (fd_ >= 0) return EBUSY;
  const int fd = ::open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  fd_ = fd;
  bufferStart_ = 0;
  bufferLength_ = 0;
  dirtyFrom_ = dirtyTo_ = 0;
  return 0;
}

// The first error is the one kept, and 0 is turned into EIO, so failure_ is nonzero after a call.
void BufferedFile::Fail(int error) {
  if (failure_ == 0) failure_ = error != 0 ? error : EIO;
  // What the buffer held can no longer reach the file; reads go to the file.
  bufferLength_ = 0;
  dirtyFrom_ = dirtyTo_ = 0;
}

int BufferedFile::WriteThrough(std::uint64_t at, const std::uint8_t* in, std::size_t n) {
  for (std::size_t done = 0; done < n;) {
    const ssize_t w = Retrying([&] { return ::pwrite(fd_, in + done, n - done, off_t(at + done)); });
    // A pwrite that takes 0 of the remaining bytes counts as EIO, since repeating it might not
    // end.
    if (w <= 0) {
      Fail(w < 0 ? errno : EIO);
      return failure_;
    }
    done += std::size_t(w);
  }
  return 0;
}

int BufferedFile::FlushBuffer() {
  if (dirtyFrom_ == dirtyTo_) return 0;
  const std::size_t from = dirtyFrom_, to = dirtyTo_;
  if (const int error = WriteThrough(bufferStart_ + from, buffer_.get() + from, to - from)) return error;
  dirtyFrom_ = dirtyTo_ = 0;
  return 0;
}

int BufferedFile::FillBuffer(std::uint64_t at) {
  if (const int error = FlushBuffer()) return error;
  bufferStart_ = at;
  bufferLength_ = 0;
  // pread may deliver less than asked, so the loop runs until the buffer is full or the file ends.
  // Success with length 0 tells ReadAt that the file has nothing at this offset.
  while (bufferLength_ < capacity_) {
    const ssize_t n = Retrying([&] {
      return ::pread(fd_, buffer_.get() + bufferLength_, capacity_ - bufferLength_, off_t(at + bufferLength_));
    });
    if (n < 0) {
      const int error = errno;
      bufferLength_ = 0;
      return error;
    }
    if (n == 0) break;
    bufferLength_ += std::size_t(n);
  }
  return 0;
}

int BufferedFile::ReadAt(std::uint64_t offset, void* out, std::size_t n, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return EBADF;
  auto* to = static_cast<std::uint8_t*>(out);
  while (got < n) {
    const std::uint64_t at = offset + got;
    // With capacity 8 and bytes 0 to 7 buffered, a read of 10 at offset 6 copies 2 here, refills
    // at 8 and copies the other 8.
    if (at >= bufferStart_ && at < bufferStart_ + bufferLength_) {
      const std::size_t from = std::size_t(at - bufferStart_);
      const std::size_t take = std::min(n - got, bufferLength_ - from);
      std::memcpy(to + got, buffer_.get() + from, take);
      got += take;
      continue;
    }
    if (const int error = FillBuffer(at)) return error;
    if (bufferLength_ == 0) break;  // the end of the file
  }
  return 0;
}

int BufferedFile::WriteAt(std::uint64_t offset, const void* in, std::size_t n) {
  if (failure_ != 0) return failure_;
  if (fd_ < 0) return EBADF;
  if (n == 0) return 0;
  const auto* from = static_cast<const std::uint8_t*>(in);
  if (n >= capacity_) {  // large blocks go straight to the file
    // Older buffered bytes go out first so that they cannot overwrite this block later. The window
    // is then emptied because it may hold outdated copies of the same range.
    if (const int error = FlushBuffer()) return error;
    bufferLength_ = 0;
    return WriteThrough(offset, from, n);
  }
  // The write must touch or overlap the valid bytes, leaving no gap. With start 100, length 4 and
  // capacity 8, 3 bytes at 104 fit, but at 105 byte 104 would be undefined.
  const bool fits = offset >= bufferStart_ && offset <= bufferStart_ + bufferLength_ &&
                    offset + n <= bufferStart_ + capacity_;
  if (!fits) {
    if (const int error = FlushBuffer()) return error;
    bufferStart_ = offset;
    bufferLength_ = 0;
  }
  const std::size_t at = std::size_t(offset - bufferStart_);
  std::memcpy(buffer_.get() + at, from, n);
  bufferLength_ = std::max(bufferLength_, at + n);
  if (dirtyFrom_ == dirtyTo_) {
    dirtyFrom_ = at, dirtyTo_ = at + n;
  } else {
    // The merged range may take in clean bytes between two writes; they are valid file content, so
    // writing them again changes nothing.
    dirtyFrom_ = std::min(dirtyFrom_, at), dirtyTo_ = std::max(dirtyTo_, at + n);
  }
  return 0;
}

int BufferedFile::Size(std::uint64_t& size) {
  if (fd_ < 0) return EBADF;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return errno;
  size = std::uint64_t(st.st_size);
  if (dirtyFrom_ != dirtyTo_) size = std::max(size, bufferStart_ + dirtyTo_);
  return 0;
}

int BufferedFile::Flush() {
  if (failure_ != 0) return failure_;
  return fd_ < 0 ? 0 : FlushBuffer();
}

int BufferedFile::Sync() {
  if (const int error = Flush()) return error;
  if (fd_ < 0) return 0;
  // Files that cannot be synced (pipes, some devices) have nothing to wait for.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
    Fail(errno);
    return failure_;
  }
  return 0;
}

int BufferedFile::Close() {
  if (fd_ < 0) return failure_;
  const int flushed = Flush();
  const bool closed = ::close(fd_) == 0;
  // errno is saved before other calls can change it.
  const int closeError = errno;
  fd_ = -1;
  bufferLength_ = 0;
  dirtyFrom_ = dirtyTo_ = 0;
  if (flushed != 0) return flushed;
  // A close can report a write the system could not complete.
  if (!closed && closeError != EINTR) Fail(closeError);
  return failure_;
}

}  // namespace Atlas
