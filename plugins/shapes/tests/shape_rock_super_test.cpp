// The rock and the super ellipsoid: counts, closure, orientation, the
// seed, the axes and the records 'GENM' refuses.
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "plugins/shapes/tests/mesh_check.h"
#include "plugins/shapes/tests/shape_fixture.h"

namespace {

double Length(const double p[3]) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

// Keeps the vertex and face calls in the order they were sent and drops the rest, so that two
// builds can be compared by their geometry alone.
std::vector<RecordedCall> GeometryCalls(const RecordingHost& host) {
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : host.calls)
    if (c.code == kHost_ADDV || c.code == kHost_ADDF) out.push_back(c);
  return out;
}

// Sets these two fields and leaves the others as they stand, so a test can change radius, seed or
// smoothness around it.
void Rock(ShapeParams& p, int detail) {
  p.kind = kShapeRock;
  p.rockDetail = detail;
}

// Each detail step splits a triangle into four. At detail 1 that makes 80 triangles, 120 edges and
// 42 welded vertices, and 42 - 120 + 80 = 2, the Euler number of a closed surface without holes.
TEST_F(ShapeTest, RockTopologyAtEachDetail) {
  for (int detail = 1; detail <= 4; ++detail) {
    SCOPED_TRACE(detail);
    ASSERT_EQ(Build([&](ShapeParams& p) {
                Rock(p, detail);
                // Unit radius: the degree factor in single precision puts
                // longitudes -216 and 144 some 1e-7 of the radius apart.
                p.rockRadius = 1;
                p.ballMode = 3, p.stickMode = 2;  // a rock is faces only
              }),
              0);
    const int triangles = 20 << (2 * detail);
    EXPECT_EQ(CountFaces(host, 3, kFaceColour), triangles);
    // The total equals the triangle count, which shows that the ball and stick modes set above
    // added no faces.
    EXPECT_EQ(host.faces.size(), std::size_t(triangles));
    EXPECT_EQ(host.vertices.size(), std::size_t(3 * triangles));
    // The triangles are sent with corners of their own, so edges can be matched only after
    // welding. The tolerance of 1e-5 is wide enough to close the 1e-7 seam at unit radius.
    const WeldedMesh m = Weld(host, kFaceColour, 1e-5, true);
    EXPECT_EQ(m.vertices, 10 * (1 << (2 * detail)) + 2);
    EXPECT_EQ(m.edges, 30 * (1 << (2 * detail)));
    EXPECT_EQ(m.Euler(), 2);
    EXPECT_TRUE(m.directedEdgesOnce) << "every edge in two triangles of opposite directions";
    EXPECT_EQ(m.borderEdges, 0);
    EXPECT_GT(m.volume, 0.0) << "counter-clockwise seen from outside";
  }
}

// The 240 vertices sent are 12 icosahedron corners in 5 triangles each and 30 edge midpoints in 6
// each: 60 + 180. The corners must stay at the default radius of 100 and every midpoint must leave
// it.
TEST_F(ShapeTest, RockOfDetailOneMovesOnlyItsMidpoints) {
  ASSERT_EQ(Build([](ShapeParams& p) { Rock(p, 1); }), 0);
  ASSERT_EQ(host.vertices.size(), 240u);
  std::set<std::tuple<long long, long long, long long>> onSphere, moved;
  for (const MeshVertex& v : host.vertices) {
    // Rounding to steps of 1e-4 gives the copies of one point the same key, so the sets count
    // points and not vertices sent.
    const auto key = std::make_tuple(std::llround(v.position[0] * 1e4), std::llround(v.position[1] * 1e4),
                                     std::llround(v.position[2] * 1e4));
    (std::fabs(Length(v.position) - 100.0) < 1e-9 ? onSphere : moved).insert(key);
    // Normals follow the sphere: the unit direction of the point.
    const double r = Length(v.position);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v.normal[i], v.position[i] / r, 1e-9);
  }
  EXPECT_EQ(onSphere.size(), 12u);
  EXPECT_EQ(moved.size(), 30u);
}

TEST_F(ShapeTest, RockSeedDecidesTheDisplacementsOnly) {
  ASSERT_EQ(Build([](ShapeParams& p) {
              Rock(p, 2);
              p.rockRadius = 1;
            }),
            0);
  // Copied out because the next build replaces what the host has recorded.
  const auto first = GeometryCalls(host);
  const WeldedMesh firstMesh = Weld(host, kFaceColour, 1e-5, true);
  // No settings are passed: the record keeps those of the build before, here and in the seed
  // change below.
  ASSERT_EQ(Build(), 0);
  const auto again = GeometryCalls(host);
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i].block, again[i].block) << "call " << i;

  const std::vector<MeshVertex> before = host.vertices;
  ASSERT_EQ(Build([](ShapeParams& p) { p.rockSeed = 7; }), 0);
  const WeldedMesh other = Weld(host, kFaceColour, 1e-5, true);
  EXPECT_EQ(other.vertices, firstMesh.vertices);
  EXPECT_EQ(other.edges, firstMesh.edges);
  EXPECT_TRUE(other.directedEdgesOnce);
  int differ = 0;
  for (std::size_t i = 0; i < before.size(); ++i)
    differ += std::fabs(Length(before[i].position) - Length(host.vertices[i].position)) > 1e-9;
  // Some point must move; how many do is left open, since a displacement may come out the same
  // under both seeds.
  EXPECT_GT(differ, 0);
}

