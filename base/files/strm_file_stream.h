#pragma once
// Streams over files. Strm_FileStream is open from construction to
// destruction, buffered through 64 KB; Strm_TempFileStream deletes its file
// when it goes away.
//
// Positions are 32-bit: a read or write that would reach past 4 GiB raises
// instead of wrapping (FS_ReadErrorX, FS_WriteErrorX), and so does the size
// of a larger file.  A failed write is sticky: every later write, Flush and
// Sync raises it again.
#include <cstdint>
#include <memory>

#include "base/files/buffered_file.h"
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
  // True once a write failed: the file lacks bytes it was given.
  bool Failed() const { return file_.Failure() != 0; }
  const FS_Locator& Locator() const { return locator_; }
  int Mode() const { return mode_; }

  static constexpr std::uint32_t kBufferSize = 65536;

 private:
  [[noreturn]] static void RaiseWriteError(int error);

  FS_Locator locator_;
  int mode_;
  std::uint32_t position_ = 0;
  BufferedFile file_{kBufferSize};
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

// A new temporary file in the folder named by a counter and ".tmp", read and
// written, deleted with its stream.  The name is taken by creating the file
// exclusively: a name that exists, made by another thread or process even
// a moment before, is passed over for the next number.  The counter is
// seeded once per run from the tick count.
std::unique_ptr<Strm_TempFileStream> Strm_NewTempFile(const FS_Locator& folder);

}  // namespace Atlas
