// The buffered output stream.
#include <bit>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFileInternal.h"

namespace {

// Gathers small writes to a file in a memory buffer and passes them on in larger pieces. Opening,
// creating or appending attaches one block, holding both the stream state and its buffer, to
// file->stream, and Detach frees it again. The pending bytes belong in the file at position -
// pending up to position, so code that moves, resizes or patches the file first settles what is
// still buffered. Most entry points look up the stream with Out and do nothing once the abort flag
// is set, while the closing calls still release the state.
constexpr std::uint32_t kTag = Atlas::MakeFourCC("BFIO");
// The buffer takes the last kStreamWindowSize bytes of the block and the state sits at its start;
// the assertion keeps a growing state from running into the buffer.
constexpr std::size_t kBufferOffset = kOutStreamBlockSize - kStreamWindowSize;
static_assert(sizeof(BufferedOutFile) <= kBufferOffset);

// The record's output stream; writes to a record without one do nothing.
BufferedOutFile* Out(UFFileRec* file) {
  BufferedStream* s = file ? file->stream : nullptr;
  return s && s->kind == kBufferedOutput ? static_cast<BufferedOutFile*>(s) : nullptr;
}

void WritePending(UFFileRec* file, BufferedOutFile* s) {
  // pending drops to 0 even when UFWrite fails, so the same bytes are not offered twice. position
  // stays put, because it already counts them.
  if (s->pending == 0) return;
  UFWrite(file, s->buffer, s->pending);
  s->pending = 0;
}

// Fixed-width and small writes: through the buffer, emptying it first when full.
void PutSmall(UFFileRec* file, const void* bytes, std::uint32_t n) {
  BufferedOutFile* s = Out(file);
  if (!s || UEAborted()) return;
  // The bytes are copied in one piece and not split, so n must not exceed kStreamWindowSize. An
  // exact fit is allowed and leaves the buffer full until the next write empties it.
  if (n > kStreamWindowSize - s->pending && s->pending > 0) {
    WritePending(file, s);
    if (UEAborted()) return;
  }
  std::memcpy(s->buffer + s->pending, bytes, n);
  s->pending += n;
  s->position += n;
}

// The low width bytes of value in the given byte order.
void Encode(unsigned char* b, std::uint64_t value, std::uint32_t width, bool bigEndian) {
  // For 0x1234 and width 2, big-endian shifts by 8 and then 0 and gives 12 34; little-endian
  // shifts by 0 and then 8 and gives 34 12. Width may be at most 8, the size of the callers'
  // arrays.
  for (std::uint32_t i = 0; i < width; ++i)
    b[i] = static_cast<unsigned char>(value >> (8 * (bigEndian ? width - 1 - i : i)));
}

void PutBE(UFFileRec* file, std::uint64_t value, std::uint32_t width) {
  unsigned char b[8];
  Encode(b, value, width, true);
  PutSmall(file, b, width);
}

void PutLE(UFFileRec* file, std::uint64_t value, std::uint32_t width) {
  unsigned char b[8];
  Encode(b, value, width, false);
  PutSmall(file, b, width);
}

// An exponent field of all ones marks an infinity or a NaN, and these are stored as 0. Other
// values, negative zero included, keep their exact bits.
std::uint32_t FloatBitsOrZero(float v) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  return (bits & 0x7F800000u) == 0x7F800000u ? 0 : bits;
}
std::uint64_t DoubleBitsOrZero(double v) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull ? 0 : bits;
}

// Writes w bytes at an absolute offset without moving the stream.
void Patch(UFFileRec* file, const unsigned char* bytes, std::uint32_t w, std::int64_t a) {
  // Take position 100 with 20 bytes pending, so the buffer starts at file offset 80. Four bytes at
  // 90 are changed in the buffer at index 10; at 10 they go directly to the file; at 78 or 98 they
  // cross an end of the buffered range, so the buffer is written out first.
  BufferedOutFile* s = Out(file);
  if (!s || UEAborted()) return;
  std::int64_t bufferStart = s->position - s->pending;
  auto direct = [&](std::int64_t returnTo) {
    UFSetPos(file, a);
    UFWrite(file, bytes, w);
    UFSetPos(file, returnTo);
  };
  if (a + w > s->position) {
    WritePending(file, s);
    direct(s->position);
  } else if (a >= bufferStart) {
    std::memcpy(s->buffer + (a - bufferStart), bytes, w);
  } else if (a + w > bufferStart) {
    // Part of the patch lies in the file and part in the buffer. Without this write the old
    // buffered bytes would later land on top of the patched ones.
    WritePending(file, s);
    direct(s->position);
  } else {
    // The pending bytes are still unwritten, so the file must return to where they belong, not to
    // the stream position.
    direct(bufferStart);
  }
}

