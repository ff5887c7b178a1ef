// Big-endian file streams.  Every failure is -1; a read that would pass the
// end fails before it touches the caller's memory.  Writes are handed to
// the system at once, so a full disk is reported by the call whose bytes
// it refused, not lost when the stream closes.
#include <memory>

#include "animator/plugin_host/api/file_refs.h"
#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"

using namespace HostApi;

namespace {

// The deleter stored with each stream handle. The table keeps a void*, so the type cast to here
// must stay the one TW_OpenFileStream registers.
void CloseStreamObject(void* object) { delete static_cast<Atlas::Strm_FileStream*>(object); }

// Null for an id that is unknown, already closed or of another kind, so callers test the result
// before use.
Atlas::Strm_FileStream* StreamOf(TW_Stream stream) { return Object<Atlas::Strm_FileStream>(kStreamKind, stream); }

// Whether count bytes remain between the position and the end.
bool Fits(Atlas::Strm_FileStream& s, std::uint32_t count) {
  const std::uint32_t position = s.GetPosition(), size = s.GetSize();
  // Testing position first keeps the subtraction from wrapping, and subtracting instead of adding
  // keeps a huge count from wrapping the sum. With size 10 and position 8, a count of 2 fits and 3
  // does not; position 12 fails at once.
  return position <= size && count <= size - position;
}

// Reads n bytes into a local buffer, then lets `take` store them.
template <std::size_t N, class Take>
std::int32_t ReadValue(TW_Stream stream, bool haveOut, Take take) {
  // The caller's variable is written only by take, which runs after Read has returned, so a bad
  // handle, a short stream or an exception leaves it unchanged. haveOut carries the null check,
  // because take dereferences the pointer without looking.
  return Guarded<std::int32_t>(-1, [&] {
    Atlas::Strm_FileStream* s = StreamOf(stream);
    if (!s || !haveOut || !Fits(*s, N)) return -1;
    unsigned char bytes[N];
    s->Read(bytes, N);
    take(bytes);
    return 0;
  });
}

// The one path to the file for every writer below. Whatever Write or Flush throws comes back as -1
// through Guarded.
std::int32_t WriteBytes(TW_Stream stream, const void* bytes, std::uint32_t count) {
  return Guarded<std::int32_t>(-1, [&] {
    Atlas::Strm_FileStream* s = StreamOf(stream);
    if (!s) return -1;
    s->Write(bytes, count);
    s->Flush();
    return 0;
  });
}

}  // namespace

