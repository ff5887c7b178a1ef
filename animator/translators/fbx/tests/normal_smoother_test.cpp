// Corner normals smoothed across faces that meet: sums, the angle test, the
// z-extent tolerance, degenerate faces and positions past 32 bits.
#include "animator/translators/fbx/normal_smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace BabelLib {
namespace {

using V3 = std::array<double, 3>;

// The cross product of edges a-b and a-c, left unscaled. Swapping two corners flips its sign, so
// the winding of the arguments matters: kA, kB, kC gives (0, -1, 1).
V3 Cross(const V3& a, const V3& b, const V3& c) {
  const V3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Needs a vector of nonzero length. A zero vector would divide 0 by 0 and give NaN, so the
// degenerate test writes its zero normals out by hand.
V3 Unit(const V3& v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / l, v[1] / l, v[2] / l};
}

V3 Minus(const V3& v) { return {-v[0], -v[1], -v[2]}; }

void ExpectNear(const V3& got, const V3& want) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << "axis " << k;
}

// The corners go in as one run of x, y, z, so a triangle passes a count of 3 and nine doubles.
void Add(NormalSmoother& s, const std::vector<V3>& corners) {
  std::vector<double> flat;
  for (const V3& c : corners) flat.insert(flat.end(), c.begin(), c.end());
  s.AddPolygon(static_cast<int>(corners.size()), flat.data(), nullptr, nullptr);
}

// Two triangles sharing the edge b-c; their faces meet at 60 degrees
// (dot 0.5) and the mesh spans 1 in z.
const V3 kA{0, 0, 0}, kB{1, 0, 0}, kC{0, 1, 1}, kD{1, 1, 0};

// The unit face normals are (0, -1, 1) and (1, 0, 1) over the root of 2, which makes a joined
// corner (-1, 1, -2) over the root of 6. The corners at kA and kD belong to one face only and keep
// its negated normal in each case.
TEST(NormalSmoother, SharedCornersTakeMinusTheUnitSumUnlessTheAngleTestKeepsTheFacesApart) {
  const V3 f1 = Unit(Cross(kA, kB, kC)), f2 = Unit(Cross(kB, kD, kC));
  const V3 joined = Minus(Unit({f1[0] + f2[0], f1[1] + f2[1], f1[2] + f2[2]}));
  struct Case {
    const char* name;
    bool angleTest;
    double cosine;
    bool merged;
  } cases[] = {{"no angle test", false, 0, true},
               {"threshold below the dot", true, 0.4, true},
               {"threshold above the dot", true, 0.6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NormalSmoother s;
    Add(s, {kA, kB, kC});
    Add(s, {kB, kD, kC});
    if (c.angleTest) s.SetSmoothingCosine(c.cosine);
    s.Compute();
    const auto& p = s.Polygons();
    // An ASSERT, not an EXPECT: the checks below index both polygons, so a wrong count has to end
    // the test here.
    ASSERT_EQ(p.size(), 2u);
    ExpectNear(p[0].faceNormal, f1);
    ExpectNear(p[1].faceNormal, f2);
    ExpectNear(p[0].normals[0], Minus(f1));
    ExpectNear(p[1].normals[1], Minus(f2));
    ExpectNear(p[0].normals[1], c.merged ? joined : Minus(f1));
    ExpectNear(p[0].normals[2], c.merged ? joined : Minus(f1));
    ExpectNear(p[1].normals[0], c.merged ? joined : Minus(f2));
    ExpectNear(p[1].normals[2], c.merged ? joined : Minus(f2));
  }
}

TEST(NormalSmoother, TheCosineOfNinetyDegreesKeepsPerpendicularFacesApart) {
  // cos(90 degrees) in doubles is 6.123e-17, above the dot 0 of square faces.
  const double ninety = std::cos(90 * 0.017453292519943295);
  EXPECT_NEAR(ninety, 6.123e-17, 1e-20);
  // The face normals are (0, 0, 1) and (0, 1, 0). At 90.5 degrees the cosine is about -0.0087,
  // below their dot of 0, so the corner at the origin is joined.
  for (const double angle : {90.0, 90.5}) {
    SCOPED_TRACE(angle);
    NormalSmoother s;
    Add(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    Add(s, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    s.SetSmoothingCosine(std::cos(angle * 0.017453292519943295));
    s.Compute();
    const auto& p = s.Polygons();
    const bool apart = angle == 90.0;
    ExpectNear(p[0].normals[0], apart ? Minus(p[0].faceNormal) : Minus(Unit({0, 1, 1})));
  }
}

TEST(NormalSmoother, AMeshFlatInZMergesNothing) {
  // Opposite windings: merged, the shared corners would sum to nothing.
  NormalSmoother s;
  Add(s, {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}});
  Add(s, {{1, 0, 2}, {0, 1, 2}, {1, 1, 2}});
  s.Compute();
  for (const SmoothPolygon& p : s.Polygons())
    for (const V3& n : p.normals) ExpectNear(n, Minus(p.faceNormal));
  // Confirms the premise: the two normals really are opposite in z, so a wrong merge could not
  // pass unnoticed.
  EXPECT_EQ(s.Polygons()[0].faceNormal[2], -s.Polygons()[1].faceNormal[2]);
}

TEST(NormalSmoother, ADegeneratePolygonHasNoNormalAndAddsNothing) {
  NormalSmoother s;
  Add(s, {kA, kB, kC});
  Add(s, {kA, {2, 0, 0}, {3, 0, 0}});  // on one line, sharing a
  s.Compute();
  const auto& p = s.Polygons();
  ExpectNear(p[1].faceNormal, {0, 0, 0});
  const V3 f1 = Unit(Cross(kA, kB, kC));
  ExpectNear(p[0].normals[0], Minus(f1));
  // The corner on kA takes its neighbour's normal although its own face has none, while (2, 0, 0)
  // meets no other face and stays zero.
  ExpectNear(p[1].normals[0], Minus(f1));
  ExpectNear(p[1].normals[1], {0, 0, 0});
}

TEST(NormalSmoother, BucketsCutToThreeDecimalsAndStayInRangeForAnyPosition) {
  EXPECT_EQ(NormalSmoother::BucketOf({0.5, 0, 0}), 500);
  // Without the cut, 0.5004 would add 1501.2 to 1250 and land in 751.
  EXPECT_EQ(NormalSmoother::BucketOf({0.5004, 0.25, 0}), 750);  // 3 x 0.5 + 5 x 0.25, thousandths mod 1000
  // The sum is -2750 here. Its magnitude picks the bucket, where a floored remainder would give
  // 250.
  EXPECT_EQ(NormalSmoother::BucketOf({-0.5, -0.25, 0}), 750);
  const double huge = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Casting a NaN or an out-of-range double to an integer is undefined in C++, so such positions
  // test what happens ahead of any cast.
  for (const V3& p : {V3{huge, -huge, huge}, V3{3e9, 0, 0}, V3{nan, 0, 0}, V3{inf, 0, 0}}) {
    const int b = NormalSmoother::BucketOf(p);
    EXPECT_GE(b, 0);
    EXPECT_LT(b, NormalSmoother::kBuckets);
  }
  // Positions past what 32 bits hold are smoothed without a fault.
  NormalSmoother s;
  Add(s, {{3e9, 0, 0}, {3e9 + 1, 0, 0}, {3e9, 1, 5e9}});
  Add(s, {{3e9, 0, 0}, {3e9, 1, 5e9}, {3e9 - 1, 0, 0}});
  s.Compute();
  for (const SmoothPolygon& p : s.Polygons())
    for (const V3& n : p.normals)
      for (const double v : n) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace BabelLib
