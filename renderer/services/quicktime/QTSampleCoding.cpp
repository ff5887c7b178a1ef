// Animation codec lines: a skip byte, codes and an end code per line.  A code
// n of 1 to 127 is followed by n literal units; a code of -2 to -128 by one
// unit standing for that many copies.  At depth 1 every code carries its own
// skip byte (0x80 before the line's first code, 0x00 after) and the line has
// no end code.
#include "renderer/services/quicktime/QTSampleCoding.h"

#include "renderer/services/files/BufferedFile.h"

namespace {

// The largest count a literal code can carry, since codes from 0x80 up are read as negative.
constexpr std::uint32_t kMaxLiterals = 127;

// The state of one open line. `pending` and `count` hold the run that may still grow; `literals`
// holds single units that came before it and are not yet written. Between calls literalCount stays
// below kMaxLiterals, because AddLiteral flushes a full array.
struct Family {
  Family(std::uint32_t bytes, bool oneBit) : unitBytes(bytes), mono(oneBit) {}
  std::uint32_t unitBytes;
  bool mono;
  std::uint32_t pending = 0;  // P
  std::uint32_t count = 0;    // C; 0: no line started
  std::uint32_t literals[kMaxLiterals] = {};
  std::uint32_t literalCount = 0;
  std::uint8_t skip = 0x80;   // depth 1: the skip byte before the next code
};

// Depth 8 also writes through this one, four indices to a unit, so a line of either depth must be
// ended before the other starts.
Family gFamily32(4, false);
Family gFamily24(3, false);
Family gFamily16(2, false);
Family gFamily1(2, true);

// Depth 8: the group of four indices being collected.
std::uint32_t gGroup = 0;
// Stays between 0 and 3 between calls; a fourth index sends the group off at once.
std::uint32_t gGroupIndices = 0;
// Depth 1: a byte waiting for its partner.
bool gByteWaiting = false;
std::uint32_t gWaitingByte = 0;

// Writes the low `bytes` bytes of the unit, highest first, by falling through the cases: 0x112233
// with 3 gives 11 22 33. Returns the position after them.
inline unsigned char* PutUnit(unsigned char* out, std::uint32_t unit, std::uint32_t bytes) {
  switch (bytes) {
    case 4: *out++ = static_cast<unsigned char>(unit >> 24); [[fallthrough]];
    case 3: *out++ = static_cast<unsigned char>(unit >> 16); [[fallthrough]];
    case 2: *out++ = static_cast<unsigned char>(unit >> 8); [[fallthrough]];
    default: *out++ = static_cast<unsigned char>(unit);
  }
  return out;
}

// `copies` must be 2 to 128, which become the codes 0xFE down to 0x80. A single copy would come
// out as 0xFF, the end code, so callers send a lone unit as a literal.
void Repeat(UFFileRec* s, Family& f, std::int32_t copies, std::uint32_t unit) {
  unsigned char bytes[6];
  std::uint32_t n = 0;
  if (f.mono) {
    bytes[n++] = f.skip;
    f.skip = 0x00;
  }
  bytes[n++] = static_cast<unsigned char>(-copies);
  n = static_cast<std::uint32_t>(PutUnit(bytes + n, unit, f.unitBytes) - bytes);
  WriteBlock(s, bytes, n);
}

void FlushLiterals(UFFileRec* s, Family& f) {
  if (f.literalCount == 0) return;
  unsigned char bytes[2 + kMaxLiterals * 4];
  unsigned char* out = bytes;
  if (f.mono) {
    *out++ = f.skip;
    f.skip = 0x00;
  }
  *out++ = static_cast<unsigned char>(f.literalCount);
  for (std::uint32_t i = 0; i < f.literalCount; ++i) out = PutUnit(out, f.literals[i], f.unitBytes);
  WriteBlock(s, bytes, static_cast<std::uint64_t>(out - bytes));
  f.literalCount = 0;
}

void AddLiteral(UFFileRec* s, Family& f, std::uint32_t unit) {
  f.literals[f.literalCount++] = unit;
  if (f.literalCount == kMaxLiterals) FlushLiterals(s, f);
}

// The pending run, once it is known to end.
void EmitPending(UFFileRec* s, Family& f) {
  // The literals came before the run in the line, so they must be written before it.
  FlushLiterals(s, f);
  // Leaves 1 to 128 copies for the caller to write: 300 goes out as 128 and 128 with 44 left, and
  // 129 leaves a single unit, which has to become a literal.
  while (f.count > 128) {
    Repeat(s, f, 128, f.pending);
    f.count -= 128;
  }
}

// Works one run behind its input, since a run can be coded only when a different value or the
// line's end closes it. At depth 16, the units A A A B C C followed by EndLine give 01, FD A, 01
// B, FE C, FF.
void AddUnits(UFFileRec* s, Family& f, std::uint32_t v, std::uint32_t k) {
  if (f.count == 0) {
    if (f.mono) {
      f.skip = 0x80;
    } else {
      const unsigned char skip = 0x01;
      WriteBlock(s, &skip, 1);
    }
    f.literalCount = 0;
    f.pending = v;
    f.count = k;
    return;
  }
  if (v == f.pending) {
    f.count += k;
    return;
  }
  if (f.count == 1) {
    AddLiteral(s, f, f.pending);
  } else {
    EmitPending(s, f);
    if (f.count == 1) {
      // A lone remainder joins the literal array, so single units that follow can share its code.
      AddLiteral(s, f, f.pending);
    } else {
      Repeat(s, f, static_cast<std::int32_t>(f.count), f.pending);
    }
  }
  f.pending = v;
  f.count = k;
}

void EndLine(UFFileRec* s, Family& f) {
  if (f.count >= 2) {
    EmitPending(s, f);
    if (f.count == 1) {
      // EmitPending has just emptied the array, so the first slot is free.
      f.literals[0] = f.pending;
      f.literalCount = 1;
      FlushLiterals(s, f);
    } else {
      Repeat(s, f, static_cast<std::int32_t>(f.count), f.pending);
    }
  } else if (f.count == 1) {
    f.literals[f.literalCount++] = f.pending;
    FlushLiterals(s, f);
  }
  // `count` still holds the last run here, and a non-zero value means the line's skip byte was
  // written. A line without pixels therefore gets no end code either.
  if (!f.mono && f.count != 0) {
    const unsigned char end = 0xFF;
    WriteBlock(s, &end, 1);
  }
  f.count = 0;
  f.literalCount = 0;
}

// Writes k copies in blocks of at most 64 units; 150 go out as 64, 64 and 22.
void RawUnits(UFFileRec* s, std::uint32_t v, std::uint32_t k, std::uint32_t bytes) {
  unsigned char block[4 * 64];
  unsigned char unit[4];
  PutUnit(unit, v, bytes);
  while (k > 0) {
    const std::uint32_t n = k < 64 ? k : 64;
    for (std::uint32_t i = 0; i < n; ++i)
      for (std::uint32_t b = 0; b < bytes; ++b) block[i * bytes + b] = unit[b];
    WriteBlock(s, block, std::uint64_t(n) * bytes);
    k -= n;
  }
}

// Raw units bypass the family's state entirely, so a count of 0 writes nothing for them.
void Pixels(UFFileRec* s, Family& f, std::uint32_t v, std::uint32_t k, bool raw) {
  if (raw) {
    if (k > 0) RawUnits(s, v, k, f.unitBytes);
    return;
  }
  if (k == 0) {
    EndLine(s, f);
  } else {
    AddUnits(s, f, v, k);
  }
}

}  // namespace

