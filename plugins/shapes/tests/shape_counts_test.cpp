// What each kind builds: counts, welded topology, closure and the closed
// forms of volume and area.
#include <cmath>
#include <numbers>
#include <set>

#include "plugins/shapes/tests/mesh_check.h"
#include "plugins/shapes/tests/shape_fixture.h"

namespace {

// One row of the table. The settings run on the instance's own parameters before the build; the
// other columns are what the mesh must then count. A row with -1 in weldedV leaves out the closure
// and volume checks as well, so the zeros after it are never compared.
struct CountCase {
  const char* name;
  bool render;
  std::function<void(ShapeParams&)> settings;
  int vertices, faces;  // of the face colour
  int weldedV, weldedE, weldedF, euler;  // -1: not checked
  // The -1 defaults let most rows leave these out. A 0 would be a real expectation: no ball or
  // stick at all.
  int balls = -1, sticks = -1;
};

class ShapeCounts : public ShapeTest, public ::testing::WithParamInterface<CountCase> {};

// Runs one row on a freshly started instance. Raw counts come first, because they show which
// vertices a builder repeats; the welded counts then show whether the repeated ones really meet.
TEST_P(ShapeCounts, MatchTheGrid) {
  const CountCase& c = GetParam();
  // SetUp has already started the host as the animator. Starting again as the renderer selects the
  // render divisions, such as 20 instead of 4 for the plane.
  if (c.render) StartIn(kHostKindRenderer);
  ASSERT_EQ(Build(c.settings), 0);
  // Balls and sticks go into the same vertex list, so only the colour tells the vertices of the
  // faces apart.
  int faceVertices = 0;
  for (const MeshVertex& v : host.vertices) faceVertices += v.colour == kFaceColour;
  EXPECT_EQ(faceVertices, c.vertices);
  // Both corner counts are needed because fans at poles and centres are triangles. The 18 x 18
  // sphere has 2 x 18 triangles and 16 x 18 quads, 324 in all.
  EXPECT_EQ(CountFaces(host, 3, kFaceColour) + CountFaces(host, 4, kFaceColour), c.faces);
  const WeldedMesh m = Weld(host, kFaceColour);
  if (c.weldedV >= 0) {  // closed
    EXPECT_EQ(m.vertices, c.weldedV);
    EXPECT_EQ(m.edges, c.weldedE);
    EXPECT_EQ(m.faces, c.weldedF);
    // Vertices less edges plus faces: 2 for a shape without a hole, as the cube's 8 - 12 + 6, and
    // 0 for one with a hole through it, as the torus's 162 - 324 + 162.
    EXPECT_EQ(m.Euler(), c.euler);
    EXPECT_TRUE(m.directedEdgesOnce);
    EXPECT_EQ(m.borderEdges, 0);
    EXPECT_GT(m.volume, 0.0) << "faces counter-clockwise seen from outside";
  }
  // Balls are counted as faces of one corner and sticks as faces of two, which holds only for the
  // modes that PointsAndLines sets.
  if (c.balls >= 0) {
    EXPECT_EQ(CountFaces(host, 1, kBallColour), c.balls);
  }
  if (c.sticks >= 0) {
    EXPECT_EQ(CountFaces(host, 2, kStickColour), c.sticks);
  }
}

// Makes a settings function that sets the kind first and then runs the extra settings. Both are
// captured by value, since the table keeps the function long after this call returns. The test for
// an empty one matters: calling an empty std::function throws.
auto Kind(std::uint8_t kind, std::function<void(ShapeParams&)> more = {}) {
  return [kind, more](ShapeParams& p) {
    p.kind = kind;
    if (more) more(p);
  };
}
// Mode 1 gives a ball one vertex and a stick two, so each is a single face that can be counted.
void PointsAndLines(ShapeParams& p) { p.ballMode = p.stickMode = 1; }

// Raw counts follow from the grids. A cube at 10 divisions has 6 x 11 x 11 = 726 vertices, and 6 x
// 10 x 10 + 2 = 602 once the sides are welded. The cylinder has four side rings of 18 and two caps
// of 55, so 72 + 110 = 182; welding drops the two repeated rims, leaving 146.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeCounts,
    ::testing::Values(
        CountCase{"plane", false, Kind(kShapePlane), 25, 16, -1, 0, 0, 0},
        CountCase{"plane_render", true, Kind(kShapePlane), 441, 400, -1, 0, 0, 0},
        CountCase{"nu_plane_3x2_balls_sticks", false, Kind(kShapeNuPlane, [](ShapeParams& p) {
                    // Uneven divisions show a swap of X and Y: 4 x 3 = 12 points carry a ball
                    // each, and 3 x 3 + 4 x 2 = 17 grid edges a stick each.
                    p.nuPlaneDivsX = 3, p.nuPlaneDivsY = 2;
                    PointsAndLines(p);
                  }), 12, 6, -1, 0, 0, 0, 12, 17},
        CountCase{"cube", false, Kind(kShapeCube, PointsAndLines), 24, 6, 8, 12, 6, 2, 8, 12},
        CountCase{"cube_render", true, Kind(kShapeCube, PointsAndLines), 726, 600, 602, 1200, 600, 2, 602, 1200},
        CountCase{"nu_cube_1x2x3", false, Kind(kShapeNuCube, [](ShapeParams& p) {
                    // Three different divisions give each pair of sides its own grid: 2 x (2 x 3 +
                    // 2 x 4 + 3 x 4) = 52 vertices and 2 x (2 + 3 + 6) = 22 faces.
                    p.nuCubeDivsX = 1, p.nuCubeDivsY = 2, p.nuCubeDivsZ = 3;
                  }), 52, 22, 24, 44, 22, 2},
        CountCase{"disc", false, Kind(kShapeCylinder, [](ShapeParams& p) { p.cylinderHeight = 0; }), 55, 54, -1, 0, 0, 0},
        CountCase{"cylinder", false, Kind(kShapeCylinder), 182, 162, 146, 306, 162, 2},
        CountCase{"cone", false, Kind(kShapeCone), 110, 108, 92, 198, 108, 2},
        CountCase{"sphere", false, Kind(kShapeSphere), 308, 324, 308, 630, 324, 2},
        CountCase{"sphere_render", true, Kind(kShapeSphere), 1262, 1296, 1262, 2556, 1296, 2},
        CountCase{"hemisphere_closed", false, Kind(kShapeSphere, [](ShapeParams& p) {
                    // Two patches, each of rings of 18 and one centre: 17 x 18 + 1 = 307 and 18 x
                    // 18 + 1 = 325. Their closure has a test of its own below.
                    p.hemisphere = 1, p.hemisphereAngle = 0, p.hemisphereClosed = 1;
                  }), 307 + 325, 306 + 324, -1, 0, 0, 0},
        CountCase{"torus", false, Kind(kShapeTorus), 162, 162, 162, 324, 162, 0},
        CountCase{"torus_3x3", false, Kind(kShapeTorus, [](ShapeParams& p) { p.torusRingDivs = p.torusSectionDivs = 3; }),
                  9, 9, -1, 0, 0, 0},
        CountCase{"torus_3x3_uv", false, Kind(kShapeTorus, [](ShapeParams& p) {
                    // With texture coordinates the first row and column are repeated at the seams,
                    // so the 3 x 3 grid needs 4 x 4 = 16 vertices, while the faces stay 9.
                    p.torusRingDivs = p.torusSectionDivs = 3;
                    p.textureCoords = 1;
                  }), 16, 9, -1, 0, 0, 0},
        CountCase{"tube", false, Kind(kShapeTube), 288, 216, 216, 432, 216, 0},
        CountCase{"capsule", false, Kind(kShapeCapsule), 470, 450, 434, 882, 450, 2}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(ShapeTest, OpenShapesHaveTheirBorders) {
  ASSERT_EQ(Build(Kind(kShapePlane)), 0);
  // Four divisions on each of four sides.
  EXPECT_EQ(Weld(host, kFaceColour).borderEdges, 16);
  ASSERT_EQ(Build(Kind(kShapeCylinder, [](ShapeParams& p) { p.cylinderHeight = 0; })), 0);
  // The disc has three rings of 18 about a centre: two bands of quads and one fan of triangles.
  // Only the 18 edges of the outer rim are left open.
  EXPECT_EQ(CountFaces(host, 4, kFaceColour), 36);
  EXPECT_EQ(CountFaces(host, 3, kFaceColour), 18);
  EXPECT_EQ(Weld(host, kFaceColour).borderEdges, 18);
}

// The dome and its lid are separate patches, so this holds only if their rims meet point for point
// after welding.
TEST_F(ShapeTest, ClosedHemisphereIsClosed) {
  ASSERT_EQ(Build(Kind(kShapeSphere, [](ShapeParams& p) {
              p.hemisphere = 1, p.hemisphereAngle = 0, p.hemisphereClosed = 1;
            })),
            0);
  const WeldedMesh m = Weld(host, kFaceColour);
  EXPECT_EQ(m.Euler(), 2);
  EXPECT_EQ(m.borderEdges, 0);
  EXPECT_TRUE(m.directedEdgesOnce);
  EXPECT_GT(m.volume, 0.0);
}

// Every orientation and axis keeps the faces counter-clockwise from outside.
TEST_F(ShapeTest, EveryOrientationIsClosedAndOutward) {
  // A kind with the number of orientations or axes it takes; set receives each value from 0 to
  // count - 1.
  struct Turn {
    std::uint8_t kind;
    int count;
    std::function<void(ShapeParams&, int)> set;
  };
  const Turn turns[] = {
      {kShapeCone, 6, [](ShapeParams& p, int o) { p.coneOrientation = std::uint8_t(o); }},
      {kShapeSphere, 6, [](ShapeParams& p, int o) { p.sphereOrientation = std::uint8_t(o); }},
      {kShapeSphere, 6, [](ShapeParams& p, int o) {
         // The hemisphere has to be closed here, as an open one would fail the border check in
         // each orientation.
         p.sphereOrientation = std::uint8_t(o), p.hemisphere = 1, p.hemisphereClosed = 1, p.hemisphereAngle = 60;
       }},
      {kShapeCylinder, 3, [](ShapeParams& p, int a) { p.cylinderAxis = std::uint8_t(a); }},
      {kShapeTorus, 3, [](ShapeParams& p, int a) { p.torusAxis = std::uint8_t(a); }},
      {kShapeTube, 3, [](ShapeParams& p, int a) { p.tubeAxis = std::uint8_t(a); }},
      {kShapeCapsule, 3, [](ShapeParams& p, int a) { p.capsuleAxis = std::uint8_t(a); }},
  };
  for (const Turn& t : turns)
    for (int o = 0; o < t.count; ++o) {
      // Build changes the live record and settings stay from one build to the next. Without the
      // defaults, the hemisphere of one row would still be set in a later one.
      ASSERT_EQ(Build([&](ShapeParams& p) {
                  ShapeDefaultParams(&p);
                  p.kind = t.kind;
                  t.set(p, o);
                }),
                0);
      const WeldedMesh m = Weld(host, kFaceColour);
      SCOPED_TRACE(testing::Message() << "kind " << int(t.kind) << " orientation " << o);
      EXPECT_TRUE(m.directedEdgesOnce);
      EXPECT_EQ(m.borderEdges, 0);
      // A turn that mirrored the shape would leave it closed with consistent edges; only the sign
      // of the volume shows faces turned inside out.
      EXPECT_GT(m.volume, 0.0);
    }
}

// Closed forms at render divisions: volumes, areas, boxes, normals and
// texture coordinates.
TEST_F(ShapeTest, RenderDivisionsMeetTheClosedForms) {
  StartIn(kHostKindRenderer);
  const double pi = std::numbers::pi;
  // The cube's faces are flat, so the formulas hold up to rounding: volume 105000 and area 2 x
  // (1500 + 2100 + 3500) = 14200.
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeCube, p.cubeX = 30, p.cubeY = 50, p.cubeZ = 70; }), 0);
  WeldedMesh m = Weld(host, kFaceColour);
  EXPECT_NEAR(m.volume, 30.0 * 50 * 70, 1e-6);
  EXPECT_NEAR(m.area, 2 * (30.0 * 50 + 30 * 70 + 50 * 70), 1e-6);

  ASSERT_EQ(Build([](ShapeParams& p) { ShapeDefaultParams(&p), p.kind = kShapeCylinder; }), 0);
  const double segments = 36, r = 100, h = 200;
  m = Weld(host, kFaceColour);
  // The solid is a prism on a regular 36-gon, not a true cylinder: 18 x 100 x 100 x sin 10° is
  // about 31257, against 31416 for the circle. Comparing with the polygon allows the tight
  // tolerance.
  EXPECT_NEAR(m.volume / (segments / 2 * r * r * std::sin(2 * pi / segments) * h), 1.0, 1e-9);

  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeCone; }), 0);
  m = Weld(host, kFaceColour);
  EXPECT_NEAR(m.volume / (segments / 2 * r * r * std::sin(2 * pi / segments) * h / 3), 1.0, 1e-9);

  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeSphere; }), 0);
  m = Weld(host, kFaceColour);
  // The flat faces cut inside the sphere, so the volume must stay below the ball's and yet come
  // close to it.
  const double ball = 4.0 / 3 * pi * r * r * r;
  EXPECT_GT(m.volume, 0.98 * ball);
  EXPECT_LT(m.volume, ball);

  // The 36-sided ring keeps sin 10° / 10° (in radians), about 0.995, of the smooth volume and the
  // 18-sided section about 0.980; their product is 0.975.
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeTorus; }), 0);
  m = Weld(host, kFaceColour);
  // 36 x 18 flat-sided sections hold 2.5 % less than the smooth ring.
  EXPECT_NEAR(m.volume / (2 * pi * pi * 100 * 25 * 25), 0.975, 0.005);
}