bool AttachOutput(UFFileRec* file, char* replacement) {
  auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(kOutStreamBlockSize));
  if (!block) {
    // On failure the file is not left open without a stream: a new replacement is discarded, an
    // ordinary file is closed.
    UEMemoryError(kTag, 2, kOutStreamBlockSize, file);
    if (replacement) {
      UFFinishReplacement(file, replacement, false);
    } else {
      UFClose(file);
    }
    return false;
  }
  // No constructor runs on the block, so a field added to the state needs its starting value here.
  // The literals array can stay unset because literalCount is 0.
  auto* s = reinterpret_cast<BufferedOutFile*>(block);
  s->kind = kBufferedOutput;
  s->buffer = block + kBufferOffset;
  s->pending = 0;
  s->position = 0;
  s->replacement = replacement;
  s->appendStart = -1;
  s->literalCount = 0;
  s->runValue = 0;
  s->runLength = 0;
  file->stream = s;
  return true;
}

// The append of the stream, if any, is over.
void EndAppend(UFFileRec* file, BufferedOutFile* s) {
  if (s->appendStart < 0) return;
  // A negative appendStart means no append is under way, which makes a second call harmless.
  UFNoteAppending(file->path, s->appendStart, false);
  s->appendStart = -1;
}

// Frees the state and closes the file; a created file replaces the one at its
// path only when kept.
void Detach(UFFileRec* file, bool keep) {
  // The pointer is stored inside the block, so it has to be read before the block is released.
  char* replacement = static_cast<BufferedOutFile*>(file->stream)->replacement;
  ReleaseMemoryBlock(file->stream);
  file->stream = nullptr;
  if (replacement) {
    UFFinishReplacement(file, replacement, keep);
  } else {
    UFClose(file);
  }
}

}  // namespace

bool OpenOutFile(UFFileRec* file) {
  if (UEAborted() || !file) return false;
  // A file that already has a stream is not reopened; the call succeeds only if that stream is an
  // output stream.
  if (file->stream) return file->stream->kind == kBufferedOutput;
  UFOpenW(file);
  return file->isOpen && AttachOutput(file, nullptr);
}

bool CreateOutFile(UFFileRec* file, std::uint32_t, std::uint32_t) {
  if (UEAborted() || !file) return false;
  if (file->stream) return file->stream->kind == kBufferedOutput;
  char* replacement = UFCreateReplacement(file);
  return replacement && AttachOutput(file, replacement);
}

bool OpenJobOutFile(UFFileRec* file, std::uint32_t creator, std::uint32_t type) {
  if (UEAborted() || !file) return false;
  // Only a file without a stream for which UFJobWrote holds is continued at its end; otherwise
  // CreateOutFile starts a replacement or judges the stream already there.
  if (file->stream || !UFJobWrote(file)) return CreateOutFile(file, creator, type);
  if (!OpenOutFile(file)) return false;
  SetOutFilePos(file, UFGetSize(file));
  return !UEAborted();
}

bool AppendOutFile(UFFileRec* file, std::int64_t end) {
  if (UEAborted() || !file || file->stream) return false;
  UFOpenW(file);
  if (!file->isOpen || !AttachOutput(file, nullptr)) return false;
  auto* s = static_cast<BufferedOutFile*>(file->stream);
  // The starting length is kept so that CutBackOutFile can shorten the file to it again. Bytes
  // beyond end are dropped by the resize below.
  s->appendStart = end;
  UFNoteAppending(file->path, end, true);
  UFSetSize(file, end);
  s->position = end;
  return !UEAborted();
}

void CutBackOutFile(UFFileRec* file) {
  BufferedOutFile* s = Out(file);
  if (!s) return;
  // The buffered bytes are given up, not written, since the file is about to lose everything after
  // appendStart.
  s->pending = 0;
  if (s->appendStart >= 0) UFSetSize(file, s->appendStart);
  EndAppend(file, s);
  Detach(file, false);  // a created file is discarded, an appended one closed
  UFClose(file);
}

