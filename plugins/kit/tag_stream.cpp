/*
 * Moves big-endian values and raw blocks through a memory range; the base class only counts them,
 * so one storing routine can first measure and then write. CMemStream passes each transfer through
 * Fits and then moves current_ and count together. After an error the transfers do nothing and
 * leave their destinations as they were.
 */
#include "plugins/kit/tag_stream.h"

#include <cstring>

#include "base/byte_order.h"

namespace plugin_kit {

void CStream::Seek(std::int32_t position) { count = position; }

void CStream::Read(void*, std::int32_t n) {
  if (error == 0) count += n;
}
void CStream::Write(const void*, std::int32_t n) {
  if (error == 0) count += n;
}
bool CStream::NextTag(std::uint32_t) { return false; }
void CStream::ReadBlk(void*, std::int32_t n) {
  if (error == 0) count += n;
}
void CStream::WriteBlk(const void*, std::int32_t n) {
  if (error == 0) count += n;
}

CMemStream::CMemStream(void* start, void* end)
    : start_(static_cast<std::uint8_t*>(start)), current_(start_), end_(static_cast<std::uint8_t*>(end)) {
  if (end_ < current_) start_ = end_ = current_ = nullptr;
}

void CMemStream::Seek(std::int32_t position) {
  const std::int32_t to = position < 0 ? 0 : position > GetSize() ? GetSize() : position;
  current_ = start_ + to;
  count = to;
}

bool CMemStream::Fits(std::int32_t n, std::int32_t failure) {
  // The first error is kept. A transfer of exactly the remaining bytes still fits.
  if (error == 0 && (n < 0 || !current_ || end_ - current_ < n)) error = failure;
  return error == 0;
}

void CMemStream::Read(void* destination, std::int32_t n) {
  if (!Fits(n, kStreamReadPastEnd)) return;
  std::memcpy(destination, current_, std::size_t(n));
  // All n bytes are reversed as one value, so two 4-byte values in one call would also change
  // places.
  Atlas::ReverseBytes(destination, std::size_t(n));
  current_ += n;
  count += n;
}

void CMemStream::Write(const void* source, std::int32_t n) {
  if (!Fits(n, kStreamWritePastEnd)) return;
  std::memcpy(current_, source, std::size_t(n));
  Atlas::ReverseBytes(current_, std::size_t(n));
  current_ += n;
  count += n;
}

bool CMemStream::NextTag(std::uint32_t tag) {
  if (error != 0 || Remaining() < 4) return false;
  std::uint32_t value = 0;
  Read(&value, 4);
  if (value == tag) return true;
  // A different tag is put back, so the caller can test the same four bytes again for another.
  current_ -= 4;
  count -= 4;
  return false;
}

void CMemStream::ReadBlk(void* destination, std::int32_t n) {
  if (!Fits(n, kStreamReadPastEnd)) return;
  std::memcpy(destination, current_, std::size_t(n));
  current_ += n;
  count += n;
}

void CMemStream::WriteBlk(const void* source, std::int32_t n) {
  if (!Fits(n, kStreamWritePastEnd)) return;
  std::memcpy(current_, source, std::size_t(n));
  current_ += n;
  count += n;
}

}  // namespace plugin_kit
