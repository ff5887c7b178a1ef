// The geodesic sphere: counts of every base solid and class, closure and
// orientation, the buckyball, the ellipsoid and refused records.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <limits>

#include "plugins/shapes/tests/mesh_check.h"
#include "plugins/shapes/tests/shape_fixture.h"

namespace {

struct GeodesicCase {
  int polyhedron, cls, frequency;
  bool buckyball;
  int triangles, balls, sticks;
};

void Geodesic(ShapeParams& p, const GeodesicCase& c) {
  p.kind = kShapeGeodesic;
  p.geodesicRadius = 1;
  p.geodesicPolyhedron = std::uint8_t(c.polyhedron), p.geodesicClass = std::uint8_t(c.cls);
  p.geodesicFrequency = c.frequency, p.buckyball = c.buckyball;
  p.ballMode = p.stickMode = 1;
}

double Length(const double p[3]) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

TEST_F(ShapeTest, GeodesicCountsOfEveryBaseSolidAndClass) {
  std::vector<GeodesicCase> cases = {
      {1, 1, 1, false, 20, 12, 30},  {1, 1, 2, false, 80, 42, 120}, {1, 1, 6, false, 720, 362, 1080},
      {2, 1, 2, false, 32, 18, 48},  {3, 1, 2, false, 16, 10, 24},  {1, 2, 2, false, 60, 32, 90},
      {2, 2, 2, false, 24, 14, 36},  {3, 2, 2, false, 12, 8, 18},   {1, 1, 3, true, 0, 60, 90},
  };
  for (int f = 1; f <= 8; ++f) {  // class 1 in general
    cases.push_back({1, 1, f, false, 20 * f * f, 10 * f * f + 2, 30 * f * f});
    cases.push_back({2, 1, f, false, 8 * f * f, 4 * f * f + 2, 12 * f * f});
    cases.push_back({3, 1, f, false, 4 * f * f, 2 * f * f + 2, 6 * f * f});
  }
  for (const GeodesicCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "solid " << c.polyhedron << " class " << c.cls << " F " << c.frequency
                                    << (c.buckyball ? " buckyball" : ""));
    ASSERT_EQ(Build([&](ShapeParams& p) {
                ShapeDefaultParams(&p);
                Geodesic(p, c);
              }),
              0);
    EXPECT_EQ(CountFaces(host, 3, kFaceColour), c.triangles);
    EXPECT_EQ(CountFaces(host, 1, kBallColour), c.balls);
    EXPECT_EQ(CountFaces(host, 2, kStickColour), c.sticks);
    if (c.triangles == 0) continue;
    int faceVertices = 0;
    for (const MeshVertex& v : host.vertices)
      if (v.colour == kFaceColour) {
        ++faceVertices;
        ASSERT_NEAR(Length(v.position), 1.0, 1e-9);
      }
    EXPECT_EQ(faceVertices, 3 * c.triangles) << "no vertex shared between triangles";
    const WeldedMesh m = Weld(host, kFaceColour, 1e-5, true);
    EXPECT_EQ(m.vertices, c.balls);
    EXPECT_EQ(m.Euler(), 2);
    EXPECT_EQ(m.borderEdges, 0);
    EXPECT_TRUE(m.directedEdgesOnce) << "each triangle counter-clockwise seen from outside";
    EXPECT_GT(m.volume, 0.0);
  }
}

TEST_F(ShapeTest, GeodesicFacesTenToNineteenReverseTheirCorners) {
  ASSERT_EQ(Build([](ShapeParams& p) {
              p.kind = kShapeGeodesic, p.geodesicFrequency = 1;
            }),
            0);
  ASSERT_EQ(host.faces.size(), 20u);
  for (int f = 0; f < 20; ++f) {
    const MeshFace& face = host.faces[std::size_t(f)];
    const int first = 3 * f + 1;  // each triangle's own three vertices
    if (f < 10) {
      EXPECT_EQ(face.index[0], first) << f;
      EXPECT_EQ(face.index[2], first + 2) << f;
    } else {
      EXPECT_EQ(face.index[0], first + 2) << f;
      EXPECT_EQ(face.index[2], first) << f;
    }
  }
  ASSERT_EQ(Build([](ShapeParams& p) { p.geodesicFullSphere = 0; }), 0);
  ASSERT_EQ(host.faces.size(), 1u) << "face 0 only";
  EXPECT_EQ(host.faces[0].index[0], 1);
}

