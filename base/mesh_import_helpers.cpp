/*
 * Grows bounding boxes, scales and compares points, frees a chain of memory blocks and orders the
 * record kinds that the mesh import sorts. The point orderings go through MeshPointsCompare, so
 * they agree with each other; the integer and address orderings use ThreeWay or plain comparisons.
 * No state is kept here: the pool belongs to the caller.
 */
#include "base/mesh_import_helpers.h"

#include <cmath>
#include <cstdlib>

#include "base/translator_services.h"

namespace {

template <typename T>
int ThreeWay(T a, T b) {
  // Compares instead of subtracting, so far-apart values such as -2147483648 and 1 cannot
  // overflow.
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

void BoxExtendMin(float* corner, const float* point) {
  for (int i = 0; i < 3; ++i)
    if (point[i] < corner[i]) corner[i] = point[i];
}

void BoxExtendMax(float* corner, const float* point) {
  for (int i = 0; i < 3; ++i)
    if (point[i] > corner[i]) corner[i] = point[i];
}

bool Vector3NearlyEqual(const float* a, const float* b, float tolerance) {
  // The test is a negated less-than so that a NaN difference counts as not equal.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(a[i] - b[i]) < tolerance)) return false;
  return true;
}

std::size_t ScalePoints(std::span<MeshPoint3> points, float factor) {
  for (MeshPoint3& p : points)
    for (float& c : p) c *= factor;
  return points.size();
}

void* PointerAt(const std::vector<void*>& list, std::int64_t index) {
  return index >= 0 && std::uint64_t(index) < list.size() ? list[std::size_t(index)] : nullptr;
}

void FreeBlockChain(BlockChainPool& pool) {
  while (void* block = pool.head) {
    // The link lies inside the block, so it is read before the block is freed.
    pool.head = *static_cast<void**>(block);
    std::free(block);
  }
  pool.current = pool.used = pool.count = 0;
}

bool PointLess(const float* a, const float* b) { return MeshPointsCompare(a, b) < 0; }

int CompareByAddress(const void* const* a, const void* const* b) {
  if (a == b) return 0;
  return ThreeWay(reinterpret_cast<std::uintptr_t>(*a), reinterpret_cast<std::uintptr_t>(*b));
}

int CompareCorners(const MeshCornerRecord* a, const MeshCornerRecord* b) { return MeshPointsCompare(a->point, b->point); }

int CompareQuads(const MeshQuadRecord& a, const MeshQuadRecord& b) {
  // Swapped arguments turn the order round: 5 in a against 3 in b gives -1, so a goes first.
  for (int i = 1; i < 5; ++i)
    if (const int c = ThreeWay(b.values[i], a.values[i])) return c;
  return ThreeWay(a.values[0], b.values[0]);
}

int ComparePairs(const float* const* a, const float* const* b) {
  if (const int c = MeshPointsCompare(a[0], b[0])) return c;
  return MeshPointsCompare(a[1], b[1]);
}

bool UnsignedLess(std::uint32_t a, std::uint32_t b) { return a < b; }

bool EdgeKeyLess(const MeshEdgeKey& a, const MeshEdgeKey& b) {
  for (int i = 0; i < 3; ++i)
    if (a.words[i] != b.words[i]) return a.words[i] < b.words[i];
  for (int i = 3; i < 5; ++i)
    if (a.words[i] != b.words[i]) return a.words[i] > b.words[i];
  // Equal keys answer false, as a strict ordering for sorting requires.
  return false;
}

bool FloatLess(float a, float b) { return a < b; }
