// Polygons cut at the seam of spherical and cylindrical projections, the
// projections' coordinates, and colours written back to colour lists.
#include "animator/display/drawing/seam_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/display/vertex/vertex_list.h"
#include "base/pixel_utils.h"

namespace {

using FloatList = CVertexListVec<Fxyz>;

// The point at longitude u (as the projections count it) on the unit
// cylinder, at height y.
Fxyz AtLongitude(double u, double y) {
  const double theta = (2 * u - 1) * std::numbers::pi;
  return {float(std::sin(theta)), float(y), float(-std::cos(theta))};
}

ProjectionParams Spherical() {
  ProjectionParams p;
  p.Set(2, Atlas::Matrix4{}, 1, 1, 0);
  return p;
}

// A polygon of the given corners, vertices 0 to n - 1 of its own list.
struct Shape {
  explicit Shape(const std::vector<Fxyz>& corners) {
    std::vector<std::int32_t> numbers;
    for (const Fxyz& c : corners) {
      const double p[3] = {c.x, c.y, c.z};
      numbers.push_back(positions.Count());
      positions.PushBack(p);
    }
    set.Add(numbers, {255, 10, 20, 30}, 0, {0, 1, 0});
    set.GetPolygon(0, &view);
  }
  FloatList positions;
  PolygonSet set;
  PolygonView view;
};

std::vector<float> Us(const FloatList& uvs, std::int32_t first, std::int32_t count) {
  std::vector<float> out;
  for (std::int32_t i = first; i < first + count; ++i) {
    double p[4];
    uvs.Get(i, p);
    out.push_back(float(p[0]));
  }
  return out;
}

float Span(const std::vector<float>& us) {
  const auto [low, high] = std::minmax_element(us.begin(), us.end());
  return *high - *low;
}

TEST(ProjectionParamsTest, EachKindMapsPointsAsItsFormulaSays) {
  struct Case {
    const char* what;
    std::int32_t kind;
    float p1, p2, p3;
    std::int32_t face;
    double point[3];
    double uvw[3];
  } cases[] = {
      {"sphere, front", 2, 1, 1, 0, 0, {0, 0, -1}, {0.5, 0.5, -1}},
      {"sphere, +x", 2, 1, 1, 0, 0, {1, 0, 0}, {0.75, 0.5, 0}},
      // On the axis x and -z are +0 and -0: the longitude is 1.
      {"sphere, north pole", 2, 1, 1, 0, 0, {0, 1, 0}, {1, 1, 0}},
      {"sphere, scaled and offset", 2, 2, 3, 0.25, 0, {1, 0, 0}, {1.5, 0.25 + 1.5 - 1, 0}},
      {"sphere, the centre", 2, 1, 1, 0, 0, {0, 0, 0}, {1, 0.5, 0}},
      {"cylinder", 3, 1, 2, 0, 0, {-1, 0.25, 0}, {0.25, 1.0, 0}},
      {"cube face 2", 4, 1, 1, 1, 2, {3, 0.25, 0.125}, {0.625, 0.75, 3}},
      {"cube face 3", 4, 1, 1, 1, 3, {0.25, 3, 0.125}, {0.25, 0.625, 3}},
      {"cube face 5", 4, 1, 1, 1, 5, {0.25, 0.125, 3}, {0.25, 0.625, 3}},
      {"camera, in front", 5, 2, 0.5, 0, 0, {1, 2, 4}, {1.0, 1.0, 1}},
      {"camera, behind", 5, 2, 0.5, 0, 0, {1, 2, -4}, {0, 0, 0}},
      {"flat", 1, 2, 4, 8, 0, {0.25, 0.125, 1}, {1.0, 1.0, 8}},
      {"unknown kinds map flat", 9, 2, 4, 8, 0, {0.25, 0.125, 1}, {1.0, 1.0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectionParams p;
    p.Set(c.kind, Atlas::Matrix4{}, c.p1, c.p2, c.p3);
    double x = c.point[0], y = c.point[1], z = c.point[2];
    p.TextureCoordinates(c.face, x, y, z);
    EXPECT_NEAR(x, c.uvw[0], 1e-12);
    EXPECT_NEAR(y, c.uvw[1], 1e-12);
    EXPECT_NEAR(z, c.uvw[2], 1e-12);
    float fx = float(c.point[0]), fy = float(c.point[1]), fz = float(c.point[2]);
    p.TextureCoordinatesFloat(c.face, fx, fy, fz);
    EXPECT_NEAR(fx, c.uvw[0], 1e-6);
    EXPECT_NEAR(fy, c.uvw[1], 1e-6);
  }
}

TEST(ProjectionParamsTest, TheMatrixMovesPointsFirstAndTurnsTheCubeFaces) {
  ProjectionParams p;
  Atlas::Matrix4 m;
  m.m[3][0] = 1;  // one unit along x
  p.Set(1, m, 1, 1, 1);
  double x = 0, y = 0, z = 0;
  p.TextureCoordinates(0, x, y, z);
  EXPECT_EQ(x, 1.5);

  struct Case {
    float normal[3];
    bool keepSign;
    std::int32_t face;
  } faces[] = {{{1, 0, 0}, false, 2}, {{1, 0, 0}, true, 1},  {{0, -1, 0}, false, 3}, {{0, 1, 0}, false, 4},
               {{0, 0, 1}, false, 5}, {{0, 0, -1}, false, 6}, {{1, 1, 1}, true, 6}};
  ProjectionParams identity;
  for (const auto& c : faces)
    EXPECT_EQ(identity.CubeFace(c.normal, c.keepSign), c.face) << c.normal[0] << c.normal[1] << c.normal[2];
  // A quarter turn about z takes x to y: a +x normal now faces along y.
  Atlas::Matrix4 turn;
  turn.m[0][0] = 0, turn.m[0][1] = 1, turn.m[1][0] = -1, turn.m[1][1] = 0;
  p.Set(4, turn, 1, 1, 1);
  const float x1[3] = {1, 0, 0};
  EXPECT_EQ(p.CubeFace(x1, true), 3);
}

TEST(SeamSplitterTest, APolygonThatDoesNotCrossIsLeftAlone) {
  Shape quad({AtLongitude(0.4, 0), AtLongitude(0.45, 0), AtLongitude(0.45, 1), AtLongitude(0.4, 1)});
  FloatList uvs;
  SeamSplitter splitter;
  EXPECT_FALSE(splitter.Split(quad.view, quad.positions, Spherical(), &uvs));
  EXPECT_EQ(uvs.Count(), 0);
  EXPECT_EQ(splitter.OutputCount(), 0);
  Shape point({AtLongitude(0.9, 0)});
  EXPECT_FALSE(splitter.Split(point.view, point.positions, Spherical(), &uvs));
}

TEST(SeamSplitterTest, AQuadCrossingTwiceBecomesTwoQuadsMeetingOnTheSeam) {
  Shape quad({AtLongitude(0.9, -0.2), AtLongitude(0.95, 0.2), AtLongitude(0.05, 0.2), AtLongitude(0.1, -0.2)});
  FloatList uvs;
  SeamSplitter splitter;
  ASSERT_TRUE(splitter.Split(quad.view, quad.positions, Spherical(), &uvs));
  ASSERT_EQ(splitter.OutputCount(), 2);
  ASSERT_EQ(splitter.OutputAt(0).count, 4);
  ASSERT_EQ(splitter.OutputAt(1).count, 4);
  ASSERT_EQ(uvs.Count(), 8);
  const std::vector<float> after = Us(uvs, 0, 4), before = Us(uvs, 4, 4);
  EXPECT_EQ(*std::min_element(after.begin(), after.end()), 0.0f) << "one piece starts at 0";
  EXPECT_EQ(*std::max_element(before.begin(), before.end()), 1.0f) << "the other ends at 1";
  EXPECT_LT(Span(after), 0.5f);
  EXPECT_LT(Span(before), 0.5f);

  // The pieces become polygons whose new vertices share the two seam points.
  const std::int32_t base = quad.positions.Count();
  splitter.EmitPolygons(&quad.set, quad.view, base);
  splitter.InterpolateList(&quad.positions, false);
  ASSERT_EQ(quad.set.PolygonCount(), 3);
  ASSERT_EQ(quad.positions.Count(), base + 8);
  EXPECT_EQ(quad.set.colours[1], (std::array<std::uint8_t, 4>{255, 10, 20, 30}));
  std::vector<Fxyz> seam;
  for (std::int32_t i = base; i < base + 8; ++i) {
    float p[3];
    quad.positions.GetFloat3(i, p);
    if (std::fabs(p[0]) < 1e-6f) seam.push_back({p[0], p[1], p[2]});
  }
  ASSERT_EQ(seam.size(), 4u) << "two seam vertices in each piece";
  for (const Fxyz& s : seam) EXPECT_GT(s.z, 0) << "the seam lies behind the axis";
  std::vector<float> heights;
  for (const Fxyz& s : seam) heights.push_back(s.y);
  std::sort(heights.begin(), heights.end());
  EXPECT_FLOAT_EQ(heights[0], heights[1]);
  EXPECT_FLOAT_EQ(heights[2], heights[3]);
}

TEST(SeamSplitterTest, ACornerOnTheSeamTakesTheSideOfTheRestOfItsPiece) {
  // The corner behind the axis, a hair to either side: its longitude is
  // within 1e-6 of 1 or of 0, each on the far side from the other corners.
  struct Case {
    float x;
    double others[2];
    float seamU;
  } cases[] = {{1e-7f, {0.1, 0.2}, 0.0f}, {-1e-7f, {0.8, 0.9}, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seamU);
    Shape triangle({{c.x, 0.5f, 1}, AtLongitude(c.others[0], 0), AtLongitude(c.others[1], 1)});
    FloatList uvs;
    SeamSplitter splitter;
    ASSERT_TRUE(splitter.Split(triangle.view, triangle.positions, Spherical(), &uvs));
    EXPECT_EQ(splitter.SlotCount(), 3) << "no vertex is added";
    ASSERT_EQ(uvs.Count(), 3);
    EXPECT_EQ(Us(uvs, 0, 3)[0], c.seamU);
    EXPECT_LT(Span(Us(uvs, 0, 3)), 0.5f);
  }
}

TEST(SeamSplitterTest, ATriangleRoundThePoleBecomesAFanOfQuadsCutAtTheSeam) {
  Shape cap({AtLongitude(0.5, 0.5), AtLongitude(5.0 / 6, 0.5), AtLongitude(1.0 / 6, 0.5)});
  FloatList uvs;
  SeamSplitter splitter;
  ASSERT_TRUE(splitter.Split(cap.view, cap.positions, Spherical(), &uvs));
  ASSERT_EQ(splitter.OutputCount(), 4) << "one quad per edge of the ring of three corners and the seam vertex";
  std::int32_t at = 0;
  for (std::int32_t o = 0; o < splitter.OutputCount(); ++o) {
    ASSERT_EQ(splitter.OutputAt(o).count, 4);
    const std::vector<float> us = Us(uvs, at, 4);
    EXPECT_LT(Span(us), 0.5f) << "piece " << o;
    // The first and last corners sit at the pole, carrying their ring
    // neighbours' longitudes.
    double pole[4], ring[4];
    uvs.Get(at, pole);
    uvs.Get(at + 1, ring);
    EXPECT_NEAR(pole[1], 1.0, 1e-3) << "the pole's latitude";
    EXPECT_NEAR(pole[0], ring[0], 1e-3) << "piece " << o;
    at += 4;
  }
  EXPECT_EQ(splitter.OutputVertexCount(), 16);
  // Every new vertex is interpolated from the cap's corners: the pole's
  // positions lie on the axis in the cap's plane.
  splitter.EmitPolygons(&cap.set, cap.view, cap.positions.Count());
  splitter.InterpolateList(&cap.positions, false);
  float first[3];
  cap.positions.GetFloat3(3, first);
  EXPECT_NEAR(first[0], 0, 1e-6);
  EXPECT_NEAR(first[1], 0.5, 1e-6);
  EXPECT_NEAR(first[2], 0, 1e-6);
}

// Longitude and latitude depend on a point's direction alone.  A placement
// of a tiny map puts the corners past a float's range (the cut corners'
// points were floats before their latitude: infinities, no number), or
// past where their squares fit a double (the latitude read the equator).
TEST(SeamSplitterTest, CornersFarFromTheCentreGetTheCoordinatesOfTheirDirections) {
  ProjectionParams far;
  Atlas::Matrix4 m;
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1e200;
  far.Set(2, m, 1, 1, 0);
  double x = 1, y = 1, z = 0;
  far.TextureCoordinates(0, x, y, z);
  EXPECT_NEAR(x, 0.75, 1e-12);
  EXPECT_NEAR(y, 0.75, 1e-12) << "45 degrees north";

  Shape cap({AtLongitude(0.5, 0.5), AtLongitude(5.0 / 6, 0.5), AtLongitude(1.0 / 6, 0.5)});
  FloatList near, scaled;
  SeamSplitter splitter;
  ASSERT_TRUE(splitter.Split(cap.view, cap.positions, Spherical(), &near));
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1e39;
  far.Set(2, m, 1, 1, 0);
  ASSERT_TRUE(splitter.Split(cap.view, cap.positions, far, &scaled));
  ASSERT_EQ(scaled.Count(), near.Count());
  for (std::int32_t i = 0; i < near.Count(); ++i) {
    double a[4], b[4];
    near.Get(i, a);
    scaled.Get(i, b);
    EXPECT_NEAR(b[0], a[0], 1e-5) << "corner " << i;
    EXPECT_NEAR(b[1], a[1], 1e-5) << "corner " << i;
  }
}

// A sphere's pole vertex has no longitude of its own; taken as 0 or 1 it
// would stretch the texture over half the image round the pole.
TEST(SeamSplitterTest, ACornerOnTheAxisTakesTheMiddleOfItsPiece) {
  const Fxyz north{0, 1, 0};
  Shape front({north, AtLongitude(11.0 / 24, 0.9), AtLongitude(13.0 / 24, 0.9)});
  FloatList uvs;
  SeamSplitter splitter;
  ASSERT_TRUE(splitter.Split(front.view, front.positions, Spherical(), &uvs));
  ASSERT_EQ(splitter.OutputCount(), 1);
  ASSERT_EQ(uvs.Count(), 3);
  EXPECT_NEAR(Us(uvs, 0, 3)[0], 0.5, 1e-6);
  EXPECT_LT(Span(Us(uvs, 0, 3)), 0.1f);

  Shape behind({north, AtLongitude(23.0 / 24, 0.9), AtLongitude(1.0 / 24, 0.9)});
  uvs.Resize(0);
  ASSERT_TRUE(splitter.Split(behind.view, behind.positions, Spherical(), &uvs));
  ASSERT_EQ(splitter.OutputCount(), 2) << "cut at the seam, the pole a corner of both pieces";
  std::int32_t at = 0;
  for (std::int32_t o = 0; o < 2; ++o) {
    const std::int32_t k = splitter.OutputAt(o).count;
    EXPECT_LT(Span(Us(uvs, at, k)), 0.1f) << "piece " << o;
    at += k;
  }
  // A cylinder's cap centre is on its axis too.
  ProjectionParams cylinder;
  cylinder.Set(3, Atlas::Matrix4{}, 1, 1, 0);
  Shape cap({{0, 1, 0}, AtLongitude(0.25, 1), AtLongitude(0.3, 1)});
  uvs.Resize(0);
  ASSERT_TRUE(splitter.Split(cap.view, cap.positions, cylinder, &uvs));
  EXPECT_NEAR(Us(uvs, 0, 3)[0], 0.275, 1e-6);
}

TEST(SeamSplitterTest, ALineCrossingTheSeamBecomesTwoLinesMeetingAtIt) {
  Shape line({AtLongitude(0.9, 0), AtLongitude(0.2, 0)});
  FloatList uvs;
  SeamSplitter splitter;
  ASSERT_TRUE(splitter.Split(line.view, line.positions, Spherical(), &uvs));
  ASSERT_EQ(splitter.OutputCount(), 2);
  EXPECT_EQ(splitter.OutputAt(0).count, 2);
  EXPECT_EQ(splitter.OutputAt(1).count, 2);
  EXPECT_EQ(splitter.OutputAt(0).slots[1], splitter.OutputAt(1).slots[0]) << "they share the seam vertex";
  const std::vector<float> us = Us(uvs, 0, 4);
  EXPECT_EQ(us[1], 1.0f);
  EXPECT_EQ(us[2], 0.0f);
  // The seam vertex lies a third of the way: 0.1 of u from the first end,
  // 0.2 from the second.
  const SeamVertex& seam = splitter.Slot(splitter.OutputAt(0).slots[1]);
  EXPECT_NEAR(seam.weights[0], 2.0 / 3, 1e-6);
}

TEST(SeamSplitterTest, CylindricalCoordinatesScaleAfterTheCut) {
  ProjectionParams cylinder;
  cylinder.Set(3, Atlas::Matrix4{}, 2, 0.5, 0);
  Shape quad({AtLongitude(0.9, -1), AtLongitude(0.9, 1), AtLongitude(0.1, 1), AtLongitude(0.1, -1)});
  FloatList uvs;
  SeamSplitter splitter;
  ASSERT_TRUE(splitter.Split(quad.view, quad.positions, cylinder, &uvs));
  ASSERT_EQ(uvs.Count(), 8);
  for (std::int32_t i = 0; i < uvs.Count(); ++i) {
    double p[4];
    uvs.Get(i, p);
    EXPECT_TRUE(p[1] == 0.0 || p[1] == 1.0) << "v = 0.5 + 0.5 y at y = +-1: " << p[1];
    EXPECT_TRUE(std::fabs(p[0] - 1.8) < 1e-5 || std::fabs(p[0] - 0.2) < 1e-5 || p[0] == 0 || p[0] == 2) << p[0];
  }
}

TEST(SeamSplitterTest, NormalsAreNormalisedAndColoursInterpolated) {
  Shape line({AtLongitude(0.9, 0), AtLongitude(0.1, 0)});
  FloatList normals;
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  normals.PushBack(a);
  normals.PushBack(b);
  VertexColorList colours;
  const std::uint8_t red[4] = {255, 255, 0, 0}, blue[4] = {255, 0, 0, 255};
  colours.colours = {VertexColourFromARGB(red), VertexColourFromARGB(blue)};
  FloatList uvs;
  SeamSplitter splitter;
  ASSERT_TRUE(splitter.Split(line.view, line.positions, Spherical(), &uvs));
  splitter.InterpolateList(&normals, true);
  splitter.InterpolateColours(&colours);
  ASSERT_EQ(normals.Count(), 6);
  ASSERT_EQ(colours.colours.size(), 6u);
  float n[3];
  normals.GetFloat3(3, n);  // the seam vertex, halfway
  EXPECT_NEAR(n[0], std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(n[1], std::sqrt(0.5), 1e-6);
  std::uint8_t argb[4];
  VertexColourToARGB(colours.colours[3], argb);
  EXPECT_EQ(argb[0], 255);
  EXPECT_EQ(argb[1], 127) << "half of red, truncated";
  EXPECT_EQ(argb[3], 127);
}

TEST(VertexColorListTest, SetColorWritesWhatGetColorReads) {
  VertexColorList bytes;
  bytes.colours.assign(2, 0);
  bytes.SetColor(1, 1.0f, 0.5f, 2.0f, -1.0f);
  std::uint8_t argb[4];
  VertexColourToARGB(bytes.colours[1], argb);
  EXPECT_EQ(argb[0], 255);
  EXPECT_EQ(argb[1], 127);
  EXPECT_EQ(argb[2], 255) << "held to the byte";
  EXPECT_EQ(argb[3], 0);
  EXPECT_THROW(bytes.SetColor(2, 1, 1, 1, 1), std::out_of_range);
  EXPECT_THROW(bytes.SetColor(-1, 1, 1, 1, 1), std::out_of_range);

  VertexColorList shared;
  shared.encoding = 2;
  shared.colours.assign(1, 0);
  shared.SetColor(0, 1.0f, 3.0f, 0.25f, 0.0f);
  float back[4];
  shared.GetColor(0, back);
  EXPECT_NEAR(back[1], 3.0f, 3.0f / 256);
  EXPECT_NEAR(back[2], 0.25f, 3.0f / 256);
  EXPECT_NEAR(back[3], 0.0f, 3.0f / 256);
}

}  // namespace

namespace {

// Polygons no model should have but a damaged one may: every corner at the
// centre or on the axis, corners repeated across the seam, corners that are
// no number.  Each is split or left alone without reading past its slots,
// and what it gives has finite coordinates wherever its corners are finite.
TEST(SeamSplitterTest, DegeneratePolygonsSplitSafely) {
  const float nan = std::nanf("");
  struct Case {
    std::vector<Fxyz> corners;
    bool finite;
    const char* what;
  };
  const std::vector<Case> cases = {
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, true, "all at the centre"},
      {{{0, 1, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0.5f, 0}}, true, "all on the axis"},
      {{AtLongitude(0.95, 0), AtLongitude(0.05, 0), AtLongitude(0.95, 0), AtLongitude(0.05, 0)}, true,
       "corners repeated across the seam"},
      {{AtLongitude(0.95, 0), AtLongitude(0.95, 0), AtLongitude(0.05, 0)}, true, "two corners alike"},
      {{AtLongitude(0.95, 0), {nan, nan, nan}, AtLongitude(0.05, 0)}, false, "a corner no number"},
      {{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, true, "all at the pole"},
  };
  for (const Case& c : cases) {
    for (const ProjectionParams& params : {Spherical(), [] {
           ProjectionParams p;
           p.Set(3, Atlas::Matrix4{}, 1, 1, 0);
           return p;
         }()}) {
      Shape shape(c.corners);
      FloatList uvs;
      SeamSplitter splitter;
      const bool split = splitter.Split(shape.view, shape.positions, params, &uvs);
      EXPECT_LE(splitter.OutputCount(), SeamSplitter::kMaxOutputs) << c.what;
      if (!split) continue;
      EXPECT_EQ(uvs.Count(), splitter.OutputVertexCount()) << c.what;
      PolygonSet pieces;
      splitter.EmitPolygons(&pieces, shape.view, 0);
      FloatList positions;
      positions.Items() = shape.positions.Items();
      splitter.InterpolateList(&positions, false);
      EXPECT_EQ(positions.Count(), shape.positions.Count() + splitter.OutputVertexCount()) << c.what;
      if (!c.finite) continue;
      for (std::int32_t i = 0; i < uvs.Count(); ++i) {
        double p[4];
        uvs.Get(i, p);
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1])) << c.what << " corner " << i;
      }
    }
  }
}

}  // namespace
