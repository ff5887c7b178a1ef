#pragma once
// Streams that live in memory: a growable block, and one that only measures
// what would be written.
#include <cstdint>

#include "base/files/strm_stream.h"

namespace Atlas {

class Strm_MemoryStream : public Strm_Stream {
 public:
  // Empty, owning a 32-byte buffer.
  Strm_MemoryStream();
  // Over a caller's block, to read it or overwrite it in place; writing past
  // its size raises FS_WriteErrorX, and the block is never freed here.
  Strm_MemoryStream(void* block, std::uint32_t size);
  ~Strm_MemoryStream() override;
  Strm_MemoryStream(const Strm_MemoryStream&) = delete;
  Strm_MemoryStream& operator=(const Strm_MemoryStream&) = delete;

  void Read(void* buffer, std::uint32_t count) override;
  void Write(const void* buffer, std::uint32_t count) override;
  void SetPosition(std::uint32_t position) override;
  std::uint32_t GetPosition() override { return position_; }
  std::uint32_t GetSize() override { return size_; }
  void Reserve(std::uint32_t bytes) override;

  // Replaces the contents by a copy of the given bytes; the position goes to 0.
  void SetContents(const void* source, std::uint32_t length);
  const std::uint8_t* Data() const { return buffer_; }
  std::uint32_t Size() const { return size_; }
  std::uint32_t Capacity() const { return capacity_; }

 private:
  void Reallocate(std::uint32_t capacity);

  bool owned_;
  std::uint8_t* buffer_;
  std::uint32_t size_;
  std::uint32_t capacity_;
  std::uint32_t position_ = 0;
};

class Strm_CountingStream : public Strm_Stream {
 public:
  void Read(void*, std::uint32_t) override {}  // reads nothing
  void Write(const void* buffer, std::uint32_t count) override;
  void SetPosition(std::uint32_t position) override;
  std::uint32_t GetPosition() override { return position_; }
  std::uint32_t GetSize() override { return size_; }
  void Reserve(std::uint32_t) override {}

 private:
  std::uint32_t size_ = 0;  // the largest position a write reached
  std::uint32_t position_ = 0;
};

}  // namespace Atlas
