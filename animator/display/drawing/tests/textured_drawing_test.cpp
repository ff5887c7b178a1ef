// The textured pass of the geometry drawer: coordinates per polygon from
// each projection, seams split, runs of like polygons drawn together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "animator/display/drawing/geometry_drawer.h"
#include "recording_engine.h"

namespace {

using drawer_test::RecordingEngine;
using FloatList = CVertexListVec<Fxyz>;

std::int32_t Add(FloatList& list, double x, double y, double z) {
  const double p[3] = {x, y, z};
  list.PushBack(p);
  return list.Count() - 1;
}

// The drawn polygons as lists of vertex numbers into the engine's arrays.
std::vector<std::vector<std::uint32_t>> DrawnPolygons(const RecordingEngine& engine) {
  std::vector<std::vector<std::uint32_t>> out;
  for (const auto& d : engine.draws) {
    // A draw's kind doubles as its corner count, so six indices of kind 3 are two triangles.
    const std::size_t per = std::size_t(d.kind);
    for (std::size_t i = 0; i + per <= d.indices.size(); i += per)
      out.emplace_back(d.indices.begin() + std::ptrdiff_t(i), d.indices.begin() + std::ptrdiff_t(i + per));
  }
  return out;
}

// Each vertex has three coordinates per unit: vertex 2 has its u at element 6 and its v at element
// 7.
float U(const RecordingEngine& engine, int unit, std::uint32_t vertex) {
  return engine.texCoords[std::size_t(unit)][3 * vertex];
}
float V(const RecordingEngine& engine, int unit, std::uint32_t vertex) {
  return engine.texCoords[std::size_t(unit)][3 * vertex + 1];
}
const float* Position(const RecordingEngine& engine, std::uint32_t vertex) { return &engine.vertexArray[3 * vertex]; }

// A unit sphere of `rings` bands and `segments` sectors, its sector edges
// half a sector off the seam so that one band of polygons straddles it,
// with a triangle fan round each pole.
struct Sphere {
  Sphere(int rings, int segments) {
    const double pi = std::numbers::pi;
    // Vertex 0 is the south pole, the rings follow from the bottom up with one vertex per sector,
    // and the north pole comes last. The numbering in the lambda below relies on this order.
    const std::int32_t south = Add(vertices, 0, -1, 0);
    for (int r = 1; r < rings; ++r) {
      const double lat = -pi / 2 + pi * r / rings;
      for (int s = 0; s < segments; ++s) {
        // With 12 sectors the edges lie at 15, 45, up to 165 and 195 degrees, so the seam at 180
        // runs through the middle of a sector. This needs an even count: 3 sectors would put an
        // edge at 180.
        const double lon = 2 * pi * (s + 0.5) / segments;
        Add(vertices, std::cos(lat) * std::sin(lon), std::sin(lat), -std::cos(lat) * std::cos(lon));
      }
    }
    const std::int32_t north = Add(vertices, 0, 1, 0);
    // The remainder closes the ring: with 12 sectors, at(2, 12) is vertex 13, the same as at(2,
    // 0). Rings count from 1, since the poles are numbered apart.
    auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s) {
      // The south fan runs from s + 1 to s and the north fan from s to s + 1, so each passes its
      // shared edge against the neighbouring quad and all polygons are wound alike. A sector has
      // one polygon per band, making 96 for 8 bands by 12 sectors.
      PolygonSetAddPolygonWithNormal(&polygons, south, at(1, s + 1), at(1, s), -1, vertices);
      for (int r = 1; r + 1 < rings; ++r)
        PolygonSetAddPolygonWithNormal(&polygons, at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s), vertices);
      PolygonSetAddPolygonWithNormal(&polygons, north, at(rings - 1, s), at(rings - 1, s + 1), -1, vertices);
    }
  }
  FloatList vertices;
  PolygonSet polygons;
};

