// The texture projection gizmos: mesh sizes, their geometry at the sweeps
// and bands that matter, setters that change nothing, and the rectangle's
// border pick.
#include "animator/display/primitives/map_gizmos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "animator/display/primitives/tests/pixel_view.h"
#include "base/math/matrix.h"

namespace {

// The vertex list yields four components and the fourth is dropped. Returning an array lets a test
// compare a whole point at once with EXPECT_EQ, which is exact, so it suits coordinates that
// floats hold without rounding.
std::array<double, 3> At(const DisplayPrimitive& p, std::int32_t i) {
  double v[4];
  p.vertices->Get(i, v);
  return {v[0], v[1], v[2]};
}

double Degrees(double radians) { return radians * 180.0 / 3.14159265358979323846; }

TEST(MapGizmos, VertexAndPolygonCounts) {
  struct Row {
    const char* name;
    // A factory lets gizmos of different types share one table, and each is built only when its
    // row is reached.
    std::function<std::unique_ptr<DisplayPrimitive>()> make;
    std::int32_t vertices, polygons;
  } rows[] = {
      {"cube", [] { return std::make_unique<DisplayPMapCube>(2003); }, 25, 9},
      {"cylinder", [] { return std::make_unique<DisplayPMapCylinder>(2002); }, 90, 62},
      {"flat", [] { return std::make_unique<DisplayPMapFlat>(2003); }, 4, 1},
      {"sphere", [] { return std::make_unique<DisplayPMapSphere>(2002); }, 231, 200},
  };
  for (const Row& row : rows) {
    auto p = row.make();
    // The totals follow from the grids: the cylinder's 90 vertices are 6 seam points and centres
    // plus 4 rings of 21, and the sphere's 231 are 11 rows of 21, which bound 10 x 20 = 200 quads.
    EXPECT_EQ(p->vertices->Count(), row.vertices) << row.name;
    EXPECT_EQ(p->polygons->PolygonCount(), row.polygons) << row.name;
    EXPECT_TRUE(p->edges) << row.name;
    EXPECT_FALSE(p->screenSized) << row.name;
  }
}

TEST(MapGizmos, CubeFacesAndACentreOnlyChange) {
  DisplayPMapCube cube(2003);
  // Sizes 2, 4, 6 about centre (10, 0, 0) put the faces at x 9 and 11, y -2 and 2, z -3 and 3.
  // Vertex 0 is then the middle of the -z face and vertex 1 one of its corners.
  cube.SetBox(2, 4, 6, 10, 0, 0);
  EXPECT_EQ(At(cube, 0), (std::array<double, 3>{10, 0, -3}));
  EXPECT_EQ(At(cube, 1), (std::array<double, 3>{11, 2, -3}));
  EXPECT_EQ(At(cube, 11), (std::array<double, 3>{9, 2, -3}));    // +y face, (-a, -c)
  EXPECT_EQ(At(cube, 24), (std::array<double, 3>{9, 2, -3}));    // -x face, (+b, -c)
  EXPECT_EQ(cube.polygons->normals[0].z, -1.0f);
  EXPECT_EQ(cube.polygons->normals[8].x, -1.0f);
  // The centre alone is not a change.
  DisplayPMapCube plain(2003);
  const auto before = At(plain, 5);
  // The sizes equal those a new gizmo has, so only the centre differs. Had the call rewritten the
  // mesh, vertex 5 would have moved by 5 in z.
  plain.SetBox(1, 1, 1, 0, 0, 5);
  EXPECT_EQ(At(plain, 5), before);
}

TEST(MapGizmos, CylinderSweeps) {
  struct Case {
    double sweep;
    double lastRingAngle;  // of ring point 20, degrees
    // The rows follow (sin(-(sweep + 90)), 0, cos(-(sweep + 90))) in degrees, with the sweep as it
    // was passed in: 90 gives (0, 0, -1) and 360 gives (-1, 0, 0).
    double endNormal[3];
  } cases[] = {
      {360, 360, {-1, 0, 0}},
      {400, 360, {std::sin(-490 * 3.14159265358979323846 / 180), 0, std::cos(-490 * 3.14159265358979323846 / 180)}},
      {90, 90, {std::sin(-180 * 3.14159265358979323846 / 180), 0, std::cos(-180 * 3.14159265358979323846 / 180)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sweep);
    DisplayPMapCylinder cylinder(2002);
    cylinder.SetGeometry(2, c.sweep, 4);
    const auto last = At(cylinder, 26);
    // Ring point j at angle t = j * step lies at (-r sin t, y, r cos t).
    const double step = c.lastRingAngle / 20 * 3.14159265358979323846 / 180;
    for (std::int32_t j = 0; j <= 20; ++j) {
      // Each ring has 21 points, so the starts lie 21 apart. Rings 6 and 48 share the upper height
      // and 27 and 69 the lower one, half of height 4 either way.
      for (std::int32_t ring : {6, 27, 48, 69}) {
        const auto p = At(cylinder, ring + j);
        EXPECT_NEAR(p[0], -2 * std::sin(j * step), 1e-5) << ring + j;
        EXPECT_NEAR(p[2], 2 * std::cos(j * step), 1e-5) << ring + j;
        EXPECT_EQ(p[1], ring == 6 || ring == 48 ? 2.0 : -2.0) << ring + j;
      }
    }
    // The end seam sits at the end of the sweep (clamped to a full turn).
    const auto seam = At(cylinder, 3);
    // Only x and z are compared, since the seam vertex and the ring point need not share a height.
    EXPECT_NEAR(seam[0], last[0], 1e-6);
    EXPECT_NEAR(seam[2], last[2], 1e-6);
    const Fxyz n = cylinder.polygons->normals[61];
    EXPECT_NEAR(n.x, c.endNormal[0], 1e-6);
    EXPECT_NEAR(n.z, c.endNormal[2], 1e-6);
    // The polygons come in blocks: 20 sides, 20 facing +y, 20 facing -y, then the start seam at 60
    // and the end seam at 61. The start seam faces +x for each sweep tried.
    EXPECT_EQ(cylinder.polygons->normals[60].x, 1.0f);
    EXPECT_EQ(cylinder.polygons->normals[20].y, 1.0f);
    EXPECT_EQ(cylinder.polygons->normals[40].y, -1.0f);
    const Fxyz side = cylinder.polygons->normals[0];
    EXPECT_NEAR(std::hypot(side.x, side.y, side.z), 1.0, 1e-6);
  }
}

TEST(MapGizmos, SphereLatitudeBands) {
  struct Case {
    double sweep, shift, extent;
    // The band starts at shift - sweep / 2 and ends at shift + sweep / 2, but no higher than
    // extent - 90. Sweep 90 with shift 90 would run from 45 to 135 and stops at 90; extent 60
    // stops a full sweep at -30.
    double firstLatitude, lastLatitude;  // of rows 0 and 10
  } cases[] = {
      {180, 0, 180, -90, 90},
      {90, 0, 180, -45, 45},
      {90, 90, 180, 45, 90},
      {180, 0, 60, -90, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sweep << "/" << c.shift << "/" << c.extent);
    DisplayPMapSphere sphere(2002);
    sphere.SetGeometry(3, 360, c.sweep, c.shift, c.extent);
    // y = -R sin p along longitude 0.
    EXPECT_NEAR(Degrees(std::asin(-At(sphere, 0)[1] / 3)), c.firstLatitude, 1e-4);
    // Rows hold 21 points, so 210 = 10 x 21 is the first point of the last row, on the same
    // longitude as vertex 0.
    EXPECT_NEAR(Degrees(std::asin(-At(sphere, 210)[1] / 3)), c.lastLatitude, 1e-4);
    // A row at a pole shrinks to one point, so the quads next to it have a side of no length. A
    // normal normalised from such a side would be NaN.
    for (std::int32_t q = 0; q < 200; ++q) {
      const Fxyz n = sphere.polygons->normals[std::size_t(q)];
      EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << q;
    }
  }
  DisplayPMapSphere full(2002);
  EXPECT_NEAR(At(full, 0)[1], 1, 1e-6) << "the first row is the pole at +y";
}

TEST(MapGizmos, FlatBorderIsPickedAsALine) {
  pixel_view::Screen s(160, 120);
  ViewRecord view = pixel_view::PixelView(160, 120);
  DisplayPMapFlat flat(2003);
  flat.SetSize(2, 1);
  Atlas::Matrix4 big;
  Atlas::MatrixScale(big, 30, 30, 30);  // 60 x 30 pixels, right border at x 30
  auto at = [&](double x, double y) { return pixel_view::WindowPoint(160, 120, x, y); };
  EXPECT_EQ(flat.HitTestPoint(&view, &s.drawer, &big, at(31, 0)), 1) << "just outside the right border";
  EXPECT_EQ(flat.HitTestPoint(&view, &s.drawer, &big, at(0, 0)), 1) << "inside: the rectangle itself";
  // This point is 15 pixels beyond the border, which shows that the tolerance around the border is
  // small and that the hit at 31 was no accident.
  EXPECT_EQ(flat.HitTestPoint(&view, &s.drawer, &big, at(45, 0)), 0);
  // The quad alone misses the click outside the border.
  EXPECT_EQ(flat.DisplayPrimitive::HitTestPoint(&view, &s.drawer, &big, at(31, 0)), 0);
  EXPECT_EQ(flat.polygons->PolygonCount(), 1) << "the quad is back after the pick";
}

}  // namespace