// At smoothness 50 no point is displaced, so all 3 x 20 x 64 = 3840 vertices lie on the sphere.
TEST_F(ShapeTest, SmoothRockIsTheSubdividedSphere) {
  ASSERT_EQ(Build([](ShapeParams& p) {
              Rock(p, 3);
              p.rockSmoothness = 50;
            }),
            0);
  ASSERT_EQ(host.vertices.size(), 3840u);
  for (const MeshVertex& v : host.vertices) ASSERT_NEAR(Length(v.position), 100.0, 1e-6 * 100.0);
}

TEST_F(ShapeTest, RockDetailIsBounded) {
  // Detail 9 is refused here and 8 is built below, which pins the upper limit from both sides. A
  // refused record must not reach the host at all, hence the empty call list.
  for (int detail : {0, -1, 9, 15, 1 << 30}) {
    SCOPED_TRACE(detail);
    EXPECT_EQ(Build([&](ShapeParams& p) { Rock(p, detail); }), 3);
    EXPECT_TRUE(host.calls.empty());
  }
  host.countGeometryOnly = true;
  ASSERT_EQ(Build([](ShapeParams& p) { Rock(p, 8); }), 0);
  // 20 x 4^8 = 1310720 triangles, the largest rock.
  EXPECT_EQ(host.Count(kHost_ADDF), 1310720);
  EXPECT_EQ(host.Count(kHost_ADDV), 3 * 1310720);
  EXPECT_EQ(host.liveBlocks, 1) << "the midpoint table given back, the scratch table kept";
}

TEST_F(ShapeTest, RockTableRefusedBuildsNothing) {
  // The first 'MMAL' is the scratch table, the second the midpoint table.
  host.refusals.push_back({kHost_MMAL, 2, 1});
  // The result is not compared; what counts is that no vertex is sent once the table is refused.
  Build([](ShapeParams& p) { Rock(p, 2); });
  EXPECT_EQ(host.Count(kHost_ADDV), 0);
}

void SuperEllipse(ShapeParams& p, int lat, int lon, int axis) {
  p.kind = kShapeSuperEllipse;
  p.superEllipseLatDivs = lat, p.superEllipseLongDivs = lon;
  p.superEllipseAxis = std::uint8_t(axis);
}

// A 40 x 40 grid has 41 x 41 = 1681 points, as the seam column and the pole rows are sent in full.
TEST_F(ShapeTest, SuperEllipseOfPowersOneIsASphere) {
  ASSERT_EQ(Build([](ShapeParams& p) {
              SuperEllipse(p, 40, 40, 1);
              p.superEllipsePower1 = p.superEllipsePower2 = 1;
              p.superEllipseScale = 100;
            }),
            0);
  EXPECT_EQ(host.vertices.size(), 1681u);
  EXPECT_EQ(CountFaces(host, 4, kFaceColour), 1600);
  EXPECT_EQ(host.faces.size(), 1600u);
  for (const MeshVertex& v : host.vertices) {
    ASSERT_NEAR(Length(v.position), 100.0, 1e-9);
    // Away from the poles the normal is the outward direction.
    if (std::fabs(v.position[1]) < 99.0) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(v.normal[i], v.position[i] / 100.0, 1e-2);
    }
  }
}

// Turning the shape to another axis must not mirror it: a mirrored mesh would wind inward and its
// volume would turn negative. Equal volumes show that the size is kept as well.
TEST_F(ShapeTest, SuperEllipseStaysOutwardOnEveryAxis) {
  double volume0 = 0;
  for (int axis = 0; axis < 6; ++axis) {
    SCOPED_TRACE(axis);
    ASSERT_EQ(Build([&](ShapeParams& p) {
                ShapeDefaultParams(&p);
                SuperEllipse(p, 20, 24, axis);
              }),
              0);
    const WeldedMesh m = Weld(host, kFaceColour);
    EXPECT_GT(m.volume, 0.0);
    if (axis == 0) volume0 = m.volume;
    EXPECT_NEAR(m.volume, volume0, 1e-6 * volume0);
    // The pole axis: its end vertex lies on it.
    const int along = axis % 3;
    // Axes 0 to 2 point along +x, +y and +z, 3 to 5 along the negative directions. For axis 4,
    // along is 1 and the first vertex lies at y = -100.
    const double sign = axis < 3 ? 1.0 : -1.0;
    EXPECT_NEAR(host.vertices[0].position[along], sign * 100.0, 1e-9);
  }
}

