#pragma once
// The baked frame files' streams over a host file stream, and the two
// stack helpers that write a chunk's size and bound a chunk's region.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/kit/tag_stream.h"

// Stream and format codes of the baked files.
inline constexpr std::int32_t kBakeHostTransfer = -2, kBakeHostSeek = -4, kBakeReadPastRegion = -5,
                              kBakeWritePastRegion = -6, kBakeWritePastLimit = -7, kBakeNotHead = -102,
                              kBakeCorrupted = -103, kBakeNoFrames = -200, kBakeFrameMissing = -203;

// Values big-endian, blocks raw, over the host stream; the byte count is
// the offset in the file.
class CStreamTW : public CStream {
 public:
  explicit CStreamTW(TW_Stream stream) : stream_(stream) {}
  void Seek(std::int32_t position) override;
  std::int32_t GetSize() const override;
  void Read(void* destination, std::int32_t n) override;
  void Write(const void* source, std::int32_t n) override;
  bool NextTag(std::uint32_t tag) override;
  void ReadBlk(void* destination, std::int32_t n) override;
  void WriteBlk(const void* source, std::int32_t n) override;
  TW_Stream HostStream() const { return stream_; }

 protected:
  TW_Stream stream_;
};

inline constexpr std::int32_t kBakeNoLimit = 0x7FFFFBFF;

// Reads and writes stop at the end of the current region.  Writes gather
// in memory and go to the host in one transfer before any seek or read, at
// Flush and at the end (a frame is thousands of values: one host call each
// would cost far more than the bytes).  Owns the host stream: closes it on
// destruction.
class CBakerStream : public CStreamTW {
 public:
  explicit CBakerStream(TW_Stream stream) : CStreamTW(stream) {}
  ~CBakerStream() override;
  CBakerStream(const CBakerStream&) = delete;
  CBakerStream& operator=(const CBakerStream&) = delete;
  void Seek(std::int32_t position) override;
  std::int32_t GetSize() const override;
  void Read(void* destination, std::int32_t n) override;
  void Write(const void* source, std::int32_t n) override;
  void ReadBlk(void* destination, std::int32_t n) override;
  void WriteBlk(const void* source, std::int32_t n) override;
  // Hands the gathered bytes to the host; a failure is the stream's error.
  void Flush();
  std::int32_t limit = kBakeNoLimit;

 private:
  static constexpr std::int32_t kGathered = 16384;
  std::uint8_t pending_[kGathered];
  std::int32_t pendingCount_ = 0;
  std::int32_t pendingAt_ = 0;  // the file offset of the first gathered byte
};

// A chunk being written: id, size placeholder and parent now; the size when
// it ends (also after an error, so a begun chunk is always closed).
class CBakeChunk {
 public:
  CBakeChunk(CStream& stream, std::uint32_t id, std::uint32_t parent);
  ~CBakeChunk();
  CBakeChunk(const CBakeChunk&) = delete;
  CBakeChunk& operator=(const CBakeChunk&) = delete;

 private:
  CStream& stream_;
  std::int32_t start_;
};

// The region of a chunk being read: reads stop at its end, and a region
// that reaches past its parent's is corrupt.
class CBakeRegion {
 public:
  CBakeRegion(CBakerStream& stream, std::int32_t length);
  ~CBakeRegion() { stream_.limit = saved_; }
  CBakeRegion(const CBakeRegion&) = delete;
  CBakeRegion& operator=(const CBakeRegion&) = delete;
  std::int32_t End() const { return stream_.limit; }
  // What remains of the region from the current position.
  std::int64_t Remaining() const { return std::int64_t(stream_.limit) - stream_.GetPos(); }

 private:
  CBakerStream& stream_;
  std::int32_t saved_;
};