// Fixture with one recording engine and one drawer. Tests that loop over several cases build a
// pair of their own for each, so that the recorded draws of one case do not count in the next.
class TexturedDrawing : public ::testing::Test {
 protected:
  TexturedDrawing() { engine.cullMode = 0; }
  // The drawer is given addresses only, so both objects must outlive every draw.
  void Hang(FloatList& vertices, PolygonSet& polygons) {
    drawer.vertices = &vertices;
    drawer.polygons = &polygons;
  }
  // Adds one projection per call, and the order of the calls decides the texture unit. A kind
  // without a case, such as 3, leaves the appended projection unset.
  void Project(std::int32_t kind, std::uint32_t flags = 0, float p1 = 1, float p2 = 1, float p3 = 1) {
    drawer.AppendProjection();
    const Atlas::Matrix4 identity;
    switch (kind) {
      case 1: drawer.SetFlatProjection(identity, flags, p1, p2, p3); break;
      case 2: drawer.SetSphericalProjection(identity, flags, p1, p2, p3); break;
      case 4: drawer.SetCubicProjection(identity, flags, p1, p2, p3); break;
      default: break;
    }
  }
  // Declared before the drawer, which takes its address on construction.
  RecordingEngine engine;
  GeometryDrawer drawer{&engine, true};
};

TEST_F(TexturedDrawing, ACubicProjectionMapsEachFaceByItsNegatedNormal) {
  FloatList vertices;
  PolygonSet polygons;
  // Corners of the cube [-0.5, 0.5]^3 and its faces wound outwards.
  for (int i = 0; i < 8; ++i) Add(vertices, i & 1 ? 0.5 : -0.5, i & 2 ? 0.5 : -0.5, i & 4 ? 0.5 : -0.5);
  // Corner numbers are axis bits, 1 for x, 2 for y and 4 for z, so the first face, whose corners
  // are all odd, is the +x side.
  const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  for (const auto& f : faces) PolygonSetAddPolygonWithNormal(&polygons, f[0], f[1], f[2], f[3], vertices);
  Hang(vertices, polygons);
  Project(4);
  ASSERT_TRUE(drawer.Draw(7));
  const auto drawn = DrawnPolygons(engine);
  ASSERT_EQ(drawn.size(), 6u);
  // The cube has only 8 corners, but a corner's coordinates change with the face: corner 7 gets u
  // = 1 on the +x face and u = 0 on the +z face. So the 6 faces need 4 vertices each.
  ASSERT_EQ(engine.vertexArray.size(), 3u * 24) << "every face has vertices of its own";
  for (std::size_t f = 0; f < drawn.size(); ++f) {
    const Fxyz& n = polygons.normals[f];
    SCOPED_TRACE(testing::Message() << "normal " << n.x << " " << n.y << " " << n.z);
    for (std::uint32_t v : drawn[f]) {
      const float* p = Position(engine, v);
      float u, w;
      if (n.x > 0.5f) u = p[2] + 0.5f, w = p[1] + 0.5f;        // face 2
      else if (n.x < -0.5f) u = 0.5f - p[2], w = p[1] + 0.5f;  // face 1
      else if (n.y > 0.5f) u = p[0] + 0.5f, w = p[2] + 0.5f;   // face 4
      else if (n.y < -0.5f) u = 0.5f - p[0], w = p[2] + 0.5f;  // face 3
      else if (n.z > 0.5f) u = 0.5f - p[0], w = p[1] + 0.5f;   // face 5
      else u = p[0] + 0.5f, w = p[1] + 0.5f;                   // face 6
      EXPECT_FLOAT_EQ(U(engine, 0, v), u);
      EXPECT_FLOAT_EQ(V(engine, 0, v), w);
      // Style 7 withholds the normals: each vertex carries its face's.
      EXPECT_NEAR(std::fabs(engine.normalArray[3 * v] * n.x + engine.normalArray[3 * v + 1] * n.y +
                            engine.normalArray[3 * v + 2] * n.z),
                  1.0f, 1e-6f);
    }
  }
  EXPECT_EQ(engine.calls.back(), "end arrays");
  EXPECT_EQ(drawer.resumeIndex, 0);
}

TEST_F(TexturedDrawing, ASphereUnderASphericalProjectionDrawsNoPolygonAcrossTheSeam) {
  Sphere sphere(8, 12);
  Hang(sphere.vertices, sphere.polygons);
  Project(2, 0, 1, 1, 0);
  ASSERT_TRUE(drawer.Draw(8));
  const auto drawn = DrawnPolygons(engine);
  EXPECT_GT(drawn.size(), std::size_t(sphere.polygons.PolygonCount())) << "the polygons at the seam were cut";
  for (const auto& polygon : drawn) {
    // Both start outside the range of u, 0 to 1, so the first corner replaces them. Left whole, a
    // polygon at the seam would run from about 0.04 to 0.96, a span of 0.92.
    float low = 2, high = -1;
    for (std::uint32_t v : polygon) low = std::min(low, U(engine, 0, v)), high = std::max(high, U(engine, 0, v));
    EXPECT_LT(high - low, 0.5f);
  }
  // The pieces' vertices still lie on the sphere.
  for (std::size_t i = 0; i < engine.vertexArray.size(); i += 3) {
    const float* p = &engine.vertexArray[i];
    // New vertices lie on straight edges between corners, so they may fall inside the sphere but
    // not outside it; the margin is for rounding.
    EXPECT_LE(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f + 1e-5f);
  }
}