TEST_F(ShapeTest, GeodesicGridOfOneFace) {
  // Face 0 alone: the base triangle's points, grid triangles and chords.
  struct Case {
    int polyhedron, cls, frequency;
    bool buckyball;
    int points, triangles, chords;
  };
  const Case cases[] = {
      {1, 1, 3, false, 10, 9, 18}, {1, 1, 3, true, 6, 0, 6}, {1, 1, 1, false, 3, 1, 3},
      {2, 2, 7, false, 10, 9, 18},  // class 2: three rows of seven's divisions
      {3, 1, 6, true, 18, 0, 21},  // 28 points less the ten with i + j a multiple of 3
      {1, 1, 4, true, 10, 0, 7},   // four divisions: only the first B = 7 chords
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.polyhedron << " " << c.cls << " " << c.frequency << " " << c.buckyball);
    ASSERT_EQ(Build([&](ShapeParams& p) {
                ShapeDefaultParams(&p);
                Geodesic(p, {c.polyhedron, c.cls, c.frequency, c.buckyball, 0, 0, 0});
                p.geodesicFullSphere = 0;
              }),
              0);
    EXPECT_EQ(CountFaces(host, 1, kBallColour), c.points);
    EXPECT_EQ(CountFaces(host, 3, kFaceColour), c.triangles);
    EXPECT_EQ(CountFaces(host, 2, kStickColour), c.chords);
  }
}

TEST_F(ShapeTest, GeodesicEllipsoidStretchesThePole) {
  ASSERT_EQ(Build([](ShapeParams& p) {
              p.kind = kShapeGeodesic, p.geodesicRadius = 1, p.geodesicEccentricity = 2, p.geodesicFrequency = 2;
              p.ballMode = 2;  // a ball's direction is its point over the radius
            }),
            0);
  double top = 0, equator = 10;
  for (const MeshVertex& v : host.vertices) {
    if (v.colour != kFaceColour) continue;
    top = std::max(top, v.position[2]);
    if (std::fabs(v.position[2]) < 1e-9) equator = std::min(equator, Length(v.position));
  }
  EXPECT_NEAR(top, 2.0, 1e-9);
  EXPECT_NEAR(equator, 1.0, 1e-9);
}

TEST_F(ShapeTest, GeodesicRecordsRefused) {
  struct Bad {
    const char* name;
    std::function<void(ShapeParams&)> settings;
  };
  const Bad bad[] = {
      {"frequency 0", [](ShapeParams& p) { p.geodesicFrequency = 0; }},
      {"frequency 65", [](ShapeParams& p) { p.geodesicFrequency = 65; }},
      {"class 3", [](ShapeParams& p) { p.geodesicClass = 3; }},
      {"solid 0", [](ShapeParams& p) { p.geodesicPolyhedron = 0; }},
      {"solid 4", [](ShapeParams& p) { p.geodesicPolyhedron = 4; }},
      {"eccentricity NaN", [](ShapeParams& p) { p.geodesicEccentricity = std::numeric_limits<double>::quiet_NaN(); }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(Build([&](ShapeParams& p) {
                ShapeDefaultParams(&p);
                p.kind = kShapeGeodesic;
                b.settings(p);
              }),
              3);
    EXPECT_TRUE(host.calls.empty());
  }
  // Class 2 of one division has no grid: an empty group.
  ASSERT_EQ(Build([](ShapeParams& p) {
              ShapeDefaultParams(&p);
              p.kind = kShapeGeodesic, p.geodesicClass = 2, p.geodesicFrequency = 1, p.ballMode = 1;
            }),
            0);
  EXPECT_EQ(host.Count(kHost_ADDV), 0);
}

TEST_F(ShapeTest, GeodesicSeenListRefusedSkipsItsSection) {
  // 'MMAL' 1 is the scratch table, 2 the sticks' seen list, 3 the balls'.
  struct Case {
    int refused, sticks, balls;
  };
  for (const Case c : {Case{2, 0, 0}, Case{3, 120, 0}}) {
    SCOPED_TRACE(c.refused);
    host.refusals = {{kHost_MMAL, c.refused, 1}};
    EXPECT_EQ(Build([](ShapeParams& p) {
                p.kind = kShapeGeodesic, p.geodesicFrequency = 2, p.stickMode = 1, p.ballMode = 1, p.emitFaces = 0;
              }),
              1);
    EXPECT_EQ(CountFaces(host, 2, kStickColour), c.sticks);
    EXPECT_EQ(CountFaces(host, 1, kBallColour), c.balls);
    EXPECT_EQ(host.liveBlocks, 1);
  }
}

}  // namespace

