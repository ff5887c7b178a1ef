#pragma once
// The big-endian field encodings of the FACT records and the size-tolerant
// rule every record transfer follows.  A FactFields walks one record's fields
// in order: written, each goes out whole (a size-bounded writer stops at the
// first field that does not fit); read, each is taken while the bytes left in
// the chunk hold it whole, and the first that does not fit ends the reading,
// leaving it and every later field at the value the caller initialised.
// Finish skips what a longer record holds beyond the known fields, so the
// chunk is always consumed exactly.
#include <cstdint>

#include "base/color.h"
#include "base/math/matrix4.h"

namespace Atlas {
class Strm_Stream;
}

// Fixed-size primitives, used alone and inside records (mode 0 read, 1 write,
// others nothing).  A box read with an infinite or undefined float becomes
// the unit box at the origin, its remaining bytes skipped.
void TransferExtended(Atlas::Strm_Stream& s, double* value, int mode);
void TransferBox(Atlas::Strm_Stream& s, float box[6], int mode);
void TransferMatrix(Atlas::Strm_Stream& s, Atlas::Matrix4* m, int mode);             // sixteen extendeds
void TransferDoubleMatrix(Atlas::Strm_Stream& s, Atlas::Matrix4* m, int mode);       // sixteen doubles
void TransferDoubleMatrix3(Atlas::Strm_Stream& s, Atlas::Matrix4* m, int mode);      // the upper 3x3
void TransferFloatMatrix(Atlas::Strm_Stream& s, float m[16], int mode);              // sixteen floats
void TransferVector(Atlas::Strm_Stream& s, double v[3], int mode);                   // three extendeds
void TransferFloatVector(Atlas::Strm_Stream& s, float v[3], int mode);

// Read-only forms of older project records.
void ReadVectorOld(Atlas::Strm_Stream& s, double v[3]);
void ReadMatrixOld(Atlas::Strm_Stream& s, Atlas::Matrix4* m);
// A half, twelve skipped extendeds, a dropped matrix for files of version
// 116 and older, the transform matrix, then fifteen extendeds more.
void ReadTransformOld(Atlas::Strm_Stream& s, std::int32_t version, Atlas::Matrix4* transform);

class FactFields {
 public:
  // size: the chunk's payload when reading; the bound of a size-bounded
  // writer, or -1 for none.
  FactFields(Atlas::Strm_Stream& s, std::int32_t size, int mode);

  bool Reading() const { return mode_ == 0; }
  bool Writing() const { return mode_ == 1; }
  // False once a field did not fit (or for other modes): the rest is left.
  bool Active() const { return active_; }
  // Whether the next n bytes would be transferred.
  bool Fits(std::uint32_t n);

  void Word(std::int32_t* v);
  void Word(std::uint32_t* v);
  // n words as one field: all of them or none.
  void Words(std::int32_t* v, int n);
  void Half(std::int16_t* v);
  void Half(std::uint16_t* v);
  void Pad();
  void Float(float* v);
  void Floats(float* v, int n);  // one field at a time
  void Double(double* v);
  void Doubles(double* v, int n);
  void Extended(double* v);
  void Colour(Atlas::ColorARGB* c);
  void Name32(std::uint8_t name[32]);
  void Bytes(std::uint8_t* bytes, std::uint32_t n);
  void Rect(std::int16_t rect[4]);
  void Box(float box[6]);
  void Vector(double v[3]);
  void FVector(float v[3]);
  void Matrix(Atlas::Matrix4* m);
  void DMatrix(Atlas::Matrix4* m);
  void DMatrix3(Atlas::Matrix4* m);
  void FMatrix(float m[16]);
  // A dmatrix whose doubles are read while eight bytes remain.
  void BoundedDMatrix(Atlas::Matrix4* m);
  // Skips bytes that carry nothing (reserved words read over).
  void Skip(std::uint32_t n);

  // Read: skips what is left of the chunk.
  void Finish();

 private:
  Atlas::Strm_Stream& s_;
  int mode_;
  bool bounded_;
  std::uint32_t left_;
  bool active_;
};

// Read: the record is the whole payload of a chunk of `size` bytes.
template <class Record, class Transfer>
void FactTransferRecord(Atlas::Strm_Stream& s, Record* record, std::int32_t size, int mode, Transfer fields) {
  FactFields f(s, mode == 1 ? -1 : size, mode);
  if (mode != 0 && mode != 1) return;
  fields(f, *record);
  f.Finish();
}
