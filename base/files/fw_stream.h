#pragma once
// The framework byte stream: raw reads, writes and positioning supplied by
// each concrete stream, and typed values written once here on top of them,
// byte-swapped by the byte order chosen per stream.  Failures throw the
// stream exceptions of the FWException family.
#include <cstdint>

#include "base/fw_exception.h"
#include "base/fw_rect.h"

class FWStream {
 public:
  enum AccessMode : std::int32_t { kReadOnly = 0, kWriteOnly = 1, kReadWrite = 2 };
  enum ByteOrder : std::int32_t { kBigEndian = 0, kLittleEndian = 1, kNativeOrder = 2 };

  FWStream(std::int32_t accessMode, std::int32_t byteOrder) : accessMode_(accessMode), byteOrder_(byteOrder) {}
  virtual ~FWStream() = default;
  FWStream(const FWStream&) = delete;
  FWStream& operator=(const FWStream&) = delete;

  // Fills the buffer with the next n bytes; throws when they are not all there.
  virtual void Read(void* buffer, std::uint32_t n) = 0;
  virtual void Write(const void* buffer, std::uint32_t n) = 0;
  virtual std::int64_t GetPosition() = 0;
  virtual void SetPosition(std::int64_t position) = 0;
  virtual std::int64_t GetSize() = 0;

  void WriteBoolean(bool value);
  void WriteChar(char value);
  void WriteInt8(std::int8_t value);
  void WriteUInt8(std::uint8_t value);
  void WriteInt16(std::int16_t value);
  void WriteUInt16(std::uint16_t value);
  void WriteInt32(std::int32_t value);
  void WriteUInt32(std::uint32_t value);
  void WriteFloat(float value);
  void WriteDouble(double value);
  void WriteLongDouble(double value);  // written as a double

  bool ReadBoolean();  // true for any byte but 0
  char ReadChar();
  std::int8_t ReadInt8();
  std::uint8_t ReadUInt8();
  std::int16_t ReadInt16();
  std::uint16_t ReadUInt16();
  std::int32_t ReadInt32();
  std::uint32_t ReadUInt32();
  float ReadFloat();
  double ReadDouble();
  double ReadLongDouble();  // read as a double

  void CheckReadable() const;  // FWReadAccessException for a write-only stream
  void CheckWritable() const;  // FWWriteAccessException for a read-only stream
  // True when values of this byte order are reversed on this (little-endian) host.
  static bool NeedsByteSwap(std::int32_t byteOrder) { return byteOrder == kBigEndian; }
  void Skip(std::int64_t n);
  // Returns the current position and writes a 32-bit 0 there.
  std::int64_t WriteSizePlaceholder();
  // Writes value at position and comes back to where the stream was.
  void PatchInt32At(std::int64_t position, std::int32_t value);
  // Top, left, bottom, right as 16-bit values.
  void WriteRect(const FWRect& rect);
  void ReadRect(FWRect& rect);

  std::int32_t AccessMode() const { return accessMode_; }
  std::int32_t ByteOrder() const { return byteOrder_; }

 private:
  template <typename T>
  void WriteValue(T value);
  template <typename T>
  T ReadValue();

  std::int32_t accessMode_;
  std::int32_t byteOrder_;
};
