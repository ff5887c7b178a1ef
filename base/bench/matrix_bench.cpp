// Cost of the matrix operations that element transforms, views and
// constraints run per element and per frame.
#include <benchmark/benchmark.h>

#include "base/math/euler_angles.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace Atlas {
namespace {

// Scale, rotation and translation all act on the same matrix, and the three scale factors differ,
// so the multiply, invert and decompose benchmarks work on more than a pure rotation.
Matrix4 SampleTransform() {
  Matrix4 m;
  m.Scale(1.5, 0.75, 2.0);
  MatrixRotateEuler(m, kRotateZXY, 0.3, -1.1, 2.4);
  MatrixTranslate(m, 10, -3, 7);
  return m;
}

void BM_MatrixMultiply(benchmark::State& state) {
  const Matrix4 a = SampleTransform();
  Matrix4 b;
  MatrixRotateEuler(b, kRotateXYZ, 0.2, 0.4, 0.6);
  Matrix4 out;
  for (auto _ : state) {
    // The inputs never change between passes, so without the two barriers below the compiler could
    // drop the product as unused or compute it just once.
    MatrixMultiply(a, b, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixInvert(benchmark::State& state) {
  const Matrix4 m = SampleTransform();
  Matrix4 out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatrixInvert(m, out));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MatrixInvert);

void BM_MatrixDecompose(benchmark::State& state) {
  const Matrix4 m = SampleTransform();
  const int order = int(state.range(0));
  double x, y, z;
  for (auto _ : state) {
    MatrixDecompose(m, order, x, y, z);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(z);
  }
}
// Each Arg is a separate run that reaches the function as range(0). The sample matrix was rotated
// with kRotateZXY, so only that run decomposes in the order used to build it.
BENCHMARK(BM_MatrixDecompose)->Arg(kRotateXYZ)->Arg(kRotateZXY)->Arg(kRotateZYZ);

void BM_EulerSetFromMatrix(benchmark::State& state) {
  Matrix4 m;
  MatrixRotateEuler(m, kRotateZXY, 0.3, -1.1, 2.4);
  // Built outside the loop, so construction is not timed and each pass overwrites the same angles.
  EulerAngles e(0, 0, 0, std::int16_t(state.range(0)));
  for (auto _ : state) {
    e.SetFromMatrix(m);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_EulerSetFromMatrix)->Arg(kRotateXYZ)->Arg(kRotateZXY)->Arg(kRotateZYZ);

void BM_MatrixRotateEuler(benchmark::State& state) {
  for (auto _ : state) {
    // A new matrix per pass keeps one rotation from feeding the next; its construction is part of
    // the measured time.
    Matrix4 m;
    MatrixRotateEuler(m, kRotateZXY, 0.3, -1.1, 2.4);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_MatrixRotateEuler);

}  // namespace
}  // namespace Atlas