// A square in a plane through the projection's axis, as a cylinder fitted
// to a flat square lies: every point on one side of the axis has the same
// longitude, so each piece drawn keeps one u, that of its side.  The frame
// is a quarter turn about x as floats give it, which leaves the square a
// hair off the plane on either side.
TEST_F(TexturedDrawing, ASquareEdgeOnToTheAxisKeepsOneLongitudeOnEachSide) {
  Atlas::Matrix4 quarterTurn;
  // Points move as row vectors, so (x, 0, z) goes to (x, z, 4.67949e-08 * z): the corners at z =
  // 50 and -50 end about 2.3e-06 to either side of the plane through the axis.
  quarterTurn.m[1][1] = quarterTurn.m[2][2] = 4.67949e-08;
  quarterTurn.m[1][2] = -1, quarterTurn.m[2][1] = 1;
  struct Case {
    const char* what;
    std::int32_t kind;
    float uScale;
  } cases[] = {{"cylinder of half a turn", 3, 2}, {"cylinder", 3, 1}, {"sphere", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FloatList vertices;
    PolygonSet polygons;
    Add(vertices, -50, 0, -50), Add(vertices, 50, 0, -50), Add(vertices, 50, 0, 50), Add(vertices, -50, 0, 50);
    PolygonSetAddPolygonWithNormal(&polygons, 0, 1, 2, 3, vertices);
    RecordingEngine recorded;
    recorded.cullMode = 0;
    GeometryDrawer d(&recorded, true);
    d.vertices = &vertices;
    d.polygons = &polygons;
    d.AppendProjection();
    if (c.kind == 3)
      d.SetCylindricalProjection(quarterTurn, 0, c.uScale, 0.01f);
    else
      d.SetSphericalProjection(quarterTurn, 0, c.uScale, 1, 0);
    ASSERT_TRUE(d.Draw(8));
    const auto drawn = DrawnPolygons(recorded);
    ASSERT_FALSE(drawn.empty());
    double area = 0;
    for (const auto& polygon : drawn) {
      double middle = 0;
      // The piece's mean x decides its side, because a corner on the axis at x = 0 can belong to
      // pieces on both sides and cannot tell.
      for (std::uint32_t v : polygon) middle += Position(recorded, v)[0] / double(polygon.size());
      // Left of the axis the longitude is a quarter turn, right of it three.
      const float u = (middle < 0 ? 0.25f : 0.75f) * c.uScale;
      for (std::uint32_t v : polygon) EXPECT_NEAR(U(recorded, 0, v), u, 1e-5f) << "x " << Position(recorded, v)[0];
      // Splits the piece into triangles round its first corner and adds up their areas in x and z.
      // With absolute values an overlap raises the total and a gap lowers it.
      for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
        const float *a = Position(recorded, polygon[0]), *b = Position(recorded, polygon[k]),
                    *e = Position(recorded, polygon[k + 1]);
        area += std::fabs((b[0] - a[0]) * (e[2] - a[2]) - (e[0] - a[0]) * (b[2] - a[2])) / 2;
      }
    }
    EXPECT_NEAR(area, 100.0 * 100.0, 1e-2) << "the pieces cover the square once";
  }
}

