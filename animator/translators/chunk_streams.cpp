/*
 * Converts values, strings and chunk headers between memory and a stream, with the adapter
 * applying the byte order. Chunk writers put down a header first and fill in its size on Close, so
 * a body's length need not be known ahead. Of the two chunk readers, ChunkWalker keeps its place
 * by adding up declared sizes, while FormChunkIterator goes by the stream position. With either,
 * the caller must read or skip a chunk's body before asking for the next sibling.
 */
#include "animator/translators/chunk_streams.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/translator_status.h"
#include "base/env_exception.h"
#include "base/extended_real.h"
#include "base/user_hooks.h"

namespace BabelLib {

namespace {

constexpr FourCC kForm = Atlas::MakeFourCC("FORM");

[[noreturn]] void BadChunkSize() { throw Bab_FormatErrorX("Bad chunk size"); }

}  // namespace

void ReadVector3f(Strm_ByteOrderAdapter& a, float v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = a.ReadFloat();
}

void ReadVector3d(Strm_ByteOrderAdapter& a, double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = a.ReadDouble();
}

void ReadColorBytes(Strm_ByteOrderAdapter& a, std::uint8_t c[4]) {
  for (int i = 0; i < 4; ++i) c[i] = a.Read8();
}

void BytesToColor(const std::uint8_t c[4], float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = float(c[i]) / 255.0f;
}

std::uint32_t ReadSizedIndex(Strm_ByteOrderAdapter& a, int size) {
  switch (size) {
    case 1:
      return a.Read8();
    case 2:
      return a.Read16();
    case 3: {
      std::uint32_t v = std::uint32_t(a.Read8()) << 16;
      // Each byte is read in its own statement because the operands of | have no fixed order of
      // evaluation. Bytes 01 02 03 give 0x010203.
      v |= std::uint32_t(a.Read8()) << 8;
      return v | a.Read8();
    }
    case 4:
      return a.Read32();
    default:
      return std::uint32_t(size);
  }
}

std::uint32_t ReadVarIndex(Strm_ByteOrderAdapter& a) {
  std::uint32_t first = a.Read8();
  // A first byte of FF marks the long form: 12 34 gives 0x1234, and FF 01 02 03 gives 0x010203.
  // The short form therefore ends at 0xFEFF.
  if (first != 0xFF) return (first << 8) | a.Read8();
  return ReadSizedIndex(a, 3);
}

FourCC ReadId(Strm_ByteOrderAdapter& a) { return a.Read32(); }

std::uint32_t ReadCString(Strm_ByteOrderAdapter& a, std::uint32_t end, std::string& text) {
  text.clear();
  std::uint32_t count = 0;
  for (;;) {
    // Tested before every byte, so a string whose zero is missing stops at the end instead of
    // running into the next chunk.
    if (a.stream->GetPosition() >= end) BadChunkSize();
    char c = char(a.Read8());
    ++count;
    if (c == '\0') return count;
    text.push_back(c);
  }
}

std::uint32_t ReadEvenString(Strm_ByteOrderAdapter& a, std::uint32_t end, std::string& text) {
  std::uint32_t count = ReadCString(a, end, text);
  // The count includes the zero: "abc" takes 4 bytes and no pad, "ab" takes 3 and a pad, so both
  // answer 4.
  if (count % 2 == 0) return count;
  if (a.stream->GetPosition() >= end) BadChunkSize();
  a.Read8();
  return count + 1;
}

bool SplitImagePath(const std::string& path, std::vector<std::string>& folders, std::string& fileName) {
  folders.clear();
  std::string rest = path;
  // Left in place, the prefix would be split into a folder "C" and an empty one.
  // "C:\maps\wood.tif" gives the folder "maps" and the file "wood.tif".
  if (rest.size() >= 4 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':' && rest[2] == '\\')
    rest.erase(0, 3);
  std::string part;
  for (char c : rest) {
    if (c == ':' || c == '/' || c == '\\') {
      // A leading or doubled separator adds an empty folder name: "/maps/a" gives "", "maps" and
      // the file "a".
      folders.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  fileName = part;
  return fileName != "(sequence)";
}

bool ReadImagePath(Strm_ByteOrderAdapter& a, std::uint32_t end, std::vector<std::string>& folders,
                   std::string& fileName) {
  std::string text;
  ReadEvenString(a, end, text);
  return SplitImagePath(text, folders, fileName);
}

bool ReadFormHeader(Strm_ByteOrderAdapter& a, std::uint32_t& size, FourCC& formType) {
  if (ReadId(a) != kForm) return false;
  size = a.Read32();
  formType = ReadId(a);
  return true;
}

bool FindChunk(Strm_ByteOrderAdapter& a, FourCC id) {
  Atlas::Strm_Stream& s = *a.stream;
  std::uint32_t start = s.GetPosition();
  std::uint32_t end = s.GetSize();
  // The first test keeps the unsigned subtraction from wrapping; the second makes sure a whole
  // 8-byte header is left.
  while (s.GetPosition() < end && end - s.GetPosition() >= 8) {
    FourCC found = ReadId(a);
    if (found == kForm) break;
    if (found == id) {
      // Steps back over the id, so the caller can read the full header again.
      s.SetPosition(s.GetPosition() - 4);
      return true;
    }
    std::uint32_t size = a.Read32();
    // A size that reaches past the end finishes the search as not found, without raising an error.
    if (size > end - s.GetPosition()) break;
    s.SetPosition(s.GetPosition() + size);
  }
  s.SetPosition(start);
  return false;
}

void WriteVector3f(Strm_ByteOrderAdapter& a, const float v[3]) {
  for (int i = 0; i < 3; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &v[i], 4);
    a.Write32(bits);
  }
}

void WriteVector3d(Strm_ByteOrderAdapter& a, const double v[3]) {
  for (int i = 0; i < 3; ++i) a.Write64(v[i]);
}

void WriteColorBytes(Strm_ByteOrderAdapter& a, const std::uint8_t c[4]) {
  for (int i = 0; i < 4; ++i) a.Write8(c[i]);
}

void WriteColor4f(Strm_ByteOrderAdapter& a, const float c[4]) {
  // Every component is widened to a double, unlike in WriteVector3f, which keeps 32 bits.
  for (int i = 0; i < 4; ++i) a.Write64(double(c[i]));
}

void WritePackedColor(Strm_ByteOrderAdapter& a, float r, float g, float b) {
  std::uint8_t bytes[4];
  PackColor(r, g, b, bytes);
  WriteColorBytes(a, bytes);
}

void WriteSizedIndex(Strm_ByteOrderAdapter& a, std::uint32_t value, int size) {
  switch (size) {
    case 1:
      a.Write8(std::uint8_t(value));
      break;
    case 2:
      a.Write16(std::uint16_t(value));
      break;
    case 3:
      a.Write8(std::uint8_t(value >> 16));
      a.Write8(std::uint8_t(value >> 8));
      a.Write8(std::uint8_t(value));
      break;
    case 4:
      a.Write32(value);
      break;
    default:
      break;
  }
}

void WriteEvenString(Strm_ByteOrderAdapter& a, const std::string& text) {
  a.stream->Write(text.data(), std::uint32_t(text.size()));
  a.Write8(0);
  // Mirrors ReadEvenString: an even length plus its zero is odd, so a second zero follows. An
  // empty text becomes two zeros.
  if (text.size() % 2 == 0) a.Write8(0);
}

void WriteId(Strm_ByteOrderAdapter& a, FourCC id) { a.Write32(id); }

void DoubleToExtended80(double value, std::uint8_t out[10]) {
  std::uint8_t native[10];
  DoubleToExtended(value, native);
  std::reverse_copy(native, native + 10, out);
}

void Extended80To96(const std::uint8_t in[10], std::uint8_t out[12]) {
  out[0] = in[0];
  out[1] = in[1];
  out[2] = 0;
  out[3] = 0;
  std::copy(in + 2, in + 10, out + 4);
}

void DoubleToExtended96(double value, std::uint8_t out[12]) {
  std::uint8_t ten[10];
  DoubleToExtended80(value, ten);
  Extended80To96(ten, out);
}

// Byte 0 holds the ninth bit of each component above a five-bit exponent, and the other bytes hold
// the low eight bits. For 1, 0.5, 0 the exponent is 1 and the scale 256, giving 256, 128, 0 and
// the bytes 91 00 80 00.
void PackColor(float a, float b, float c, std::uint8_t out[4]) {
  float v[3] = {std::max(a, 0.0f), std::max(b, 0.0f), std::max(c, 0.0f)};
  float m = std::max({v[0], v[1], v[2]});
  // With this cap the exponent is at most 15, so e + 16 stays within 31 and fits its five bits.
  if (m > 32767.0f) {
    m = 32767.0f;
    for (float& x : v) x = std::min(x, 32767.0f);
  }
  int e = 0;
  double mantissa = std::frexp(double(m), &e);
  if (m == 0.0f || e < -15) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  // Equals 2 to the power 9 - e, which brings the largest component into 256 to 511.
  double scale = 512.0 * mantissa / m;
  int bits[3];
  for (int i = 0; i < 3; ++i) bits[i] = std::min(int(v[i] * scale), 511);
  out[0] = std::uint8_t(((bits[0] >> 8) & 1) << 7 | ((bits[1] >> 8) & 1) << 6 | ((bits[2] >> 8) & 1) << 5 |
                        ((e + 16) & 0x1F));
  for (int i = 0; i < 3; ++i) out[i + 1] = std::uint8_t(bits[i]);
}

void WriteWordChunk(Strm_ByteOrderAdapter& a, FourCC id, std::uint32_t value) {
  ChunkWriter chunk(a, id);
  a.Write32(value);
  chunk.Close();
}

void WriteRealsChunk(Strm_ByteOrderAdapter& a, FourCC id, const double* values, int count) {
  ChunkWriter chunk(a, id);
  for (int i = 0; i < count; ++i) a.Write64(values[i]);
  chunk.Close();
}

void ChunkWriter::Close() {
  // A repeated Close does nothing, because the first one drops the scope.
  if (!scope_) return;
  scope_->Complete();
  scope_.reset();
}

void FormWriter::Close() {
  if (!scope_) return;
  scope_->Complete();
  scope_.reset();
}

SubChunkWriter::SubChunkWriter(Strm_ByteOrderAdapter& a, FourCC id) : adapter_(a) {
  WriteId(a, id);
  sizePosition_ = a.stream->GetPosition();
  // Holds the place of the size until Close; the body starts right after it.
  a.Write16(0xFFFF);
}

void SubChunkWriter::Close() {
  Atlas::Strm_Stream& s = *adapter_.stream;
  std::uint32_t end = s.GetPosition();
  Atlas::Strm_PositionGuard back(s, sizePosition_);
  // The size leaves out its own two bytes: with the end 12 past the size position, 10 is written.
  // The guard then returns the stream to the end for further writing.
  adapter_.Write16(std::uint16_t(end - sizePosition_ - 2));
}

bool ChunkWalker::Next(Strm_ByteOrderAdapter& a) {
  StatusSetProgress(std::int32_t(a.stream->GetPosition()));
  return NextQuiet(a);
}

bool ChunkWalker::NextQuiet(Strm_ByteOrderAdapter& a) {
  // A limit of 0 reads nothing, yet sets a placeholder id and adds 8 to the consumed count.
  if (limit == 0) {
    consumed += 8;
    id = Atlas::MakeFourCC("????");
    size = 0;
    return false;
  }
  if (consumed >= limit) return false;
  if (limit - consumed < 8) BadChunkSize();
  id = ReadId(a);
  size = a.Read32();
  // Added in 64 bits, as a size near the 32-bit maximum would wrap and pass. With 20 bytes left, a
  // size of 12 fits and 13 raises.
  if (std::uint64_t(size) + 8 > limit - consumed) BadChunkSize();
  consumed += std::uint64_t(size) + 8;
  if (id == kForm) {
    if (size < 4) BadChunkSize();
    formType = ReadId(a);
    // The form type belongs to the declared size, so what remains is the contents alone; consumed
    // already covers both.
    size -= 4;
  }
  return true;
}

void ChunkWalker::Skip(Strm_ByteOrderAdapter& a, std::uint32_t n) {
  Atlas::Strm_Stream& s = *a.stream;
  // Bounded by what the stream has left, not by the walker's limit.
  if (n > Atlas::Strm_BytesLeft(s)) BadChunkSize();
  s.SetPosition(s.GetPosition() + n);
}

FormChunkIterator::FormChunkIterator(Strm_ByteOrderAdapter& a)
    : FormChunkIterator(a, a.stream->GetSize()) {}

FormChunkIterator::FormChunkIterator(Strm_ByteOrderAdapter& a, std::uint32_t endPosition)
    : adapter(a), start(a.stream->GetPosition()), end(std::min(endPosition, a.stream->GetSize())) {}

bool FormChunkIterator::Next() {
  Atlas::Strm_Stream& s = *adapter.stream;
  std::uint32_t position = s.GetPosition();
  if (position >= end) return false;
  StatusSetProgress(std::int32_t(position));
  std::uint8_t cancelled = 0;
  User_PollCancelKey(cancelled);
  if (cancelled) throw User_KeyCancelX();
  if (end - position < 8) BadChunkSize();
  id = ReadId(adapter);
  size = adapter.Read32();
  if (size > end - s.GetPosition()) BadChunkSize();
  if (id == kForm) {
    if (size < 4) BadChunkSize();
    formType = ReadId(adapter);
    size -= 4;
  }
  // Taken after any form type, so ChunkEnd holds for forms too: a FORM at 0 with size 20 has its
  // body at 12, 16 bytes left and its end at 28.
  bodyStart = s.GetPosition();
  return true;
}

void FormChunkIterator::Skip(std::uint32_t n) {
  Atlas::Strm_Stream& s = *adapter.stream;
  // The min keeps the subtraction from wrapping when the stream is already past the end; then only
  // a skip of 0 passes.
  if (n > end - std::min(end, s.GetPosition())) BadChunkSize();
  s.SetPosition(s.GetPosition() + n);
}

}  // namespace BabelLib
