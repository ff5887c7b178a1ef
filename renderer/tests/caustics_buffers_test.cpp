// The shared geometry of the caustics buffers, the buffers' cells and the
// refraction weights of caustic photons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "renderer/Source/RayTracer/CausticsBuffers.h"
#include "renderer/Source/RayTracer/CausticsGeometry.h"
#include "renderer/Source/RayTracer/CausticsTrace.h"
#include "renderer_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

using CausticsBuffersTest = RendererTest;

// Converting an out-of-range double or a NaN to an integer is undefined in C++, so those inputs
// need results of their own: the nearest limit, or 0 for NaN. Plain truncation would also turn
// -1.5 into -1 instead of -2.
TEST_F(CausticsBuffersTest, CellFloorsRoundDownAndSaturate) {
  struct Case {
    double x;
    std::int32_t floor;
  } const cases[] = {
      {0, 0}, {0.5, 0}, {1, 1}, {-0.5, -1}, {-1, -1}, {-1.5, -2}, {1e300, INT32_MAX}, {-1e300, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0}, {3e9, INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(CaustFloor(c.x), c.floor) << c.x;
}

// The point must depend on the cell alone, so that repeated lookups agree. With size 0.5, cell (7,
// 5) spans x from 3.5 up to but not including 4, and y from 2.5 up to 3.
TEST_F(CausticsBuffersTest, TheSamplePointOfACellLiesInItAndNeverChanges) {
  for (std::int32_t i : {-3, 0, 7, 100000})
    for (std::int32_t j : {-1, 0, 5}) {
      double a[2], b[2];
      CellSamplePoint(i, j, 0.5, a);
      CellSamplePoint(i, j, 0.5, b);
      EXPECT_EQ(a[0], b[0]);
      EXPECT_EQ(a[1], b[1]);
      EXPECT_GE(a[0], i * 0.5);
      EXPECT_LT(a[0], (i + 1) * 0.5);
      EXPECT_GE(a[1], j * 0.5);
      EXPECT_LT(a[1], (j + 1) * 0.5);
    }
  // Neighbouring cells are jittered differently.
  double a[2], b[2];
  CellSamplePoint(0, 0, 1, a);
  CellSamplePoint(1, 0, 1, b);
  // Offsets are compared relative to each cell's own corner, at x = 0 and x = 1; the raw
  // coordinates would differ even without jitter.
  EXPECT_NE(a[0] - 0, b[0] - 1);
}

// Builds a facet for tests on x and y only: z, the normal and the plane constant stay zero. The
// count serves as the write index, so it ends as the number of corners.
LightFacet Flat(std::initializer_list<std::array<double, 2>> corners) {
  LightFacet f{};
  for (const auto& c : corners) {
    f.corner[f.count][0] = c[0];
    f.corner[f.count][1] = c[1];
    ++f.count;
  }
  return f;
}

// The long edge is x + y = 1, so (0.5, 0.5) is inside and a step of 1e-6 past it is not. The
// quad's point (0.8, 0.9) lies across the diagonal from the first corner. A first edge along y has
// no x extent to divide by, and a facet without area contains nothing, not even its own corner.
TEST_F(CausticsBuffersTest, PointsInFacetsAreTestedOnXAndYWithinATolerance) {
  const LightFacet tri = Flat({{0, 0}, {1, 0}, {0, 1}});
  const LightFacet quad = Flat({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const LightFacet upright = Flat({{0, 0}, {0, 1}, {1, 0}});  // first edge along y
  const LightFacet line = Flat({{0, 0}, {1, 1}, {2, 2}});
  struct Case {
    const char* name;
    const LightFacet* f;
    double x, y;
    bool inside;
  } const cases[] = {
      {"inside", &tri, 0.2, 0.2, true},     {"on the long edge", &tri, 0.5, 0.5, true},
      {"just beyond the tolerance", &tri, 0.5, 0.5 + 1e-6, false},
      {"outside", &tri, 0.6, 0.6, false},   {"the quad's second half", &quad, 0.8, 0.9, true},
      {"outside the quad", &quad, 1.2, 0.5, false}, {"first edge along y", &upright, 0.2, 0.3, true},
      {"a degenerate facet", &line, 1, 1, false},
  };
  for (const Case& c : cases) {
    const double p[2] = {c.x, c.y};
    EXPECT_EQ(PointInFacetXY(*c.f, p), c.inside) << c.name;
  }
}

TEST_F(CausticsBuffersTest, ParallelCellsKeepTheNearestEntryOnEachSideOfTheLightsPlane) {
  ParallelBuffer b;
  // Entries 0 and 1 hold the lower x and y, 3 and 4 the upper. With cells of size 1, the upper
  // bound 1.5 falls in cell 1 and one more is added, giving cells 0 to 2.
  b.box[0] = b.box[1] = 0;
  b.box[3] = b.box[4] = 1.5;
  ASSERT_TRUE(b.Init(1));
  EXPECT_EQ(b.x0, 0);
  EXPECT_EQ(b.x1, 2);  // one cell past the box
  EXPECT_EQ(b.width, 3u);
  // These addresses only serve as identities. They point at no facet and must not be dereferenced.
  Facet* near = reinterpret_cast<Facet*>(0x10);
  Facet* far = reinterpret_cast<Facet*>(0x20);
  Facet* back = reinterpret_cast<Facet*>(0x30);
  const std::uint64_t cell = b.CellIndex(1, 1);
  ASSERT_TRUE(b.StoreDepth(cell, 5, far));
  ASSERT_TRUE(b.StoreDepth(cell, 3, near));
  ASSERT_TRUE(b.StoreDepth(cell, -2, back));
  ASSERT_TRUE(b.StoreDepth(cell, -4, far));  // further behind the plane: kept out
  // This counts entries, not cells: the one cell holds depth 3 in front of the plane and -2 behind
  // it.
  EXPECT_EQ(b.covered, 2u);
  ParCellEntry* e[2];
  ASSERT_EQ(b.GetCellEntries(1, 1, e), 2);
  EXPECT_EQ(e[0]->facet, near);
  EXPECT_EQ(e[0]->depth, 3);
  EXPECT_EQ(e[1]->facet, back);
  EXPECT_EQ(b.GetCellEntries(2, 2, e), 0);
  EXPECT_EQ(b.GetCellEntries(9, 9, e), 0);
  // Hiding: only nearer the plane, once.
  EXPECT_FALSE(b.Overlap(cell, 4));
  // Depth 1 is nearer than the stored 3 and removes that entry, so the following 0.5 finds nothing
  // left on its side. The entry behind the plane stays until -1 hides it.
  EXPECT_TRUE(b.Overlap(cell, 1));
  EXPECT_FALSE(b.Overlap(cell, 0.5));
  EXPECT_EQ(b.covered, 1u);
  EXPECT_TRUE(b.Overlap(cell, -1));
  EXPECT_EQ(b.covered, 0u);
  EXPECT_EQ(b.GetCellEntries(1, 1, e), 0);
  b.Destroy();
}

// Both the total and a single row must be checked: 1e6 / 0.01 is 10^8 cells a side, while 1e6 /
// 1e-4 is 10^10 in one row, more than 32 bits can count.
TEST_F(CausticsBuffersTest, AGridOfMoreCellsThanCanBeCountedFails) {
  ParallelBuffer b;
  b.box[3] = 1e6;
  b.box[4] = 1e6;
  EXPECT_FALSE(b.Init(0.01));  // 10^16 cells
  b.box[4] = 0;
  EXPECT_FALSE(b.Init(1e-4));  // 10^10 cells in one row
  b.Destroy();
}

// A facet's directions are divided at y = 0 into two azimuth halves, and an unused half stays
// empty. Around the z axis the corners alone are not enough: each lies about 0.28 radians from the
// pole, yet the box must start at 0 because the facet covers the pole.
TEST_F(CausticsBuffersTest, SphereBoxesFollowTheHalvesAndThePoles) {
  struct Case {
    const char* name;
    std::initializer_list<std::array<double, 3>> corners;
    bool firstEmpty, secondEmpty;
    double thetaMin;  // of the first half, below 0: not checked
  } const cases[] = {
      {"all in y >= 0", {{1, 1, 5}, {2, 1, 5}, {2, 2, 5}}, false, true, -1},
      {"crossing y = 0", {{1, -1, 5}, {2, -1, 5}, {2, 1, 5}, {1, 1, 5}}, false, false, -1},
      {"around the z axis", {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}}, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double corner[4][3];
    int n = 0;
    for (const auto& p : c.corners) {
      for (int k = 0; k < 3; ++k) corner[n][k] = p[k];
      ++n;
    }
    SphereBox a, b;
    MakeSphereBox(&a, &b, corner, n);
    EXPECT_EQ(a.Empty(), c.firstEmpty);
    EXPECT_EQ(b.Empty(), c.secondEmpty);
    if (c.thetaMin >= 0) { EXPECT_EQ(a.thetaMin, c.thetaMin); }
    if (!a.Empty()) {
      EXPECT_LE(a.phiMax, kPi + 1e-12);
      // No point of a facet in the plane z = 5 is closer to the origin than 5.
      EXPECT_GE(a.rMin, 5 - 1e-9);
    }
  }
}

TEST_F(CausticsBuffersTest, RadialRowsCoverTheBoxEvenForCellsWiderThanTheDistance) {
  struct Case {
    const char* name;
    double cell, distance, limit;
  } const cases[] = {
      {"a cell per unit at distance 10", 1, 10, kPi},
      {"a cell wider than twice the distance", 31.6, 1, kPi},
      {"a spot's polar limit", 1, 10, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RadialZBuffer h;
    // The order is azimuth, polar angle and distance, first the lower bounds and then the upper
    // ones.
    h.box = {0, 0, 1, 2 * kPi, kPi, 100};
    // A chord of a sphere is at most twice its radius, so a cell of 31.6 at distance 1 subtends no
    // real angle. The finite checks below catch a NaN that such a cell could bring into the step
    // or the rows.
    ASSERT_TRUE(h.Init(c.cell, c.distance, c.limit));
    EXPECT_LE(h.box.thetaMax, c.limit);
    ASSERT_GE(h.lastRow, h.firstRow);
    EXPECT_TRUE(std::isfinite(h.step));
    EXPECT_GT(h.cells, 0u);
    for (std::int32_t i = h.firstRow; i <= h.lastRow; ++i) {
      // A row's circle shrinks to nothing at the poles, where a count based on its length alone
      // would reach 0.
      EXPECT_GE(h.Row(i)->count, 1);  // even at the poles
      EXPECT_TRUE(std::isfinite(h.Row(i)->firstAzimuth));
    }
    EXPECT_LE(h.lastRow, std::int32_t(c.limit / h.step) + 1);
    h.Destroy();
  }
}

TEST_F(CausticsBuffersTest, AFacetBoxWiderThanTheHalfFillsOnlyTheHalfsCells) {
  // A plane at z = 10 seen through every cell of a half whose azimuths
  // start above the facet box's.
  LightFacet plane{};
  plane.count = 4;
  const double corners[4][3] = {{-100, -100, 10}, {100, -100, 10}, {100, 100, 10}, {-100, 100, 10}};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 3; ++k) plane.corner[c][k] = corners[c][k];
  plane.normal[2] = 1;
  // The plane constant is the normal times any corner, here 1 * 10, and has to agree with the
  // corners.
  plane.k = 10;
  RadialZBuffer h;
  h.box = {1, 0.2, 10, 2, 0.6, 20};
  ASSERT_TRUE(h.Init(1, 10, kPi));
  // It exceeds the half in azimuth and in polar angle, so the scan has to limit itself to the
  // half's own rows and cells. The plane reaches far beyond both boxes: at 0.8 radians a ray meets
  // it only about 10.3 from the axis.
  const SphereBox wide{0, 0, 10, kPi, 0.8, 20};
  ASSERT_TRUE(h.ScanFacet(plane, wide));
  std::uint32_t filled = 0;
  for (std::int32_t i = h.firstRow; i <= h.lastRow; ++i)
    for (std::int32_t j = 0; j < h.Row(i)->count; ++j) filled += h.Row(i)->cells[j] != nullptr;
  EXPECT_GT(filled, 0u);
  // Equality shows that no cell was counted twice and none was counted without being filled.
  EXPECT_EQ(filled, h.covered);
  h.Destroy();
}

TEST_F(CausticsBuffersTest, RefractionWeightsFollowFresnelAndSmoothing) {
  // The normal faces the incoming ray.
  const double down[3] = {0, 0, 1}, N[3] = {0, 0, -1};
  double t[3], r[3], T, R;
  // Normal incidence: ((1 - 1.5) / (1 + 1.5))^2, then dropped by smoothing.
  GetRRLVectors(down, N, 1, 1.5, t, r, &T, &R);
  EXPECT_NEAR(R, 0.04, 1e-9);
  EXPECT_NEAR(T, 0.96, 1e-9);
  EXPECT_NEAR(t[2], 1, 1e-12);
  EXPECT_NEAR(r[2], -1, 1e-12);
  SmoothWeight(&T, &R);
  EXPECT_EQ(R, 0);
  EXPECT_EQ(T, 1);
  // Equal indices pass straight.
  GetRRLVectors(down, N, 1.3, 1.3, t, r, &T, &R);
  EXPECT_EQ(T, 1);
  EXPECT_EQ(R, 0);
  // Leaving glass at 60 degrees: total internal reflection.
  const double slant[3] = {std::sin(kPi / 3), 0, std::cos(kPi / 3)};
  // Snell's law would need a sine of 1.5 * sin 60 = 1.3, which no angle has, so all the weight
  // goes to reflection.
  GetRRLVectors(slant, N, 1.5, 1, t, r, &T, &R);
  EXPECT_EQ(R, 1);
  EXPECT_EQ(T, 0);
  // Smoothing eases a middle weight in and keeps the sum at 1.
  struct Case {
    double s, eased;
  } const cases[] = {{0.15, 0}, {0.5, 0.5}, {0.325, 0.325 * 0.5}};
  // The easing starts at 0.15 and ends at 0.5. Halfway, at 0.325, the weight is multiplied by 0.5
  // and becomes 0.1625; the other weight takes up the difference.
  for (const Case& c : cases) {
    double a = 1 - c.s, b = c.s;
    SmoothWeight(&a, &b);
    EXPECT_NEAR(b, c.eased, 1e-12) << c.s;
    EXPECT_NEAR(a + b, 1, 1e-12);
  }
}

}  // namespace
