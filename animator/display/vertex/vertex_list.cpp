/*
 * Implements the element accessors for the three vertex forms and the operations that work on any
 * of them. The accessors check the index and convert to or from doubles or floats; transforms,
 * bounds and comparisons are written once on top of them and need no knowledge of the storage.
 * Matrix work goes through Affine, which either includes the translation, for points, or leaves it
 * out, for directions.
 */
#include "animator/display/vertex/vertex_list.h"

#include <cmath>

namespace {

// Multiplies a row vector by the matrix, summing in long double and rounding once to double at the
// end. The input's w is ignored and the output's is 1, so a four-float list loses its own w when
// it is transformed this way, unlike in CopyVertexRange.
void Affine(const Atlas::Matrix4& m, const double in[4], double out[4], bool translate) {
  const long double x = in[0], y = in[1], z = in[2];
  for (int c = 0; c < 3; ++c) {
    long double v = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c];
    if (translate) v += m.m[3][c];
    out[c] = double(v);
  }
  out[3] = 1.0;
}

}  // namespace

// In all these accessors at() does the whole bounds check. A negative index turns into a huge
// size_t and throws std::out_of_range just like one past the end.
template <>
void CVertexListVec<Fxyz>::Get(std::int32_t i, double out[4]) const {
  const Fxyz& v = items_.at(std::size_t(i));
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 1;
}
template <>
void CVertexListVec<Fxyz>::GetFloat4(std::int32_t i, float out[4]) const {
  const Fxyz& v = items_.at(std::size_t(i));
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 1.0f;
}
template <>
void CVertexListVec<Fxyz>::Set(std::int32_t i, const double in[4]) {
  items_.at(std::size_t(i)) = {float(in[0]), float(in[1]), float(in[2])};
}
template <>
void CVertexListVec<Fxyz>::SetFloats(std::int32_t i, const float* in) {
  items_.at(std::size_t(i)) = {in[0], in[1], in[2]};
}
template <>
void CVertexListVec<Fxyzw>::Get(std::int32_t i, double out[4]) const {
  const Fxyzw& v = items_.at(std::size_t(i));
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}
template <>
void CVertexListVec<Fxyzw>::GetFloat4(std::int32_t i, float out[4]) const {
  const Fxyzw& v = items_.at(std::size_t(i));
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}
template <>
void CVertexListVec<Fxyzw>::Set(std::int32_t i, const double in[4]) {
  items_.at(std::size_t(i)) = {float(in[0]), float(in[1]), float(in[2]), float(in[3])};
}
template <>
void CVertexListVec<Fxyzw>::SetFloats(std::int32_t i, const float* in) {
  items_.at(std::size_t(i)) = {in[0], in[1], in[2], in[3]};
}
template <>
void CVertexListVec<Cxyz>::Get(std::int32_t i, double out[4]) const {
  const Cxyz& v = items_.at(std::size_t(i));
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 1;
}
template <>
void CVertexListVec<Cxyz>::GetFloat4(std::int32_t i, float out[4]) const {
  const Cxyz& v = items_.at(std::size_t(i));
  out[0] = float(v.x), out[1] = float(v.y), out[2] = float(v.z), out[3] = 1.0f;
}
// Coordinates stay doubles here, and in[3] is dropped because this form has no w.
template <>
void CVertexListVec<Cxyz>::Set(std::int32_t i, const double in[4]) {
  items_.at(std::size_t(i)) = {in[0], in[1], in[2]};
}
template <>
void CVertexListVec<Cxyz>::SetFloats(std::int32_t i, const float* in) {
  items_.at(std::size_t(i)) = {in[0], in[1], in[2]};
}

// The destination must already hold at least Count() elements, since Set throws rather than
// growing it; elements before the failing one have been written by then. Each element is read in
// full before it is stored, which is what lets Transform pass the list itself.
void VertexList::TransformInto(const Atlas::Matrix4& m, VertexList* destination) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    double v[4], t[4];
    Get(i, v);
    Affine(m, v, t, true);
    destination->Set(i, t);
  }
}

void VertexList::Transform(const Atlas::Matrix4& m) { TransformInto(m, this); }

void VertexList::RotateInto(const Atlas::Matrix4& m, VertexList* destination) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    double v[4], t[4];
    Get(i, v);
    Affine(m, v, t, false);
    destination->Set(i, t);
  }
}