TEST_F(ShapeTest, BoxesNormalsAndTextureCoordinates) {
  // At the animator's 18 segments a ring steps by 20 degrees and misses 90, so a box would measure
  // about 197 across instead of 200.
  StartIn(kHostKindRenderer);  // 36 segments: the quarter turns are grid points
  struct Box {
    std::uint8_t kind;
    double size[3];
  };
  // Default sizes: plane 200 x 200 on XZ; cube 200 each; cylinder height
  // 200 on Y, radius 100; cone height 200 from 0 toward +Y; sphere 100.
  const Box boxes[] = {{kShapePlane, {200, 0, 200}},    {kShapeCube, {200, 200, 200}},
                       {kShapeCylinder, {200, 200, 200}}, {kShapeCone, {200, 200, 200}},
                       {kShapeSphere, {200, 200, 200}},  {kShapeCapsule, {100, 200, 100}}};
  for (const Box& b : boxes)
    for (int uv = 0; uv < 2; ++uv) {
      ASSERT_EQ(Build([&](ShapeParams& p) { p.kind = b.kind, p.textureCoords = std::uint8_t(uv); }), 0);
      SCOPED_TRACE(testing::Message() << "kind " << int(b.kind) << " uv " << uv);
      double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
      for (const MeshVertex& v : host.vertices) {
        double length = 0;
        for (int i = 0; i < 3; ++i) {
          lo[i] = std::min(lo[i], v.position[i]);
          hi[i] = std::max(hi[i], v.position[i]);
          // The squared length is enough, since it is 1 exactly when the length is.
          length += v.normal[i] * v.normal[i];
        }
        if (b.kind != kShapeCone) {  // the cone's normals are left unscaled
          EXPECT_NEAR(length, 1.0, 1e-9);
        }
        if (uv) {  // the cone's last ring lies 0.0001 beyond its base
          // The overrun of 0.0001 on a height of 200 is 5e-7 of the range, which the slack of 1e-6
          // at the lower end covers.
          EXPECT_GE(v.texture[0], -1e-6);
          EXPECT_LE(v.texture[0], 1.0);
          EXPECT_GE(v.texture[1], -1e-6);
          EXPECT_LE(v.texture[1], 1.0);
        }
      }
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(hi[i] - lo[i], b.size[i], uv && b.kind == kShapeCone ? 0.01 : 1e-9);
      // Outward: from the centre of the box, the normals of a convex shape
      // point away at every vertex.
      if (b.kind == kShapePlane) continue;
      // The origin would not do for the cone, whose base lies on it; the middle of the box is
      // inside each of these solids.
      const double centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
      for (const MeshVertex& v : host.vertices) {
        double dot = 0;
        for (int i = 0; i < 3; ++i) dot += (v.position[i] - centre[i]) * v.normal[i];
        EXPECT_GE(dot, -1e-9);
      }
    }
}

}  // namespace

