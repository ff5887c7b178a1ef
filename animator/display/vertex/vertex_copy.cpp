/*
 * Copies ranges of vertices between lists whose element types are known only at run time.
 * CopyVertexRange does all the checking, then picks the source type from the element size;
 * ConvertFrom picks the destination type the same way, and Convert runs the typed loop. The
 * whole-list copy and the append first resize the destination and then go through CopyVertexRange,
 * which works on raw pointers and so relies on those checks. VertexListsEqual stands apart and
 * reads through the virtual accessors.
 */
#include "animator/display/vertex/vertex_copy.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// The element's coordinates in the destination's precision.
template <class To, class From>
void Narrow(const From& in, decltype(To::x) out[3]) {
  using T = decltype(To::x);
  out[0] = T(in.x), out[1] = T(in.y), out[2] = T(in.z);
}

// The source element is passed only for its w. The choice must be made with if constexpr, because
// in.w would not compile for a source type without that member.
template <class To, class From>
void Store(const From& in, To& out, decltype(To::x) x, decltype(To::x) y, decltype(To::x) z) {
  out.x = x, out.y = y, out.z = z;
  if constexpr (std::is_same_v<To, Fxyzw>) {
    if constexpr (std::is_same_v<From, Fxyzw>)
      out.w = in.w;
    else
      out.w = 1.0f;
  }
}

// Treats the point as a row vector, with the translation in row 3 of the matrix. The source's w
// takes no part, so a point with w = 2 is still moved once. With rows (0,1,0), (-1,0,0), (0,0,1)
// and the move (10,20,30), the point (7,8,9) becomes (2,27,39).
template <class To, class From>
void TransformOne(const From& in, To& out, const Atlas::Matrix4& m) {
  using T = decltype(To::x);
  // Double lists sum in extended precision; float lists in double, whose
  // rounding to float differs from the extended sum's only at exact ties.
  using Wide = std::conditional_t<std::is_same_v<T, double>, long double, double>;
  T p[3];
  Narrow<To>(in, p);
  const Wide x = p[0], y = p[1], z = p[2];
  Store(in, out, T(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0]),
        T(x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]),
        T(x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]));
}

template <class To, class From>
void Convert(const From* in, To* out, std::int32_t count, const Atlas::Matrix4* transform) {
  if (!transform) {
    // Equal types are copied as bytes, which also carries w across. memmove allows the ranges to
    // overlap, as when elements 0..3 of a list go to 1..4 of the same list.
    if constexpr (std::is_same_v<To, From>) {
      std::memmove(out, in, std::size_t(count) * sizeof(To));
    } else {
      for (std::int32_t i = 0; i < count; ++i) {
        decltype(To::x) p[3];
        Narrow<To>(in[i], p);
        Store(in[i], out[i], p[0], p[1], p[2]);
      }
    }
    return;
  }
  const Atlas::Matrix4 m = *transform;  // a local copy: the lists cannot alias it
  std::int32_t i = 0;
  // Blocks of four, then the rest one by one: a count of 7 does 0..3 here and 4..6 below.
  for (; i + 4 <= count; i += 4) {
    TransformOne(in[i], out[i], m);
    TransformOne(in[i + 1], out[i + 1], m);
    TransformOne(in[i + 2], out[i + 2], m);
    TransformOne(in[i + 3], out[i + 3], m);
  }
  for (; i < count; ++i) TransformOne(in[i], out[i], m);
}

// The offset is added after the cast, so it counts elements and not bytes.
template <class From>
bool ConvertFrom(const From* in, VertexList* destination, std::int32_t at, std::int32_t count,
                 const Atlas::Matrix4* transform) {
  void* data = destination->Data();
  switch (destination->ElementSize()) {
    case 24: Convert(in, static_cast<Cxyz*>(data) + at, count, transform); return true;
    case 12: Convert(in, static_cast<Fxyz*>(data) + at, count, transform); return true;
    case 16: Convert(in, static_cast<Fxyzw*>(data) + at, count, transform); return true;
    default: return false;
  }
}

bool KnownForm(const VertexList* list) {
  const std::int32_t size = list->ElementSize();
  return size == 24 || size == 12 || size == 16;
}

// The sum is taken in 64 bits: a start of 0x7fffffff with a count of 2 would overflow 32 bits and
// could pass as a small number.
bool RangeFits(const VertexList* list, std::int32_t start, std::int32_t count) {
  return start >= 0 && count >= 0 && std::int64_t(start) + count <= list->Count();
}

}  // namespace

bool CopyVertexRange(const VertexList* source, std::int32_t sourceStart, VertexList* destination,
                     std::int32_t destinationStart, std::int32_t count, const Atlas::Matrix4* transform) {
  if (!source || !destination || !KnownForm(source) || !KnownForm(destination)) return false;
  // A count of 0 therefore succeeds between two filled lists but is refused when either list has
  // no storage.
  if (!source->Data() || !destination->Data()) return false;
  if (!RangeFits(source, sourceStart, count) || !RangeFits(destination, destinationStart, count)) return false;
  const void* data = source->Data();
  // KnownForm has let only 24, 12 and 16 through, so the default case is the 16-byte form.
  switch (source->ElementSize()) {
    case 24: return ConvertFrom(static_cast<const Cxyz*>(data) + sourceStart, destination, destinationStart, count, transform);
    case 12: return ConvertFrom(static_cast<const Fxyz*>(data) + sourceStart, destination, destinationStart, count, transform);
    default: return ConvertFrom(static_cast<const Fxyzw*>(data) + sourceStart, destination, destinationStart, count, transform);
  }
}

void CopyVertexList(const VertexList* source, VertexList* destination) {
  if (!source || !destination || source == destination) return;
  // An empty source empties the destination here; the copy that follows then returns false, which
  // is ignored.
  destination->Resize(source->Count());
  CopyVertexRange(source, 0, destination, 0, source->Count(), nullptr);
}

bool AppendVertexList(VertexList* destination, const VertexList* source, const Atlas::Matrix4* transform) {
  if (!destination || !source) return false;
  const std::int32_t at = destination->Count();
  const std::int32_t added = source->Count();
  // Written as a subtraction because at + added could itself overflow. The two counts are read
  // before the resize, which changes the destination's.
  if (added > INT32_MAX - at) return false;
  // A list appended to itself is read from a copy: the resize may move it.
  std::unique_ptr<VertexList> copy;
  // Clone runs before source is redirected. The copy has to live until the return, as
  // CopyVertexRange reads from it.
  if (source == destination) copy = source->Clone(), source = copy.get();
  destination->Resize(at + added);
  return CopyVertexRange(source, 0, destination, at, added, transform);
}

bool VertexListsEqual(const VertexList* a, const VertexList* b) {
  if (a == b) return true;
  const std::int32_t count = a ? a->Count() : 0;
  if (count != (b ? b->Count() : 0)) return false;
  // With a missing list the count is 0, so neither pointer is used. The comparison is written as
  // not-within, so a NaN coordinate makes two distinct lists unequal; w is not compared.
  for (std::int32_t i = 0; i < count; ++i) {
    double p[4], q[4];
    a->Get(i, p);
    b->Get(i, q);
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(p[k] - q[k]) <= 0.00001)) return false;
  }
  return true;
}
