// The buffered input stream.
#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

// Serves reads of a file from one window held in memory, turning stored bytes into integers,
// reals, strings and block tags. Small reads go through Take, which hands out a pointer into the
// window and calls Refill when too few bytes are left; ReadBlock copies window by window, and
// TransferBytes uses the window as its copy buffer. One rule binds the shared state: position
// minus windowPos is the file offset of the window's first byte. Seeks go through MoveTo, which
// keeps that rule or empties the window.
constexpr std::uint32_t kTag = Atlas::MakeFourCC("BFIO");
// 262208 less 262144 leaves 64 bytes at the front of the block for the state; the window follows
// in the same allocation.
constexpr std::size_t kWindowOffset = kInStreamBlockSize - kStreamWindowSize;
static_assert(sizeof(BufferedInFile) <= kWindowOffset);

// Short-data codes.
constexpr std::int32_t kShortAsStored = 5;
constexpr std::int32_t kShortBigEndian = 6;
constexpr std::int32_t kNoByte = 7;

// The record's input stream; a record without one (its open failed) reads as empty.
BufferedInFile* In(UFFileRec* file) {
  BufferedStream* s = file ? file->stream : nullptr;
  return s && s->kind == kBufferedInput ? static_cast<BufferedInFile*>(s) : nullptr;
}

std::uint32_t Available(const BufferedInFile* s) { return s->windowLen - s->windowPos; }

// Starts at the multiple of 32 at or below the position, so unread bytes are read again rather
// than moved. At position 100 of a 1000-byte file it reads 904 bytes from 96 and sets windowPos to
// 4, leaving 900 available.
void Refill(UFFileRec* file, BufferedInFile* s) {
  std::int64_t start = s->position & ~std::int64_t(31);
  std::int64_t length = s->size - start;
  if (length > kStreamWindowSize) length = kStreamWindowSize;
  std::uint64_t got = 0;
  if (length > 0) {
    UFSetPos(file, start);
    got = UFRead(file, s->window, static_cast<std::uint64_t>(length));
  }
  auto offset = static_cast<std::uint32_t>(s->position - start);
  // Without this test windowPos could pass windowLen, and the unsigned subtraction in Available
  // would wrap to a huge count.
  if (got < offset) {
    // The file shrank under the stream: nothing is buffered at the position.
    s->windowLen = s->windowPos = 0;
    return;
  }
  s->windowLen = static_cast<std::uint32_t>(got);
  s->windowPos = offset;
}

void ReportShort(UFFileRec* file, const BufferedInFile* s, std::int32_t code) {
  if (s->shortTag != 0)
    UEInternalError(s->shortTag, s->shortCode, static_cast<std::int32_t>(s->position), file);
  else
    UEInternalError(kTag, code, static_cast<std::int32_t>(s->position), file);
}

// The next w bytes of the stream, refilling when needed; null after a report
// of short data (the stream does not move) or with the abort flag set.
const unsigned char* Take(UFFileRec* file, BufferedInFile* s, std::uint32_t w, std::int32_t shortCode) {
  if (!s || UEAborted()) return nullptr;
  // A value that straddles the window's end is met by refilling from the position, which makes its
  // bytes contiguous. This holds for w up to 262113, the window less 31 bytes of alignment.
  if (Available(s) < w) {
    Refill(file, s);
    if (UEAborted()) return nullptr;
    if (Available(s) < w) {
      ReportShort(file, s, shortCode);
      return nullptr;
    }
  }
  // Points into the window itself, so the bytes must be used before the next refill overwrites
  // them.
  const unsigned char* p = s->window + s->windowPos;
  s->windowPos += w;
  s->position += w;
  return p;
}

void MoveTo(UFFileRec* file, BufferedInFile* s, std::int64_t p) {
  if (!s || UEAborted()) return;
  std::int64_t start = s->position - s->windowPos;
  // The range is half open: with 904 bytes buffered from 96, moving to 200 sets windowPos to 104,
  // while moving to 1000 empties the window and leaves the next read to refill it.
  if (p >= start && p < start + s->windowLen) {
    s->windowPos = static_cast<std::uint32_t>(p - start);
  } else {
    UFSetPos(file, p);
    s->windowPos = s->windowLen = 0;
  }
  s->position = p;
}

