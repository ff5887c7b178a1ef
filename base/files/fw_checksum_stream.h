#pragma once
// A stream over another that keeps a running 32-bit sum of every byte read
// or written through it (each byte added as an unsigned value); positions and
// sizes are the wrapped stream's.
#include <cstdint>

#include "base/files/fw_stream.h"

class FWChecksumStream : public FWStream {
 public:
  // The wrapped stream is not owned; the sum starts at 0.
  explicit FWChecksumStream(FWStream& wrapped)
      : FWStream(wrapped.AccessMode(), wrapped.ByteOrder()), wrapped_(wrapped) {}

  void Read(void* buffer, std::uint32_t n) override;
  void Write(const void* buffer, std::uint32_t n) override;
  std::int64_t GetPosition() override { return wrapped_.GetPosition(); }
  void SetPosition(std::int64_t position) override { wrapped_.SetPosition(position); }
  std::int64_t GetSize() override { return wrapped_.GetSize(); }

  std::uint32_t Checksum() const { return sum_; }
  void ClearChecksum() { sum_ = 0; }

 private:
  void Add(const void* bytes, std::uint32_t n);
  FWStream& wrapped_;
  std::uint32_t sum_ = 0;
};
