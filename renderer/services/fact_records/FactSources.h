#pragma once
// The three byte sources of the FACT decoders and the step walker that runs
// one record layout over any of them.  Used by the decoder source files only.
#include <cstring>

#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/memory/ByteUtils.h"

// Each source also answers whether it holds n more bytes (Holds), so that a
// length taken from the data is checked before a block is allocated for it.
// When it does not, Holds reports the short read that reading the bytes
// would report (values: big-endian values rather than bytes as stored).

// A buffered input stream at its position.
struct FactStreamSource {
  static constexpr std::uint32_t kSmallBlock = 4096;
  UFFileRec* file;
  void Value(void* d, std::uint32_t n) { ReadSmallBlockBackward(file, d, n); }
  // Shader data and exclusion lists may exceed the read window.
  void Bytes(void* d, std::uint32_t n) {
    if (n <= kSmallBlock) {
      ReadSmallBlockForward(file, d, n);
    } else {
      ReadBlock(file, d, n);
    }
  }
  void Skip(std::int64_t n) { SkipBytes(file, n); }
  bool Holds(std::int64_t n, bool values) {
    const std::int64_t at = GetInFilePos(file);
    if (n <= GetInFileSize(file) - at) return true;
    const std::int32_t code = values ? 6 : n <= kSmallBlock ? 5 : 3;
    UEInternalError(Atlas::MakeFourCC("BFIO"), code, static_cast<std::int32_t>(at), file);
    return false;
  }
};

// A file record at its file position.
struct FactFileSource {
  UFFileRec* file;
  void Value(void* d, std::uint32_t n) { UFReadEndian(file, d, n); }
  void Bytes(void* d, std::uint32_t n) {
    std::uint64_t got = UFRead(file, d, n);
    if (got < n && !UEAborted())
      UESystemError(Atlas::MakeFourCC("ANIO"), 15, static_cast<std::int32_t>(got), file);
  }
  void Skip(std::int64_t n) { UFSetPos(file, UFGetPos(file) + n); }
  bool Holds(std::int64_t n, bool) {
    const std::int64_t left = UFGetSize(file) - UFGetPos(file);
    if (n <= left) return true;
    UESystemError(Atlas::MakeFourCC("ANIO"), 15, static_cast<std::int32_t>(left > 0 ? left : 0), file);
    return false;
  }
};

// Memory through a cursor.  Its callers have checked the length against the
// block the cursor lies in, so it holds whatever it is asked for.
struct FactMemorySource {
  const unsigned char** cursor;
  bool Holds(std::int64_t, bool) { return true; }
  void Value(void* d, std::uint32_t n) {
    std::memcpy(d, *cursor, n);
    ReverseField(d, static_cast<std::int32_t>(n));
    *cursor += n;
  }
  void Bytes(void* d, std::uint32_t n) {
    std::memcpy(d, *cursor, n);
    *cursor += n;
  }
  void Skip(std::int64_t n) { *cursor += n; }
};

constexpr std::uint32_t FactStoredWidth(FactEncoding e) {
  switch (e) {
    case kFactInt16: return 2;
    case kFactValue32: return 4;
    case kFactDouble: return 8;
    case kFactExtended: return 12;
    default: return 1;
  }
}

// Reads count values of one encoding into consecutive memory.
template <class Source>
void FactReadValues(Source& source, FactEncoding encoding, std::uint32_t count, void* destination) {
  auto* d = static_cast<unsigned char*>(destination);
  switch (encoding) {
    case kFactBytes:
      source.Bytes(d, count);
      return;
    case kFactExtended:
      for (std::uint32_t i = 0; i < count; ++i) {
        unsigned char stored[12];
        source.Bytes(stored, 12);
        double v = ConvertFloat12To8(stored);
        std::memcpy(d + 8 * i, &v, 8);
      }
      return;
    default: {
      std::uint32_t w = FactStoredWidth(encoding);
      for (std::uint32_t i = 0; i < count; ++i) source.Value(d + w * i, w);
    }
  }
}

// Runs the steps under the remaining-length rule; returns the steps read and
// leaves the rest of the length in *remaining (not yet skipped).
template <class Source>
std::size_t FactReadSteps(Source& source, const FactStep* steps, std::size_t stepCount, void* record,
                          std::int64_t* remaining) {
  std::size_t done = 0;
  for (; done < stepCount; ++done) {
    const FactStep& step = steps[done];
    std::int64_t size = std::int64_t(FactStoredWidth(step.encoding)) * step.count;
    if (*remaining < size) break;
    FactReadValues(source, step.encoding, step.count, static_cast<unsigned char*>(record) + step.memoryOffset);
    *remaining -= size;
  }
  return done;
}