void WriteQTMoviePixel32(UFFileRec* s, std::uint32_t v, std::uint32_t k, bool raw) { Pixels(s, gFamily32, v, k, raw); }

void WriteQTMoviePixel24(UFFileRec* s, std::uint32_t v, std::uint32_t k, bool raw) {
  // Masked before the comparison with the pending unit, so values that differ only in the unused
  // top byte still form one run.
  Pixels(s, gFamily24, v & 0xFFFFFF, k, raw);
}

void WriteQTMoviePixel16(UFFileRec* s, std::uint32_t v, std::uint32_t k, bool raw) {
  Pixels(s, gFamily16, v & 0xFFFF, k, raw);
}

void WriteQTMoviePixel8(UFFileRec* s, std::uint32_t v, std::uint32_t k, bool raw) {
  const std::uint32_t index = v & 0xFF;
  if (k == 0) {
    if (gGroupIndices > 0) {
      // Moves a partial group to the high bytes and pads with zeros: indices 5 and 6 give
      // 0x05060000.
      const std::uint32_t unit = gGroup << (8 * (4 - gGroupIndices));
      gGroup = 0;
      gGroupIndices = 0;
      Pixels(s, gFamily32, unit, 1, raw);
    }
    if (!raw) EndLine(s, gFamily32);
    return;
  }
  // Fill the open group, then whole groups of the index at once, then start
  // the next group.
  while (k > 0 && gGroupIndices > 0) {
    gGroup = gGroup << 8 | index;
    --k;
    if (++gGroupIndices == 4) {
      Pixels(s, gFamily32, gGroup, 1, raw);
      gGroup = 0;
      gGroupIndices = 0;
    }
  }
  if (k >= 4) {
    // The group is empty whenever 4 or more are left here. The product repeats the index in all
    // four bytes: ten copies of 7 make two units of 0x07070707 and leave two for the next group.
    Pixels(s, gFamily32, index * 0x01010101u, k / 4, raw);
    k %= 4;
  }
  for (; k > 0; --k) {
    gGroup = gGroup << 8 | index;
    ++gGroupIndices;
  }
}

void WriteQTMoviePixel1(UFFileRec* s, std::uint32_t v, std::uint32_t k, bool raw) {
  const std::uint32_t byte = v & 0xFF;
  if (k == 0) {
    if (gByteWaiting) {
      gByteWaiting = false;
      Pixels(s, gFamily1, gWaitingByte << 8, 1, raw);
    }
    if (!raw) EndLine(s, gFamily1);
    return;
  }
  if (gByteWaiting) {
    gByteWaiting = false;
    Pixels(s, gFamily1, gWaitingByte << 8 | byte, 1, raw);
    --k;
  }
  if (k >= 2) {
    // Two equal bytes make one 16-pixel unit: five bytes of 0xAA with none waiting give two units
    // of 0xAAAA and leave one waiting.
    Pixels(s, gFamily1, byte << 8 | byte, k / 2, raw);
    k %= 2;
  }
  if (k == 1) {
    gByteWaiting = true;
    gWaitingByte = byte;
  }
}

// `pending` and `skip` need no reset, because AddUnits sets them again whenever a line starts from
// count 0.
void ResetQTMoviePixelCoders() {
  for (Family* f : {&gFamily32, &gFamily24, &gFamily16, &gFamily1}) {
    f->count = 0;
    f->literalCount = 0;
  }
  gGroup = gGroupIndices = 0;
  gByteWaiting = false;
}
