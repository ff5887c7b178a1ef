// The footprint octagon of a GI point: built from its footprint vectors,
// the relative distance of positions, and narrowing toward neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <vector>

#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/RenderScene.h"
#include "gi_screen_camera.h"
#include "renderer_fixture.h"

namespace {

// Tests the octagon around a GI point, whose size and shape come from two footprint vectors in the
// tangent plane. The early tests set those vectors by hand, let SetFromFootprint fill the eight
// radii, the aspect and the point's radius, then measure positions with RelRadius and shrink the
// shape with Adjust2Vec or AdjustOct2Hit. The later ones let InitOctagon work the footprint out
// from a screen camera, which their fixture sets up first. The octagon and the point's radius are
// stored apart, so tests that change one check the other as well.
constexpr float kN[3] = {0, 0, 1};
constexpr double kOrigin[3] = {0, 0, 0};

// The lengths a and b go in as unnormalised U and V along x and y; radii and aspect start at zero
// for SetFromFootprint to fill.
COctagon Footprint(float a, float b, float* radius) {
  COctagon o{{a, 0, 0}, {0, b, 0}, {}, 0};
  o.SetFromFootprint(kN, radius);
  return o;
}

bool Finite(const COctagon& o) {
  for (float r : o.radii)
    if (!std::isfinite(r)) return false;
  return std::isfinite(o.aspect) && std::isfinite(o.U[0]) && std::isfinite(o.V[1]);
}

TEST(GIOctagonTest, FootprintsBecomeOctagons) {
  float r = 0;
  COctagon o = Footprint(2, 1, &r);
  // The diagonal radius is that of the ellipse with half axes 2 and 1 at 45 degrees: the point
  // (0.894, 0.894) satisfies 0.8 / 4 + 0.8 = 1 and lies 1.2649 from the centre.
  const float d = 2 / std::sqrt(5.0f) / 0.70710678f;
  EXPECT_EQ(std::vector<float>(o.radii, o.radii + 8), (std::vector<float>{2, d, 1, d, 2, d, 1, d}));
  EXPECT_NEAR(d, 1.2649, 1e-4);
  EXPECT_EQ(o.aspect, 2);
  EXPECT_EQ(r, 2);
  o = Footprint(0.25f, 0.25f, &r);
  for (float x : o.radii) EXPECT_NEAR(x, 0.25, 1e-6);
  // The relative distance: 0 at the centre, 1 on the boundary, 100 outside.
  struct Case {
    // With all radii 0.25 the result is distance over radius: (0.15, 0.15) is 0.2121 away, and
    // 0.2121 / 0.25 = 0.8485.
    double x, y, rel;
  } cases[] = {{0, 0, 0}, {0.25, 0, 1}, {0, -0.125, 0.5}, {0.3, 0, 100}, {0.15, 0.15, 0.8485}};
  for (const Case& c : cases) {
    const double q[3] = {c.x, c.y, 0};
    EXPECT_NEAR(o.RelRadius(kOrigin, kN, r, q, 1), c.rel, 1e-3) << c.x << ", " << c.y;
  }
}

TEST(GIOctagonTest, DegenerateFootprintsCoverNothing) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // 1e-30 is not zero, but its square underflows to zero in float, so it has to end like a missing
  // side.
  for (auto [a, b] : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 0.0f}, std::pair{0.0f, 0.0f}, std::pair{inf, 1.0f},
                      std::pair{nan, 1.0f}, std::pair{1e-30f, 1.0f}}) {
    SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
    // Starting at 7 shows that the zero expected below was really written.
    float r = 7;
    COctagon o = Footprint(a, b, &r);
    EXPECT_TRUE(Finite(o));
    EXPECT_EQ(r, 0);
    for (float x : o.radii) EXPECT_EQ(x, 0);
    const double q[3] = {0.1, 0, 0};
    const double rel = o.RelRadius(kOrigin, kN, 1, q, 1);
    EXPECT_TRUE(std::isfinite(rel));
    EXPECT_EQ(rel, 100);
    float d[3] = {0.1f, 0, 0};
    EXPECT_FALSE(o.Adjust2Vec(d, &r));
  }
}