namespace {

// Texture coordinates: the ranges and seams each kind gives.
TEST_F(ShapeTest, TextureCoordinateRanges) {
  // Lowest and highest value of one texture component. It reads the host's vertices at the time of
  // the call, so it describes the latest build.
  auto range = [&](int axis) {
    double lo = 1e300, hi = -1e300;
    for (const MeshVertex& v : host.vertices) {
      lo = std::min(lo, v.texture[axis]);
      hi = std::max(hi, v.texture[axis]);
    }
    return std::pair<double, double>{lo, hi};
  };
  ASSERT_EQ(Build([](ShapeParams& p) { p.planeDivs = 1, p.textureCoords = 1; }), 0);
  ASSERT_EQ(host.vertices.size(), 4u);
  // In the order the vertices are sent, u falls from 1 to 0 along a row and v from one row to the
  // next.
  const double corners[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};  // rows outer, columns inner
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(host.vertices[std::size_t(i)].texture[0], corners[i][0]) << i;
    EXPECT_EQ(host.vertices[std::size_t(i)].texture[1], corners[i][1]) << i;
  }

  // Texture coordinates are still on from the plane above. A whole sphere uses only the upper half
  // of v, while the hemisphere built next stretches over all of it.
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeSphere; }), 0);
  auto v = range(1);
  EXPECT_NEAR(v.first, 0.5, 1e-5);
  EXPECT_NEAR(v.second, 1.0, 1e-5);
  ASSERT_EQ(Build([](ShapeParams& p) { p.hemisphere = 1; }), 0);
  v = range(1);
  EXPECT_NEAR(v.first, 0.0, 1e-5);
  EXPECT_NEAR(v.second, 1.0, 1e-5);

  // A cylinder ring repeats its first column at 360 degrees with the other
  // end of u: 1 and 0 about X and Z, 0 and 1 about Y.
  for (std::uint8_t axis : {0, 1, 2}) {
    // Caps 3 leaves only the side: four rings of 19 vertices, the 19th on the seam.
    ASSERT_EQ(Build([&](ShapeParams& p) { ShapeDefaultParams(&p), p.kind = kShapeCylinder, p.cylinderCaps = 3, p.textureCoords = 1, p.cylinderAxis = axis; }), 0);
    ASSERT_EQ(host.vertices.size(), 4u * 19);
    const MeshVertex &first = host.vertices[0], &last = host.vertices[18];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(first.position[i], last.position[i], 1e-9);
    EXPECT_EQ(first.texture[0], axis == 1 ? 0.0 : 1.0);
    EXPECT_EQ(last.texture[0], axis == 1 ? 1.0 : 0.0);
  }

  // A capsule's body spans v from R/h to (R + e)/h, its ends the rest.
  ASSERT_EQ(Build([](ShapeParams& p) { ShapeDefaultParams(&p), p.kind = kShapeCapsule, p.textureCoords = 1; }), 0);
  // Body vertices are picked by position: no more than 50 from the middle along Y and at the full
  // radius of 50, which leaves out the rounded ends.
  double bodyLo = 1e300, bodyHi = -1e300;
  for (const MeshVertex& vertex : host.vertices)
    if (std::fabs(vertex.position[1]) <= 50 + 1e-9 && std::hypot(vertex.position[0], vertex.position[2]) > 50 - 1e-9) {
      bodyLo = std::min(bodyLo, vertex.texture[1]);
      bodyHi = std::max(bodyHi, vertex.texture[1]);
    }
  // With R = 50, e = 100 and h = 200 the body runs from 0.25 to 0.75.
  EXPECT_NEAR(bodyLo, 50.0 / 200, 1e-5);
  EXPECT_NEAR(bodyHi, 150.0 / 200, 1e-5);
  v = range(1);
  EXPECT_NEAR(v.first, 0.0, 1e-5);
  EXPECT_NEAR(v.second, 1.0, 1e-5);
}

