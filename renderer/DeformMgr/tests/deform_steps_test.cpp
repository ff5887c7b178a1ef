// The closed-formula deform steps, as tables of points.
#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "renderer/DeformMgr/source/DeformNoise.h"
#include "renderer/DeformMgr/source/DeformSteps.h"

namespace {

// A 90 degree arc as long as the test box is high, 10 units, has radius 10 / (pi / 2) = 6.3662.
// The bend test derives its expected points from it, so it holds only for that pair of angle and
// height.
constexpr double kR = 1800.0 / (90.0 * 3.141592653589793);  // 6.3662

// One deformer with the box it works in. The settings stay public so a test can flip a single
// field between runs. Run takes the addresses of both members afresh for each call, so a copied
// StepCase works on its own settings and never on those of the one it came from.
struct StepCase {
  DeformerSettings d;
  DeformRegionBox box;
  StepCase(std::int16_t kind, double amount, int axis, DeformPoint lo, DeformPoint hi) {
    d.kind = kind;
    d.amount = amount;
    d.axis = static_cast<std::int8_t>(axis);
    box.minimum = lo;
    box.maximum = hi;
  }
  // The step writes through the pointer into p, which is a by-value copy, so the caller's point
  // stays as it was and the moved copy is returned. The status check is an EXPECT because gtest's
  // ASSERT macros need a function returning void.
  DeformPoint Run(DeformPoint p) const {
    DeformCall c{&d, &box, p.data(), -1};
    EXPECT_EQ(DMDeformDeform(d.kind, c), 0);
    return p;
  }
};

void ExpectNear(const DeformPoint& got, const DeformPoint& want, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-4) << what << " axis " << k;
}

