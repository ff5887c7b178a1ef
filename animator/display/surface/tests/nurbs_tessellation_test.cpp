/*
 * Tests the evaluation of patches and the tessellators built on it. Clamped patches with chosen
 * heights and weights are added to a surface, then evaluated directly through Point, tessellated
 * through Tessellation, or taken through Regenerate. Expected values come from Bernstein sums,
 * corner points and flat heights, which can be worked out without the code under test. Further
 * tests cover zero or non-finite weights, invalid patches, levels too large to hold and the
 * independence of a copy.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "animator/display/surface/nurbs_evaluation.h"
#include "animator/display/surface/nurbs_surface.h"
#include "animator/display/surface/nurbs_tessellators.h"
#include "base/math/scalar.h"

namespace {

// A clamped patch of the degree over n x n points (i, j) at (i, j, h(i, j)),
// each of weight w(i, j).
struct PatchSpec {
  // The height is uneven on purpose, so swapped rows and columns would show: h(1, 2) = 13 % 5 = 3,
  // but h(2, 1) = 17 % 5 = 2.
  std::int32_t degree = 3, count = 4;
  double (*height)(std::int32_t, std::int32_t) = [](std::int32_t i, std::int32_t j) { return double((i * 7 + j * 3) % 5); };
  // Plain function pointers take only lambdas without captures; a test that varies a weight has to
  // reach it through a static.
  double (*weight)(std::int32_t, std::int32_t) = [](std::int32_t, std::int32_t) { return 1.0; };
};

// The knots start with degree + 1 zeros and end with degree + 1 ones, with even steps between. The
// count must be above the degree, or there is no span to divide by.
void AddClampedPatch(NURBSurfaceData* surface, const PatchSpec& spec) {
  auto patch = std::make_unique<NURBSPatch>();
  patch->Setup(2, spec.degree, spec.count, 2, spec.degree, spec.count);
  std::vector<double> knots;
  const std::int32_t inner = spec.count - spec.degree;  // spans
  for (std::int32_t k = 0; k < spec.count + spec.degree + 1; ++k) {
    // For degree 2 and 4 points there are 2 spans, and k = 0 to 6 gives steps 0, 0, 0, 1, 2, 2, 2,
    // hence knots 0, 0, 0, 0.5, 1, 1, 1.
    const std::int32_t step = std::min(std::max(k - spec.degree, 0), inner);
    knots.push_back(double(step) / inner);
  }
  patch->knotsU = patch->knotsV = knots;
  auto points = std::make_unique<CVertexListVec<Fxyzw>>(spec.count * spec.count);
  // Rows run along u and columns along v, matching the grid Setup numbers. Positions are stored as
  // they stand, not multiplied by the weight.
  for (std::int32_t i = 0; i < spec.count; ++i)
    for (std::int32_t j = 0; j < spec.count; ++j)
      points->Items()[std::size_t(i * spec.count + j)] = {float(i), float(j), float(spec.height(i, j)),
                                                          float(spec.weight(i, j))};
  surface->AddPatch(std::move(patch), std::move(points));
}

struct Tessellation {
  std::unique_ptr<VertexList> positions, normals, parameters;
  std::unique_ptr<PolygonSet> polygons;
  std::vector<ParameterRecord> samples;
  // Works on the tessellator directly, without Regenerate, so the raw outputs can be seen before
  // any samples are evaluated.
  bool Run(NURBTesselator& t, NURBSurfaceData* surface) {
    return t.Tesselate(surface, &positions, &normals, &parameters, &polygons, &samples);
  }
};

// The record has to be prepared from the patch before a point is asked of it. The index counts all
// of the surface's patches, and the normal may be null when only the point matters.
void Point(NURBSurfaceData& surface, std::int32_t patch, double u, double v, double p[3], double n[3]) {
  NurbsPatchEval record;
  NurbsPatchPrepare(*surface.patches[std::size_t(patch)], &record, *surface.controlPoints);
  NurbsSurfacePoint(&record, u, v, p, n);
}

TEST(NURBSEvaluation, UnitWeightsGiveTheBernsteinPatch) {
  NURBSurfaceData surface;
  AddClampedPatch(&surface, {});
  // Steps of an eighth are exact in binary, so both sides are evaluated at the same parameters,
  // ends included.
  for (int a = 0; a <= 8; ++a) {
    for (int b = 0; b <= 8; ++b) {
      const double u = a / 8.0, v = b / 8.0;
      double want[3] = {0, 0, 0};
      for (std::int16_t i = 0; i < 4; ++i)
        for (std::int16_t j = 0; j < 4; ++j) {
          // Four points of degree 3 make a single span with knots 0, 0, 0, 0, 1, 1, 1, 1, where
          // the B-spline basis equals the Bernstein basis.
          const double basis = Atlas::BernsteinBasis(3, i, u) * Atlas::BernsteinBasis(3, j, v);
          const double h = PatchSpec{}.height(i, j);
          want[0] += basis * i, want[1] += basis * j, want[2] += basis * h;
        }
      double p[3], n[3];
      Point(surface, 0, u, v, p, n);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k], 1e-12) << u << "," << v << " axis " << k;
      EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-12);
    }
  }
}

TEST(NURBSEvaluation, TheLastKnotEvaluatesInTheLastSpan) {
  const double knots[] = {0, 0, 0, 0.5, 1, 1, 1};  // degree 2, four points
  // The arguments after the knots are the order 3 and the 4 points. Span 2 covers 0 to 0.5 and
  // span 3 covers 0.5 to 1. No knot lies above 1.0, so the end of the domain has to be held in
  // span 3.
  EXPECT_EQ(NurbsKnotSpan(1.0, knots, 3, 4), 3);
  EXPECT_EQ(NurbsKnotSpan(0.0, knots, 3, 4), 2);
  // An inner knot belongs to the span that starts there.
  EXPECT_EQ(NurbsKnotSpan(0.5, knots, 3, 4), 3);
  // Outside the domain the end spans hold: no point outside the patch.
  EXPECT_EQ(NurbsKnotSpan(7.0, knots, 3, 4), 3);
  EXPECT_EQ(NurbsKnotSpan(-1.0, knots, 3, 4), 2);
  double basis[3];
  NurbsBasisFunctions(3, 1.0, knots, 3, basis);
  // At the clamped end the last basis function carries the whole weight.
  EXPECT_EQ(basis[2], 1.0);
  // At the end the clamped patch passes through its corner point.
  NURBSurfaceData surface;
  AddClampedPatch(&surface, {});
  double p[3];
  Point(surface, 0, 1.0, 1.0, p, nullptr);
  // The last control point is (3, 3), with height 30 % 5 = 0.
  EXPECT_NEAR(p[0], 3, 1e-12);
  EXPECT_NEAR(p[1], 3, 1e-12);
  EXPECT_NEAR(p[2], PatchSpec{}.height(3, 3), 1e-12);
}

TEST(NURBSEvaluation, DegenerateCornersAndCancellingWeights) {
  // Row 0 collapsed to one point: at u = 0 the v partial vanishes.
  PatchSpec cone;
  cone.degree = 1, cone.count = 2;
  NURBSurfaceData collapsed;
  AddClampedPatch(&collapsed, cone);
  // Entries 0 and 1 are the whole of row 0 in a 2 x 2 patch; both move to the origin.
  for (std::int32_t j = 0; j < 2; ++j) collapsed.controlPoints->SetFloats(j, std::vector<float>{0, 0, 0, 1}.data());
  double p[3], n[3];
  Point(collapsed, 0, 0.0, 0.5, p, n);
  // With one partial zero there is no direction to normalise, and the normal comes back as exact
  // zeros rather than NaN.
  EXPECT_EQ(n[0], 0.0);
  EXPECT_EQ(n[1], 0.0);
  EXPECT_EQ(n[2], 0.0);

  // Weights +1 and -1 across v: at v = 0.5 they sum to 0.
  PatchSpec cancel;
  cancel.degree = 1, cancel.count = 2;
  // Halfway across v both columns have a basis of 0.5, so the weight sum is 0.5 - 0.5 = 0 and
  // cannot be divided by.
  cancel.weight = [](std::int32_t, std::int32_t j) { return j == 0 ? 1.0 : -1.0; };
  NURBSurfaceData surface;
  AddClampedPatch(&surface, cancel);
  Point(surface, 0, 0.5, 0.5, p, n);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::isfinite(p[k])) << k;
    EXPECT_TRUE(std::isfinite(n[k])) << k;
  }
  EXPECT_NEAR(p[0], 0.5, 1e-12);  // the bilinear point with unit weights
  EXPECT_NEAR(p[1], 0.5, 1e-12);
}

// A weight that is not a finite number cannot weigh the point: the patch's
// point with unit weights stands in, as for weights cancelling to 0.
TEST(NURBSEvaluation, WeightsThatAreNotFiniteNumbers) {
  // Static because the weight lambda below must not capture.
  static double bad;
  for (double value : {std::nan(""), HUGE_VAL, 1e300}) {
    SCOPED_TRACE(value);
    bad = value;
    PatchSpec spec;
    spec.degree = 1, spec.count = 2;
    // Only the corner (1, 1) gets the bad weight. At the centre every point has a basis of 0.25,
    // so that corner does take part in the sum.
    spec.weight = [](std::int32_t i, std::int32_t j) { return i == 1 && j == 1 ? bad : 1.0; };
    NURBSurfaceData surface;
    AddClampedPatch(&surface, spec);
    double p[3], n[3];
    Point(surface, 0, 0.5, 0.5, p, n);
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(std::isfinite(p[k])) << k;
      EXPECT_TRUE(std::isfinite(n[k])) << k;
    }
    EXPECT_NEAR(p[0], 0.5, 1e-6);
    EXPECT_NEAR(p[1], 0.5, 1e-6);
  }
}

TEST(NURBSTessellation, ControlNetOfAFourByFourPatch) {
  NURBSurfaceData surface;
  AddClampedPatch(&surface, {});
  NURBTesselateControl control;
  Tessellation out;
  ASSERT_TRUE(out.Run(control, &surface));
  ASSERT_EQ(out.positions->Count(), 16);
  EXPECT_TRUE(out.samples.empty());
  for (std::int32_t i = 0; i < 16; ++i) {
    double p[4], c[4], t[4];
    out.positions->Get(i, p);
    surface.controlPoints->Get(i, c);
    // Compared exactly, since the control method copies the positions instead of evaluating them.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], c[k]) << i;
    out.parameters->Get(i, t);
    // Vertex i is at row i / 4 and column i % 4, and three steps span the domain: vertex 7 has u =
    // 1/3 and v = 1.
    EXPECT_EQ(t[0], (i / 4) / 3.0);
    EXPECT_EQ(t[1], (i % 4) / 3.0);
  }
  ASSERT_EQ(out.polygons->PolygonCount(), 24);
  std::int32_t along = 0, across = 0;
  for (std::int32_t q = 0; q < 24; ++q) {
    ASSERT_EQ(out.polygons->VertexCountOf(q), 2);
    const std::int32_t* e = out.polygons->IndicesOf(q);
    // Neighbours in a row differ by 1 and neighbours in a column by the row length 4, so the index
    // difference tells the direction of each line.
    along += e[1] - e[0] == 1;
    across += e[1] - e[0] == 4;
  }
  EXPECT_EQ(along, 12);
  EXPECT_EQ(across, 12);
  // The normal at a net point is the surface's there.
  double n[4], want[3], point[3];
  // Vertex 5 is row 1, column 1, which puts its parameter at (1/3, 1/3).
  out.normals->Get(5, n);
  Point(surface, 0, 1 / 3.0, 1 / 3.0, point, want);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], want[k], 1e-12);
}

TEST(NURBSTessellation, UniformGridNumbersValidPatchesOnly) {
  NURBSurfaceData surface;
  AddClampedPatch(&surface, {});
  AddClampedPatch(&surface, {});
  AddClampedPatch(&surface, {});
  surface.patches[1]->knotsV.pop_back();  // damaged: neither evaluated nor numbered
  NURBTesselateUniform uniform(3, 5);
  Tessellation out;
  ASSERT_TRUE(out.Run(uniform, &surface));
  // Two valid patches of 3 x 5 vertices.
  ASSERT_EQ(out.samples.size(), 30u);
  ASSERT_EQ(out.positions->Count(), 30);
  // Samples 0 to 14 belong to the first patch. The third patch follows at 15 with number 1, as the
  // damaged one is left out.
  EXPECT_EQ(out.samples[14].patch, 0);
  EXPECT_EQ(out.samples[15].patch, 1);
  EXPECT_EQ(out.samples[29].patch, 1);
  // Sample 7 is 1 * 5 + 2, giving u = 1 / 2 and v = 2 / 4.
  EXPECT_EQ(out.samples[7].u, 0.5f);   // row 1 of 3
  EXPECT_EQ(out.samples[7].v, 0.5f);   // column 2 of 5
  ASSERT_EQ(out.polygons->PolygonCount(), 16);
  // The last quad starts at row 1, column 3 of the second valid patch: 15 + 5 + 3 = 23. Its far
  // side is one row of 5 further on.
  const std::int32_t* last = out.polygons->IndicesOf(15);
  EXPECT_EQ(std::vector<std::int32_t>(last, last + 4), (std::vector<std::int32_t>{23, 24, 29, 28}));
}

TEST(NURBSTessellation, CountsBelowTwoAndEmptySurfaces) {
  NURBSurfaceData surface;
  AddClampedPatch(&surface, {});
  NURBTesselateUniform one(1, 0);
  EXPECT_EQ(one.CountU(), 2);
  EXPECT_EQ(one.CountV(), 2);
  Tessellation out;
  ASSERT_TRUE(out.Run(one, &surface));
  ASSERT_EQ(out.samples.size(), 4u);
  // The smallest grid is the four corners of the domain, so the last sample sits at (1, 1).
  EXPECT_EQ(out.samples[3].u, 1.0f);
  EXPECT_EQ(out.samples[3].v, 1.0f);
  EXPECT_EQ(out.polygons->PolygonCount(), 1);

  NURBSurfaceData empty;
  NURBTesselateControl control;
  Tessellation none;
  // A surface without patches still succeeds, with lists that exist but are empty.
  ASSERT_TRUE(none.Run(control, &empty));
  EXPECT_EQ(none.positions->Count(), 0);
  EXPECT_EQ(none.polygons->PolygonCount(), 0);

  NURBTesselateTrimmed trimmed(0.1, 0.2, 0.3);
  Tessellation nothing;
  // The trimmed method answers false and leaves the output pointers null.
  EXPECT_FALSE(nothing.Run(trimmed, &surface));
  EXPECT_EQ(nothing.positions, nullptr);
}

TEST(NURBSTessellation, RegenerateEvaluatesAUniformGrid) {
  NURBSurfaceData surface;
  PatchSpec flat;
  flat.height = [](std::int32_t, std::int32_t) { return 2.0; };
  // The weights differ at every step, yet a weighted mean of equal heights is still 2, so the
  // result must stay flat.
  flat.weight = [](std::int32_t i, std::int32_t j) { return 1.0 + i + 2 * j; };
  AddClampedPatch(&surface, flat);
  surface.pendingTessellator = std::make_unique<NURBTesselateUniform>(4, 4);
  ASSERT_TRUE(surface.Regenerate());
  ASSERT_EQ(surface.vertices->Count(), 16);
  ASSERT_EQ(surface.parameterCount, 16);
  for (std::int32_t i = 0; i < 16; ++i) {
    double p[4], n[4];
    surface.vertices->Get(i, p);
    surface.normals->Get(i, n);
    EXPECT_NEAR(p[2], 2.0, 1e-12) << i;
    // The absolute value accepts a normal pointing either way; the test asks only that it is
    // perpendicular to the plane.
    EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-12) << i;
  }
  double corner[4];
  // Vertex 15 has u = v = 1, where the clamped patch meets its corner point (3, 3) whatever the
  // weights.
  surface.vertices->Get(15, corner);
  EXPECT_NEAR(corner[0], 3.0, 1e-12);
  EXPECT_NEAR(corner[1], 3.0, 1e-12);
  // The polygon normals follow the evaluated positions.
  EXPECT_NEAR(std::fabs(surface.polygons->normals[0].z), 1.0f, 1e-6f);
  ASSERT_TRUE(surface.edgeTable);
}

// A level of detail too fine to hold (more vertices than an int32 counts)
// fails without an exception, and the surface keeps the tessellation it had.
TEST(NURBSTessellation, ALevelTooFineKeepsThePreviousTessellation) {
  NURBSurfaceData surface;
  AddClampedPatch(&surface, {});
  surface.pendingTessellator = std::make_unique<NURBTesselateUniform>(4, 4);
  ASSERT_TRUE(surface.Regenerate());
  // The address is kept because an unchanged pointer shows that the old list itself survived, not
  // an equal one.
  const VertexList* before = surface.vertices.get();
  // 100000 squared is 10^10, past int32. INT32_MAX squared stays just below 2^62, so the 64-bit
  // product for this one patch still holds it.
  for (std::int32_t level : {100000, INT32_MAX}) {
    SCOPED_TRACE(level);
    surface.pendingTessellator = std::make_unique<NURBTesselateUniform>(level, level);
    bool regenerated = true;
    EXPECT_NO_THROW(regenerated = surface.Regenerate());
    EXPECT_FALSE(regenerated);
    EXPECT_FALSE(surface.pendingTessellator) << "not tried again at every redraw";
    EXPECT_EQ(surface.vertices.get(), before);
    ASSERT_TRUE(surface.edgeTable);
    EXPECT_EQ(surface.parameterCount, 16);
  }
}

TEST(NURBSTessellation, ACopiedSurfaceEvaluatesItsOwnSamples) {
  NURBSurfaceData surface;
  PatchSpec flat;
  flat.height = [](std::int32_t, std::int32_t) { return 2.0; };
  AddClampedPatch(&surface, flat);
  surface.pendingTessellator = std::make_unique<NURBTesselateUniform>(3, 3);
  ASSERT_TRUE(surface.Regenerate());

  NURBSurfaceData copy;
  copy.Copy(surface);
  ASSERT_EQ(copy.parameters.size(), 9u);
  EXPECT_NE(copy.parameters.data(), surface.parameters.data());
  // The copy's samples, evaluated after its control points were raised,
  // lie on its raised surface; the original keeps its own.
  for (std::int32_t i = 0; i < copy.controlPoints->Count(); ++i) {
    // Height alone is changed, so x and y of the evaluated vertices must stay as they were.
    double p[4];
    copy.controlPoints->Get(i, p);
    p[2] = 5;
    copy.controlPoints->Set(i, p);
  }
  // Called directly because a copy has no pending tessellator, and Regenerate would return without
  // evaluating.
  NurbsEvaluateSamples(copy.parameters.data(), copy.HeldParameterCount(), &copy);
  for (std::int32_t i = 0; i < 9; ++i) {
    double a[4], b[4];
    copy.vertices->Get(i, a);
    surface.vertices->Get(i, b);
    EXPECT_NEAR(a[2], 5.0, 1e-12) << i;
    EXPECT_NEAR(b[2], 2.0, 1e-12) << i;
    // Exact equality holds because both surfaces evaluate the same samples with the same x, y and
    // weights.
    EXPECT_EQ(a[0], b[0]) << i;
    EXPECT_EQ(a[1], b[1]) << i;
  }

  // A count the records do not hold copies only what is held.
  surface.parameterCount = 40;
  // The inflated count of 40 is limited to the 9 records held before they are read, and the copy's
  // earlier contents are replaced.
  copy.Copy(surface);
  EXPECT_EQ(copy.parameters.size(), 9u);
  EXPECT_TRUE(CopySampleArray(surface.parameters.data(), 0).empty());
  EXPECT_TRUE(CopySampleArray(nullptr, 4).empty());
}

}  // namespace