void CloseOutFile(UFFileRec* file) {
  if (!file) return;
  if (file->stream && file->stream->kind == kBufferedOutput) {
    auto* s = static_cast<BufferedOutFile*>(file->stream);
    if (!UEAborted()) WritePending(file, s);
    // The flush comes before the abort test, so an error raised by either the last write or the
    // flush still cuts an append back.
    UFFlush(file);
    // A failed close of an append leaves the file as it was before it.
    if (UEAborted() && s->appendStart >= 0) {
      CutBackOutFile(file);
      return;
    }
    EndAppend(file, s);
    Detach(file, true);
  }
  UFClose(file);
}

void DeleteOutFile(UFFileRec* file) {
  if (!file) return;
  if (file->stream && file->stream->kind == kBufferedOutput) {
    EndAppend(file, static_cast<BufferedOutFile*>(file->stream));
    // This must be worked out before Detach, which frees the state that holds replacement.
    bool created = static_cast<BufferedOutFile*>(file->stream)->replacement != nullptr;
    if (!created && !UEAborted()) WritePending(file, static_cast<BufferedOutFile*>(file->stream));
    Detach(file, false);
    if (created) return;  // the discarded sibling was the file; what lies at the path stays
  }
  UFClose(file);
  UFDelete(file);
}

std::int64_t GetOutFilePos(UFFileRec* file) {
  BufferedOutFile* s = Out(file);
  return s && !UEAborted() ? s->position : 0;
}

void SetOutFilePos(UFFileRec* file, std::int64_t offset) {
  BufferedOutFile* s = Out(file);
  if (!s || UEAborted()) return;
  // Pending bytes belong to the old position and must reach the file before it moves.
  WritePending(file, s);
  UFSetPos(file, offset);
  s->position = offset;
}

void SetOutFileSize(UFFileRec* file, std::int64_t size) {
  BufferedOutFile* s = Out(file);
  if (!s || UEAborted()) return;
  WritePending(file, s);
  // Shrinking below the stream position pulls it back to the new end: position 100 and size 60
  // give 60. Growing the file leaves the position alone.
  if (size < s->position) s->position = size;
  UFSetSize(file, size);
  // The file position follows the stream position again.
  UFSetPos(file, s->position);
}

std::int64_t GetOutFileSize(UFFileRec* file) {
  BufferedOutFile* s = Out(file);
  if (!s || UEAborted()) return 0;
  std::int64_t size = UFGetSize(file);
  // Buffered bytes may reach past the file's present end. With 1000 bytes in the file, position
  // 1010 and 30 pending, the size is 1010.
  return size > s->position ? size : s->position;
}

void FlushOutFile(UFFileRec* file) {
  BufferedOutFile* s = Out(file);
  // This empties the buffer into the file but does not call UFFlush. The run-length encoders use
  // it to make room.
  if (s && !UEAborted()) WritePending(file, s);
}

void WriteBlock(UFFileRec* file, const void* buffer, std::uint64_t count) {
  BufferedOutFile* s = Out(file);
  if (!s || UEAborted() || count == 0) return;
  // A block that would exactly fill the buffer takes the other branch. There, blocks of
  // kStreamWindowSize or more go straight to the file without being copied.
  if (s->pending + count < kStreamWindowSize) {
    std::memcpy(s->buffer + s->pending, buffer, count);
    s->pending += static_cast<std::uint32_t>(count);
  } else {
    WritePending(file, s);
    if (!UEAborted()) {
      if (count < kStreamWindowSize) {
        std::memcpy(s->buffer, buffer, count);
        s->pending = static_cast<std::uint32_t>(count);
      } else {
        UFWrite(file, buffer, count);
      }
    }
  }
  s->position += static_cast<std::int64_t>(count);
}

void WriteBlank(UFFileRec* file, std::uint64_t count) {
  BufferedOutFile* s = Out(file);
  if (!s || UEAborted()) return;
  if (count < kStreamWindowSize) {
    while (count > 0 && !UEAborted()) {
      // A full buffer must be emptied before room is computed; with room 0 the loop would make no
      // progress.
      if (s->pending == kStreamWindowSize) WritePending(file, s);
      std::uint32_t room = kStreamWindowSize - s->pending;
      std::uint32_t k = count < room ? static_cast<std::uint32_t>(count) : room;
      std::memset(s->buffer + s->pending, 0, k);
      s->pending += k;
      s->position += k;
      count -= k;
    }
    return;
  }
  // The buffer serves as the source of zeros below, so its pending bytes have to be written before
  // it is cleared.
  WritePending(file, s);
  s->position += static_cast<std::int64_t>(count);
  std::memset(s->buffer, 0, kStreamWindowSize);
  while (count > 0 && !UEAborted()) {
    std::uint64_t piece = count < kStreamWindowSize ? count : kStreamWindowSize;
    UFWrite(file, s->buffer, piece);
    count -= piece;
  }
}

