/*
 * Builds the typed reads and writes on the virtual Read and Write: each value passes through a
 * byte array of its own size, which is reversed when the stream's byte order calls for it, and
 * moves in one call. Nothing on the stream marks a value's type, so a reader must call the
 * matching methods in the order of writing.
 */
#include "base/files/fw_stream.h"

#include <algorithm>
#include <cstring>

#include "base/files/size_patch.h"

template <typename T>
void FWStream::WriteValue(T value) {
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  // On a little-endian host 0x01020304 lies in memory as 04 03 02 01; a big-endian stream gets 01
  // 02 03 04. Single bytes have no order to change.
  if (sizeof(T) > 1 && NeedsByteSwap(byteOrder_)) std::reverse(bytes, bytes + sizeof(T));
  Write(bytes, sizeof(T));
}

template <typename T>
T FWStream::ReadValue() {
  std::uint8_t bytes[sizeof(T)];
  Read(bytes, sizeof(T));
  if (sizeof(T) > 1 && NeedsByteSwap(byteOrder_)) std::reverse(bytes, bytes + sizeof(T));
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

void FWStream::WriteBoolean(bool value) { WriteValue<std::uint8_t>(value ? 1 : 0); }
void FWStream::WriteChar(char value) { WriteValue(value); }
void FWStream::WriteInt8(std::int8_t value) { WriteValue(value); }
void FWStream::WriteUInt8(std::uint8_t value) { WriteValue(value); }
void FWStream::WriteInt16(std::int16_t value) { WriteValue(value); }
void FWStream::WriteUInt16(std::uint16_t value) { WriteValue(value); }
void FWStream::WriteInt32(std::int32_t value) { WriteValue(value); }
void FWStream::WriteUInt32(std::uint32_t value) { WriteValue(value); }
void FWStream::WriteFloat(float value) { WriteValue(value); }
void FWStream::WriteDouble(double value) { WriteValue(value); }
void FWStream::WriteLongDouble(double value) { WriteValue(value); }

bool FWStream::ReadBoolean() { return ReadValue<std::uint8_t>() != 0; }
char FWStream::ReadChar() { return ReadValue<char>(); }
std::int8_t FWStream::ReadInt8() { return ReadValue<std::int8_t>(); }
std::uint8_t FWStream::ReadUInt8() { return ReadValue<std::uint8_t>(); }
std::int16_t FWStream::ReadInt16() { return ReadValue<std::int16_t>(); }
std::uint16_t FWStream::ReadUInt16() { return ReadValue<std::uint16_t>(); }
std::int32_t FWStream::ReadInt32() { return ReadValue<std::int32_t>(); }
std::uint32_t FWStream::ReadUInt32() { return ReadValue<std::uint32_t>(); }
float FWStream::ReadFloat() { return ReadValue<float>(); }
double FWStream::ReadDouble() { return ReadValue<double>(); }
double FWStream::ReadLongDouble() { return ReadValue<double>(); }

void FWStream::CheckReadable() const {
  if (accessMode_ == kWriteOnly) throw FWReadAccessException();
}

void FWStream::CheckWritable() const {
  if (accessMode_ == kReadOnly) throw FWWriteAccessException();
}

// A negative n moves back. Whether a target past the end is allowed is up to the concrete stream:
// the memory stream throws, the file stream accepts it.
void FWStream::Skip(std::int64_t n) {
  if (n != 0) SetPosition(GetPosition() + n);
}

// Keep the result for PatchInt32At, which overwrites these four bytes once the value is known.
std::int64_t FWStream::WriteSizePlaceholder() {
  const std::int64_t position = GetPosition();
  WriteInt32(0);
  return position;
}

// WriteInt32 applies the stream's byte order, so the patched value reads back with ReadInt32 like
// any other.
void FWStream::PatchInt32At(std::int64_t position, std::int32_t value) {
  Atlas::PatchAtPosition(*this, position, [&] { WriteInt32(value); });
}

void FWStream::WriteRect(const FWRect& rect) {
  WriteInt16(rect.top);
  WriteInt16(rect.left);
  WriteInt16(rect.bottom);
  WriteInt16(rect.right);
}

void FWStream::ReadRect(FWRect& rect) {
  rect.top = ReadInt16();
  rect.left = ReadInt16();
  rect.bottom = ReadInt16();
  rect.right = ReadInt16();
}