extern "C" {

TW_Stream TW_OpenFileStream(TW_FileRef file, std::int32_t mode) {
  return Guarded<TW_Stream>(nullptr, [&]() -> TW_Stream {
    const FileRefRecord* f = FileOf(file);
    // Modes 0 to 2 pass through unchanged to the stream's constructor; others are refused before a
    // file is touched.
    if (!f || mode < 0 || mode > 2) return nullptr;
    auto stream = std::make_unique<Atlas::Strm_FileStream>(LocatorOf(*f), mode);
    // The unique_ptr keeps ownership until the table has accepted the stream. If the add throws or
    // answers 0, the stream is deleted on the way out, and id 0 turns into a null handle.
    const std::uint32_t id = HostHandleAdd(kStreamKind, stream.get(), CloseStreamObject);
    if (id != 0) stream.release();
    return ToHandle<TW_Stream>(id);
  });
}

std::int32_t TW_SetStreamPosition(TW_Stream stream, std::int32_t position) {
  return Guarded<std::int32_t>(-1, [&] {
    Atlas::Strm_FileStream* s = StreamOf(stream);
    // A negative position must be refused before the cast, which would make it a huge offset. The
    // size is not consulted here; Fits refuses a later read from beyond the end.
    if (!s || position < 0) return -1;
    s->SetPosition(std::uint32_t(position));
    return 0;
  });
}

std::int32_t TW_GetStreamPosition(TW_Stream stream) {
  return Guarded<std::int32_t>(-1, [&] {
    Atlas::Strm_FileStream* s = StreamOf(stream);
    // Positions above the largest signed 32-bit value answer -1: 0x80000000 would otherwise come
    // out as a negative number.
    return s && s->GetPosition() <= 0x7FFFFFFFu ? std::int32_t(s->GetPosition()) : -1;
  });
}

std::int32_t TW_GetStreamSize(TW_Stream stream) {
  return Guarded<std::int32_t>(-1, [&] {
    Atlas::Strm_FileStream* s = StreamOf(stream);
    return s && s->GetSize() <= 0x7FFFFFFFu ? std::int32_t(s->GetSize()) : -1;
  });
}

// count holds the wanted bytes on entry and the bytes read on return. It is all or nothing: the
// count stays as it was on success and becomes 0 on failure.
std::int32_t TW_ReadStream(TW_Stream stream, void* buffer, std::int32_t* count) {
  if (!count) return -1;
  const std::int32_t answer = Guarded<std::int32_t>(-1, [&] {
    Atlas::Strm_FileStream* s = StreamOf(stream);
    // The sign is checked before the casts to unsigned. A null buffer is accepted only together
    // with a count of 0.
    if (!s || *count < 0 || (*count > 0 && !buffer) || !Fits(*s, std::uint32_t(*count))) return -1;
    s->Read(buffer, std::uint32_t(*count));
    return 0;
  });
  // Done outside the guarded body, so the count is also cleared when the read threw.
  if (answer != 0) *count = 0;
  return answer;
}

std::int32_t TW_WriteStream(TW_Stream stream, const void* buffer, std::int32_t* count) {
  if (!count) return -1;
  // Arguments are checked before the cast, which would turn -1 into 4294967295. A count of 0 still
  // goes through WriteBytes, so a bad handle is reported even then.
  const std::int32_t answer =
      *count < 0 || (*count > 0 && !buffer) ? -1 : WriteBytes(stream, buffer, std::uint32_t(*count));
  if (answer != 0) *count = 0;
  return answer;
}

std::int32_t TW_WriteUInt8(TW_Stream stream, std::uint32_t value) {
  // Only the low 8 bits are kept: 0x1FF writes FF.
  const unsigned char byte = static_cast<unsigned char>(value);
  return WriteBytes(stream, &byte, 1);
}

std::int32_t TW_WriteUInt16(TW_Stream stream, std::uint32_t value) {
  unsigned char bytes[2];
  // Only the low 16 bits are kept: 0x12345 writes the bytes 23 45.
  Atlas::StoreBE16(bytes, static_cast<std::uint16_t>(value));
  return WriteBytes(stream, bytes, 2);
}
// The conversion to unsigned keeps the two's complement bits, so -2 becomes 0xFFFFFFFE and its low
// half is written as FF FE.
std::int32_t TW_WriteSInt16(TW_Stream stream, std::int32_t value) {
  return TW_WriteUInt16(stream, static_cast<std::uint32_t>(value));
}

std::int32_t TW_WriteUInt32(TW_Stream stream, std::uint32_t value) {
  unsigned char bytes[4];
  Atlas::StoreBE32(bytes, value);
  return WriteBytes(stream, bytes, 4);
}
std::int32_t TW_WriteSInt32(TW_Stream stream, std::int32_t value) {
  return TW_WriteUInt32(stream, static_cast<std::uint32_t>(value));
}

std::int32_t TW_WriteFloat32(TW_Stream stream, float value) {
  unsigned char bytes[4];
  Atlas::StoreBEFloat(bytes, value);
  return WriteBytes(stream, bytes, 4);
}

std::int32_t TW_WriteFloat64(TW_Stream stream, double value) {
  unsigned char bytes[8];
  Atlas::StoreBEDouble(bytes, value);
  return WriteBytes(stream, bytes, 8);
}

std::int32_t TW_ReadUInt8(TW_Stream stream, std::uint8_t* out) {
  return ReadValue<1>(stream, out != nullptr, [&](const unsigned char* b) { *out = b[0]; });
}

std::int32_t TW_ReadUInt16(TW_Stream stream, std::uint16_t* out) {
  return ReadValue<2>(stream, out != nullptr, [&](const unsigned char* b) { *out = Atlas::LoadBE16(b); });
}
// The signed and unsigned types of one width may alias, so the bits are stored directly: FF FE is
// loaded as 0xFFFE and seen as -2. A null pointer stays null through the cast and is still
// refused.
std::int32_t TW_ReadSInt16(TW_Stream stream, std::int16_t* out) {
  return TW_ReadUInt16(stream, reinterpret_cast<std::uint16_t*>(out));
}

std::int32_t TW_ReadUInt32(TW_Stream stream, std::uint32_t* out) {
  return ReadValue<4>(stream, out != nullptr, [&](const unsigned char* b) { *out = Atlas::LoadBE32(b); });
}
std::int32_t TW_ReadSInt32(TW_Stream stream, std::int32_t* out) {
  return TW_ReadUInt32(stream, reinterpret_cast<std::uint32_t*>(out));
}

std::int32_t TW_ReadFloat32(TW_Stream stream, float* out) {
  return ReadValue<4>(stream, out != nullptr, [&](const unsigned char* b) { *out = Atlas::LoadBEFloat(b); });
}

// Needs all eight bytes: with seven left it answers -1 and the position does not move.
std::int32_t TW_ReadFloat64(TW_Stream stream, double* out) {
  return ReadValue<8>(stream, out != nullptr, [&](const unsigned char* b) { *out = Atlas::LoadBEDouble(b); });
}

}  // extern "C"
