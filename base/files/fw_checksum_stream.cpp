/*
 * Passes each transfer to the wrapped stream first and adds the bytes afterwards, so a call that
 * throws leaves the sum unchanged; the sum wraps at 32 bits.
 */
#include "base/files/fw_checksum_stream.h"

void FWChecksumStream::Add(const void* bytes, std::uint32_t n) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (std::uint32_t i = 0; i < n; ++i) sum_ += p[i];
}

void FWChecksumStream::Read(void* buffer, std::uint32_t n) {
  wrapped_.Read(buffer, n);  // a short read throws before anything is counted
  Add(buffer, n);
}

void FWChecksumStream::Write(const void* buffer, std::uint32_t n) {
  wrapped_.Write(buffer, n);
  Add(buffer, n);
}
