#pragma once
// The byte stream of the file formats: a flat sequence of bytes with a
// current position. Values go in and out through free functions that fix
// the byte order: big-endian, or the processor's order (the Native forms).
#include <cstdint>

#include "base/env_exception.h"
#include "base/fourcc.h"

namespace Atlas {

class Strm_Stream {
 public:
  virtual ~Strm_Stream() = default;
  // Copies count bytes from the position and advances, or raises.
  virtual void Read(void* buffer, std::uint32_t count) = 0;
  virtual void Write(const void* buffer, std::uint32_t count) = 0;
  virtual void SetPosition(std::uint32_t position) = 0;
  virtual std::uint32_t GetPosition() = 0;
  virtual std::uint32_t GetSize() = 0;
  // A hint that the stream will hold at least that many bytes.
  virtual void Reserve(std::uint32_t bytes) = 0;
};

// Rejected float values (the value has been consumed from the stream).
class Strm_BadFloatX : public Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Strm_BadFloatX"; }
};
class Strm_BadFloatInfinityX : public Strm_BadFloatX {
 public:
  const char* what() const noexcept override { return "Strm_BadFloatInfinityX"; }
};
class Strm_BadFloatNanX : public Strm_BadFloatX {
 public:
  const char* what() const noexcept override { return "Strm_BadFloatNanX"; }
};
class Strm_BadFloatSigNanX : public Strm_BadFloatX {
 public:
  const char* what() const noexcept override { return "Strm_BadFloatSigNanX"; }
};

// Checks of Strm_CheckFloat, tested against the exact bit pattern.
enum Strm_FloatCheck : unsigned {
  kRejectInfinity = 1,   // 0x7F800000
  kRejectQuietNan = 2,   // 0x7FC00000
  kRejectSignalNan = 4,  // 0x7F800001 and its quieted form 0x7FC00001
};

void Strm_Write8(Strm_Stream& s, std::uint8_t v);
void Strm_Write16(Strm_Stream& s, std::uint16_t v);
void Strm_Write32(Strm_Stream& s, std::uint32_t v);
void Strm_Write64(Strm_Stream& s, std::uint64_t v);
void Strm_WriteFloat(Strm_Stream& s, float v);
void Strm_WriteDouble(Strm_Stream& s, double v);
std::uint8_t Strm_Read8(Strm_Stream& s);
std::uint16_t Strm_Read16(Strm_Stream& s);
std::uint32_t Strm_Read32(Strm_Stream& s);
std::uint64_t Strm_Read64(Strm_Stream& s);
float Strm_ReadFloat(Strm_Stream& s);
double Strm_ReadDouble(Strm_Stream& s);

void Strm_Write16Native(Strm_Stream& s, std::uint16_t v);
void Strm_Write32Native(Strm_Stream& s, std::uint32_t v);
void Strm_Write64Native(Strm_Stream& s, std::uint64_t v);
std::uint16_t Strm_Read16Native(Strm_Stream& s);
std::uint32_t Strm_Read32Native(Strm_Stream& s);
float Strm_ReadFloatNative(Strm_Stream& s);
double Strm_ReadDoubleNative(Strm_Stream& s);

// The four characters of a code in text order, one byte at a time.
void WriteFourCC(Strm_Stream& s, FourCC code);
FourCC ReadFourCC(Strm_Stream& s);

void Strm_CheckFloat(float value, unsigned checks);
float Strm_ReadFloatChecked(Strm_Stream& s, unsigned checks);

// Moves the position by n (backwards when negative); 0 does nothing.  A
// target before the start or past 4 GiB raises FS_EndOfDataX.
void StreamSkip(Strm_Stream& s, std::int32_t n);
bool Strm_AtEnd(Strm_Stream& s);
// Bytes from the position to the end; 0 when the position lies past it.
std::uint32_t Strm_BytesLeft(Strm_Stream& s);
// Copies count bytes from the source's position to the destination's.
void Strm_CopyBytes(Strm_Stream& source, Strm_Stream& destination, std::uint32_t count);
void Strm_ReverseBytes(void* buffer, std::uint32_t length);

// Values in an order chosen at run time: native 0 is big-endian, anything
// else the processor's order.
struct Strm_ByteOrderAdapter {
  Strm_Stream* stream;
  int native;

  void Write8(std::uint8_t v);
  void Write16(std::uint16_t v);
  void Write32(std::uint32_t v);
  void Write64(std::uint64_t v);
  void Write64(double v);
  std::uint8_t Read8();
  std::uint16_t Read16();
  std::uint32_t Read32();
  float ReadFloat();
  double ReadDouble();
};

// Restores a stream's position when the scope ends.
class Strm_PositionGuard {
 public:
  explicit Strm_PositionGuard(Strm_Stream& stream);
  Strm_PositionGuard(Strm_Stream& stream, std::uint32_t newPosition);
  ~Strm_PositionGuard();
  Strm_PositionGuard(const Strm_PositionGuard&) = delete;
  Strm_PositionGuard& operator=(const Strm_PositionGuard&) = delete;

 private:
  Strm_Stream& stream_;
  std::uint32_t savedPosition_;
};

}  // namespace Atlas
