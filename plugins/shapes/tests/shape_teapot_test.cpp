// The teapot: its data, counts, shared vertices and normals, the progress
// reports and a cancelled build.
#include <cmath>
#include <set>
#include <tuple>

#include "plugins/shapes/source/shape_teapot.h"
#include "plugins/shapes/tests/mesh_check.h"
#include "plugins/shapes/tests/shape_fixture.h"

namespace {

using Point = std::tuple<float, float, float>;

TEST(TeapotData, EveryPointIsUsedAndTheTeapotIsSymmetric) {
  std::set<int> used;
  for (const auto& patch : kTeapotPatches)
    for (std::int16_t i : patch) {
      ASSERT_GE(i, 1);
      ASSERT_LE(i, kTeapotPointCount);
      used.insert(i);
    }
  // The lid's top carries three unused points beside the pole (205, 206,
  // 216 and 223 in the published set).
  EXPECT_EQ(used.size(), std::size_t(kTeapotPointCount - 4));
  std::set<Point> points;
  for (int i : used) points.insert({kTeapotPoints[i][0], kTeapotPoints[i][1], kTeapotPoints[i][2]});
  for (int i : used) {
    const float* p = kTeapotPoints[i];
    EXPECT_TRUE(points.count({p[0], -p[1], p[2]})) << "point " << i << " has no mirror image";
  }
  // The table's ends, so that a missing line shows.
  EXPECT_EQ(Point(kTeapotPoints[306][0], kTeapotPoints[306][1], kTeapotPoints[306][2]), Point(1.425f, -0.798f, 0.0f));
  EXPECT_EQ(Point(kTeapotPoints[270][0], kTeapotPoints[270][1], kTeapotPoints[270][2]), Point(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(Point(kTeapotPoints[204][0], kTeapotPoints[204][1], kTeapotPoints[204][2]), Point(0.0f, 0.0f, 3.15f));
  EXPECT_EQ(Point(kTeapotPoints[162][0], kTeapotPoints[162][1], kTeapotPoints[162][2]), Point(1.7f, 0.0f, 1.425f));
  EXPECT_EQ(Point(kTeapotPoints[121][0], kTeapotPoints[121][1], kTeapotPoints[121][2]), Point(-1.6f, 0.0f, 2.025f));
}

TEST_F(ShapeTest, TeapotQuadsAtEachDetail) {
  struct Case {
    bool render;
    int detail, quads;
  };
  for (const Case c : {Case{false, 2, 32}, Case{false, 7, 1152}, Case{true, 10, 2592}}) {
    SCOPED_TRACE(c.detail);
    if (c.render) StartIn(kHostKindRenderer);
    ASSERT_EQ(Build([&](ShapeParams& p) {
                p.kind = kShapeTeapot;
                p.teapotDetail = c.render ? 7 : c.detail;
                p.ballMode = 3, p.stickMode = 2;  // a teapot is faces only
              }),
              0);
    EXPECT_EQ(CountFaces(host, 4, kFaceColour), c.quads);
    EXPECT_EQ(host.faces.size(), std::size_t(c.quads));
    std::set<std::tuple<double, double, double>> positions;
    for (const MeshVertex& v : host.vertices) {
      EXPECT_TRUE(positions.insert({v.position[0] + 0.0, v.position[1] + 0.0, v.position[2] + 0.0}).second)
          << "a position sent twice";
      // Two by two, the handle and the spout are crossed flat quads.
      if (c.detail > 2) {
        EXPECT_NEAR(std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]),
                    1.0, 1e-9);
      }
    }
    // Starting the block again in the renderer gave its table back first:
    // only the one scratch table is kept.
    EXPECT_EQ(host.liveBlocks, 1) << "only the scratch table kept";
  }
}

TEST_F(ShapeTest, TeapotAtDetailTwoSharesThePatchCorners) {
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetail = 2; }), 0);
  std::set<Point> corners;
  for (const auto& patch : kTeapotPatches)
    for (int c : {0, 3, 12, 15}) {
      const float* q = kTeapotPoints[patch[c]];
      corners.insert({q[0], q[1], q[2]});
    }
  EXPECT_EQ(host.vertices.size(), corners.size());
  // Standing on the y axis at scale 25: the lid's knob at y = 3.15 x 25.
  double top = -1e9;
  for (const MeshVertex& v : host.vertices) top = std::max(top, v.position[1]);
  EXPECT_NEAR(top, 3.15 * 25, 1e-4);
}

TEST_F(ShapeTest, TeapotBodyFacesAndNormalsPointOutward) {
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetail = 6; }), 0);
  // Patches 5 to 12 (the body) come after the rim's four: 25 quads each.
  for (int f = 4 * 25; f < 12 * 25; ++f) {
    const MeshFace& face = host.faces[std::size_t(f)];
    const auto& a = host.vertices[face.index[0] - 1].position;
    const auto& b = host.vertices[face.index[1] - 1].position;
    const auto& c = host.vertices[face.index[2] - 1].position;
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    EXPECT_GT(n[0] * a[0] + n[2] * a[2], 0.0) << "face " << f << " winds inward";
    const auto& normal = host.vertices[face.index[0] - 1].normal;
    EXPECT_GT(normal[0] * a[0] + normal[2] * a[2], 0.0) << "face " << f << " has an inward normal";
  }
}

TEST_F(ShapeTest, TeapotTextureCoordinatesStayInTheUnitSquare) {
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetail = 5, p.textureCoords = 1; }), 0);
  ASSERT_FALSE(host.vertices.empty());
  for (const MeshVertex& v : host.vertices) {
    EXPECT_GE(v.texture[0], 0.0);
    EXPECT_LE(v.texture[0], 1.0);
    EXPECT_GE(v.texture[1], 0.0);
    EXPECT_LE(v.texture[1], 1.0);
  }
}

TEST_F(ShapeTest, TeapotReportsItsPoints) {
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetail = 3; }), 0);
  // A report at the start, one per grid point in each of the two passes,
  // one at the end of each pass.
  EXPECT_EQ(host.Count(kHost_STAT), 1 + 2 * (32 * 9 + 1));
  for (const RecordedCall& c : host.calls)
    if (c.code == kHost_STAT) {
      const auto* s = reinterpret_cast<const HostStatusBlock*>(c.block.data());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->firstLine) + 1, s->firstLine[0]), "Building Teapot");
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->secondLine) + 1, s->secondLine[0]), "Point");
      EXPECT_EQ(s->maximum, 32 * 9);
    }
}

TEST_F(ShapeTest, CancelledTeapotSendsNothingAndGivesEveryBlockBack) {
  for (int nth : {1, 40}) {
    SCOPED_TRACE(nth);
    host.refusals = {{kHost_STAT, nth, 4}};
    EXPECT_EQ(Build([](ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetail = 4; }), 4);
    EXPECT_EQ(host.Count(kHost_ADDF), 0);
    EXPECT_EQ(host.Count(kHost_ADDV), 0);
    EXPECT_EQ(host.liveBlocks, 1) << "only the scratch table kept";
  }
}

TEST_F(ShapeTest, TeapotDetailIsBounded) {
  for (int detail : {1, 0, -3, 257}) {
    SCOPED_TRACE(detail);
    EXPECT_EQ(Build([&](ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetail = detail; }), 3);
    EXPECT_TRUE(host.calls.empty());
  }
}

}  // namespace
