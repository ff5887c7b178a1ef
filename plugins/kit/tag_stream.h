#pragma once
// The plug-ins' streams: values are stored big-endian one at a time (Read
// and Write reverse the bytes), blocks of characters go through raw.  The
// base class writes nothing: it counts the bytes, which measures a stored
// form before the host is asked for a block of that size.  The first failure
// sets the error word and every later transfer is skipped.  The position is
// the count of bytes moved since the start, or the place Seek chose.
#include <cstdint>

// In a namespace of their own: the base library's shader-data streams carry
// the same class names with another layout.
namespace plugin_kit {

class CStream {
 public:
  virtual ~CStream() = default;
  // The base class has no range: Seek only sets the count.
  virtual void Seek(std::int32_t position);
  virtual std::int32_t GetSize() const { return 0; }
  std::int32_t GetPos() const { return count; }
  virtual void Read(void* destination, std::int32_t n);
  virtual void Write(const void* source, std::int32_t n);
  virtual bool NextTag(std::uint32_t tag);
  virtual void ReadBlk(void* destination, std::int32_t n);
  virtual void WriteBlk(const void* source, std::int32_t n);

  std::int32_t error = 0;
  std::int32_t count = 0;

  // One 32-bit value each way.
  void ReadU32(std::uint32_t& v) { Read(&v, 4); }
  void ReadI32(std::int32_t& v) { Read(&v, 4); }
  void ReadF32(float& v) { Read(&v, 4); }
  void WriteU32(std::uint32_t v) { Write(&v, 4); }
  void WriteI32(std::int32_t v) { Write(&v, 4); }
  void WriteF32(float v) { Write(&v, 4); }
};

inline constexpr std::int32_t kStreamReadPastEnd = -2;
inline constexpr std::int32_t kStreamWritePastEnd = -3;

// Over memory it does not own.
class CMemStream : public CStream {
 public:
  CMemStream(void* start, void* end);
  // Clamped to the range.
  void Seek(std::int32_t position) override;
  std::int32_t GetSize() const override { return std::int32_t(end_ - start_); }
  void Read(void* destination, std::int32_t n) override;
  void Write(const void* source, std::int32_t n) override;
  bool NextTag(std::uint32_t tag) override;
  void ReadBlk(void* destination, std::int32_t n) override;
  void WriteBlk(const void* source, std::int32_t n) override;
  std::int64_t Remaining() const { return end_ - current_; }

 private:
  bool Fits(std::int32_t n, std::int32_t failure);
  std::uint8_t* start_;
  std::uint8_t* current_;
  std::uint8_t* end_;
};

}  // namespace plugin_kit

using plugin_kit::CMemStream;
using plugin_kit::CStream;
using plugin_kit::kStreamReadPastEnd;
using plugin_kit::kStreamWritePastEnd;