void WriteSmallBlockForward(UFFileRec* file, const void* buffer, std::uint32_t count) {
  PutSmall(file, buffer, count);
}

void WriteSmallBlockBackward(UFFileRec* file, const void* buffer, std::uint32_t count) {
  unsigned char reversed[256];
  const auto* src = static_cast<const unsigned char*>(buffer);
  // Up to 256 bytes are reversed locally and added as one piece; longer blocks go out byte by byte
  // from the last to the first.
  if (count <= sizeof reversed) {
    for (std::uint32_t i = 0; i < count; ++i) reversed[i] = src[count - 1 - i];
    PutSmall(file, reversed, count);
    return;
  }
  for (std::uint32_t i = count; i > 0; --i) PutSmall(file, src + i - 1, 1);
}

void WriteByte(UFFileRec* file, std::uint32_t value) { PutBE(file, value, 1); }
// Only the low two bytes are stored, so -2 becomes FF FE and higher bits are dropped.
void WriteInt(UFFileRec* file, std::int32_t value) { PutBE(file, static_cast<std::uint32_t>(value), 2); }
void WriteMedium(UFFileRec* file, std::uint32_t value) { PutBE(file, value, 3); }
void WriteLong(UFFileRec* file, std::int32_t value) { PutBE(file, static_cast<std::uint32_t>(value), 4); }
void WriteUnsignedLong(UFFileRec* file, std::uint32_t value) { PutBE(file, value, 4); }
void WriteLong2(UFFileRec* file, std::int32_t value) { PutLE(file, static_cast<std::uint32_t>(value), 4); }
void WriteLongLong2(UFFileRec* file, std::int64_t value) { PutLE(file, static_cast<std::uint64_t>(value), 8); }
void WriteReal(UFFileRec* file, float value) { PutBE(file, FloatBitsOrZero(value), 4); }
void WriteReal2(UFFileRec* file, float value) { PutLE(file, FloatBitsOrZero(value), 4); }
void WriteDouble(UFFileRec* file, double value) { PutBE(file, DoubleBitsOrZero(value), 8); }
void WriteDouble2(UFFileRec* file, double value) { PutLE(file, DoubleBitsOrZero(value), 8); }

// text starts with its length byte. For 3 a b c, WriteString stores the three characters and
// WriteText all four bytes.
void WriteString(UFFileRec* file, const unsigned char* text) { PutSmall(file, text + 1, text[0]); }
void WriteText(UFFileRec* file, const unsigned char* text) { PutSmall(file, text, text[0] + 1u); }

namespace {

// Encodes as the writers do but overwrites at offset through Patch, so the stream position does
// not change and a field can be filled in after the data behind it.
void Insert(UFFileRec* file, std::uint64_t value, std::uint32_t width, bool bigEndian, std::int64_t offset) {
  unsigned char b[8];
  Encode(b, value, width, bigEndian);
  Patch(file, b, width, offset);
}

}  // namespace

void InsertByte(UFFileRec* file, std::uint32_t value, std::int64_t offset) {
  Insert(file, value & 0xFF, 1, true, offset);
}
void InsertInt(UFFileRec* file, std::int32_t value, std::int64_t offset) {
  Insert(file, static_cast<std::uint32_t>(value), 2, true, offset);
}
void InsertLong(UFFileRec* file, std::int32_t value, std::int64_t offset) {
  Insert(file, static_cast<std::uint32_t>(value), 4, true, offset);
}
void InsertLong2(UFFileRec* file, std::int32_t value, std::int64_t offset) {
  Insert(file, static_cast<std::uint32_t>(value), 4, false, offset);
}
void InsertLongLong2(UFFileRec* file, std::int64_t value, std::int64_t offset) {
  Insert(file, static_cast<std::uint64_t>(value), 8, false, offset);
}
void InsertReal(UFFileRec* file, float value, std::int64_t offset) {
  Insert(file, std::bit_cast<std::uint32_t>(value), 4, true, offset);
}
