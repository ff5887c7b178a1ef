#include "base/files/strm_memory_stream.h"

#include <algorithm>
#include <cstring>

#include "base/files/fs_exceptions.h"

namespace Atlas {

namespace {

std::uint32_t RoundUp32(std::uint64_t n) { return n < 1 ? 32 : std::uint32_t((n + 31) / 32 * 32); }

}  // namespace

Strm_MemoryStream::Strm_MemoryStream() : owned_(true), buffer_(new std::uint8_t[32]), size_(0), capacity_(32) {}

Strm_MemoryStream::Strm_MemoryStream(void* block, std::uint32_t size)
    : owned_(false), buffer_(static_cast<std::uint8_t*>(block)), size_(size), capacity_(size) {}

Strm_MemoryStream::~Strm_MemoryStream() {
  if (owned_) delete[] buffer_;
}

void Strm_MemoryStream::Reallocate(std::uint32_t capacity) {
  auto* fresh = new std::uint8_t[capacity];
  std::uint32_t keep = std::min(size_, capacity);
  if (keep) std::memcpy(fresh, buffer_, keep);
  if (owned_) delete[] buffer_;
  buffer_ = fresh;
  capacity_ = capacity;
  owned_ = true;
}

void Strm_MemoryStream::Read(void* buffer, std::uint32_t count) {
  if (std::uint64_t(position_) + count > size_) throw FS_EndOfDataX();
  if (count) std::memcpy(buffer, buffer_ + position_, count);
  position_ += count;
}

void Strm_MemoryStream::Write(const void* buffer, std::uint32_t count) {
  std::uint64_t end = std::uint64_t(position_) + count;
  if (end > 0xFFFFFFFFu) throw FS_WriteErrorX();
  if (end > size_) {
    if (!owned_) throw FS_WriteErrorX();  // a caller's block does not grow
    std::uint32_t capacity = RoundUp32(end);
    if (capacity != capacity_) Reallocate(capacity);
    size_ = std::uint32_t(end);
  }
  if (count) std::memcpy(buffer_ + position_, buffer, count);
  position_ = std::uint32_t(end);
}

void Strm_MemoryStream::SetPosition(std::uint32_t position) {
  if (position > size_) throw FS_EndOfDataX();
  position_ = position;
}

void Strm_MemoryStream::Reserve(std::uint32_t bytes) {
  if (owned_ && bytes > capacity_) Reallocate(bytes);
}

void Strm_MemoryStream::SetContents(const void* source, std::uint32_t length) {
  std::uint32_t capacity = RoundUp32(length);
  auto* fresh = new std::uint8_t[capacity];
  if (length) std::memcpy(fresh, source, length);
  if (owned_) delete[] buffer_;
  buffer_ = fresh;
  capacity_ = capacity;
  size_ = length;
  position_ = 0;
  owned_ = true;
}

void Strm_CountingStream::Write(const void*, std::uint32_t count) {
  if (std::uint64_t(position_) + count > 0xFFFFFFFFu) throw FS_WriteErrorX();  // past 32-bit positions
  position_ += count;
  size_ = std::max(size_, position_);
}

void Strm_CountingStream::SetPosition(std::uint32_t position) {
  if (position > size_) throw FS_EndOfDataX();
  position_ = position;
}

}  // namespace Atlas
