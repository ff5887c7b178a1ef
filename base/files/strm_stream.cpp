#include "base/files/strm_stream.h"

#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"

namespace Atlas {

void Strm_Write8(Strm_Stream& s, std::uint8_t v) { s.Write(&v, 1); }

void Strm_Write16(Strm_Stream& s, std::uint16_t v) {
  std::uint8_t b[2];
  StoreBE16(b, v);
  s.Write(b, 2);
}

void Strm_Write32(Strm_Stream& s, std::uint32_t v) {
  std::uint8_t b[4];
  StoreBE32(b, v);
  s.Write(b, 4);
}

void Strm_Write64(Strm_Stream& s, std::uint64_t v) {
  std::uint8_t b[8];
  StoreBE64(b, v);
  s.Write(b, 8);
}

void Strm_WriteFloat(Strm_Stream& s, float v) { Strm_Write32(s, std::bit_cast<std::uint32_t>(v)); }
void Strm_WriteDouble(Strm_Stream& s, double v) { Strm_Write64(s, std::bit_cast<std::uint64_t>(v)); }

std::uint8_t Strm_Read8(Strm_Stream& s) {
  std::uint8_t v;
  s.Read(&v, 1);
  return v;
}

std::uint16_t Strm_Read16(Strm_Stream& s) {
  std::uint8_t b[2];
  s.Read(b, 2);
  return LoadBE16(b);
}

std::uint32_t Strm_Read32(Strm_Stream& s) {
  std::uint8_t b[4];
  s.Read(b, 4);
  return LoadBE32(b);
}

std::uint64_t Strm_Read64(Strm_Stream& s) {
  std::uint8_t b[8];
  s.Read(b, 8);
  return LoadBE64(b);
}

float Strm_ReadFloat(Strm_Stream& s) { return std::bit_cast<float>(Strm_Read32(s)); }
double Strm_ReadDouble(Strm_Stream& s) { return std::bit_cast<double>(Strm_Read64(s)); }

void Strm_Write16Native(Strm_Stream& s, std::uint16_t v) { s.Write(&v, 2); }
void Strm_Write32Native(Strm_Stream& s, std::uint32_t v) { s.Write(&v, 4); }
void Strm_Write64Native(Strm_Stream& s, std::uint64_t v) { s.Write(&v, 8); }

std::uint16_t Strm_Read16Native(Strm_Stream& s) {
  std::uint16_t v;
  s.Read(&v, 2);
  return v;
}

std::uint32_t Strm_Read32Native(Strm_Stream& s) {
  std::uint32_t v;
  s.Read(&v, 4);
  return v;
}

float Strm_ReadFloatNative(Strm_Stream& s) {
  float v;
  s.Read(&v, 4);
  return v;
}

double Strm_ReadDoubleNative(Strm_Stream& s) {
  double v;
  s.Read(&v, 8);
  return v;
}

void WriteFourCC(Strm_Stream& s, FourCC code) {
  for (int shift = 24; shift >= 0; shift -= 8) Strm_Write8(s, std::uint8_t(code >> shift));
}

FourCC ReadFourCC(Strm_Stream& s) {
  FourCC code = 0;
  for (int i = 0; i < 4; ++i) code = (code << 8) | Strm_Read8(s);
  return code;
}

void Strm_CheckFloat(float value, unsigned checks) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if ((checks & kRejectInfinity) && bits == 0x7F800000u) throw Strm_BadFloatInfinityX();
  if ((checks & kRejectQuietNan) && bits == 0x7FC00000u) throw Strm_BadFloatNanX();
  if ((checks & kRejectSignalNan) && (bits == 0x7F800001u || bits == 0x7FC00001u)) throw Strm_BadFloatSigNanX();
}

float Strm_ReadFloatChecked(Strm_Stream& s, unsigned checks) {
  float v = Strm_ReadFloat(s);
  Strm_CheckFloat(v, checks);
  return v;
}

void StreamSkip(Strm_Stream& s, std::int32_t n) {
  if (n == 0) return;
  const std::int64_t target = std::int64_t(s.GetPosition()) + n;
  // Before the start or past 32-bit positions: raise rather than wrap.
  if (target < 0 || target > std::int64_t(0xFFFFFFFFu)) throw FS_EndOfDataX();
  s.SetPosition(std::uint32_t(target));
}

bool Strm_AtEnd(Strm_Stream& s) { return s.GetSize() == s.GetPosition(); }

std::uint32_t Strm_BytesLeft(Strm_Stream& s) {
  const std::uint32_t size = s.GetSize(), position = s.GetPosition();
  return size > position ? size - position : 0;
}

void Strm_CopyBytes(Strm_Stream& source, Strm_Stream& destination, std::uint32_t count) {
  destination.Reserve(destination.GetPosition() + count);
  std::uint8_t buffer[4096];
  while (count > sizeof buffer) {
    source.Read(buffer, sizeof buffer);
    destination.Write(buffer, sizeof buffer);
    count -= sizeof buffer;
  }
  if (count) {
    source.Read(buffer, count);
    destination.Write(buffer, count);
  }
}

void Strm_ReverseBytes(void* buffer, std::uint32_t length) { ReverseBytes(buffer, length); }

void Strm_ByteOrderAdapter::Write8(std::uint8_t v) { Strm_Write8(*stream, v); }
void Strm_ByteOrderAdapter::Write16(std::uint16_t v) { native ? Strm_Write16Native(*stream, v) : Strm_Write16(*stream, v); }
void Strm_ByteOrderAdapter::Write32(std::uint32_t v) { native ? Strm_Write32Native(*stream, v) : Strm_Write32(*stream, v); }
void Strm_ByteOrderAdapter::Write64(std::uint64_t v) { native ? Strm_Write64Native(*stream, v) : Strm_Write64(*stream, v); }
void Strm_ByteOrderAdapter::Write64(double v) { Write64(std::bit_cast<std::uint64_t>(v)); }
std::uint8_t Strm_ByteOrderAdapter::Read8() { return Strm_Read8(*stream); }
std::uint16_t Strm_ByteOrderAdapter::Read16() { return native ? Strm_Read16Native(*stream) : Strm_Read16(*stream); }
std::uint32_t Strm_ByteOrderAdapter::Read32() { return native ? Strm_Read32Native(*stream) : Strm_Read32(*stream); }
float Strm_ByteOrderAdapter::ReadFloat() { return native ? Strm_ReadFloatNative(*stream) : Strm_ReadFloat(*stream); }
double Strm_ByteOrderAdapter::ReadDouble() { return native ? Strm_ReadDoubleNative(*stream) : Strm_ReadDouble(*stream); }

Strm_PositionGuard::Strm_PositionGuard(Strm_Stream& stream)
    : stream_(stream), savedPosition_(stream.GetPosition()) {}

Strm_PositionGuard::Strm_PositionGuard(Strm_Stream& stream, std::uint32_t newPosition)
    : Strm_PositionGuard(stream) {
  stream_.SetPosition(newPosition);
}

Strm_PositionGuard::~Strm_PositionGuard() {
  try {
    stream_.SetPosition(savedPosition_);
  } catch (...) {
    // A destructor must not raise; the position stays where it is.
  }
}

}  // namespace Atlas
