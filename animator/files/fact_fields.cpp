/*
 * Moves single values, vectors, matrices and whole records between memory and a stream, with one
 * routine serving both directions so that the read and write layouts stay in step. The free
 * functions transfer a fixed layout and check no length. The FactFields methods first charge a
 * field's size to the chunk through Fits, then do the transfer, often through those functions.
 * Calls must therefore follow the record's field order, with Finish last when reading.
 */
#include "animator/files/fact_fields.h"

#include <cmath>
#include <cstring>

#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"

using Atlas::Strm_Stream;

namespace {

// Fits is charged this much per extended, so it has to agree with what ChunkReadExtended and
// ChunkWriteExtended move, or the remaining count drifts from the stream.
constexpr std::uint32_t kExtendedBytes = 12;
constexpr float kUnitBox[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};

}  // namespace

void TransferExtended(Strm_Stream& s, double* value, int mode) {
  if (mode == 0) *value = ChunkReadExtended(s);
  else if (mode == 1) ChunkWriteExtended(s, *value);
}

void TransferBox(Strm_Stream& s, float box[6], int mode) {
  if (mode == 1) {
    for (int i = 0; i < 6; ++i) Atlas::Strm_WriteFloat(s, box[i]);
    return;
  }
  if (mode != 0) return;
  // Collected locally so that the caller's box never holds a mix of old and new floats.
  float read[6];
  for (int i = 0; i < 6; ++i) {
    read[i] = Atlas::Strm_ReadFloat(s);
    if (!std::isfinite(read[i])) {
      // Keeps the box at 24 bytes: if the third float (i = 2) is bad, 12 bytes are read and 4 * (5
      // - 2) = 12 are skipped.
      Atlas::StreamSkip(s, std::int32_t(4 * (5 - i)));
      std::memcpy(box, kUnitBox, sizeof kUnitBox);
      return;
    }
  }
  std::memcpy(box, read, sizeof read);
}

void TransferMatrix(Strm_Stream& s, Atlas::Matrix4* m, int mode) {
  for (auto& row : m->m)
    for (double& v : row) TransferExtended(s, &v, mode);
}

void TransferDoubleMatrix(Strm_Stream& s, Atlas::Matrix4* m, int mode) {
  for (auto& row : m->m)
    for (double& v : row) {
      if (mode == 0) v = Atlas::Strm_ReadDouble(s);
      else if (mode == 1) Atlas::Strm_WriteDouble(s, v);
    }
}

// The fourth row and column are not touched, so a reader must have set them beforehand.
void TransferDoubleMatrix3(Strm_Stream& s, Atlas::Matrix4* m, int mode) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (mode == 0) m->m[i][j] = Atlas::Strm_ReadDouble(s);
      else if (mode == 1) Atlas::Strm_WriteDouble(s, m->m[i][j]);
    }
}

void TransferFloatMatrix(Strm_Stream& s, float m[16], int mode) {
  for (int i = 0; i < 16; ++i) {
    if (mode == 0) m[i] = Atlas::Strm_ReadFloat(s);
    else if (mode == 1) Atlas::Strm_WriteFloat(s, m[i]);
  }
}

void TransferVector(Strm_Stream& s, double v[3], int mode) {
  for (int i = 0; i < 3; ++i) TransferExtended(s, &v[i], mode);
}

void TransferFloatVector(Strm_Stream& s, float v[3], int mode) {
  for (int i = 0; i < 3; ++i) {
    if (mode == 0) v[i] = Atlas::Strm_ReadFloat(s);
    else if (mode == 1) Atlas::Strm_WriteFloat(s, v[i]);
  }
}

void ReadVectorOld(Strm_Stream& s, double v[3]) { TransferVector(s, v, 0); }

void ReadMatrixOld(Strm_Stream& s, Atlas::Matrix4* m) { TransferMatrix(s, m, 0); }

// Consumes 518 bytes, or 710 with the extra matrix of version 116 and older; only the 192 bytes of
// the transform are kept.
void ReadTransformOld(Strm_Stream& s, std::int32_t version, Atlas::Matrix4* transform) {
  Atlas::StreamSkip(s, 2);
  Atlas::StreamSkip(s, 12 * kExtendedBytes);
  if (version <= 116) Atlas::StreamSkip(s, 16 * kExtendedBytes);
  ReadMatrixOld(s, transform);
  Atlas::StreamSkip(s, 15 * kExtendedBytes);
}

// A size of 0 is still bounded, so the first field that needs bytes fails; only a negative size
// lifts the limit.
FactFields::FactFields(Strm_Stream& s, std::int32_t size, int mode)
    : s_(s),
      mode_(mode),
      bounded_(size >= 0),
      left_(size > 0 ? std::uint32_t(size) : 0),
      active_(mode == 0 || mode == 1) {}

// Charges the bytes as well as testing for them, so a true answer obliges the caller to move
// exactly n. Failure is final: with 6 bytes left, a word fits, a double then fails, and a later
// half is refused although 2 bytes remain. Those 2 stay in left_ for Finish.
bool FactFields::Fits(std::uint32_t n) {
  if (!active_) return false;
  if (!bounded_) return true;
  if (left_ < n) {
    active_ = false;
    return false;
  }
  left_ -= n;
  return true;
}