TEST_F(ShapeTest, CubeCornerBallsPointAlongY) {
  // With faces off, the face list holds nothing but the balls: one two-point spike for each of the
  // 8 corners, not for each of the 24 side vertices.
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeCube, p.emitFaces = 0, p.ballMode = 2; }), 0);
  ASSERT_EQ(host.faces.size(), 8u);
  for (const MeshFace& f : host.faces) {
    // Face indices count from 1, the vertex list from 0.
    const MeshVertex &start = host.vertices[std::size_t(f.index[0] - 1)], &end = host.vertices[std::size_t(f.index[1] - 1)];
    EXPECT_EQ(end.position[0], start.position[0]);
    EXPECT_EQ(end.position[2], start.position[2]);
    EXPECT_EQ(std::fabs(end.position[1] - start.position[1]), 5.0) << "a spike of the ball radius along the face's Y";
    EXPECT_GT((end.position[1] - start.position[1]) * start.position[1], 0.0) << "outward";
  }
}

}  // namespace

namespace {

// Where the rings of the round kinds lie.
TEST_F(ShapeTest, RingPlacement) {
  // Polar angles (degrees from the +Y pole) of the face vertices.
  auto angles = [&]() {
    // Angles are kept as whole ten-thousandths of a degree, so the vertices of one ring fall on
    // one entry and 20 degrees reads 200000. A vertex at the origin would divide by zero.
    std::set<long long> out;
    for (const MeshVertex& v : host.vertices) {
      const double r = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] + v.position[2] * v.position[2]);
      out.insert(std::llround(std::acos(v.position[1] / r) * 180 / std::numbers::pi * 10000));
    }
    return out;
  };
  ASSERT_EQ(Build([](ShapeParams& p) {
              p.kind = kShapeSphere, p.hemisphere = 1, p.hemisphereAngle = 60, p.sphereLatDivs = 4;
            }),
            0);
  // Without texture coordinates the pole counts as one of the 4 divisions, so the rings step by 60
  // / 3 = 20 degrees.
  EXPECT_EQ(angles(), (std::set<long long>{0, 200000, 400000, 600000}));
  ASSERT_EQ(Build([](ShapeParams& p) { p.textureCoords = 1; }), 0);
  // With them there are four full steps of 15 degrees, and each ring is moved by 0.0001 degree,
  // which keeps the first one off the pole.
  EXPECT_EQ(angles(), (std::set<long long>{1, 150001, 300001, 450001, 600001}));

  // Caps 2: the + end disc comes before the - end disc, each with rings of
  // its own.
  ASSERT_EQ(Build([](ShapeParams& p) { ShapeDefaultParams(&p), p.kind = kShapeCylinder; }), 0);
  // Four side rings of 18, then for each cap three rings and a centre: 72 + 2 x 55 = 182.
  const std::size_t side = 4 * 18, cap = 3 * 18 + 1;
  ASSERT_EQ(host.vertices.size(), side + 2 * cap);
  EXPECT_EQ(host.vertices[side].position[1], 100.0);
  EXPECT_EQ(host.vertices[side].normal[1], 1.0);
  EXPECT_EQ(host.vertices[side + cap].position[1], -100.0);
  EXPECT_EQ(host.vertices[side + cap].normal[1], -1.0);

  // A cone of one latitude division: the rim, the apex, one fan; its base a
  // disc of one ring.
  ASSERT_EQ(Build([](ShapeParams& p) { p.kind = kShapeCone, p.coneLatDivs = 1; }), 0);
  // Rim and apex, then the base disc's ring and centre. The rim is sent twice, once for the side
  // and once for the base.
  EXPECT_EQ(host.vertices.size(), 18u + 1 + 18 + 1);
  EXPECT_EQ(CountFaces(host, 3), 36);
  EXPECT_EQ(CountFaces(host, 4), 0);
}

}  // namespace
