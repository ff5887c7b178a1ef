#pragma once
// The one file implementation under both file-stream families: an open file
// with a buffer of its own, read and written at 64-bit offsets with
// positional system calls, so each stream keeps its own position.
//
// Failures come back as system error numbers (0 for success); each stream
// raises them in its own exception family.  A failed write is never
// forgotten: once bytes could not be written, every later write, flush, sync
// and close answers that failure again, so a document with bytes missing can
// never be reported as written.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Atlas {

class BufferedFile {
 public:
  explicit BufferedFile(std::size_t bufferSize);
  // Writes out what is buffered and closes; a failure then is lost (call
  // Close or Sync first where it matters).
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Opens the path with open(2) flags (O_CLOEXEC is added); 0 or the error.
  // Opening again after Close keeps a failure seen before.
  int Open(const char* path, int flags);
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to n bytes at offset into out; got is short only where the file
  // ends.  Buffered bytes not yet written are read as they will be.
  int ReadAt(std::uint64_t offset, void* out, std::size_t n, std::size_t& got);
  // Writes n bytes at offset (through the buffer, or straight to the file for
  // blocks as large as the buffer).
  int WriteAt(std::uint64_t offset, const void* in, std::size_t n);
  // The file's size including bytes still in the buffer.
  int Size(std::uint64_t& size);
  // Hands the buffered bytes to the system.
  int Flush();
  // Flush, then wait until the data is on the disk.
  int Sync();
  // Flush and close; the next Open may use the file again.
  int Close();

  // Records a failure that lost data the caller meant to write (a write the
  // stream refused), so that it is sticky like a failed system write.
  void Fail(int error);
  // The failed write's error, 0 while every write has reached the file.
  int Failure() const { return failure_; }

 private:
  int FlushBuffer();
  int FillBuffer(std::uint64_t at);
  int WriteThrough(std::uint64_t at, const std::uint8_t* in, std::size_t n);

  int fd_ = -1;
  std::size_t capacity_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint64_t bufferStart_ = 0;   // file offset of buffer_[0]
  std::size_t bufferLength_ = 0;    // valid bytes in the buffer
  std::size_t dirtyFrom_ = 0, dirtyTo_ = 0;  // bytes not yet written to the file
  int failure_ = 0;
};

}  // namespace Atlas
