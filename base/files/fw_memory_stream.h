#pragma once
// A framework stream over a growable block of memory, grown in 1024-byte steps.
#include <memory>

#include "base/files/fw_stream.h"

class FWMemoryStream : public FWStream {
 public:
  static constexpr std::uint32_t kBlockSize = 1024;

  // The initial data (may be null) are copied; the position starts at 0.
  FWMemoryStream(std::int32_t accessMode, std::int32_t byteOrder, const void* data = nullptr, std::uint32_t length = 0);

  // Throws FWReadFailedException and reads nothing when fewer than n bytes remain.
  void Read(void* buffer, std::uint32_t n) override;
  // Grows the data when writing past the end; FWWriteFailedException when no memory.
  void Write(const void* buffer, std::uint32_t n) override;
  std::int64_t GetPosition() override { return position_; }
  // Any position from 0 to the length; others throw FWSetPositionFailedException.
  void SetPosition(std::int64_t position) override;
  std::int64_t GetSize() override { return length_; }

  const std::uint8_t* Data() const { return data_.get(); }
  std::uint32_t Capacity() const { return capacity_; }

 private:
  // False, with the stream unchanged, when the memory cannot be had.
  bool Grow(std::uint64_t length);

  std::unique_ptr<std::uint8_t[]> data_;
  std::uint32_t length_ = 0;
  std::uint32_t capacity_ = 0;
  std::uint32_t position_ = 0;
};