TEST_F(TexturedDrawing, PiecesOfASplitGetTheCoordinatesOfEveryOtherProjection) {
  // A quad straddling the seam behind the axis.
  FloatList vertices;
  PolygonSet polygons;
  // At z = 1 the seam runs through x = 0, between the corners at -0.3 and 0.3, and cuts the quad
  // into the two pieces expected.
  Add(vertices, -0.3, -0.5, 1), Add(vertices, 0.3, -0.5, 1), Add(vertices, 0.3, 0.5, 1), Add(vertices, -0.3, 0.5, 1);
  PolygonSetAddPolygonWithNormal(&polygons, 0, 1, 2, 3, vertices);
  // Both orders are drawn, since the split made for the spherical unit has to reach the flat one
  // whether that comes before or after it.
  for (bool sphericalFirst : {false, true}) {
    SCOPED_TRACE(sphericalFirst);
    RecordingEngine recorded;
    recorded.cullMode = 0;
    GeometryDrawer d(&recorded, true);
    d.vertices = &vertices;
    d.polygons = &polygons;
    const int flatUnit = sphericalFirst ? 1 : 0, sphereUnit = 1 - flatUnit;
    for (int unit = 0; unit < 2; ++unit) {
      d.AppendProjection();
      if (unit == flatUnit)
        d.SetFlatProjection(Atlas::Matrix4{}, 0, 1, 1, 1);
      else
        d.SetSphericalProjection(Atlas::Matrix4{}, 0, 1, 1, 0);
    }
    ASSERT_TRUE(d.Draw(8));
    const auto drawn = DrawnPolygons(recorded);
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(recorded.texCoords.size(), 2u);
    for (const auto& polygon : drawn)
      for (std::uint32_t v : polygon) {
        const float* p = Position(recorded, v);
        // This includes the vertices added at the cut, which have x = 0 and so a flat u of 0.5,
        // while the spherical unit gives them 0 or 1.
        EXPECT_FLOAT_EQ(U(recorded, flatUnit, v), p[0] + 0.5f);
        EXPECT_FLOAT_EQ(V(recorded, flatUnit, v), p[1] + 0.5f);
        EXPECT_TRUE(U(recorded, sphereUnit, v) <= 0.1f || U(recorded, sphereUnit, v) >= 0.9f);
      }
  }
}

TEST_F(TexturedDrawing, EachProjectionTakesThePointsItsFlagsChoose) {
  FloatList vertices, a, b;
  PolygonSet polygons;
  // The lists differ by tens in x, so u names its source: vertex 2 gives 2.5, 12.5 or 22.5.
  for (int i = 0; i < 3; ++i) Add(vertices, i, 0, 0), Add(a, 10 + i, 0, 0), Add(b, 20 + i, 0, 0);
  PolygonSetAddPolygonWithNormal(&polygons, 0, 1, 2, -1, vertices);
  Hang(vertices, polygons);
  drawer.SetTextureSources(&a, &b);
  Project(1, 0);
  // Bit 18 takes the points from a texture source instead of the drawn positions; with bit 19 as
  // well it is the first source, without it the second.
  Project(1, (1u << 18) | (1u << 19));
  Project(1, 1u << 18);
  ASSERT_TRUE(drawer.Draw(8));
  ASSERT_EQ(engine.texCoords.size(), 3u);
  const auto drawn = DrawnPolygons(engine);
  ASSERT_EQ(drawn.size(), 1u);
  for (std::uint32_t v : drawn[0]) {
    const float x = Position(engine, v)[0];
    EXPECT_EQ(U(engine, 0, v), x + 0.5f) << "the drawn positions";
    EXPECT_EQ(U(engine, 1, v), x + 10.5f) << "source A";
    EXPECT_EQ(U(engine, 2, v), x + 20.5f) << "source B";
  }
}

