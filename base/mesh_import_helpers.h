#pragma once
// Geometry and ordering helpers of the polygon-mesh import.  Points are three
// floats; the three-way comparisons answer -1, 0 or 1, the predicates whether
// the first argument goes first.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

using MeshPoint3 = std::array<float, 3>;

// Lowers (raises) the corner to the point where the point's coordinate is smaller (larger).
void BoxExtendMin(float* corner, const float* point);
void BoxExtendMax(float* corner, const float* point);
// Each coordinate difference, as a float, below the tolerance (so never with tolerance 0).
bool Vector3NearlyEqual(const float* a, const float* b, float tolerance);
// Multiplies every coordinate; the number of points.
std::size_t ScalePoints(std::span<MeshPoint3> points, float factor);
// The element at index (from 0), or null outside the list.
void* PointerAt(const std::vector<void*>& list, std::int64_t index);

// A pool of memory blocks chained through each block's first pointer.
struct BlockChainPool {
  void* head = nullptr;
  std::uintptr_t current = 0;
  std::uintptr_t used = 0;
  std::uintptr_t blockSize = 0;  // kept by FreeBlockChain
  std::uintptr_t count = 0;
};
// Frees every block of the chain (allocated with malloc) and clears all but blockSize.
void FreeBlockChain(BlockChainPool& pool);

// The record kinds that the import sorts.
struct MeshCornerRecord {
  std::uint32_t key;
  float point[3];
};
struct MeshQuadRecord {
  std::int32_t values[5];
};
struct MeshEdgeKey {
  std::uint32_t words[5];
};

bool PointLess(const float* a, const float* b);
// Records holding a pointer (as their first member), by the pointer held.
int CompareByAddress(const void* const* a, const void* const* b);
// Ascending on the three floats after the key.
int CompareCorners(const MeshCornerRecord* a, const MeshCornerRecord* b);
// Descending on values 2 to 5, then ascending on value 1.
int CompareQuads(const MeshQuadRecord& a, const MeshQuadRecord& b);
// Pairs of point pointers: by the first points, then by the second (MeshPointsCompare).
int ComparePairs(const float* const* a, const float* const* b);
bool UnsignedLess(std::uint32_t a, std::uint32_t b);
// Ascending on words 1, 2 and 3, then descending on words 4 and 5.
bool EdgeKeyLess(const MeshEdgeKey& a, const MeshEdgeKey& b);
bool FloatLess(float a, float b);
