// The cloth's internal forces: properties every model keeps on random
// elements, closed forms of single elements, drag and the sanitizer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "plugins/cloth/tests/cloth_fixtures.h"

namespace {

// A rotation as three matrix rows. Applying it takes the dot product of each row with the point,
// so it turns about the origin; a turn about another centre needs the centre subtracted first and
// added back.
struct Rotation {
  Vec3 row[3];
  Vec3 operator()(const Vec3& p) const { return {row[0].Dot(p), row[1].Dot(p), row[2].Dot(p)}; }
};

// Builds the matrix with Rodrigues' formula, angle in radians. The formula needs a unit axis, so
// the axis is normalized here and has to come in with a length above zero.
Rotation AxisAngle(Vec3 axis, float angle) {
  axis = axis.Normalized();
  const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  const float x = axis.x, y = axis.y, z = axis.z;
  return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
           {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
           {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

// The engine has a fixed seed and each test makes its own Random, so a test's draws don't depend
// on which tests ran before it.
struct Random {
  std::mt19937 engine{20270102};
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
  // A point in the cube of half-width r, so its length can reach r times the square root of 3.
  // Braces evaluate left to right, so x, y and z take their draws in that order.
  Vec3 Point(float r) { return {Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)}; }
  // The small z offset moves a draw of exactly zero off the origin, where it would give no axis to
  // normalize.
  Rotation AnyRotation() { return AxisAngle(Point(1) + Vec3{0, 0, 0.01f}, Uniform(0, 6.28f)); }
};

// Two triangles on edge 0-1 (faces (0, 1, 2) and (1, 0, 3)), or one.
const std::vector<std::vector<std::int32_t>> kOneTriangle = {{0, 1, 2}};
// The second face runs the shared edge backwards, so with vertices 2 and 3 on opposite sides of it
// both normals of a flat hinge point the same way.
const std::vector<std::vector<std::int32_t>> kHinge = {{0, 1, 2}, {1, 0, 3}};

// A well-shaped rest shape: a random triangle, or a random flat hinge.
std::vector<Vec3> RestShape(Random& rnd, bool hinge) {
  // Vertices 2 and 3 project inside the edge 0-1 and stand at least 4 away from it, so no rest
  // triangle is a sliver.
  std::vector<Vec3> at = {{0, 0, 0}, {rnd.Uniform(5, 10), 0, 0}, {rnd.Uniform(1, 4), rnd.Uniform(4, 9), 0},
                          {rnd.Uniform(1, 4), -rnd.Uniform(4, 9), 0}};
  if (!hinge) at.pop_back();
  // Turning and shifting the shape keeps the tests from leaning on a cloth that lies in the XY
  // plane or at the origin.
  const Rotation r = rnd.AnyRotation();
  const Vec3 shift = rnd.Point(20);
  for (Vec3& p : at) p = r(p) + shift;
  return at;
}

struct Model {
  const char* name;
  std::int32_t stretch, bend;
  bool hinge;
};
// Tests pick rows by index, so the order matters. Stretch 0 and bend 1 are the off values, which
// leaves one model active per row.
const Model kModels[] = {
    {"edge springs", 1, 1, false},   {"stretch/shear", 2, 1, false}, {"co-rotated", 3, 1, false},
    {"bend springs", 0, 2, true},    {"dihedral", 0, 3, true},       {"plane-fit", 0, 4, true},
};

CVXItem ModelSettings(const Model& m) {
  CVXItem item = BareClothSettings();
  item.Model = m.stretch;
  item.SecondModel = m.bend;
  // Values are set for every model, but only the selected ones act. A stiffness of 1 here works as
  // k = 1000 in the forces, as the spring tests show.
  item.Model1Stiffness = item.Model2Stretch = item.Model2Shear = item.Model3Stiffness = 1;
  item.Model1Damping = item.Model2Damping = item.Model3Damping = 0.1f;
  for (auto& pair : item.SecondModelValues) {
    pair[0] = 1;
    pair[1] = 0.1f;
  }
  item.SecondModelValues[2][0] = 0.001f;  // plane-fit stiffness is scaled by a million
  return item;
}

// Gives 0 for an empty list. std::fmax drops a NaN operand, so finiteness has to be checked on the
// forces themselves.
float Largest(const std::vector<Vec3>& forces) {
  float m = 0;
  for (const Vec3& f : forces) m = std::fmax(m, f.Length());
  return m;
}

TEST(ClothForces, EveryModelBalancesRestsAndTurnsWithTheCloth) {
  Random rnd;
  for (const Model& model : kModels) {
    SCOPED_TRACE(model.name);
    int active = 0;
    for (int trial = 0; trial < 1000; ++trial) {
      const std::vector<Vec3> rest = RestShape(rnd, model.hinge);
      ClothRig rig(rest, model.hinge ? kHinge : kOneTriangle);
      rig.Load(ModelSettings(model));
      // At rest, all moving alike: nothing.
      const Vec3 drift = rnd.Point(30);
      // Damping is on, so a common velocity also shows that it answers only to differences in
      // velocity between vertices.
      std::vector<Vec3> velocities(rest.size(), drift);
      rig.SetWorking(rest, velocities);
      const float restForce = Largest(rig.Forces());
      // Deformed and moving.
      std::vector<Vec3> x = rest;
      for (Vec3& p : x) p += rnd.Point(2);
      for (Vec3& v : velocities) v = rnd.Point(10);
      rig.SetWorking(x, velocities);
      const std::vector<Vec3> f = rig.Forces();
      const float scale = Largest(f);
      // A trial without force has no scale to compare against and is skipped. The count of active
      // trials after the loop keeps skipping from emptying the test.
      if (scale <= 0) continue;
      ++active;
      // Rounding is allowed for: 1e-5 of k times the elements' size.
      const float slack = 1e-2f;
      EXPECT_LT(restForce, 1e-3f * scale + slack) << trial;
      Vec3 sum{};
      for (const Vec3& fi : f) sum += fi;
      // Internal forces must cancel over the element, or the cloth would push itself along. With a
      // scale of 1000 on three vertices the sum may reach 0.31.
      ASSERT_LT(sum.Length(), 1e-4f * scale * float(f.size()) + slack) << trial;
      // Turning positions and velocities turns the forces.
      const Rotation r = rnd.AnyRotation();
      // Velocities are turned too, since damping forces follow them. The rest shape stays as
      // loaded, so the forces may not depend on orientation relative to it.
      std::vector<Vec3> rx = x, rv = velocities;
      for (std::size_t i = 0; i < x.size(); ++i) {
        rx[i] = r(x[i]);
        rv[i] = r(velocities[i]);
      }
      rig.SetWorking(rx, rv);
      const std::vector<Vec3> turned = rig.Forces();
      for (std::size_t i = 0; i < f.size(); ++i) ASSERT_LT((turned[i] - r(f[i])).Length(), 2e-3f * scale + slack) << trial;
    }
    EXPECT_GT(active, 990);
  }
}

TEST(ClothForces, EdgeSpringIsTheGradientOfItsEnergy) {
  Random rnd;
  Model springs = kModels[0];
  const float k = 1000;
  for (int trial = 0; trial < 1000; ++trial) {
    const std::vector<Vec3> rest = RestShape(rnd, false);
    ClothRig rig(rest, kOneTriangle);
    CVXItem item = ModelSettings(springs);
    // Damping has no place in the energy below, so it is switched off.
    item.Model1Damping = 0;
    rig.Load(item);
    std::vector<Vec3> x = rest;
    for (Vec3& p : x) p += rnd.Point(2);
    rig.SetWorking(x, std::vector<Vec3>(3, Vec3{}));
    const std::vector<Vec3> f = rig.Forces();
    // E = sum of k (L - L0)^2 / (2 L0), differentiated centrally in double.
    const auto energy = [&](const std::vector<Vec3>& at, int vertex, int axis, double step) {
      // The step is added to the double differences, not to the float positions: near 20 floats
      // lie about 2e-6 apart, which would spoil a step of 1e-4 by up to one percent.
      double e = 0;
      for (const ClothSpring& s : rig.object.EdgeSprings()) {
        double d[3];
        for (int c = 0; c < 3; ++c)
          d[c] = double(at[std::size_t(s.b)].At(c)) - double(at[std::size_t(s.a)].At(c)) +
                 (s.b == vertex && c == axis ? step : 0) - (s.a == vertex && c == axis ? step : 0);
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // With k = 1000, rest length 10 and length 11 this gives 50, and its slope, the spring's
        // force, is 1000 * 1 / 10 = 100.
        e += k * (l - s.restLength) * (l - s.restLength) / (2 * s.restLength);
      }
      return e;
    };
    for (int i = 0; i < 3; ++i) {
      const float scale = f[std::size_t(i)].Length();
      for (int c = 0; c < 3; ++c) {
        const double g = (energy(x, i, c, 1e-4) - energy(x, i, c, -1e-4)) / 2e-4;
        // The tolerance follows the vertex's whole force, because a single component can be close
        // to zero.
        ASSERT_NEAR(f[std::size_t(i)].At(c), -g, 1e-3 * scale + 1e-3) << trial << " " << i << " " << c;
      }
    }
  }
}

TEST(ClothForces, SpringAtTwiceItsLengthPullsByItsStiffness) {
  // A facet of two corners gives a lone edge; Load wraps its corners into the face 0, 1, 0.
  ClothRig rig({{0, 0, 0}, {0, -10, 0}}, {{0, 1}});
  CVXItem item = ModelSettings(kModels[0]);
  rig.Load(item);
  rig.SetWorking({{0, 0, 0}, {0, -20, 0}}, {{3, 1, 2}, {3, 1, 2}});
  const std::vector<Vec3> f = rig.Forces();
  // k * (20 - 10) / 10 = 1000, pulling the upper vertex down and the lower one up. Equal
  // velocities keep damping out of it.
  EXPECT_NEAR(f[0].y, -1000, 1e-2f);
  EXPECT_NEAR(f[1].y, 1000, 1e-2f);
  // At rest with equal velocities: nothing.
  rig.SetWorking({{0, 0, 0}, {0, -10, 0}}, {{3, 1, 2}, {3, 1, 2}});
  EXPECT_EQ(Largest(rig.Forces()), 0.0f);
}

TEST(ClothForces, CorotatedTriangleIgnoresRigidMotion) {
  Random rnd;
  for (int trial = 0; trial < 100; ++trial) {
    const std::vector<Vec3> rest = RestShape(rnd, false);
    ClothRig rig(rest, kOneTriangle);
    rig.Load(ModelSettings(kModels[2]));
    // Turned as a whole and spinning about its centroid.
    const Rotation r = rnd.AnyRotation();
    const Vec3 centre = (rest[0] + rest[1] + rest[2]) / 3, spin = rnd.Point(3), shift = rnd.Point(50);
    std::vector<Vec3> x(3), v(3);
    for (std::size_t i = 0; i < 3; ++i) {
      x[i] = r(rest[i] - centre) + centre + shift;
      // The velocity of a rigid spin: the spin crossed with the arm from the turned centroid.
      // Damping must see no deformation in it.
      v[i] = spin.Cross(x[i] - centre - shift);
    }
    rig.SetWorking(x, v);
    // Rounding only: a 1% stretch of such a triangle gives about 50.
    EXPECT_LT(Largest(rig.Forces()), 0.1f) << trial;
  }
}

TEST(ClothForces, StretchShearTriangleShearsByTheCosine) {
  // A right triangle along X and Y; sheared, the shear force grows with the
  // cosine between its warp and weft.
  ClothRig rig({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, kOneTriangle);
  CVXItem item = ModelSettings(kModels[1]);
  // Without stretch and damping, only shear is left to measure.
  item.Model2Stretch = 0;
  item.Model2Damping = 0;
  rig.Load(item);
  std::vector<float> magnitudes;
  for (const float tilt : {0.0f, 1.0f, 2.0f}) {
    rig.SetWorking({{0, 0, 0}, {10, 0, 0}, {tilt, 10, 0}}, std::vector<Vec3>(3, Vec3{}));
    magnitudes.push_back(Largest(rig.Forces()));
  }
  EXPECT_LT(magnitudes[0], 1e-2f);
  EXPECT_GT(magnitudes[1], 1.0f);
  // Tilts of 1 and 2 give cosines of about 0.0995 and 0.196, a ratio of 1.97, so the force should
  // nearly double.
  EXPECT_GT(magnitudes[2], 1.8f * magnitudes[1]);
}

TEST(ClothForces, DihedralHingeUnbendsAndSkipsCollapsedFaces) {
  const std::vector<Vec3> flat = {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {5, -8, 0}};
  const std::vector<Vec3> still(4, Vec3{});
  ClothRig hinge(flat, kHinge);
  hinge.Load(ModelSettings(kModels[4]));
  ASSERT_EQ(hinge.object.DihedralHinges().size(), 1u);
  const auto angle = [&](const std::vector<Vec3>& x) {
    const Vec3 na = (x[1] - x[0]).Cross(x[2] - x[0]).Normalized(), nb = (x[0] - x[1]).Cross(x[3] - x[1]).Normalized();
    // Rounding can lift the dot product just above 1, where acos gives NaN; fmin prevents that. A
    // flat hinge gives 0, the folded one below about 40 degrees.
    return std::acos(std::fmin(1.0f, na.Dot(nb)));
  };
  // Folded by lifting vertex 3: the forces open the fold.
  const std::vector<Vec3> folded = {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {5, -6, 5}};
  hinge.SetWorking(folded, still);
  const std::vector<Vec3> f = hinge.Forces();
  std::vector<Vec3> moved = folded;
  // A tiny step straight along the forces shows their direction without running the integrator.
  for (std::size_t i = 0; i < 4; ++i) moved[i] += f[i] * 1e-6f;
  EXPECT_GT(Largest(f), 10.0f);
  EXPECT_LT(angle(moved), angle(folded));
  // A face collapsed onto the edge: the hinge is left out, and its
  // vertices keep their springs' forces.
  ClothRig withSprings(flat, kHinge);
  CVXItem item = ModelSettings(kModels[4]);
  item.Model = 1;
  item.Model1Damping = 0;
  withSprings.Load(item);
  // Vertex 2 lies on the edge, so face 0 has no area. Its springs, 9.43 long at rest, are now 3
  // and 7 long and push with about 682 and 258: vertex 0 gets 682, vertex 2 the difference, 424.
  withSprings.SetWorking({{0, 0, 0}, {10, 0, 0}, {3, 0, 0}, {5, -8, 0}}, still);
  const std::vector<Vec3> g = withSprings.Forces();
  for (const Vec3& gi : g) EXPECT_TRUE(IsFinite(gi));
  EXPECT_GT(g[0].Length(), 100.0f);
  EXPECT_GT(g[2].Length(), 100.0f);
}

TEST(ClothForces, PlaneFitPushesTowardsTheBestPlane) {
  ClothRig rig({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {5, -8, 0}}, kHinge);
  rig.Load(ModelSettings(kModels[5]));
  ASSERT_EQ(rig.object.PlaneFitHinges().size(), 1u);
  // Vertex 3 lifted by 4: the best plane of the four (nearly z = 1 - y / 4)
  // leaves the edge about 1 below it and the two wings about 1 above; each
  // is pushed towards it by k = 1000 times that distance.
  rig.SetWorking({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {5, -8, 4}}, std::vector<Vec3>(4, Vec3{}));
  const std::vector<Vec3> f = rig.Forces();
  for (const int i : {0, 1}) EXPECT_GT(f[std::size_t(i)].z, 0.0f) << i;
  for (const int i : {2, 3}) EXPECT_LT(f[std::size_t(i)].z, 0.0f) << i;
  // Measured along the tilted plane's normal, a height of 1 is about 0.97, so forces near 970 are
  // expected.
  for (const Vec3& fi : f) {
    EXPECT_GT(fi.Length(), 900.0f);
    EXPECT_LT(fi.Length(), 1100.0f);
  }
  // Every vertex on one tilted plane: no force.
  const Rotation tilt = AxisAngle({1, 2, 0.5f}, 0.7f);
  // Vertex 3 also moves from x = 5 to 3, so the shape differs from rest: being flat is enough for
  // zero force.
  rig.SetWorking({tilt({0, 0, 0}), tilt({10, 0, 0}), tilt({5, 8, 0}), tilt({3, -8, 0})}, std::vector<Vec3>(4, Vec3{}));
  EXPECT_LT(Largest(rig.Forces()), 1e-3f * Largest(f));
}

TEST(ClothForces, DragActsAgainstTheNormalMotionOnly) {
  const std::vector<Vec3> flat = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  const struct {
    const char* name;
    float drag;
    Vec3 velocity;
    Vec3 force;  // on every corner
  } cases[] = {
      {"no drag", 0, {0, 0, 5}, {}},
      {"drag within 1e-6", 1e-5f, {0, 0, 5}, {}},
      {"moving in its plane", 10, {3, -2, 0}, {}},
      {"moving along its normal", 10, {1, 2, 5}, {0, 0, -5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClothRig rig(flat, kOneTriangle);
    // With every model off, drag is the only source of force.
    CVXItem item = BareClothSettings();
    item.Param3 = c.drag;
    rig.Load(item);
    rig.SetWorking(flat, std::vector<Vec3>(3, c.velocity));
    for (const Vec3& f : rig.Forces()) {
      EXPECT_NEAR(f.x, c.force.x, 1e-5f);
      EXPECT_NEAR(f.y, c.force.y, 1e-5f);
      EXPECT_NEAR(f.z, c.force.z, 1e-5f);
    }
  }
}

TEST(ClothForces, SanitizerZeroesNonFiniteAndLimitsLargeForces) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Scaling goes by the largest component and keeps the direction: (3e8, 0, 1e8) is divided by 3.
  // One non-finite component clears the whole vector. The last case is longer than 1e8 but has no
  // component above it, so it stays.
  const struct {
    Vec3 in, out;
  } cases[] = {
      {{3e8f, 0, 1e8f}, {1e8f, 0, 1e8f / 3}},
      {{0, -5e8f, 2e8f}, {0, -1e8f, 4e7f}},
      {{1, nan, 2}, {}},
      {{inf, 0, 0}, {}},
      {{1e8f, -1e8f, 5}, {1e8f, -1e8f, 5}},
  };
  std::vector<ClothVertex> v(std::size(cases));
  for (std::size_t i = 0; i < v.size(); ++i) v[i].force = cases[i].in;
  SanitizeForces(v.data(), std::int32_t(v.size()), kForceLimit);
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_FLOAT_EQ(v[i].force.x, cases[i].out.x) << i;
    EXPECT_FLOAT_EQ(v[i].force.y, cases[i].out.y) << i;
    EXPECT_FLOAT_EQ(v[i].force.z, cases[i].out.z) << i;
  }
}

TEST(ClothForces, FacesGetFreshNormals) {
  ClothRig rig({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, kOneTriangle);
  rig.Load(BareClothSettings());
  // Moves the triangle from the XY to the XZ plane, so a normal left from loading would show. The
  // edges' cross product is (0, 100, 0), twice the area of 50.
  rig.SetWorking({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, std::vector<Vec3>(3, Vec3{}));
  // Called for its side effect: the force pass refreshes the face normals even with every model
  // off.
  rig.Forces();
  const FaceRecord& face = rig.object.Faces()[0];
  EXPECT_EQ(face.normal, (Vec3{0, 1, 0}));
  EXPECT_FLOAT_EQ(face.normalLength, 100);
  EXPECT_FLOAT_EQ(face.inverseNormalLength, 0.01f);
  // Collapsed onto a line: the X axis.
  rig.SetWorking({{0, 0, 0}, {5, 5, 5}, {10, 10, 10}}, std::vector<Vec3>(3, Vec3{}));
  rig.Forces();
  EXPECT_EQ(rig.object.Faces()[0].normal, (Vec3{1, 0, 0}));
}

}  // namespace