void VertexList::RotateNormalize(const Atlas::Matrix4& m) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    double v[4], t[4];
    Get(i, v);
    Affine(m, v, t, false);
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    // A division by zero would store NaN. The skipped element isn't written at all, so it keeps
    // its old contents, w included.
    if (length == 0.0) continue;  // no direction to normalise
    for (int k = 0; k < 3; ++k) t[k] /= length;
    Set(i, t);
  }
}

// The box holds min x, y, z and then max x, y, z. An empty list gives six zeros.
void VertexList::Bounds(double box[6], const Atlas::Matrix4* m) const {
  for (int k = 0; k < 6; ++k) box[k] = 0.0;
  // Transformed coordinates of float lists are rounded to float, so the box matches what the list
  // would hold after Transform with the same matrix.
  const bool rounds = ElementSize() != 24;
  for (std::int32_t i = 0; i < Count(); ++i) {
    double v[4];
    Get(i, v);
    if (m) {
      double t[4];
      Affine(*m, v, t, true);
      for (int k = 0; k < 3; ++k) v[k] = rounds ? double(float(t[k])) : t[k];
    }
    // The first element sets both corners; otherwise the zeros above would count as a point and
    // stretch the box to the origin.
    for (int k = 0; k < 3; ++k) {
      if (i == 0 || v[k] < box[k]) box[k] = v[k];
      if (i == 0 || v[k] > box[k + 3]) box[k + 3] = v[k];
    }
  }
}

// Unlike the six-value form, an empty list leaves min and max as the caller set them.
void VertexList::Bounds(double min[3], double max[3]) const {
  if (Count() == 0) return;
  double box[6];
  Bounds(box);
  for (int k = 0; k < 3; ++k) min[k] = box[k], max[k] = box[k + 3];
}

void VertexList::GetFloat3(std::int32_t index, float out[3]) const {
  double v[4];
  Get(index, v);
  for (int k = 0; k < 3; ++k) out[k] = float(v[k]);
}

// Goes through floats whatever the list's form, so even a list of doubles receives 0.1 as the
// value of 0.1f.
void VertexList::SetElementFromDoubles(VertexList* list, std::int32_t index, double x, double y, double z,
                                       double w) {
  const float v[4] = {float(x), float(y), float(z), float(w)};
  list->SetFloats(index, v);
}

// The size in bytes selects the form: three floats, four floats or three doubles. Any other size
// gives null, which callers have to check for.
std::unique_ptr<VertexList> VertexList_New(std::int32_t elementSize, std::int32_t count) {
  switch (elementSize) {
    case 12: return std::make_unique<CVertexListVec<Fxyz>>(count);
    case 16: return std::make_unique<CVertexListVec<Fxyzw>>(count);
    case 24: return std::make_unique<CVertexListVec<Cxyz>>(count);
    default: return nullptr;
  }
}

// One missing list never matches, not even an empty one, whereas VertexListsEqual counts a missing
// list as empty. The lists may differ in form, and w is not compared.
bool VertexListsMatch(const VertexList* a, const VertexList* b, double tolerance) {
  if (a == b) return true;
  if (!a || !b || a->Count() != b->Count()) return false;
  for (std::int32_t i = 0; i < a->Count(); ++i) {
    double p[4], q[4];
    a->Get(i, p);
    b->Get(i, q);
    for (int k = 0; k < 3; ++k)
      if (std::fabs(p[k] - q[k]) > tolerance) return false;
  }
  return true;
}

void VertexListBounds(const VertexList* list, double min[3], double max[3]) {
  if (list) list->Bounds(min, max);
}

// On false min and max are left untouched, so the zero box that Bounds gives for an empty list
// can't be mistaken for a real one.
bool VertexList_GetBounds(const VertexList* list, const Atlas::Matrix4& m, double min[3], double max[3]) {
  if (!list || list->Count() == 0) return false;
  double box[6];
  list->Bounds(box, &m);
  for (int k = 0; k < 3; ++k) min[k] = box[k], max[k] = box[k + 3];
  return true;
}

// Computes in double and rounds only the result, so the point suffers a single rounding to float.
void TransformFloatPointByMatrix(const Atlas::Matrix4& m, float point[3]) {
  const double in[4] = {point[0], point[1], point[2], 1.0};
  double out[4];
  Affine(m, in, out, true);
  for (int k = 0; k < 3; ++k) point[k] = float(out[k]);
}
