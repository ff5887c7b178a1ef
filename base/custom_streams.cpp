/*
 * Moves values between memory and a caller's byte range, with Fits guarding each move so that one
 * that does not fit copies nothing and leaves the cursor where it was.
 */
#include "base/custom_streams.h"

#include <algorithm>
#include <cstring>

bool CStream::NextTag(std::int32_t) { return false; }

bool CMemStream::Fits(std::int32_t n, std::int32_t error) {
  if (error_ != 0) return false;
  if (n < 0 || n > end_ - cursor_) {
    error_ = error;
    return false;
  }
  return true;
}

void CMemStream::Read(void* destination, std::int32_t n) {
  if (!Fits(n, kReadPastEnd)) return;
  auto* d = static_cast<std::uint8_t*>(destination);
  std::memcpy(d, cursor_, std::size_t(n));
  std::reverse(d, d + n);
  cursor_ += n;
  position_ += n;
}

void CMemStream::Write(const void* source, std::int32_t n) {
  if (!Fits(n, kWritePastEnd)) return;
  std::memcpy(cursor_, source, std::size_t(n));
  // The reversal turns a little-endian host's bytes into stream order: a 4-byte 1 is 01 00 00 00
  // in memory and 00 00 00 01 in the stream.
  std::reverse(cursor_, cursor_ + n);
  cursor_ += n;
  position_ += n;
}

void CMemStream::ReadBlk(void* destination, std::int32_t n) {
  if (!Fits(n, kReadPastEnd)) return;
  std::memcpy(destination, cursor_, std::size_t(n));
  cursor_ += n;
  position_ += n;
}

void CMemStream::WriteBlk(const void* source, std::int32_t n) {
  if (!Fits(n, kWritePastEnd)) return;
  std::memcpy(cursor_, source, std::size_t(n));
  cursor_ += n;
  position_ += n;
}

// A tag that does not match is given back: cursor and position both move
// back, so the next read sees the same four bytes.
bool CMemStream::NextTag(std::int32_t tag) {
  // Fewer than four bytes left is no error here, so an optional tag may be absent at the end.
  if (error_ != 0 || end_ - cursor_ < 4) return false;
  std::int32_t value = 0;
  Read(&value, 4);
  if (value == tag) return true;
  cursor_ -= 4;
  position_ -= 4;
  return false;
}
