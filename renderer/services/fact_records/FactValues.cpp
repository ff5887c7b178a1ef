// FACT record defaults, the extended real and the fixed-layout value readers.
#include <cstring>
#include <ctime>

#include "base/byte_order.h"
#include "base/extended_real.h"
#include "renderer/services/fact_records/FactSources.h"

namespace {

// Fills new FACT records with their starting values and converts fixed-layout values between
// stored big-endian form and memory. Each Init function clears its whole record first and then
// sets the fields that do not start at zero, so that order matters. The readers wrap a stream, a
// file record or a memory cursor in a source and let it advance, so consecutive calls walk the
// stored data without offsets. None of them returns a status.
void IdentityX(XMatrix4* m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m->m[i][j] = i == j ? 1.0 : 0.0;
}

ARGB Colour(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return ARGB{a, r, g, b}; }

void Set3(double* t, double v) { t[0] = t[1] = t[2] = v; }

}  // namespace

void InitGINF(GINFRecord* r) {
  *r = GINFRecord{};
  r->infoFlags = 0x40000000u;
  // The current time cut to its low 32 bits, so records initialised in different seconds are not
  // byte-for-byte equal.
  r->timeStamp = static_cast<std::uint32_t>(std::time(nullptr));
  IdentityX(&r->matrix1);
  IdentityX(&r->matrix2);
  IdentityX(&r->matrix3);
  IdentityX(&r->matrix4);
}

void InitGBLR(GBLRRecord* r) {
  *r = GBLRRecord{};
  IdentityX(&r->matrix);
}

void InitGOUT(GOUTRecord* r) {
  *r = GOUTRecord{};
  r->colour4 = r->colour12 = r->colour20 = Colour(255, 0, 0, 0);
  r->real8 = r->real16 = r->real24 = 1.0f;
}

void InitGATR(GATRRecord* r) {
  *r = GATRRecord{};  // every 32-bit value and the flags at 78 are 0
  const ARGB white = Colour(255, 255, 255, 255), black = Colour(255, 0, 0, 0), clear = Colour(0, 0, 0, 0);
  r->flags0 = 0x2200;
  r->colour2 = r->colour6 = r->colour10 = white;
  r->real14 = 200.0f;
  r->colour18 = black;
  r->real22 = 1.0f;
  r->colour26 = black;
  r->colour30 = clear;
  r->colour42 = black;
  r->colour46 = white;
  r->real50 = r->real54 = r->real58 = r->real62 = r->real66 = r->real70 = r->real74 = 1.0f;
  r->colour80 = black;
  r->real84 = 1.0f;
  r->colour88 = clear;
  r->real116 = 1.0f;
  r->int132 = 8;
  r->real136 = 5.0f;
  r->int144 = 8;
  r->real148 = 5.0f;
  r->real156 = r->real160 = r->real164 = 1.0f;
  r->colour172 = white;
  r->real176 = r->real180 = r->real184 = 1.0f;
  r->real192 = 10.0f;
  r->colour196 = Colour(255, 128, 128, 128);
  r->real200 = 1.0f;
  r->real204 = 100.0f;
  r->real208 = 10.0f;
  r->real216 = 1.0f;
  r->real220 = 15.0f;
  r->real224 = 0.5f;
  r->real228 = r->real232 = r->real236 = r->real240 = r->real244 = 1.0f;
  r->real252 = 1.0f;
  r->real256 = 0.2f;
}

void InitTMAP(TMAPRecord* r) {
  *r = TMAPRecord{};
  IdentityX(&r->matrix1);
  Set3(r->triple338, 1.0);
  r->real410 = 1.0;
  IdentityX(&r->matrix2);
  r->int614 = 1;
  r->real622 = 1.0f;
  // Ten triples after offset 628, alternately zeros and ones.
  double* triples[10] = {r->triple628, r->triple664, r->triple700, r->triple736, r->triple772,
                         r->triple808, r->triple844, r->triple880, r->triple916, r->triple952};
  // Even indexes give zeros and odd ones give ones: triple628 becomes 0, 0, 0 and triple664
  // becomes 1, 1, 1, so the order of the array matters.
  for (int i = 0; i < 10; ++i) Set3(triples[i], i % 2 ? 1.0 : 0.0);
}

void XMatrix4ToMatrix4(const XMatrix4* source, Matrix4* destination) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) destination->m[i][j] = source->m[i][j];
}

void Matrix4ToXMatrix4(const Matrix4* source, XMatrix4* destination) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) destination->m[i][j] = source->m[i][j];
}

