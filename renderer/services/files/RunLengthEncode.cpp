// The run-length encoders: one algorithm for every unit, in the own and the
// PackBits conventions.  Bytes go straight into the stream's buffer.
#include <cstring>

#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"

namespace {

BufferedOutFile* Out(UFFileRec* file) {
  BufferedStream* s = file ? file->stream : nullptr;
  return s && s->kind == kBufferedOutput ? static_cast<BufferedOutFile*>(s) : nullptr;
}

// Room for n more bytes in the buffer, writing it out when full; null while
// aborted (nothing is written then).
unsigned char* Reserve(UFFileRec* file, BufferedOutFile* s, std::uint32_t n) {
  if (UEAborted()) return nullptr;
  if (kStreamWindowSize - s->pending < n) {
    FlushOutFile(file);
    if (UEAborted()) return nullptr;
  }
  unsigned char* p = s->buffer + s->pending;
  s->pending += n;
  s->position += n;
  return p;
}

// How a unit is stored.
struct Unit8 {
  static constexpr std::uint32_t kSize = 1;
  static void Store(unsigned char* p, std::uint32_t v) { p[0] = static_cast<unsigned char>(v); }
};
struct Unit16 {
  static constexpr std::uint32_t kSize = 2;
  static void Store(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
  }
};
struct Unit32 {
  static constexpr std::uint32_t kSize = 4;
  static void Store(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
  }
};
// Pixel words hold their bytes in memory order alpha, red, green, blue.
struct UnitRGB {
  static constexpr std::uint32_t kSize = 3;
  static void Store(unsigned char* p, std::uint32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    std::memcpy(p, b + 1, 3);
  }
};
struct UnitARGB {
  static constexpr std::uint32_t kSize = 4;
  static void Store(unsigned char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
};

// Convention: own headers (runs h = copies - 1, literals h = 127 + values) or
// PackBits (runs h = 257 - copies, literals h = values - 1).  The 8-bit
// encoders keep a run of two in a literal packet that is already open.
template <class U, bool PackBits, bool JoinPairs>
class Encoder {
 public:
  Encoder(UFFileRec* file, BufferedOutFile* s) : file_(file), s_(s) {}

  void Encode(std::uint32_t v, std::uint32_t n) {
    if (n != 0 && v == s_->runValue) {
      s_->runLength += n;
      return;
    }
    Settle();
    if (n == 0) {
      if (s_->literalCount > 0) WriteLiterals();
      s_->runValue = 0;
      s_->runLength = 0;
      return;
    }
    s_->runValue = v;
    s_->runLength = n;
  }

 private:
  void Settle() {
    const std::uint32_t L = s_->runLength, V = s_->runValue;
    if (L == 0) return;
    const bool run = JoinPairs ? L >= 3 || (L == 2 && s_->literalCount == 0) : L >= 2;
    if (run) {
      WriteRun(V, L);
    } else {
      for (std::uint32_t i = 0; i < L; ++i) Join(V);
    }
  }

  void Join(std::uint32_t v) {
    s_->literals[s_->literalCount++] = v;
    if (s_->literalCount == kMaxPacketValues) WriteLiterals();
  }

  void WriteLiterals() {
    const std::uint32_t k = s_->literalCount;
    s_->literalCount = 0;
    unsigned char* p = Reserve(file_, s_, 1 + k * U::kSize);
    if (!p) return;
    *p++ = static_cast<unsigned char>(PackBits ? k - 1 : 127 + k);
    for (std::uint32_t i = 0; i < k; ++i, p += U::kSize) U::Store(p, s_->literals[i]);
  }

  void WriteRun(std::uint32_t v, std::uint32_t L) {
    if (s_->literalCount > 0) WriteLiterals();
    while (L > 0) {
      const std::uint32_t copies = L > kMaxPacketValues ? kMaxPacketValues : L;
      L -= copies;
      unsigned char* p = Reserve(file_, s_, 1 + U::kSize);
      if (!p) continue;  // the state still advances
      p[0] = static_cast<unsigned char>(PackBits ? 257 - copies : copies - 1);
      U::Store(p + 1, v);
    }
  }

  UFFileRec* file_;
  BufferedOutFile* s_;
};

template <class U, bool PackBits, bool JoinPairs>
void Encode(UFFileRec* file, std::uint32_t value, std::uint32_t count) {
  BufferedOutFile* s = Out(file);
  if (s) Encoder<U, PackBits, JoinPairs>(file, s).Encode(value, count);
}

}  // namespace

void RLEncode8Bit(UFFileRec* file, std::uint32_t v, std::uint32_t n) { Encode<Unit8, false, true>(file, v, n); }
void RLEncode16Bit(UFFileRec* file, std::uint32_t v, std::uint32_t n) {
  Encode<Unit16, false, false>(file, v, n);
}
void RLEncode32Bit(UFFileRec* file, std::uint32_t v, std::uint32_t n) { Encode<Unit32, false, false>(file, v, n); }
void RLEncodeRGB(UFFileRec* file, std::uint32_t v, std::uint32_t n) { Encode<UnitRGB, false, false>(file, v, n); }
void RLEncodeARGB(UFFileRec* file, std::uint32_t v, std::uint32_t n) { Encode<UnitARGB, false, false>(file, v, n); }
void RLPackByteEncode8Bit(UFFileRec* file, std::uint32_t v, std::uint32_t n) {
  Encode<Unit8, true, true>(file, v, n);
}
void RLPackByteEncode16Bit(UFFileRec* file, std::uint32_t v, std::uint32_t n) {
  Encode<Unit16, true, false>(file, v, n);
}