std::int64_t Clamp(const BufferedInFile* s, std::int64_t p) { return p < 0 ? 0 : p > s->size ? s->size : p; }

// An exponent of all ones marks an infinity or NaN, so 0x7F800000 becomes 0 while 0x3F800000,
// which is 1.0, passes.
std::uint32_t FloatBitsOrZero(std::uint32_t bits) { return (bits & 0x7F800000u) == 0x7F800000u ? 0 : bits; }
std::uint64_t DoubleBitsOrZero(std::uint64_t bits) {
  return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull ? 0 : bits;
}

}  // namespace

bool OpenInFile(UFFileRec* file) {
  if (UEAborted() || !file) return false;
  if (file->stream) return file->stream->kind == kBufferedInput;
  UFOpenR(file);
  if (!file->isOpen) return false;
  std::int64_t size = UFGetSize(file);
  UFSetPos(file, 0);
  if (UEAborted()) {
    UFClose(file);
    return false;
  }
  auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(kInStreamBlockSize));
  if (!block) {
    UEMemoryError(kTag, 1, kInStreamBlockSize, file);
    UFClose(file);
    return false;
  }
  // No constructor runs on this raw block, so each field is set by hand, and one added to
  // BufferedInFile needs its starting value here. The empty window makes the first read refill.
  auto* s = reinterpret_cast<BufferedInFile*>(block);
  s->kind = kBufferedInput;
  s->window = block + kWindowOffset;
  s->windowPos = s->windowLen = 0;
  s->position = 0;
  s->size = size;
  s->shortTag = 0;
  s->shortCode = 0;
  s->packetCount = 0;
  s->heldValue = 0;
  file->stream = s;
  return true;
}

void SetInFileShortError(UFFileRec* file, std::uint32_t tag, std::int32_t code) {
  if (BufferedInFile* s = In(file)) {
    s->shortTag = tag;
    s->shortCode = code;
  }
}

void CloseInFile(UFFileRec* file) {
  if (!file) return;
  if (file->stream && file->stream->kind == kBufferedInput) {
    ReleaseMemoryBlock(file->stream);
    file->stream = nullptr;
  }
  UFClose(file);
}

void DeleteInFile(UFFileRec* file) {
  CloseInFile(file);
  UFDelete(file);
}

std::int64_t GetInFilePos(UFFileRec* file) {
  BufferedInFile* s = In(file);
  return s && !UEAborted() ? s->position : 0;
}

std::int64_t GetInFileSize(UFFileRec* file) {
  BufferedInFile* s = In(file);
  return s && !UEAborted() ? s->size : 0;
}

bool EndOfInput(UFFileRec* file) {
  BufferedInFile* s = In(file);
  return !s || UEAborted() || s->position >= s->size;
}

void SetInFilePos(UFFileRec* file, std::int64_t offset) {
  BufferedInFile* s = In(file);
  if (s) MoveTo(file, s, Clamp(s, offset));
}

// Stops at either end of the file without a report: from 90 in a 100-byte file, skipping 20 lands
// on 100, and only a following read reports the shortage.
void SkipBytes(UFFileRec* file, std::int64_t count) {
  BufferedInFile* s = In(file);
  if (s) MoveTo(file, s, Clamp(s, s->position + count));
}

void ReadBlock(UFFileRec* file, void* buffer, std::uint64_t count) {
  BufferedInFile* s = In(file);
  auto* d = static_cast<unsigned char*>(buffer);
  // Inside the loop an empty window means the data has run out, so a window that is merely used up
  // or not yet filled must be refilled first.
  if (s && !UEAborted() && Available(s) == 0) Refill(file, s);
  while (s && count > 0 && !UEAborted()) {
    std::uint32_t avail = Available(s);
    if (avail == 0) {
      ReportShort(file, s, 3);
      break;
    }
    std::uint32_t k = count < avail ? static_cast<std::uint32_t>(count) : avail;
    std::memcpy(d, s->window + s->windowPos, k);
    s->windowPos += k;
    s->position += k;
    d += k;
    count -= k;
    if (count > 0) Refill(file, s);
  }
  // d has moved past what was copied, so a short block keeps its real bytes and only the tail is
  // zeroed, unlike the small reads, which deliver all or nothing.
  if (count > 0) std::memset(d, 0, count);
}