// The axis is y and the box runs from 0 to 10. The top point lands at the end of a quarter circle,
// (kR, kR). The point at 12 goes 2 further along the tangent, which by then points to +x, and the
// one below the low end stays put.
TEST(DeformStepsTest, BendLaysTheBoxOntoAnArc) {
  StepCase s(4, 90, 1, {-1, 0, -1}, {1, 10, 1});
  const struct {
    DeformPoint in, out;
  } cases[] = {
      {{0, 10, 0}, {kR, kR, 0}},
      {{0, 12, 0}, {kR + 2, kR, 0}},
      {{0, -1, 0}, {0, -1, 0}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) ExpectNear(s.Run(c.in), c.out, "plain");

  // Centred, the middle at y = 5 is the fixed point and each end turns 45 degrees, whose sine and
  // cosine are both h. The low end moves in x by kR * (1 - h) = 1.8646 and comes to y = 5 - 4.5016
  // = 0.4984.
  s.d.centred = 1;
  const double h = std::sqrt(0.5);
  ExpectNear(s.Run({0, 5, 0}), {0, 5, 0}, "centred middle");
  ExpectNear(s.Run({0, 0, 0}), {kR * (1 - h), 5 - kR * h, 0}, "centred low");
  ExpectNear(s.Run({0, 10, 0}), {kR * (1 - h), 5 + kR * h, 0}, "centred high");

  // No bend direction: only the continuation beyond the end moves, along the axis.
  StepCase x(4, 90, 0, {0, -1, -1}, {10, 1, 1});
  // The x flag starts out set, as the scale case further down relies on, so it has to be cleared
  // here to leave no direction to bend in.
  x.d.deformed[0] = 0;
  ExpectNear(x.Run({5, 0, 0}), {5, 0, 0}, "inside, no direction");
  ExpectNear(x.Run({12, 0, 0}), {12, 0, 0}, "beyond, cos 90 is 0");
}

TEST(DeformStepsTest, TaperShapesAndDegenerateBoxes) {
  // The factor grows with the height f inside the box as 1 + 0.5 * f: 1 at the bottom, 1.5 at the
  // top, and held at 1.5 above it, so y = 20 scales like y = 10.
  StepCase s(3, 50, 1, {-1, 0, -1}, {1, 10, 1});
  s.d.deformed[0] = 1;
  s.d.deformed[2] = 1;
  ExpectNear(s.Run({2, 10, 2}), {3, 10, 3}, "high end x 1.5");
  ExpectNear(s.Run({2, 20, 2}), {3, 20, 3}, "beyond: full factor");
  ExpectNear(s.Run({2, 0, 2}), {2, 0, 2}, "low end");
  // The three shapes at f = 0.5.
  const struct {
    std::uint8_t smooth, sine;
    // What the shape adds to a factor of 1. With amount 50 at mid height the three rows give 0.25,
    // 0.1464 and 0.3536, so x = 2 becomes 2.5, 2.2929 and 2.7071.
    double g;
  } shapes[] = {{1, 1, 0.5 * 0.5 * (std::sin(0.0) + 1)},
                {1, 0, 0.5 * (std::sin(-45 * 0.017453292519943295) + 1)},
                {0, 1, 0.5 * std::sin(45 * 0.017453292519943295)}};
  for (const auto& shape : shapes) {
    StepCase t = s;
    t.d.taper = {shape.smooth, shape.sine};
    ExpectNear(t.Run({2, 5, 0}), {2 * (1 + shape.g), 5, 0}, "shape");
  }
  // Amount -100 makes the factor 0 at the high end, which puts x and z exactly on the axis.
  StepCase collapse(3, -100, 1, {-1, 0, -1}, {1, 10, 1});
  collapse.d.deformed[2] = 1;
  ExpectNear(collapse.Run({4, 10, 4}), {0, 10, 0}, "collapse");
  // Minimum and maximum y are both 3, so there is no height to divide by; the point must come back
  // unmoved even though it lies above the box.
  StepCase flat(3, 50, 1, {-1, 3, -1}, {1, 3, 1});
  ExpectNear(flat.Run({4, 8, 4}), {4, 8, 4}, "flat box");
}

TEST(DeformStepsTest, TwistShearBulgeAndScale) {
  StepCase twist(2, 90, 0, {0, -1, -1}, {10, 1, 1});
  twist.d.deformed[0] = 0;
  twist.d.deformed[1] = 1;
  // At the high end the turn is the full 90 degrees, so y becomes -z = -3. Only y is flagged,
  // hence z keeps its 3 instead of taking the old y.
  ExpectNear(twist.Run({10, 2, 3}), {10, -3, 3}, "twist y = -z");

  StepCase shear(1, 30, 2, {-1, -1, 0}, {1, 1, 10});
  shear.d.deformed[0] = shear.d.deformed[1] = 1;
  const DeformPoint sheared = shear.Run({0, 0, 10});
  EXPECT_NEAR(sheared[0], 5, 1e-9);
  EXPECT_NEAR(sheared[1], -5, 1e-9);
  // The axis coordinate drops to 10 * cos 30 = 8.6603 although z is not flagged, while the flagged
  // x and y move 10 * sin 30 = 5 in opposite directions.
  EXPECT_NEAR(sheared[2], 10 - (1 - std::cos(30 * 0.017453292519943295)) * 10, 1e-9);

  StepCase bulge(5, 40, 1, {-1, 0, -1}, {1, 10, 1});
  bulge.d.squared = 1;
  ExpectNear(bulge.Run({1, 2.5, 0}), {1.2, 2.5, 0}, "squared at a quarter: 1 + a/200");
  ExpectNear(bulge.Run({1, 5, 0}), {1.4, 5, 0}, "squared at the middle");
  // Unlike the taper, which keeps its full factor past the end, the bulge leaves points outside
  // the box alone.
  ExpectNear(bulge.Run({1, 11, 0}), {1, 11, 0}, "outside the box");

  StepCase scale(0, -100, 1, {0, 0, 0}, {0, 0, 0});
  ExpectNear(scale.Run({7, 7, 7}), {0, 7, 7}, "scale collapses the flagged x");
}

TEST(DeformStepsTest, StretchFollowsTheCapturedBoxWithAFade) {
  // The captured box spans x 10 to 20 and the current one 10 to 30, so lengths double: 15 goes to
  // 10 + 5 * 2 = 20. At 22.5 the full move would be 12.5 to 35, but half of it has faded, giving
  // 28.75.
  StepCase s(8, 100, -1, {10, -1, -1}, {30, 1, 1});
  s.d.deformed[0] = s.d.deformed[1] = s.d.deformed[2] = 1;
  s.d.stretch.boxMinimum = {10, -1, -1};
  s.d.stretch.boxMaximum = {20, 1, 1};
  s.d.stretch.fade = 1;
  s.d.stretch.captured = 1;
  ExpectNear(s.Run({22.5, 0, 0}), {28.75, 0, 0}, "half faded");
  ExpectNear(s.Run({15, 0, 0}), {20, 0, 0}, "inside");
  ExpectNear(s.Run({26, 0, 0}), {26, 0, 0}, "beyond the fade");
  s.d.stretch.fade = 0;
  ExpectNear(s.Run({22.5, 0, 0}), {22.5, 0, 0}, "no fade");
  // A box without thickness is widened before the test, not left to divide by 0.
  StepCase thin = s;
  thin.d.stretch.boxMinimum[2] = thin.d.stretch.boxMaximum[2] = 0;
  thin.box.minimum[2] = thin.box.maximum[2] = 0;
  const DeformPoint p = thin.Run({15, 0, 0});
  EXPECT_TRUE(std::isfinite(p[2]));
  EXPECT_NEAR(p[0], 20, 1e-9);
  s.d.stretch.captured = 0;
  ExpectNear(s.Run({15, 0, 0}), {15, 0, 0}, "not captured");
}

TEST(DeformStepsTest, KindsWithoutAStepAnswerOne) {
  DeformerSettings d;
  DeformRegionBox box;
  DeformPoint p{1, 2, 3};
  // The refused kinds and the Bones call share one point, so the final comparison also proves that
  // no refused call moved it.
  for (std::int32_t kind : {9, 10, 14, -1}) {
    d.kind = static_cast<std::int16_t>(kind);
    EXPECT_EQ(DMDeformDeform(kind, DeformCall{&d, &box, p.data(), 0}), 1) << kind;
  }
  // The Bones before its first fetch has no bones: it answers, moving nothing.
  d.kind = 11;
  EXPECT_EQ(DMDeformDeform(11, DeformCall{&d, &box, p.data(), 0}), 0);
  EXPECT_EQ(p, (DeformPoint{1, 2, 3}));
}

}  // namespace