TEST_F(TexturedDrawing, RunsOfLikePolygonsGoToTheEngineInOneCall) {
  // A new draw starts when the corner count changes, or the colour where colours are per polygon.
  // Triangle, quad, triangle, quad therefore needs four calls, while two triangles of red 10 need
  // one.
  struct Case {
    const char* what;
    std::vector<int> sizes;
    std::vector<std::uint8_t> reds;  // per polygon; empty: one colour
    std::size_t draws;
  } cases[] = {
      {"alternating triangles and quads", {3, 4, 3, 4}, {}, 4},
      {"triangles then quads", {3, 3, 4, 4}, {}, 2},
      {"two triangles of two colours", {3, 3}, {10, 200}, 2},
      {"two triangles of one colour", {3, 3}, {10, 10}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FloatList vertices;
    PolygonSet polygons;
    for (std::size_t p = 0; p < c.sizes.size(); ++p) {
      std::vector<std::int32_t> corners;
      for (int k = 0; k < c.sizes[p]; ++k)
        corners.push_back(Add(vertices, double(p) + (k == 1 || k == 2), k >= 2, 0));
      const std::uint8_t red = c.reds.empty() ? 255 : c.reds[p];
      polygons.Add(corners, {255, red, 0, 0}, 0, {0, 0, 1});
    }
    RecordingEngine recorded;
    recorded.cullMode = 0;
    GeometryDrawer d(&recorded, true);
    d.vertices = &vertices;
    d.polygons = &polygons;
    d.perPolygonColours = !c.reds.empty();
    d.AppendProjection();
    d.SetFlatProjection(Atlas::Matrix4{}, 0, 1, 1, 1);
    ASSERT_TRUE(d.Draw(8));
    ASSERT_EQ(recorded.draws.size(), c.draws);
    std::size_t polygonsDrawn = 0;
    for (const auto& draw : recorded.draws) polygonsDrawn += std::size_t(draw.count);
    EXPECT_EQ(polygonsDrawn, c.sizes.size());
    if (!c.reds.empty()) {
      ASSERT_EQ(recorded.colours.size(), c.draws);
      EXPECT_NEAR(recorded.colours[0].r, c.reds[0] / 255.0f, 1e-6f);
      EXPECT_NEAR(recorded.colours.back().r, c.reds.back() / 255.0f, 1e-6f);
    }
  }
}

TEST_F(TexturedDrawing, HiddenSkippedAndColouredPolygonsAsTheDrawerHoldsThem) {
  FloatList vertices;
  PolygonSet polygons;
  for (int i = 0; i < 6; ++i) Add(vertices, i % 3, i / 3, 0);
  polygons.Add({0, 1, 4}, {255, 255, 255, 255}, 0, {0, 0, 1});
  polygons.Add({1, 2, 5}, {255, 255, 255, 255}, kPolygonHidden, {0, 0, 1});
  polygons.Add({0, 4, 3}, {255, 255, 255, 255}, 0, {0, 0, 1});
  VertexColorList colours;
  for (int i = 0; i < 6; ++i) colours.colours.push_back(std::uint32_t(i));
  Hang(vertices, polygons);
  drawer.colours = &colours;
  Project(1);
  ASSERT_TRUE(drawer.Draw(9));
  const auto drawn = DrawnPolygons(engine);
  ASSERT_EQ(drawn.size(), 2u) << "the hidden polygon is left out";
  EXPECT_NE(std::find(engine.calls.begin(), engine.calls.end(), "colour array"), engine.calls.end());

  // A colour list that does not reach a polygon's vertex is an error, not a
  // read past its end.
  colours.colours.resize(4);
  RecordingEngine other;
  other.cullMode = 0;
  GeometryDrawer d(&other, true);
  d.vertices = &vertices;
  d.polygons = &polygons;
  d.colours = &colours;
  d.AppendProjection();
  d.SetFlatProjection(Atlas::Matrix4{}, 0, 1, 1, 1);
  EXPECT_THROW(d.Draw(8), std::out_of_range);
  EXPECT_TRUE(other.draws.empty());
}

TEST_F(TexturedDrawing, AnInterruptedDrawingLeavesNothingAndStartsOverNextTime) {
  struct StopFirst : DisplayDrawInterrupt {
    StopFirst() : DisplayDrawInterrupt(0) { deadline = -1000000; }
    // Only the first question is answered with a stop, so the same object lets the second drawing
    // run to its end.
    bool ShouldInterrupt() override { return ++asked == 1; }
    int asked = 0;
  } stop;
  Sphere sphere(4, 6);
  Hang(sphere.vertices, sphere.polygons);
  drawer.interrupt = &stop;
  // A nonzero mark: the interrupted pass must leave it at 7, and the finished one sets it to 0.
  drawer.resumeIndex = 7;
  Project(2, 0, 1, 1, 0);
  EXPECT_FALSE(drawer.Draw(8));
  EXPECT_TRUE(engine.draws.empty());
  EXPECT_TRUE(std::find(engine.calls.begin(), engine.calls.end(), "reset arrays") == engine.calls.end());
  EXPECT_EQ(drawer.resumeIndex, 7) << "the resume index is not the textured pass's";
  EXPECT_TRUE(drawer.Draw(8));
  // The sphere has 6 sectors of 4 polygons, so at least 24 are expected from a pass that begins at
  // the first polygon and not at the resume index.
  EXPECT_EQ(DrawnPolygons(engine).size() >= std::size_t(sphere.polygons.PolygonCount()), true);
  EXPECT_EQ(drawer.resumeIndex, 0);
}

}  // namespace
