/*
 * Gives vertices stored as three floats, four floats or three doubles one common form of four
 * doubles, so that code such as Bounds need not know the layout. VertexList_New picks the layout
 * from the element size in bytes.
 */
#include "animator/files/vertex_list.h"

#include <algorithm>

// Layouts without a w report 1, making the vertex a homogeneous point. The index is not checked.
template <>
void CVertexListVec<Fxyz>::Get(std::int32_t i, double out[4]) const {
  const Fxyz& v = items_[std::size_t(i)];
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 1;
}
// The incoming w is dropped and the rest rounded to float, so Get may not return exactly what was
// set.
template <>
void CVertexListVec<Fxyz>::Set(std::int32_t i, const double in[4]) {
  items_[std::size_t(i)] = {float(in[0]), float(in[1]), float(in[2])};
}
template <>
void CVertexListVec<Fxyzw>::Get(std::int32_t i, double out[4]) const {
  const Fxyzw& v = items_[std::size_t(i)];
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}
template <>
void CVertexListVec<Fxyzw>::Set(std::int32_t i, const double in[4]) {
  items_[std::size_t(i)] = {float(in[0]), float(in[1]), float(in[2]), float(in[3])};
}
template <>
void CVertexListVec<Cxyz>::Get(std::int32_t i, double out[4]) const {
  const Cxyz& v = items_[std::size_t(i)];
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 1;
}
template <>
void CVertexListVec<Cxyz>::Set(std::int32_t i, const double in[4]) {
  items_[std::size_t(i)] = {in[0], in[1], in[2]};
}

// The first vertex initialises both corners, so callers need not preset them. An empty list leaves
// them untouched.
void VertexList::Bounds(double min[3], double max[3]) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    double v[4];
    Get(i, v);
    for (int k = 0; k < 3; ++k) {
      if (i == 0 || v[k] < min[k]) min[k] = v[k];
      if (i == 0 || v[k] > max[k]) max[k] = v[k];
    }
  }
}

// 12 is three floats, 16 four floats and 24 three doubles. Other sizes give nullptr, which the
// caller must test for.
std::unique_ptr<VertexList> VertexList_New(std::int32_t elementSize, std::int32_t count) {
  switch (elementSize) {
    case 12: return std::make_unique<CVertexListVec<Fxyz>>(count);
    case 16: return std::make_unique<CVertexListVec<Fxyzw>>(count);
    case 24: return std::make_unique<CVertexListVec<Cxyz>>(count);
    default: return nullptr;
  }
}

// A null list leaves min and max as they were.
void VertexListBounds(const VertexList* list, double min[3], double max[3]) {
  if (list) list->Bounds(min, max);
}