namespace {

// The sent sticks (two ends) and balls (one point) of a build.
struct SentPoints {
  std::vector<std::array<const double*, 2>> sticks;
  std::vector<const double*> balls;
};
SentPoints Sent(const RecordingHost& host) {
  std::map<std::int32_t, const double*> at;
  for (const MeshVertex& v : host.vertices) at[v.number] = v.position;
  SentPoints s;
  for (const MeshFace& f : host.faces) {
    if (f.count == 1 && f.colour == kBallColour) s.balls.push_back(at.at(f.index[0]));
    if (f.count == 2 && f.colour == kStickColour) s.sticks.push_back({at.at(f.index[0]), at.at(f.index[1])});
  }
  return s;
}
bool Near(const double* a, const double* b) {
  for (int c = 0; c < 3; ++c)
    if (!(std::fabs(a[c] - b[c]) < 1e-5)) return false;
  return true;
}
// No two sent balls near, nor two sticks with both ends near either way
// round: pairs found by a sweep along x, so that large spheres are checked
// whole.
void ExpectNoneNear(const SentPoints& s) {
  std::vector<std::size_t> order(s.balls.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return s.balls[a][0] < s.balls[b][0]; });
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size() && s.balls[order[j]][0] - s.balls[order[i]][0] < 1e-5; ++j)
      ASSERT_FALSE(Near(s.balls[order[i]], s.balls[order[j]])) << "balls " << order[i] << " and " << order[j];
  struct End {
    std::size_t stick;
    const double *first, *second;
  };
  std::vector<End> ends;
  for (std::size_t k = 0; k < s.sticks.size(); ++k)
    ends.push_back({k, s.sticks[k][0], s.sticks[k][1]}), ends.push_back({k, s.sticks[k][1], s.sticks[k][0]});
  std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.first[0] < b.first[0]; });
  for (std::size_t i = 0; i < ends.size(); ++i)
    for (std::size_t j = i + 1; j < ends.size() && ends[j].first[0] - ends[i].first[0] < 1e-5; ++j)
      ASSERT_FALSE(ends[i].stick != ends[j].stick && Near(ends[i].first, ends[j].first) &&
                   Near(ends[i].second, ends[j].second))
          << "sticks " << ends[i].stick << " and " << ends[j].stick;
}

}  // namespace