void ReadSmallBlockForward(UFFileRec* file, void* buffer, std::uint32_t count) {
  const unsigned char* p = Take(file, In(file), count, kShortAsStored);
  if (p) {
    std::memcpy(buffer, p, count);
  } else {
    std::memset(buffer, 0, count);
  }
}

// Copies one value's bytes in reverse: stored 00 00 01 02 lands as 02 01 00 00, which a
// little-endian machine holds as 258.
void ReadSmallBlockBackward(UFFileRec* file, void* buffer, std::uint32_t count) {
  const unsigned char* p = Take(file, In(file), count, kShortBigEndian);
  auto* d = static_cast<unsigned char*>(buffer);
  for (std::uint32_t i = 0; i < count; ++i) d[i] = p ? p[count - 1 - i] : 0;
}

void ExtractBlock(UFFileRec* file, void* buffer, std::uint64_t count, std::int64_t offset) {
  std::uint64_t got = 0;
  if (!UEAborted()) {
    // Moves only the file record; Refill and TransferBytes set the file position before reading,
    // so the stream is not disturbed.
    UFSetPos(file, offset);
    got = UFRead(file, buffer, count);
    if (!UEAborted() && got < count)
      UEInternalError(kTag, 3, static_cast<std::int32_t>(offset + static_cast<std::int64_t>(got)), file);
  }
  if (got < count) std::memset(static_cast<unsigned char*>(buffer) + got, 0, count - got);
}

void TransferBytes(UFFileRec* input, UFFileRec* output, std::uint64_t count) {
  BufferedInFile* s = In(input);
  if (!s || count == 0 || UEAborted()) return;
  std::uint32_t avail = Available(s);
  if (avail >= count) {
    WriteBlock(output, s->window + s->windowPos, count);
    s->windowPos += static_cast<std::uint32_t>(count);
    s->position += static_cast<std::int64_t>(count);
    return;
  }
  WriteBlock(output, s->window + s->windowPos, avail);
  s->position += avail;
  count -= avail;
  // The window now becomes the copy buffer, so it is marked empty first; otherwise later reads
  // would take copied bytes for buffered ones.
  s->windowPos = s->windowLen = 0;
  while (count > 0 && !UEAborted()) {
    std::uint64_t want = count < kStreamWindowSize ? count : kStreamWindowSize;
    UFSetPos(input, s->position);
    std::uint64_t got = UFRead(input, s->window, want);
    WriteBlock(output, s->window, got);
    s->position += static_cast<std::int64_t>(got);
    count -= got;
    if (got < want && !UEAborted()) {
      // The input ends before the count: copy no bytes that are not there.
      UEInternalError(kTag, 3, static_cast<std::int32_t>(s->position), input);
    }
  }
}

std::uint8_t ReadByte(UFFileRec* file) {
  const unsigned char* p = Take(file, In(file), 1, kNoByte);
  return p ? p[0] : 0;
}

// ReadNum zero-extends, so the sign comes from the cast: FF FE is 65534 in ReadUnsigned and -2
// here.
std::int16_t ReadInt(UFFileRec* file) { return static_cast<std::int16_t>(ReadUnsigned(file)); }

std::uint16_t ReadUnsigned(UFFileRec* file) { return static_cast<std::uint16_t>(ReadNum(file, 2)); }
std::int16_t ReadInt2(UFFileRec* file) { return static_cast<std::int16_t>(ReadNum(file, -2)); }
std::int32_t ReadLong(UFFileRec* file) { return static_cast<std::int32_t>(ReadNum(file, 4)); }
std::uint32_t ReadUnsignedLong(UFFileRec* file) { return ReadNum(file, 4); }
std::int32_t ReadLong2(UFFileRec* file) { return static_cast<std::int32_t>(ReadNum(file, -4)); }

float ReadReal(UFFileRec* file) {
  return std::bit_cast<float>(FloatBitsOrZero(ReadUnsignedLong(file)));
}

double ReadDouble(UFFileRec* file) {
  const unsigned char* p = Take(file, In(file), 8, kShortBigEndian);
  return std::bit_cast<double>(DoubleBitsOrZero(p ? Atlas::LoadBE64(p) : 0));
}

