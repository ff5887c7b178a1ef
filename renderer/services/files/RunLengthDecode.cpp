// The run-length readers.  The packet state is the stream's packetCount and
// heldValue: 0 wants a header; 1 to 128 are copies of the held value left in
// a repeat packet; 129 to 256 are 128 plus the values left in a literal
// packet (kRawPixelData is a literal packet that never ends).  The PackBits
// reader counts literal bytes left as positive, copies left as negative.
#include <cstring>

#include "base/byte_order.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"

namespace {

// Expands run-length data one value at a time from a buffered input stream. A unit type says how
// one value is read, and the templates ReadValue and SkipValues add the packet handling for it.
// The packet state stays in the stream between calls, so a packet may span many reads and skips,
// and a caller must keep to one unit and convention until the packet ends. PackBits has its own
// reader with a different meaning for packetCount.
BufferedInFile* In(UFFileRec* file) {
  BufferedStream* s = file ? file->stream : nullptr;
  return s && s->kind == kBufferedInput ? static_cast<BufferedInFile*>(s) : nullptr;
}

// The next n bytes of the window, or null when they are not all there (the
// caller then goes through the stream's readers, which refill and report).
const unsigned char* Direct(BufferedInFile* s, std::uint32_t n) {
  // A partly available unit consumes nothing here, so the fallback reader starts at its first
  // byte. windowPos and position must advance together.
  if (s->windowLen - s->windowPos < n) return nullptr;
  const unsigned char* p = s->window + s->windowPos;
  s->windowPos += n;
  s->position += n;
  return p;
}

std::uint32_t Word(const unsigned char b[4]) {
  std::uint32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

// Units as they come back: their value and what reads as zero.
struct Unit8 {
  static constexpr std::uint32_t kSize = 1;
  static constexpr std::uint32_t kZero = 0;
  static std::uint32_t Read(UFFileRec* file, BufferedInFile* s) {
    const unsigned char* p = Direct(s, 1);
    return p ? p[0] : ReadByte(file);
  }
};
struct Unit16 {
  static constexpr std::uint32_t kSize = 2;
  static constexpr std::uint32_t kZero = 0;
  static std::uint32_t Read(UFFileRec* file, BufferedInFile* s) {
    if (const unsigned char* p = Direct(s, 2)) return Atlas::LoadBE16(p);
    // Starts at 0 so that a read that stores nothing yields a zero value.
    std::uint16_t v = 0;
    ReadSmallBlockBackward(file, &v, 2);
    return v;
  }
};
struct Unit32 {
  static constexpr std::uint32_t kSize = 4;
  static constexpr std::uint32_t kZero = 0;
  static std::uint32_t Read(UFFileRec* file, BufferedInFile* s) {
    if (const unsigned char* p = Direct(s, 4)) return Atlas::LoadBE32(p);
    std::uint32_t v = 0;
    ReadSmallBlockBackward(file, &v, 4);
    return v;
  }
};
struct UnitRev16 {
  static constexpr std::uint32_t kSize = 2;
  static constexpr std::uint32_t kZero = 0;
  static std::uint32_t Read(UFFileRec* file, BufferedInFile* s) {
    if (const unsigned char* p = Direct(s, 2)) return Atlas::LoadLE16(p);
    unsigned char b[2];
    ReadSmallBlockForward(file, b, 2);
    return Atlas::LoadLE16(b);
  }
};
// Three bytes after an alpha of 255, in the file's order.
struct UnitRGB {
  static constexpr std::uint32_t kSize = 3;
  static constexpr unsigned char kZeroBytes[4] = {255, 0, 0, 0};
  // Built from bytes instead of written as a number, so alpha comes first in memory whatever the
  // machine's byte order.
  static inline const std::uint32_t kZero = Word(kZeroBytes);
  static std::uint32_t Read(UFFileRec* file, BufferedInFile* s) {
    unsigned char b[4] = {255, 0, 0, 0};
    if (const unsigned char* p = Direct(s, 3)) {
      std::memcpy(b + 1, p, 3);
    } else {
      ReadSmallBlockForward(file, b + 1, 3);
    }
    return Word(b);
  }
};
struct UnitARGB {
  static constexpr std::uint32_t kSize = 4;
  static constexpr std::uint32_t kZero = 0;
  static std::uint32_t Read(UFFileRec* file, BufferedInFile* s) {
    unsigned char b[4];
    if (const unsigned char* p = Direct(s, 4)) {
      std::memcpy(b, p, 4);
    } else {
      ReadSmallBlockForward(file, b, 4);
    }
    return Word(b);
  }
};

std::uint32_t Header(UFFileRec* file, BufferedInFile* s) { return Unit8::Read(file, s); }

// One value; `Tga` selects the TGA header convention.
template <class U, bool Tga>
std::uint32_t ReadValue(UFFileRec* file) {
  BufferedInFile* s = In(file);
  if (!s || UEAborted()) return U::kZero;
  if (s->packetCount < 1) {
    const std::uint32_t h = Header(file, s);
    const bool repeat = Tga ? h >= 128 : h < 128;
    // In the own convention h = 5 gives 6, six copies, and h = 130 gives 131, which is 128 plus
    // three literal values. In TGA h = 130 gives 3, three copies, and h = 5 gives 134, six literal
    // values.
    s->packetCount = static_cast<std::int32_t>(Tga ? (repeat ? h - 127 : h + 129) : h + 1);
    if (repeat) s->heldValue = U::Read(file, s);
    // If the header or the held value could not be read, the count is cleared so that no later
    // call continues a half-read packet.
    if (UEAborted()) {
      s->packetCount = 0;
      return U::kZero;
    }
  }
  if (s->packetCount <= 128) {
    --s->packetCount;
    return s->heldValue;
  }
  const std::uint32_t v = U::Read(file, s);
  // A literal packet is used up when the count falls to 128. Left at 128, it would be taken for a
  // repeat packet with 128 copies to go.
  if (--s->packetCount == 128) s->packetCount = 0;
  return v;
}

template <class U>
void SkipValues(UFFileRec* file, std::uint32_t n) {
  BufferedInFile* s = In(file);
  if (!s) return;
  // Skipping 10 values over headers 130 and 9 passes three literals, then takes 7 of the ten
  // copies and leaves packetCount at 3 for the next read.
  while (n > 0 && !UEAborted()) {
    if (s->packetCount < 1) {
      const std::uint32_t h = Header(file, s);
      s->packetCount = static_cast<std::int32_t>(h + 1);
      // The value is read even though it is being skipped: the bytes must be passed, and a skip
      // ending inside the packet leaves copies for ReadValue to return.
      if (h < 128) s->heldValue = U::Read(file, s);
      if (UEAborted()) {
        s->packetCount = 0;
        return;
      }
    }
    if (s->packetCount > 128) {
      const std::uint32_t left = static_cast<std::uint32_t>(s->packetCount) - 128;
      const std::uint32_t k = n < left ? n : left;
      // Literals take up room in the file, so k values mean k * kSize bytes, for instance 9 bytes
      // for three RGB values. Copies in a repeat packet only lower the count.
      SkipBytes(file, std::int64_t(k) * U::kSize);
      n -= k;
      s->packetCount = k < left ? s->packetCount - static_cast<std::int32_t>(k) : 0;
    } else {
      const std::uint32_t left = static_cast<std::uint32_t>(s->packetCount);
      const std::uint32_t k = n < left ? n : left;
      n -= k;
      s->packetCount -= static_cast<std::int32_t>(k);
    }
  }
}

}  // namespace

std::uint32_t RLRead8Bit(UFFileRec* file) { return ReadValue<Unit8, false>(file); }
std::uint32_t RLRead16Bit(UFFileRec* file) { return ReadValue<Unit16, false>(file); }
std::uint32_t RLRead32Bit(UFFileRec* file) { return ReadValue<Unit32, false>(file); }
std::uint32_t RLReadRGB(UFFileRec* file) { return ReadValue<UnitRGB, false>(file); }
std::uint32_t RLReadARGB(UFFileRec* file) { return ReadValue<UnitARGB, false>(file); }

// The skips follow the own convention and share the packet state with the readers above, so both
// can be mixed freely for the same unit.
void RLSkip8Bit(UFFileRec* file, std::uint32_t n) { SkipValues<Unit8>(file, n); }
void RLSkip16Bit(UFFileRec* file, std::uint32_t n) { SkipValues<Unit16>(file, n); }
void RLSkipRGB(UFFileRec* file, std::uint32_t n) { SkipValues<UnitRGB>(file, n); }
void RLSkipARGB(UFFileRec* file, std::uint32_t n) { SkipValues<UnitARGB>(file, n); }

std::uint32_t RLRead8Bit2(UFFileRec* file) { return ReadValue<Unit8, true>(file); }
std::uint32_t RLReadRev16Bit2(UFFileRec* file) { return ReadValue<UnitRev16, true>(file); }
std::uint32_t RLReadRGB2(UFFileRec* file) { return ReadValue<UnitRGB, true>(file); }
std::uint32_t RLReadARGB2(UFFileRec* file) { return ReadValue<UnitARGB, true>(file); }

std::uint32_t RLReadPackByteIFF(UFFileRec* file) {
  BufferedInFile* s = In(file);
  if (!s || UEAborted()) return 0;
  // Header 128 sets no count, so the loop simply goes on to the next header.
  while (s->packetCount == 0) {
    const std::uint32_t h = Header(file, s);
    if (UEAborted()) return 0;
    if (h < 128) {
      s->packetCount = static_cast<std::int32_t>(h + 1);
    } else if (h > 128) {
      s->heldValue = Header(file, s);
      if (UEAborted()) return 0;
      // Header 254 gives -3, three copies. The count is set only after the held byte has arrived,
      // so an abort in between leaves the state wanting a header.
      s->packetCount = static_cast<std::int32_t>(h) - 257;
    }
  }
  if (s->packetCount > 0) {
    --s->packetCount;
    // Header reads a single byte, which here is a literal value and not a packet header.
    return Header(file, s);
  }
  // Copies count upwards to 0. ReadValue would take such a negative count for the end of a packet,
  // so the two readers must not share an unfinished one.
  ++s->packetCount;
  return s->heldValue;
}
