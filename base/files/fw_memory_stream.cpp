/*
 * Holds the bytes in one heap block, with length_ marking how much of it is data and position_
 * staying between 0 and length_. A write that ends beyond length_ goes through Grow before
 * copying, so new bytes land in memory that is already there.
 */
#include "base/files/fw_memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Rounds up to whole blocks, with one block for length 0: 1 and 1024 give 1024, 1025 gives 2048.
std::uint64_t CapacityFor(std::uint64_t length) {
  if (length == 0) return FWMemoryStream::kBlockSize;
  return (length + FWMemoryStream::kBlockSize - 1) / FWMemoryStream::kBlockSize * FWMemoryStream::kBlockSize;
}

}  // namespace

FWMemoryStream::FWMemoryStream(std::int32_t accessMode, std::int32_t byteOrder, const void* data, std::uint32_t length)
    : FWStream(accessMode, byteOrder) {
  capacity_ = std::uint32_t(CapacityFor(data ? length : 0));
  data_.reset(new std::uint8_t[capacity_]);
  if (data && length > 0) {
    std::memcpy(data_.get(), data, length);
    length_ = length;
  }
}

void FWMemoryStream::Read(void* buffer, std::uint32_t n) {
  CheckReadable();
  // Added in 64 bits, so a large n cannot wrap round and pass the check.
  if (std::uint64_t(position_) + n > length_) throw FWReadFailedException();
  if (n > 0) std::memcpy(buffer, data_.get() + position_, n);
  position_ += n;
}

void FWMemoryStream::Write(const void* buffer, std::uint32_t n) {
  CheckWritable();
  const std::uint64_t end = std::uint64_t(position_) + n;
  if (end > length_ && !Grow(end)) throw FWWriteFailedException();
  if (n > 0) std::memcpy(data_.get() + position_, buffer, n);
  position_ = std::uint32_t(end);
}

void FWMemoryStream::SetPosition(std::int64_t position) {
  if (position < 0 || position > std::int64_t(length_)) throw FWSetPositionFailedException();
  position_ = std::uint32_t(position);
}

bool FWMemoryStream::Grow(std::uint64_t length) {
  const std::uint64_t capacity = CapacityFor(length);
  if (capacity > std::numeric_limits<std::uint32_t>::max() - kBlockSize) return false;
  // Within the same block step only length_ changes: growing from 100 to 900 bytes allocates
  // nothing.
  if (capacity != capacity_) {
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[capacity]);
    if (!block) return false;
    std::memcpy(block.get(), data_.get(), std::min<std::uint64_t>(length, length_));
    data_ = std::move(block);
    capacity_ = std::uint32_t(capacity);
  }
  length_ = std::uint32_t(length);
  return true;
}