TEST(GIOctagonTest, NarrowingTowardANeighbour) {
  struct Case {
    const char* name;
    float d[3];
    bool changed;
    // Slots step by 45 degrees from +U: 0 and 4 are the ends of U, 2 and 6 those of V, odd slots
    // the diagonals.
    int radius;     // the radius that becomes about |d|, or -1
  } cases[] = {
      {"along +U at half", {0.5f, 0, 0}, true, 0},
      {"along -V at half", {0, -0.5f, 0}, true, 6},
      {"along +V at half", {0, 0.5f, 0}, true, 2},
      {"beyond the radius", {1.5f, 0, 0}, false, -1},
      {"on a diagonal", {0.4f, 0.4f, 0}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float r = 0;
    COctagon o = Footprint(1, 1, &r);
    const COctagon before = o;
    EXPECT_EQ(o.Adjust2Vec(c.d, &r), c.changed);
    if (!c.changed) {
      EXPECT_EQ(std::vector<float>(o.radii, o.radii + 8), std::vector<float>(before.radii, before.radii + 8));
      continue;
    }
    const float e = std::sqrt(c.d[0] * c.d[0] + c.d[1] * c.d[1]);
    // The factor leaves a small margin: a neighbour at 0.5 gives a radius near 0.5025, so its
    // relative distance is about 0.995 and not past 1.
    EXPECT_NEAR(o.radii[c.radius], e * 1.005f, 0.01f);
    // The neighbour ends on the boundary or just inside it; the radius
    // follows the largest.
    const double q[3] = {c.d[0], c.d[1], 0};
    EXPECT_LE(o.RelRadius(kOrigin, kN, r, q, 1), 1.0 + 1e-6);
    EXPECT_EQ(r, *std::max_element(o.radii, o.radii + 8));
    // The shape limit holds.
    for (auto [u, v] : {std::pair{0, 2}, std::pair{0, 6}, std::pair{4, 2}, std::pair{4, 6}}) {
      EXPECT_LE(o.radii[u], 2.5f * o.aspect * o.radii[v] + 1e-6f);
      EXPECT_LE(o.radii[v], 2.5f * o.radii[u] / o.aspect + 1e-6f);
    }
  }
}

TEST(GIOctagonTest, ANeighbourFoundByARayNarrowsThePoint) {
  float r = 0;
  COctagon o = Footprint(1, 1, &r);
  CRPoint p{};
  p.normal[2] = 1;
  p.radius = r;
  // The point only refers to the local octagon, so changes made through p show up in o.
  p.octagon = &o;
  // In the tangent plane: below the least cosine, nothing changes.
  const float flat[3] = {1, 0, 0};
  // The direction's cosine with the normal is 0, under the limit of 0.1736, the cosine of 80
  // degrees.
  EXPECT_FALSE(AdjustOct2Hit(&p, flat, 0.5f, 0.17364818f));
  EXPECT_EQ(p.radius, 1);
  // Rising over the point: the radius shrinks toward the hit.
  const float s = std::sqrt(0.5f);
  const float up[3] = {s, 0, s};
  // The cosine is now 0.7071, and the hit lies 0.4 * 0.7071 = 0.283 away along the plane.
  EXPECT_TRUE(AdjustOct2Hit(&p, up, 0.4f, 0.17364818f));
  EXPECT_LT(p.radius, 1);
  EXPECT_LT(o.radii[0], 0.5f);
  for (float x : o.radii) EXPECT_LE(x, p.radius);
  // Beyond the radius: nothing.
  const float before = p.radius;
  EXPECT_FALSE(AdjustOct2Hit(&p, up, 5, 0.17364818f));
  EXPECT_EQ(p.radius, before);
}

}  // namespace

namespace {

// A camera of 90 degrees over 640 pixels: one pixel at distance 10 spans
// 10 / 320 in the world.
class GIScreenOctagonTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    UseScreenCameraGI();
  }
  static CRPoint Point(double z, const float normal[3]) {
    CRPoint p{};
    p.position[2] = z;
    std::copy(normal, normal + 3, p.normal);
    return p;
  }
};

TEST_F(GIScreenOctagonTest, AnOctagonSpansItsCellsOnTheScreen) {
  const float facing[3] = {0, 0, -1};
  CRPoint p = Point(10, facing);
  COctagon o{};
  // Eight pixels of 10 / 320 = 0.03125 each give the radius of 0.25.
  InitOctagon(&p, &o, 8);
  EXPECT_NEAR(p.radius, 0.25, 1e-6);
  for (int k : {0, 2, 4, 6}) EXPECT_NEAR(o.radii[k], 0.25, 1e-6) << k;
  // The expected size is the diagonal of one pixel, about 0.0442, not its side.
  EXPECT_NEAR(CellWorldSize(&p), 10.0 / 320 * std::sqrt(2.0), 1e-9);
  struct Case {
    double x;
    double rel;
  } cases[] = {{0, 0}, {0.25, 1}, {-0.25, 1}, {0.3, 100}};
  for (const Case& c : cases) {
    const double q[3] = {c.x, 0, 10};
    EXPECT_NEAR(o.RelRadius(p.position, p.normal, p.radius, q, 1), c.rel, 1e-4) << c.x;
  }
  // Oversampling: a cell is that many screen units.
  gRenderScene.SubsampleCount = 4;
  // The same point and octagon are filled again, so old values must be replaced: 8 * 4 * 0.03125 =
  // 1.
  InitOctagon(&p, &o, 8);
  EXPECT_NEAR(p.radius, 1, 1e-5);
}

TEST_F(GIScreenOctagonTest, APlaneAlongTheViewRaysGivesAnEmptyOctagon) {
  // This normal is perpendicular to the view axis through the point, so the central ray runs
  // within the plane and gives no single crossing to measure from.
  const float grazing[3] = {0, 1, 0};
  CRPoint p = Point(10, grazing);
  COctagon o{};
  InitOctagon(&p, &o, 8);
  EXPECT_EQ(p.radius, 0);
  EXPECT_TRUE(Finite(o));
  for (float r : o.radii) EXPECT_EQ(r, 0);
}

}  // namespace