namespace {

// The noise from its definition: quadratic B-spline weights over the
// lattice hash of the seed-1 table.
float NoiseFromDefinition(float x, float y, float z) {
  static std::vector<float> table = [] {
    std::vector<float> t(4097);
    std::uint32_t state = 1;
    for (float& v : t) {
      state = state * 1103515245u + 12345u;
      v = float(double(state) * 2.328306436e-10);
    }
    return t;
  }();
  // Floor, not truncation: -3.5 must fall in cell -4 with fraction 0.5, since a negative fraction
  // would break the weights.
  auto cell = [](float v) { return std::int32_t(std::floor(v)); };
  const std::int32_t i = cell(x), j = cell(y), k = cell(z);
  const float d[3] = {x - float(i), y - float(j), z - float(k)};
  float w[3][3];
  for (int a = 0; a < 3; ++a) {
    // The three weights sum to 1 for any fraction, for instance 0.125, 0.75 and 0.125 at 0.5, so
    // the result is an average of table values and stays within 0 to 1.
    w[a][0] = 0.5f - d[a] + d[a] * d[a] / 2;
    w[a][1] = d[a] + 0.5f - d[a] * d[a];
    w[a][2] = d[a] * d[a] / 2;
  }
  // Unsigned wrap-around is harmless here: 4096 divides both 65536 and 2^32, so neither the masks
  // nor an overflow changes the final table index.
  const std::uint32_t h = std::uint32_t(i & 0xFFFF) * 74809041u + std::uint32_t(j & 0xFFFF) * 113448903u +
                          std::uint32_t(k) * 184734183u;
  float sum = 0;
  for (std::uint32_t a = 0; a < 3; ++a)
    for (std::uint32_t b = 0; b < 3; ++b)
      for (std::uint32_t c = 0; c < 3; ++c)
        sum += w[0][a] * w[1][b] * w[2][c] * table[(h + a * 74809041u + b * 113448903u + c * 184734183u) % 4096];
  return sum;
}

TEST(DeformStepsTest, RunWaveNoiseIsTheLatticeNoiseOfItsOwnTable) {
  const float points[][3] = {{7, 11, 13}, {7.25f, 11.5f, 13.75f}, {-3.5f, 0.125f, 2}, {1000.3f, -20.7f, 5.5f}};
  for (const auto& p : points) {
    const float n = RunWaveNoise(p[0], p[1], p[2]);
    EXPECT_NEAR(n, NoiseFromDefinition(p[0], p[1], p[2]), 1e-6) << p[0];
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 1);
    EXPECT_EQ(RunWaveNoise(p[0], p[1], p[2]), n);
  }
}

TEST(DeformStepsTest, RunWaveLiftsAlongItsAxisAndStopsAtItsOctaves) {
  DeformerSettings d;
  d.kind = 13;
  d.axis = 1;
  d.amount = 2;
  d.runWave = {4.0, 4, 1.0, {0, 0, 0}, {1, 1, 1}};
  DeformRegionBox box;
  box.minimum = {-1, -1, -1};
  box.maximum = {1, 1, 1};
  DeformPoint a{0.3, 0.2, -0.4}, b{0.3, 0.9, -0.4};
  run_wave_deform(DeformCall{&d, &box, a.data(), -1});
  run_wave_deform(DeformCall{&d, &box, b.data(), -1});
  EXPECT_EQ(a[0], 0.3);
  EXPECT_EQ(a[2], -0.4);
  EXPECT_NE(a[1], 0.2);
  EXPECT_NEAR(a[1] - 0.2, b[1] - 0.9, 1e-12);  // the lift ignores the axis coordinate
  // Octaves past the limit run only up to it; the walk refuses them.
  DeformPoint sixteen{0.3, 0, -0.4}, huge{0.3, 0, -0.4};
  d.runWave.octaves = 16;
  run_wave_deform(DeformCall{&d, &box, sixteen.data(), -1});
  d.runWave.octaves = 0xFFFFFFFFu;
  EXPECT_FALSE(DeformParametersUsable(d));
  run_wave_deform(DeformCall{&d, &box, huge.data(), -1});
  // Equal to the last bit, so the extra octaves add nothing.
  EXPECT_EQ(sixteen, huge);
  // A zero scale acts as a tiny one: finite.
  d.runWave.octaves = 2;
  d.runWave.size = {0, 1, 1};
  DeformPoint z{0.3, 0, -0.4};
  run_wave_deform(DeformCall{&d, &box, z.data(), -1});
  EXPECT_TRUE(std::isfinite(z[1]));
  // The zero size is still set, so this also shows that no NaN gets through when the amount is 0.
  d.amount = 0;
  DeformPoint still{0.3, 0, -0.4};
  run_wave_deform(DeformCall{&d, &box, still.data(), -1});
  EXPECT_EQ(still, (DeformPoint{0.3, 0, -0.4}));
}

}  // namespace