TEST_F(ShapeTest, SuperEllipseHalfAndFlatBase) {
  ASSERT_EQ(Build([](ShapeParams& p) {
              SuperEllipse(p, 10, 12, 1);
              p.superEllipseHalf = 1, p.textureCoords = 1;
            }),
            0);
  // Both start outside the unit range, so the first vertex replaces them.
  double vLow = 2, vHigh = -1;
  for (const MeshVertex& v : host.vertices) {
    EXPECT_GE(v.position[1], -1e-9);
    vLow = std::min(vLow, v.texture[1]), vHigh = std::max(vHigh, v.texture[1]);
  }
  EXPECT_NEAR(vHigh, 1.0, 1e-12);
  EXPECT_NEAR(vLow, 0.0, 1e-12);

  // Adds the base to the half shape of the build before, whose grid and texture setting still
  // hold.
  ASSERT_EQ(Build([](ShapeParams& p) { p.superEllipseFlatBase = 1; }), 0);
  int onBase = 0;
  for (const MeshVertex& v : host.vertices) {
    EXPECT_GE(v.position[1], 0.0);
    // An exact comparison: a point counts as base only when its height is precisely zero. With 10
    // latitude steps, 5 of the 11 rows lie below the equator, each of 13 points.
    if (v.position[1] == 0.0) {
      ++onBase;
      EXPECT_EQ(v.normal[1], -1.0);
    }
  }
  EXPECT_EQ(onBase, 5 * 13) << "the rows below the equator lie in the base plane";
  vLow = 2;
  for (const MeshVertex& v : host.vertices) vLow = std::min(vLow, v.texture[1]);
  EXPECT_NEAR(vLow, 0.5, 1e-12) << "a full latitude range";
}

TEST_F(ShapeTest, SuperEllipseBallsAndSticks) {
  struct Case {
    const char* name;
    bool half, flat;
    int sticks;
  };
  // 20 x 12 grid: the full shape has a ring and a meridian stick per cell;
  // the half shape's rim ring is its extra row.
  const Case cases[] = {{"whole", false, false, 2 * 20 * 12}, {"half", true, false, 2 * 20 * 12 + 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The defaults are restored first, so the half setting of one case cannot reach the next.
    ASSERT_EQ(Build([&](ShapeParams& p) {
                ShapeDefaultParams(&p);
                SuperEllipse(p, 20, 12, 1);
                p.superEllipseHalf = c.half, p.superEllipseFlatBase = c.flat;
                p.ballMode = 1, p.stickMode = 1;
              }),
              0);
    EXPECT_EQ(CountFaces(host, 1, kBallColour), 21 * 13) << "every grid point, seam and poles included";
    EXPECT_EQ(CountFaces(host, 2, kStickColour), c.sticks);
  }
}

TEST_F(ShapeTest, SuperEllipseFacesOffSendsOnlySticks) {
  ASSERT_EQ(Build([](ShapeParams& p) {
              SuperEllipse(p, 6, 8, 1);
              p.emitFaces = 0, p.stickMode = 1;
            }),
            0);
  // Without this check an empty mesh would pass the loop below unnoticed.
  ASSERT_FALSE(host.faces.empty());
  for (const MeshFace& f : host.faces) EXPECT_EQ(f.count, 2);
}

TEST_F(ShapeTest, SuperEllipseRecordsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Bad {
    const char* name;
    std::function<void(ShapeParams&)> settings;
  };
  const Bad bad[] = {
      {"power 1 of -1", [](ShapeParams& p) { p.superEllipsePower1 = -1; }},
      {"power 2 of 0", [](ShapeParams& p) { p.superEllipsePower2 = 0; }},
      {"power NaN", [&](ShapeParams& p) { p.superEllipsePower1 = nan; }},
      {"scale infinite", [&](ShapeParams& p) { p.superEllipseScale = inf; }},
      {"latitude 1", [](ShapeParams& p) { p.superEllipseLatDivs = 1; }},
      {"longitude 2", [](ShapeParams& p) { p.superEllipseLongDivs = 2; }},
      {"axis 6", [](ShapeParams& p) { p.superEllipseAxis = 6; }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Each case starts again from the defaults and spoils one field, so the refusal can come from
    // that field alone.
    EXPECT_EQ(Build([&](ShapeParams& p) {
                ShapeDefaultParams(&p);
                p.kind = kShapeSuperEllipse;
                b.settings(p);
              }),
              3);
    EXPECT_TRUE(host.calls.empty());
  }
}

}  // namespace
