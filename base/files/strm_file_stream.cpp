#include "base/files/strm_file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/ticks.h"

namespace Atlas {

namespace {

constexpr std::uint64_t kPositionLimit = 0xFFFFFFFFu;

// Creates the file; one that another process made since it was looked for
// is taken as it is, as these modes take an existing file.
void CreateUnlessThere(const FS_Locator& file) {
  const int result = FS_CreateFilePAC(file);
  if (result != kFS_NoError && result != kFS_DuplicateFile) FS_ThrowError(result);
}

}  // namespace

Strm_FileStream::Strm_FileStream(const FS_Locator& file, int mode) : locator_(file), mode_(mode) {
  const std::string path = locator_.PathString();
  const bool exists = FS_FileExists(locator_);
  int flags = 0;
  switch (mode) {
    case kStrmRead:
      if (!exists) throw FS_FileNotFoundX();
      flags = O_RDONLY;
      break;
    case kStrmWrite:
      if (!exists) CreateUnlessThere(locator_);
      flags = O_WRONLY | O_TRUNC;
      break;
    case kStrmReadWrite:
      if (!exists) CreateUnlessThere(locator_);
      flags = O_RDWR;
      break;
    default:
      throw FS_FileNotOpenX();
  }
  if (file_.Open(path.c_str(), flags) != 0) throw FS_FileNotOpenX();
}

Strm_FileStream::~Strm_FileStream() = default;

void Strm_FileStream::RaiseWriteError(int error) {
  if (FS_MapErrno(error) == kFS_DiskFull) throw FS_DiskFullX();
  throw FS_WriteErrorX();
}

void Strm_FileStream::Read(void* buffer, std::uint32_t count) {
  if (mode_ == kStrmWrite) throw FS_InvalidAccessX();
  // Bytes past 4 GiB have no 32-bit position.
  if (position_ + std::uint64_t(count) > kPositionLimit) throw FS_ReadErrorX();
  std::size_t got = 0;
  if (file_.ReadAt(position_, buffer, count, got) != 0) throw FS_ReadErrorX();
  if (got < count) throw FS_EndOfDataX();  // the position stays where it was
  position_ += count;
}

void Strm_FileStream::Write(const void* buffer, std::uint32_t count) {
  if (mode_ == kStrmRead) throw FS_InvalidAccessX();
  if (file_.Failure() != 0) RaiseWriteError(file_.Failure());
  if (position_ + std::uint64_t(count) > kPositionLimit) {
    // Refused, and the document lacks these bytes as surely as after a failed write.
    file_.Fail(EFBIG);
    RaiseWriteError(EFBIG);
  }
  if (const int error = file_.WriteAt(position_, buffer, count)) RaiseWriteError(error);
  position_ += count;
}

void Strm_FileStream::SetPosition(std::uint32_t position) {
  // The position is the stream's own; the file is touched by reads and writes.
  position_ = position;
}

std::uint32_t Strm_FileStream::GetSize() {
  std::uint64_t size = 0;
  if (file_.Size(size) != 0 || size > kPositionLimit) throw FS_ReadErrorX();
  return std::uint32_t(size);
}

void Strm_FileStream::Flush() {
  if (const int error = file_.Flush()) RaiseWriteError(error);
}

void Strm_FileStream::Sync() {
  if (const int error = file_.Sync()) RaiseWriteError(error);
}

Strm_TempFileStream::Strm_TempFileStream(const FS_Locator& file, int mode)
    : locator_(file), inner_(std::make_unique<Strm_FileStream>(locator_, mode)) {}

Strm_TempFileStream::~Strm_TempFileStream() {
  inner_.reset();
  FS_DeleteFilePAC(locator_);  // a file already gone is no failure worth raising here
}

std::unique_ptr<Strm_TempFileStream> Strm_NewTempFile(const FS_Locator& folder) {
  static std::atomic<std::uint32_t> counter{FWTickCount()};
  for (;;) {
    FS_Locator file = folder;
    file.Append((std::to_string(counter++) + ".tmp").c_str());
    const int fd = ::open(file.PathString().c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      FS_ThrowError(FS_MapLastError());
    }
    ::close(fd);
    return std::make_unique<Strm_TempFileStream>(file, kStrmReadWrite);
  }
}

}  // namespace Atlas
