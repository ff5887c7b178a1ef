/*
 * Checks the matrix, noise and byte helpers against results small enough to work out by hand.
 * Points are row vectors, so a matrix keeps its translation in row 3 and an appended matrix acts
 * last. The noise functions read a shared table that InitNoise() builds and FinishNoise()
 * releases, so the tests evaluate noise only between those two calls. The byte tests work on local
 * buffers, and the sort test counts comparisons in a global that it resets first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <vector>

#include "renderer/Source/UMemory.h"
#include "renderer/services/math/Matrix.h"
#include "renderer/services/math/Noise.h"
#include "renderer/services/memory/ByteUtils.h"
#include "renderer_fixture.h"

namespace {

TEST(MatrixTest, InverseLeavesTheSourceAndUndoesIt) {
  Matrix4 m;
  IdentityMatrix4(&m);
  const double rows[3][3] = {{0, 2, 1}, {3, 0, 0.5}, {1, 1, 4}};  // needs a row exchange
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = rows[i][j];
  // A translation makes the inverse more than that of the upper 3 x 3 part: its row 3 must undo
  // the move as well.
  m[3][0] = 5;
  m[3][1] = -2;
  m[3][2] = 7;
  // The copy lets the test compare the source byte for byte after the inversion.
  Matrix4 source = m, inverse;
  ASSERT_TRUE(InvertMatrix4(&inverse, &m));
  EXPECT_EQ(std::memcmp(&source, &m, sizeof m), 0);
  // From here m holds the product of source and inverse, which should be the identity.
  AppendMatrix4(&m, &inverse);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m[i][j], i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;

  RMatrix4 r, rInverse;
  IdentityRMatrix4(&r);
  r[0][0] = 2;
  r[1][1] = 4;
  r[2][2] = 0.5f;
  r[3][0] = 1;
  ASSERT_TRUE(InvertRMatrix4(&rInverse, &r));
  EXPECT_FLOAT_EQ(rInverse[0][0], 0.5f);
  // The matrix maps x to 2x + 1, so the way back is 0.5x - 0.5.
  EXPECT_FLOAT_EQ(rInverse[3][0], -0.5f);
  EXPECT_FLOAT_EQ(rInverse[3][3], 1.0f);

  // The determinant is -24 + 40 - 15 = 1, so the inverse equals the adjugate and its entries are
  // whole numbers.
  Matrix3 a{{{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}}, aInverse;
  ASSERT_TRUE(InvertMatrix3(&aInverse, &a));
  EXPECT_NEAR(aInverse[0][0], -24, 1e-9);
  EXPECT_NEAR(aInverse[2][2], 1, 1e-9);
}

TEST(MatrixTest, SingularMatricesAreReported) {
  Matrix3 rank2{{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}}, zeroRow{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, out;
  // Filling the output with nines makes a partial write by a failed inversion visible to memcmp.
  Matrix3 untouched{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
  out = untouched;
  EXPECT_FALSE(InvertMatrix3(&out, &rank2));
  EXPECT_FALSE(InvertMatrix3(&out, &zeroRow));
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  Matrix4 flat;
  IdentityMatrix4(&flat);
  flat[2][2] = 0;
  Matrix4 flatInverse;
  EXPECT_FALSE(InvertMatrix4(&flatInverse, &flat));

  // Singular only to rounding: elimination leaves a pivot near 1e-16, not 0.
  const double rows[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  Matrix3 nearly;
  Matrix4 nearly4;
  RMatrix4 nearlyR;
  IdentityMatrix4(&nearly4);
  IdentityRMatrix4(&nearlyR);
  // The first and third rows add up to twice the second, so the matrix has rank 2, though rounding
  // can hide that from a test for an exact zero.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      nearly[i][j] = rows[i][j];
      nearly4[i][j] = rows[i][j] * 1e-3;  // the tolerance follows the matrix's scale
      nearlyR[i][j] = static_cast<float>(rows[i][j]);
    }
  nearly4[3][0] = 4;
  out = untouched;
  EXPECT_FALSE(InvertMatrix3(&out, &nearly));
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  EXPECT_FALSE(InvertMatrix4(&flatInverse, &nearly4));
  RMatrix4 nearlyRInverse;
  EXPECT_FALSE(InvertRMatrix4(&nearlyRInverse, &nearlyR));
  // A matrix scaled hard along one axis is still invertible.
  Matrix3 thin{{{1e-10, 0, 0}, {0, 1e-10, 0}, {0, 0, 2}}};
  // The determinant is only 2e-20, so its size alone must not decide that a matrix is singular.
  ASSERT_TRUE(InvertMatrix3(&out, &thin));
  EXPECT_NEAR(out[0][0], 1e10, 1);
  EXPECT_NEAR(out[2][2], 0.5, 1e-15);
}

TEST(MatrixTest, ScaleTranslateSenseAndTransform) {
  Matrix4 m;
  IdentityMatrix4(&m);
  // Factors close to zero are held at a magnitude of 1e-10 with their sign kept: 0 becomes 1e-10
  // and -1e-12 becomes -1e-10.
  ScaleMatrix4(&m, 0, -1e-12, 2);
  EXPECT_EQ(m[0][0], 1e-10);
  EXPECT_EQ(m[1][1], -1e-10);
  EXPECT_EQ(m[2][2], 2);
  IdentityMatrix4(&m);
  EXPECT_EQ(SenseMatrix4(&m), 1);
  m[0][0] = -1;  // mirrors x
  EXPECT_EQ(SenseMatrix4(&m), 0);
  IdentityMatrix4(&m);
  TranslateMatrix4(&m, 1, 2, 3);
  double x = 1, y = 1, z = 1;
  TransformXPoint(&x, &y, &z, &m);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  EXPECT_EQ(z, 4);
  float p[3] = {0, 0, 0};
  TransformRPoint(p, &m);
  EXPECT_EQ(p[2], 3.0f);
  // Applying A then B is A x B; InsertMatrix4 puts N in front.
  Matrix4 a, b;
  IdentityMatrix4(&a);
  IdentityMatrix4(&b);
  ScaleMatrix4(&a, 2, 2, 2);
  TranslateMatrix4(&b, 1, 0, 0);
  Matrix4 ab = a;
  AppendMatrix4(&ab, &b);
  Matrix4 ba = a;
  InsertMatrix4(&ba, &b);
  // The point (1, 0, 0) tells the two orders apart: 1 * 2 + 1 = 3 against (1 + 1) * 2 = 4.
  x = 1, y = 0, z = 0;
  TransformXPoint(&x, &y, &z, &ab);
  EXPECT_EQ(x, 3);  // scaled, then moved
  x = 1, y = 0, z = 0;
  TransformXPoint(&x, &y, &z, &ba);
  EXPECT_EQ(x, 4);  // moved, then scaled
}

TEST(MatrixTest, NormalizeRows) {
  // The first row has length 5, giving 0.6 and 0.8. In the third, the square of 1e-30 underflows
  // to 0 in float, yet the row must still come out with unit length.
  RMatrix3 m{{{3, 4, 0}, {1, 0, 0}, {1e-30f, 0, 0}}};
  NormalizeRMatrix3(&m);
  EXPECT_FLOAT_EQ(m[0][0], 0.6f);
  EXPECT_FLOAT_EQ(m[0][1], 0.8f);
  EXPECT_EQ(m[1][0], 1.0f);
  EXPECT_EQ(m[2][0], 1.0f);
  RMatrix3 t;
  TransposeRMatrix3(&t, &m);
  EXPECT_EQ(t[1][0], m[0][1]);
}

using NoiseTableTest = RendererTest;

TEST_F(NoiseTableTest, TableSeedsAndOctaves) {
  std::uint32_t seed = 1;
  ASSERT_EQ(InitNoise(AllocatePermBlock, &seed), 1);
  // The first entry is one generator step from seed 1, divided by 2^32: 1103527590 / 4294967296,
  // about 0.2569.
  EXPECT_NEAR(NoiseTable()[0], (1103515245.0 + 12345.0) / 4294967296.0, 1e-6);
  EXPECT_NE(seed, 1u);
  for (int i = 0; i < kNoiseTableEntries; ++i) {
    ASSERT_GE(NoiseTable()[i], 0.0f);
    ASSERT_LT(NoiseTable()[i], 1.0f);
  }
  // With an octave count of 0, the last argument, the result is exactly 0.5.
  EXPECT_EQ(FractalNoise(1.3f, 2.1f, 0.4f, 0.5f, 1.0f, 2, 0), 0.5f);
  float smoothOnly = FractalNoise(1.3f, 2.1f, 0.4f, 0.5f, 1.0f, 3, 3);
  // The smooth count is limited to the octave count, so 9 smooth octaves of 3 equal 3 of 3.
  EXPECT_EQ(FractalNoise(1.3f, 2.1f, 0.4f, 0.5f, 1.0f, 9, 3), smoothOnly);
  EXPECT_NE(FractalNoise(1.3f, 2.1f, 0.4f, 0.5f, 1.0f, 0, 3), smoothOnly);
  // Marble takes all its smooth octaves whatever the octave count.
  float two = MarbleNoise(1.3f, 2.1f, 0.4f, 0.5f, 0.2f, 1.0f, 1.0f, 2, 1);
  EXPECT_EQ(MarbleNoise(1.3f, 2.1f, 0.4f, 0.5f, 0.2f, 1.0f, 1.0f, 2, 2), two);
  EXPECT_NE(MarbleNoise(1.3f, 2.1f, 0.4f, 0.5f, 0.2f, 1.0f, 1.0f, 1, 1), two);
  EXPECT_GE(two, 0.0f);
  // These coordinates lie beyond the 32-bit integer range, and the result must still be finite.
  EXPECT_TRUE(std::isfinite(FractalNoise(1e30f, -1e30f, 3e9f, 0.5f, 1.0f, 2, 4)));
  FinishNoise(ReleasePermBlock);
  EXPECT_EQ(NoiseTable(), nullptr);
}

// The renderer's table and sums are base's: seed 1 gives the table base
// builds and the values the renderer gave before it shared base's noise.
TEST_F(NoiseTableTest, SeedOneMatchesBaseAndTheEarlierValues) {
  std::uint32_t seed = 1, baseSeed = 1;
  ASSERT_EQ(InitNoise(AllocatePermBlock, &seed), 1);
  std::vector<float> base(kNoiseTableEntries);
  // Base fills its own table from its own seed. Equal seeds afterwards show that both generators
  // advanced alike, and the literal below catches a change made to both at once.
  Atlas::NoiseTableFill(base.data(), &baseSeed);
  EXPECT_EQ(seed, baseSeed);
  EXPECT_EQ(seed, 3315543718u);
  for (int i = 0; i < kNoiseTableEntries; ++i) ASSERT_EQ(NoiseTable()[i], base[i]) << i;
  struct Sample {
    float x, y, z, fractal, marble;
  } samples[] = {
      {0x1p-2f, 0x1.8p+0f, -0x1.6p+1f, 0x1.3081b6p-2f, 0x1.cd7244p-1f},
      {-0x1.8cccccp+1f, 0x1.666666p-1f, 0x1.9cccccp+3f, 0x1.ed4c48p-2f, 0x1.3cc95cp-7f},
      {0x1.953334p+6f, -0x1.c9999ap+5f, 0x1.0051ecp+3f, 0x1.1e9a2ep-1f, 0x1.c44f4ap-2f},
      {-0x1p-1f, -0x1p-1f, -0x1p-1f, 0x1.8c604ep-2f, 0x1.140c1cp-1f},
      {0x1.cp+2f, 0x1.8p+1f, -0x1p+2f, 0x1.e8c972p-2f, 0x1.3cc168p-3f},
  };
  // The hexadecimal literals give the floats bit for bit. Fractal noise is checked through the
  // renderer and through base, marble noise through the renderer alone.
  for (const Sample& s : samples) {
    EXPECT_FLOAT_EQ(FractalNoise(s.x, s.y, s.z, 0.5f, 1.0f, 2, 6), s.fractal);
    EXPECT_FLOAT_EQ(Atlas::FractalNoise(base.data(), s.x, s.y, s.z, 0.5f, 1.0f, 2, 6), s.fractal);
    EXPECT_FLOAT_EQ(MarbleNoise(s.x, s.y, s.z, 0.5f, 0.3f, 1.2f, 0.8f, 2, 5), s.marble);
  }
  FinishNoise(ReleasePermBlock);
}

TEST(NoiseTest, AllocatorRefusalIsReported) {
  // The seed pointer is null as well, so the refusal must be reported without reading through it.
  EXPECT_EQ(InitNoise([](std::uint64_t) -> void* { return nullptr; }, nullptr), 0);
}

TEST(NoiseTest, PositionSeed) {
  EXPECT_EQ(XYZ2Seed(0, 0, 0), 12345u);
  // Positions count in steps of 0.0001, and half a step still falls on step 0.
  EXPECT_EQ(XYZ2Seed(0.00005, 0, 0), 12345u);
  // Step -1 wraps to 0xFFFFFFFF before the generator step. The two zero coordinates contribute
  // 12345 each and cancel under xor, leaving 3191464396.
  EXPECT_EQ(XYZ2Seed(-0.0001, 0, 0), (0xFFFFFFFFu * 1103515245u + 12345u) ^ 12345u ^ 12345u);
  XYZ2Seed(1e300, -1e300, NAN);  // saturates instead of overflowing
}

TEST(BytesTest, FillsReachEveryByte) {
  // Seven bytes are not a multiple of a word, so a fill that works in words must also deal with
  // the tail.
  unsigned char b[7];
  std::memset(b, 0xAA, sizeof b);
  ZeroMem(b, 7);
  for (unsigned char c : b) EXPECT_EQ(c, 0);
  std::memset(b, 0xAA, sizeof b);
  ZeroMem(b, 3);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 0xAA);
  // The pattern is laid down low byte first and starts again after four bytes; the tail takes its
  // first three.
  FillMem(b, 7, 0x04030201u);
  const unsigned char want[7] = {1, 2, 3, 4, 1, 2, 3};
  EXPECT_EQ(std::memcmp(b, want, 7), 0);
}

TEST(BytesTest, ReverseAndCopy) {
  unsigned char f[4] = {1, 2, 3, 4};
  ReverseField(f, 4);
  EXPECT_EQ(f[0], 4);
  EXPECT_EQ(f[3], 1);
  // Lengths 1 and 0 must leave the field as it is.
  ReverseField(f, 1);
  ReverseField(f, 0);
  EXPECT_EQ(f[0], 4);
  unsigned char overlap[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The source is the first argument. Copying upward reads each byte before it is overwritten, and
  // the last four bytes of the buffer stay untouched.
  CopySmallBlockForwards(overlap + 2, overlap, 6);  // destination below source
  const unsigned char want[10] = {2, 3, 4, 5, 6, 7, 6, 7, 8, 9};
  EXPECT_EQ(std::memcmp(overlap, want, 10), 0);
  unsigned char odd[5];
  CopySmallBlockForwards("abcde", odd, 5);
  EXPECT_EQ(std::memcmp(odd, "abcde", 5), 0);
}

int gCompares = 0;
int CompareInts(const void* a, const void* b) {
  ++gCompares;
  // The subtraction cannot overflow here, as the values sorted below all lie between 0 and 1008.
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

TEST(BytesTest, HeapSort) {
  int none[1] = {5};
  gCompares = 0;
  // With no element or just one there is nothing to compare, so the counter must stay at 0.
  qsort_ii(none, 0, sizeof(int), CompareInts);
  qsort_ii(none, 1, sizeof(int), CompareInts);
  EXPECT_EQ(gCompares, 0);
  int a[3] = {3, 1, 2};
  qsort_ii(a, 3, sizeof(int), CompareInts);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[2], 3);
  int b[3] = {2, 2, 1};
  qsort_ii(b, 3, sizeof(int), CompareInts);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[2], 2);
  std::vector<int> many;
  // 1009 is prime, so the 1000 values are distinct and well scattered: 0, 856, 703 and so on.
  for (int i = 0; i < 1000; ++i) many.push_back((i * 7919) % 1009);
  qsort_ii(many.data(), many.size(), sizeof(int), CompareInts);
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

}  // namespace
