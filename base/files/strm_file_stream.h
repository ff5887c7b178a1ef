#pragma once
// Streams over files. Strm_FileStream is open from construction to
// destruction, buffered through 64 KB; Strm_TempFileStream deletes its file
// when it goes away.
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"

namespace Atlas {

enum Strm_OpenMode : int {
  kStrmRead = 0,       // a missing file raises FS_FileNotFoundX
  kStrmWrite = 1,      // creates or empties the file
  kStrmReadWrite = 2,  // creates the file or keeps its contents
};

class Strm_FileStream : public Strm_Stream {
 public:
  Strm_FileStream(const FS_Locator& file, int mode);
  // Writes what is buffered; a failure then is lost (use Flush or Sync).
  ~Strm_FileStream() override;
  Strm_FileStream(const Strm_FileStream&) = delete;
  Strm_FileStream& operator=(const Strm_FileStream&) = delete;

  void Read(void* buffer, std::uint32_t count) override;
  void Write(const void* buffer, std::uint32_t count) override;
  void SetPosition(std::uint32_t position) override;
  std::uint32_t GetPosition() override { return position_; }
  std::uint32_t GetSize() override;
  void Reserve(std::uint32_t) override {}

  // Hands the buffered bytes to the system; raises on failure.
  void Flush();
  // Flush, then wait until the data is on the disk.
  void Sync();
  const FS_Locator& Locator() const { return locator_; }
  int Mode() const { return mode_; }

  static constexpr std::uint32_t kBufferSize = 65536;

 private:
  void FlushBuffer();
  void FillBuffer(std::uint64_t at);
  [[noreturn]] void RaiseWriteError(int error);

  FS_Locator locator_;
  int mode_;
  int fd_ = -1;
  std::uint32_t position_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
  std::uint32_t bufferLength_ = 0;  // valid bytes in the buffer
  std::uint32_t dirtyFrom_ = 0, dirtyTo_ = 0;  // bytes not yet written to the file
};

class Strm_TempFileStream : public Strm_Stream {
 public:
  Strm_TempFileStream(const FS_Locator& file, int mode);
  ~Strm_TempFileStream() override;  // closes and deletes the file

  void Read(void* buffer, std::uint32_t count) override { inner_->Read(buffer, count); }
  void Write(const void* buffer, std::uint32_t count) override { inner_->Write(buffer, count); }
  void SetPosition(std::uint32_t position) override { inner_->SetPosition(position); }
  std::uint32_t GetPosition() override { return inner_->GetPosition(); }
  std::uint32_t GetSize() override { return inner_->GetSize(); }
  void Reserve(std::uint32_t bytes) override { inner_->Reserve(bytes); }
  const FS_Locator& Locator() const { return locator_; }

 private:
  FS_Locator locator_;
  std::unique_ptr<Strm_FileStream> inner_;
};

}  // namespace Atlas
