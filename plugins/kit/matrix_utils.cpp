#include "plugins/kit/matrix_utils.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "plugins/kit/plugin_memory.h"

void SetIdentity(double* m) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

void CopyMatrixRecord(double* dst, const double* src) {
  for (int i = 0; i < 16; ++i) dst[i] = src[i];
}

void MakeScale(double* m, const double* v) {
  for (int i = 0; i < 16; ++i) m[i] = 0;
  m[0] = v[0];
  m[5] = v[1];
  m[10] = v[2];
  m[15] = 1;
}

void MultiplyMatrices(const double* a, const double* b, double* c) {
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      double sum = 0;
      for (int j = 0; j < 4; ++j) sum += a[r * 4 + j] * b[j * 4 + k];
      c[r * 4 + k] = sum;
    }
}

void MultiplyInPlace(double* a, const double* b) {
  for (int r = 0; r < 4; ++r) {
    double row[4];
    for (int k = 0; k < 4; ++k) {
      row[k] = 0;
      for (int j = 0; j < 4; ++j) row[k] += a[r * 4 + j] * b[j * 4 + k];
    }
    for (int k = 0; k < 4; ++k) a[r * 4 + k] = row[k];
  }
}

bool InvertMatrix(double* out, const double* m) {
  double a[4][4], scale[4];
  int perm[4] = {0, 1, 2, 3};
  for (int r = 0; r < 4; ++r) {
    scale[r] = 0;
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[r * 4 + c];
      scale[r] = std::fmax(scale[r], std::fabs(a[r][c]));
    }
    if (!(scale[r] > 0) || !std::isfinite(scale[r])) {
      SetIdentity(out);
      return false;
    }
  }
  for (int k = 0; k < 4; ++k) {
    int best = k;
    double size = -1;
    for (int i = k; i < 4; ++i) {
      const double s = std::fabs(a[perm[i]][k]) / scale[perm[i]];
      if (s > size) {
        size = s;
        best = i;
      }
    }
    // The last column holds the pivot too: a zero there is singular as well.
    if (size < 1e-12) {
      SetIdentity(out);
      return false;
    }
    std::swap(perm[k], perm[best]);
    const int p = perm[k];
    for (int i = k + 1; i < 4; ++i) {
      const int r = perm[i];
      const double factor = a[r][k] / a[p][k];
      for (int c = k + 1; c < 4; ++c) a[r][c] -= factor * a[p][c];
      a[r][k] = factor;
    }
  }
  for (int col = 0; col < 4; ++col) {
    double y[4];
    for (int i = 0; i < 4; ++i) {
      double sum = perm[i] == col ? 1.0 : 0.0;
      for (int j = 0; j < i; ++j) sum -= a[perm[i]][j] * y[j];
      y[i] = sum;
    }
    double x[4];
    for (int i = 3; i >= 0; --i) {
      double sum = y[i];
      for (int j = i + 1; j < 4; ++j) sum -= a[perm[i]][j] * x[j];
      x[i] = sum / a[perm[i]][i];
    }
    for (int i = 0; i < 4; ++i) out[i * 4 + col] = x[i];
  }
  return true;
}

void TransformPoint(double* p, const double* m) {
  const double x = p[0], y = p[1], z = p[2];
  for (int k = 0; k < 3; ++k) p[k] = x * m[k] + y * m[4 + k] + z * m[8 + k] + m[12 + k];
}

void Vec3DivScalar(Vec3f& out, const Vec3f& v, float s) { out = {v.x / s, v.y / s, v.z / s}; }
float Vec3Length(const Vec3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
void Vec3FromInts(Vec3f& out, std::int32_t a, std::int32_t b, std::int32_t c) {
  out = {float(a), float(b), float(c)};
}
void SetInt3(std::int32_t* out, std::int32_t a, std::int32_t b, std::int32_t c) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
}

void BlockPool::Init(BlockPool& pool, std::int32_t elementSize, std::int32_t perBlock) {
  pool = BlockPool{};
  // Elements carry the free-list link in their first word.
  pool.elementSize = elementSize < std::int32_t(sizeof(void*)) ? std::int32_t(sizeof(void*)) : elementSize;
  pool.perBlock = perBlock < 1 ? 1 : perBlock;
}

void* BlockPool::Alloc(BlockPool& pool) {
  if (pool.freeList) {
    void* element = pool.freeList;
    std::memcpy(&pool.freeList, element, sizeof(void*));
    return element;
  }
  if (!pool.last || pool.usedInLast >= pool.perBlock) {
    void* block = PlugInAllocate(std::int64_t(pool.elementSize) * pool.perBlock + std::int64_t(sizeof(void*)));
    if (!block) return nullptr;
    void* none = nullptr;
    std::memcpy(block, &none, sizeof none);
    if (pool.last)
      std::memcpy(pool.last, &block, sizeof block);
    else
      pool.first = block;
    pool.last = block;
    pool.usedInLast = 0;
  }
  auto* bytes = static_cast<std::uint8_t*>(pool.last) + sizeof(void*);
  return bytes + std::size_t(pool.elementSize) * std::size_t(pool.usedInLast++);
}

void BlockPool::FreeAll(BlockPool& pool) {
  for (void* block = pool.first; block;) {
    void* next;
    std::memcpy(&next, block, sizeof next);
    PlugInRelease(block);
    block = next;
  }
  const std::int32_t size = pool.elementSize, per = pool.perBlock;
  pool = BlockPool{};
  pool.elementSize = size;
  pool.perBlock = per;
}