std::int64_t ReadLongLong2(UFFileRec* file) {
  const unsigned char* p = Take(file, In(file), 8, kShortAsStored);
  return p ? static_cast<std::int64_t>(Atlas::LoadLE64(p)) : 0;
}

double ReadDouble2(UFFileRec* file) {
  const unsigned char* p = Take(file, In(file), 8, kShortAsStored);
  return std::bit_cast<double>(DoubleBitsOrZero(p ? Atlas::LoadLE64(p) : 0));
}

std::uint32_t ReadNum(UFFileRec* file, std::int32_t width) {
  if (width == 0 || width > 4 || width < -4) return 0;
  std::uint32_t w = static_cast<std::uint32_t>(width < 0 ? -width : width);
  std::int32_t code = w == 1 ? kNoByte : width > 0 ? kShortBigEndian : kShortAsStored;
  const unsigned char* p = Take(file, In(file), w, code);
  if (!p) return 0;
  switch (width) {
    case 4: return Atlas::LoadBE32(p);
    case -4: return Atlas::LoadLE32(p);
    case 2: return Atlas::LoadBE16(p);
    case -2: return Atlas::LoadLE16(p);
    // Bytes 01 02 03 give 66051 here and 197121 with width -3.
    case 3: return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    case -3: return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    default: return p[0];
  }
}

std::uint32_t ReadMedium(UFFileRec* file) { return ReadNum(file, 3); }

// Leaves the position alone. A missing byte and a stored zero both give 0, so EndOfInput is needed
// to tell them apart.
std::uint8_t NextByte(UFFileRec* file) {
  BufferedInFile* s = In(file);
  if (!s || UEAborted() || s->position >= s->size) return 0;
  if (Available(s) < 1) {
    Refill(file, s);
    if (UEAborted() || Available(s) < 1) return 0;
  }
  return s->window[s->windowPos];
}

std::uint32_t NextLong(UFFileRec* file) {
  BufferedInFile* s = In(file);
  if (!s || UEAborted() || s->size < s->position + 4) return 0;
  std::uint32_t v = ReadUnsignedLong(file);
  // The four bytes just read still lie in the window, so this steps back without a file read.
  MoveTo(file, s, s->position - 4);
  return v;
}

unsigned char* ReadText(UFFileRec* file) {
  unsigned char* r = PStrNext();
  if (UEAborted()) return r;
  std::uint8_t n = ReadByte(file);
  if (UEAborted()) return r;
  ReadSmallBlockForward(file, r + 1, n);
  r[0] = n;
  return r;
}

unsigned char* ReadLine(UFFileRec* file) {
  unsigned char* r = PStrNext();
  BufferedInFile* s = In(file);
  while (s && !UEAborted() && s->position < s->size) {
    std::uint8_t c = ReadByte(file);
    if (c == '\n' || c == '\r') {
      std::uint8_t pair = c == '\n' ? '\r' : '\n';
      // Only the other character of the pair is swallowed, so CR LF ends one line, while LF LF
      // ends two, the second empty.
      if (s->position < s->size && NextByte(file) == pair) MoveTo(file, s, s->position + 1);
      break;
    }
    r[++r[0]] = c;
    // The line end is left unread, so a line of exactly this length is followed by an empty one on
    // the next call.
    if (r[0] == kPStrMax) break;
  }
  return r;
}

std::uint32_t SkipIFFBlock(UFFileRec* file) {
  BufferedInFile* s = In(file);
  if (!s || UEAborted()) return 4;
  std::uint32_t size = ReadUnsignedLong(file);
  MoveTo(file, s, Clamp(s, s->position + size));
  return size + 4;
}

void ReadFORM(UFFileRec* file, std::uint32_t* size, std::uint32_t* type) {
  *size = ReadUnsignedLong(file);
  *type = ReadUnsignedLong(file);
}

// Takes only the tag off the remaining length. With 20 left it leaves 16; SkipIFFBlock on a stored
// size of 12 then returns 16, its size field included, and a caller that subtracts this reaches 0,
// which ends the walk.
bool ParseIFF(UFFileRec* file, std::int64_t* remaining, std::uint32_t* tag) {
  if (*remaining <= 0) return false;
  *tag = ReadUnsignedLong(file);
  *remaining -= 4;
  return true;
}