double ConvertFloat12To8(const unsigned char b[12]) {
  // The stored field is the big-endian form of the 12-byte extended layout.
  std::uint8_t little[12];
  std::memcpy(little, b, 12);
  // Reverses all 12 bytes as one field, so stored byte 0, the most significant, ends up at
  // little[11].
  Atlas::ReverseBytes(little, 12);
  double value;
  Extended96ToDouble(little, value);
  return value == 0.0 ? 0.0 : value;  // a stored negative zero reads as zero
}

std::uint32_t ReadType(UFFileRec* stream) {
  unsigned char b[4];
  ReadSmallBlockForward(stream, b, 4);
  return Atlas::LoadBE32(b);
}

void WriteType(UFFileRec* stream, std::uint32_t code) {
  unsigned char b[4];
  Atlas::StoreBE32(b, code);
  WriteSmallBlockForward(stream, b, 4);
}

// Takes 12 bytes. Unlike ReadReal, it keeps the stored bits, so infinities and NaNs reach xyz
// unchanged.
void ReadCoordinate(UFFileRec* stream, float xyz[3]) {
  FactStreamSource s{stream};
  FactReadValues(s, kFactValue32, 3, xyz);
}

void ReadDCoordinate(UFFileRec* stream, double xyz[3]) {
  FactStreamSource s{stream};
  FactReadValues(s, kFactDouble, 3, xyz);
}

void ReadRMatrix3(UFFileRec* stream, RMatrix3* m) {
  FactStreamSource s{stream};
  FactReadValues(s, kFactValue32, 9, m->m);
}

void ReadMatrix4(UFFileRec* stream, Matrix4* m) {
  FactStreamSource s{stream};
  FactReadValues(s, kFactDouble, 16, m->m);
}

void WriteMatrix4(UFFileRec* stream, const Matrix4* m) {
  for (const auto& row : m->m)
    for (double v : row) WriteSmallBlockBackward(stream, &v, 8);
}

void ReadSRect(UFFileRec* stream, SRect* r) {
  FactStreamSource s{stream};
  // Writes straight over the rectangle as four consecutive 16-bit values, so SRect must stay
  // exactly that, with no padding.
  FactReadValues(s, kFactInt16, 4, r);
}

void ReadImageHeader(UFFileRec* stream, std::int16_t* kind, std::int32_t* value) {
  FactStreamSource s{stream};
  s.Value(kind, 2);
  s.Value(value, 4);
}

// Reads at the file record's own position, not a stream's. The two differ once a stream has filled
// its window ahead of its position, so this cannot be mixed with ReadImageHeader on one open
// stream.
void ReadFileImageHeader(UFFileRec* file, std::int16_t* kind, std::int32_t* value) {
  FactFileSource s{file};
  s.Value(kind, 2);
  s.Value(value, 4);
}

void ReadImageFrame(UFFileRec* stream, ImageFrameRecord* f) {
  FactStreamSource s{stream};
  // The number in each field name is its stored offset, so the reads must keep this order: 4
  // bytes, a rectangle of 8 at 4, single bytes at 12 and 13, and so on to 30, for 32 bytes in all.
  s.Value(&f->value0, 4);
  FactReadValues(s, kFactInt16, 4, &f->rect4);
  s.Bytes(&f->byte12, 1);
  s.Bytes(&f->byte13, 1);
  FactReadValues(s, kFactInt16, 4, &f->rect14);
  s.Bytes(&f->byte22, 1);
  s.Bytes(&f->byte23, 1);
  s.Value(&f->value24, 4);
  s.Value(&f->value28, 2);
  s.Value(&f->value30, 2);
}

void UnpackBlockForward(const unsigned char** cursor, void* destination, std::uint32_t n) {
  FactMemorySource{cursor}.Bytes(destination, n);
}

// Treats the n bytes as one value and reverses them together, so n must be the width of a single
// field; two 4-byte values taken as one block of 8 would change places.
void UnpackBlockBackward(const unsigned char** cursor, void* destination, std::uint32_t n) {
  FactMemorySource{cursor}.Value(destination, n);
}

void UnpackMatrix4(const unsigned char** cursor, Matrix4* m) {
  FactMemorySource s{cursor};
  FactReadValues(s, kFactDouble, 16, m->m);
}

void UnpackMatrix3(const unsigned char** cursor, Matrix3* m) {
  FactMemorySource s{cursor};
  FactReadValues(s, kFactDouble, 9, m->m);
}

void UnpackRMatrix4(const unsigned char** cursor, RMatrix4* m) {
  FactMemorySource s{cursor};
  FactReadValues(s, kFactValue32, 16, m->m);
}

// Consumes 192 bytes, 16 values of 12, but fills only 128, because each is converted to an 8-byte
// double on the way.
void UnpackXMatrix4(const unsigned char** cursor, XMatrix4* m) {
  FactMemorySource s{cursor};
  FactReadValues(s, kFactExtended, 16, m->m);
}