// A point is sent only when no point sent before lies within the tolerance
// of it. Whatever the search, it answers "near" only for a near point, so
// the sent list is the one comparing with every point gives exactly when no
// two sent points are near: checked over settings and scales
// where the points fall on cell edges, straddle them, or crowd into one.
TEST_F(ShapeTest, GeodesicSendsWhatComparingWithEverySentPointSends) {
  std::vector<double> radii = {1, -1, -0.0, 4e-5, 1e-5, 2e-5, 3e-5, 1e-9, 1e-4 / 3, 1e99, -1e99, 1e100, 1.6e14, 4e18 / 25000, 0x1p47, std::nextafter(0x1p47, 0.0), -0x1p47};
  for (int k = 1; k <= 40; ++k) radii.push_back(4e-5 * k);  // poles and axis points on cell edges
  std::uint64_t seed = 0x243F6A8885A308D3ull;
  for (int k = 0; k < 24; ++k) {  // log-uniform from 1e-9 to 1e99
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    radii.push_back(std::pow(10.0, -9.0 + 108.0 * double(seed >> 11) / double(1ull << 53)));
  }
  struct Solid {
    int polyhedron, cls, frequency;
    bool buckyball, full;
    double eccentricity;
  };
  const Solid solids[] = {
      {1, 1, 5, false, true, 1}, {2, 1, 4, false, true, 2},   {3, 1, 7, false, true, 0.5}, {1, 2, 6, false, true, 1},
      {2, 2, 4, false, true, 1e-9}, {3, 2, 6, false, true, 1e9}, {1, 1, 6, true, true, 1},  {3, 1, 3, true, false, 1},
  };
  for (const Solid& solid : solids)
    for (double radius : radii) {
      SCOPED_TRACE(testing::Message() << "solid " << solid.polyhedron << " class " << solid.cls << " F "
                                      << solid.frequency << " e " << solid.eccentricity << " radius " << radius);
      ASSERT_EQ(Build([&](ShapeParams& p) {
                  ShapeDefaultParams(&p);
                  Geodesic(p, {solid.polyhedron, solid.cls, solid.frequency, solid.buckyball, 0, 0, 0});
                  p.geodesicRadius = radius, p.geodesicEccentricity = solid.eccentricity;
                  p.geodesicFullSphere = solid.full, p.emitFaces = 0;
                }),
                0);
      const SentPoints s = Sent(host);
      ASSERT_FALSE(s.balls.empty());
      ASSERT_FALSE(s.sticks.empty());
      ExpectNoneNear(s);
      // Where the points are far apart and the faces' copies of a point
      // still within the tolerance, the welded counts hold too.
      if (std::fabs(radius) >= 1 && std::fabs(radius) <= 1e6 && solid.eccentricity == 1 && solid.cls == 1 && !solid.buckyball && solid.full) {
        const int f2 = solid.frequency * solid.frequency, per[] = {0, 10, 4, 2};
        EXPECT_EQ(int(s.balls.size()), per[solid.polyhedron] * f2 + 2);
        EXPECT_EQ(int(s.sticks.size()), 3 * per[solid.polyhedron] * f2);
      }
    }
}

// Every solid and class at frequencies across what the dialog takes, at a
// unit radius and at one where neighbouring points crowd the tolerance.
TEST_F(ShapeTest, GeodesicSendsEachStickAndBallOnceAtEveryFrequency) {
  for (int cls = 1; cls <= 2; ++cls)
    for (int polyhedron = 1; polyhedron <= 3; ++polyhedron)
      for (int frequency : {2, 3, 8, 16, 31, 32, 63, 64})
        for (double radius : {1.0, 3e-4}) {
          SCOPED_TRACE(testing::Message() << "solid " << polyhedron << " class " << cls << " F " << frequency
                                          << " radius " << radius);
          ASSERT_EQ(Build([&](ShapeParams& p) {
                      ShapeDefaultParams(&p);
                      Geodesic(p, {polyhedron, cls, frequency, false, 0, 0, 0});
                      p.geodesicRadius = radius, p.emitFaces = 0;
                    }),
                    0);
          const SentPoints s = Sent(host);
          ExpectNoneNear(s);
          if (cls == 1 && radius == 1.0) {
            const int per[] = {0, 10, 4, 2};
            EXPECT_EQ(int(s.balls.size()), per[polyhedron] * frequency * frequency + 2);
          }
        }
}