void FactFields::Word(std::uint32_t* v) {
  if (!Fits(4)) return;
  if (Reading()) *v = Atlas::Strm_Read32(s_);
  else Atlas::Strm_Write32(s_, *v);
}

void FactFields::Word(std::int32_t* v) { Word(reinterpret_cast<std::uint32_t*>(v)); }

void FactFields::Words(std::int32_t* v, int n) {
  if (!Fits(4u * std::uint32_t(n))) return;
  for (int i = 0; i < n; ++i) {
    if (Reading()) v[i] = std::int32_t(Atlas::Strm_Read32(s_));
    else Atlas::Strm_Write32(s_, std::uint32_t(v[i]));
  }
}

void FactFields::Half(std::uint16_t* v) {
  if (!Fits(2)) return;
  if (Reading()) *v = Atlas::Strm_Read16(s_);
  else Atlas::Strm_Write16(s_, *v);
}

void FactFields::Half(std::int16_t* v) { Half(reinterpret_cast<std::uint16_t*>(v)); }

void FactFields::Pad() {
  std::uint16_t zero = 0;
  Half(&zero);
}

void FactFields::Float(float* v) {
  if (!Fits(4)) return;
  if (Reading()) *v = Atlas::Strm_ReadFloat(s_);
  else Atlas::Strm_WriteFloat(s_, *v);
}

// Unlike Words, this can stop partway: with 10 bytes left, three floats yield two, where three
// words would yield none.
void FactFields::Floats(float* v, int n) {
  for (int i = 0; i < n; ++i) Float(&v[i]);
}

void FactFields::Double(double* v) {
  if (!Fits(8)) return;
  if (Reading()) *v = Atlas::Strm_ReadDouble(s_);
  else Atlas::Strm_WriteDouble(s_, *v);
}

void FactFields::Doubles(double* v, int n) {
  for (int i = 0; i < n; ++i) Double(&v[i]);
}

void FactFields::Extended(double* v) {
  if (Fits(kExtendedBytes)) TransferExtended(s_, v, mode_);
}

void FactFields::Colour(Atlas::ColorARGB* c) {
  std::uint8_t bytes[4] = {c->alpha, c->red, c->green, c->blue};
  Bytes(bytes, 4);
  if (Reading() && active_) *c = {bytes[0], bytes[1], bytes[2], bytes[3]};
}

void FactFields::Name32(std::uint8_t name[32]) {
  if (!Fits(32)) return;
  if (Reading()) {
    s_.Read(name, 32);
    // The first byte is the length; capping it at 31 keeps later use of the name inside the array.
    if (name[0] > 31) name[0] = 31;
    return;
  }
  // Zero-filled so that whatever follows the name in memory stays out of the stream.
  std::uint8_t field[32] = {};
  const std::uint8_t length = name[0] > 31 ? 31 : name[0];
  field[0] = length;
  std::memcpy(field + 1, name + 1, length);
  s_.Write(field, 32);
}

void FactFields::Bytes(std::uint8_t* bytes, std::uint32_t n) {
  if (!Fits(n)) return;
  if (Reading()) s_.Read(bytes, n);
  else s_.Write(bytes, n);
}

void FactFields::Rect(std::int16_t rect[4]) {
  if (Fits(8))
    for (int i = 0; i < 4; ++i) {
      if (Reading()) rect[i] = std::int16_t(Atlas::Strm_Read16(s_));
      else Atlas::Strm_Write16(s_, std::uint16_t(rect[i]));
    }
}

void FactFields::Box(float box[6]) {
  if (Fits(24)) TransferBox(s_, box, mode_);
}

void FactFields::Vector(double v[3]) {
  if (Fits(3 * kExtendedBytes)) TransferVector(s_, v, mode_);
}

void FactFields::FVector(float v[3]) {
  if (Fits(12)) TransferFloatVector(s_, v, mode_);
}

void FactFields::Matrix(Atlas::Matrix4* m) {
  if (Fits(16 * kExtendedBytes)) TransferMatrix(s_, m, mode_);
}

void FactFields::DMatrix(Atlas::Matrix4* m) {
  if (Fits(128)) TransferDoubleMatrix(s_, m, mode_);
}

void FactFields::DMatrix3(Atlas::Matrix4* m) {
  if (Fits(72)) TransferDoubleMatrix3(s_, m, mode_);
}

void FactFields::FMatrix(float m[16]) {
  if (Fits(64)) TransferFloatMatrix(s_, m, mode_);
}

// With 20 bytes left, two doubles are read, the other fourteen keep their values, and Finish skips
// the last 4.
void FactFields::BoundedDMatrix(Atlas::Matrix4* m) {
  for (auto& row : m->m)
    for (double& v : row) Double(&v);
}

void FactFields::Skip(std::uint32_t n) {
  if (!Fits(n)) return;
  if (Reading()) Atlas::StreamSkip(s_, std::int32_t(n));
  else {
    static const std::uint8_t zeros[16] = {};
    // Goes out in blocks of up to 16: 40 bytes become 16, 16 and 8.
    for (std::uint32_t done = 0; done < n; done += 16) s_.Write(zeros, n - done < 16 ? n - done : 16);
  }
}

void FactFields::Finish() {
  if (!Reading() || !bounded_) return;
  if (left_) Atlas::StreamSkip(s_, std::int32_t(left_));
  // Makes a second call harmless.
  left_ = 0;
}
