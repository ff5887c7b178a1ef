#pragma once
// Small numeric routines the strength tools share: the vertex record they
// work on, a list of the four nearest records, comparisons for sorting,
// a search over records sorted along one axis and a point-in-triangle test.
// All arithmetic is in floats, as the tools' results are defined by it.
#include <cstdint>

constexpr std::uint32_t kStrengthAssigned = 1u << 0;
constexpr std::uint32_t kStrengthExact = 1u << 1;

struct StrengthVertex {
  std::uint32_t flags = 0;
  float x = 0, y = 0, z = 0;
  float weight = 0;

  float Coordinate(int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

// The four smallest squared distances offered, ascending, with their records.
struct NearestFourList {
  std::int32_t count = 0;
  float distances[4] = {};
  const StrengthVertex* records[4] = {};

  // A pair goes after the pairs of equal distance; a full list drops its
  // last pair, and ignores a distance not below its largest.
  void Insert(const StrengthVertex* record, float d);
  // The sum of weight / d over the sum of 1 / d; the first record within
  // 1e-10 gives its weight unchanged.  0 for an empty list.
  float WeightedMean() const;
};

// -1, 0 or 1 on the first coordinate whose difference reaches the tolerance.
int ComparePositions(const float a[3], const float b[3], float tolerance);
// qsort comparators over pointers to pointers to records.
int CompareVertexXYZ(const void* a, const void* b);
int CompareVertexYXZ(const void* a, const void* b);
int CompareVertexZXY(const void* a, const void* b);
// Over pairs of 32-bit unsigned values, first then second.
int ComparePointerPairs(const void* a, const void* b);

// An index next to c's place among n records sorted ascending on the axis:
// 0 at or below the first, n - 1 at or above the last; -1 when n <= 0.
std::int32_t SortedVertexSearch(float c, const StrengthVertex* const* records, std::int32_t n, int axis);

// Solves P = A + t (B - A) + s (C - A); true when P lies in the triangle
// (a tolerance of 3e-7 on every side).  A degenerate triangle holds no point.
bool PointInTriangle2D(const float p[2], const float a[2], const float b[2], const float c[2], double* t, double* s);
