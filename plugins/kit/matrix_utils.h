#pragma once
// The plug-ins' small matrix library: 4x4 doubles in row order, points as
// row vectors (p' = (x, y, z, 1) x M, translation in row 3, A x B = first A
// then B), the float 3-vectors of the solver and a pool of equal elements.
#include <cstdint>

void SetIdentity(double* m);
void CopyMatrixRecord(double* dst, const double* src);
void MakeScale(double* m, const double* v);
void MultiplyMatrices(const double* a, const double* b, double* c);
void MultiplyInPlace(double* a, const double* b);
// LU decomposition with scaled partial pivoting.  A singular matrix (a pivot
// whose scaled size is below 1e-12) gives false and the identity in out.
bool InvertMatrix(double* out, const double* m);
void TransformPoint(double* p, const double* m);

struct Vec3f {
  float x = 0, y = 0, z = 0;
};
void Vec3DivScalar(Vec3f& out, const Vec3f& v, float s);
float Vec3Length(const Vec3f& v);
void Vec3FromInts(Vec3f& out, std::int32_t a, std::int32_t b, std::int32_t c);
void SetInt3(std::int32_t* out, std::int32_t a, std::int32_t b, std::int32_t c);
template <class T>
T* ReturnSelf(T* p) {
  return p;
}

inline constexpr Vec3f kUnitX{1, 0, 0}, kUnitY{0, 1, 0}, kUnitZ{0, 0, 1};
inline constexpr float kZero3x3[9] = {};
inline constexpr float kIdentity3x3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// (1, 1, 1), (1, -1, 1), (1, -1, -1), (1, 1, -1), each divided by sqrt 3.
inline constexpr float kInvSqrt3 = 0.57735026918962576f;
inline constexpr Vec3f kDiagonals[4] = {{kInvSqrt3, kInvSqrt3, kInvSqrt3},
                                        {kInvSqrt3, -kInvSqrt3, kInvSqrt3},
                                        {kInvSqrt3, -kInvSqrt3, -kInvSqrt3},
                                        {kInvSqrt3, kInvSqrt3, -kInvSqrt3}};

// Blocks of elementSize x perBlock bytes after a link word, from the kit's
// allocation hooks; freed elements chain through their first word.
struct BlockPool {
  void* first = nullptr;
  void* last = nullptr;
  void* freeList = nullptr;
  std::int32_t elementSize = 0;
  std::int32_t perBlock = 0;
  std::int32_t usedInLast = 0;
  static void Init(BlockPool& pool, std::int32_t elementSize, std::int32_t perBlock);
  static void* Alloc(BlockPool& pool);
  static void FreeAll(BlockPool& pool);
};
