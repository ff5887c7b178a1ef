// The turbulence texture: evaluation into a state, the density curve, point
// and segment sampling, and the preview's slices under a driven clock.
#include "base/turbulence.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/math/matrix.h"
#include "base/noise.h"
#include "base/ticks.h"

namespace {

using namespace Atlas;

// Gives each test a fresh noise table and a record that evaluates. The table is shared by all
// sampling code and is not held by the fixture, so it must exist before the first sample and be
// released after the last.
class TurbulenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::uint32_t seed = 1000;
    // The fixed seed makes the samples repeat from run to run. The table comes from malloc, so
    // TearDown has to hand std::free to NoiseTableFree.
    ASSERT_TRUE(NoiseTableCreate([](std::uint64_t n) { return std::malloc(n); }, &seed));
    // A record with enabled at 0 is refused, so the tests start from one that is switched on and
    // change only what they need.
    params_.enabled = 1;
  }
  void TearDown() override { NoiseTableFree(std::free); }
  TurbulenceParams params_;
};

TEST_F(TurbulenceTest, EvaluateRefusesUnusableRecordsAndLeavesTheStateAlone) {
  // Each case spoils one thing in a usable record, so a refusal can be traced to it. In the last
  // one the two octave counts cancel, 2 + -2 = 0, although the first alone would do.
  struct Case {
    const char* name;
    void (*spoil)(TurbulenceParams&);
  } cases[] = {
      {"not enabled", [](TurbulenceParams& p) { p.enabled = 0; }},
      {"no samples", [](TurbulenceParams& p) { p.samplesPerUnit = 0; }},
      {"no steps", [](TurbulenceParams& p) { p.maximumSteps = 0; }},
      {"no octaves", [](TurbulenceParams& p) { p.smoothOctaves = 2, p.furtherOctaves = -2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TurbulenceParams p = params_;
    c.spoil(p);
    TurbulenceState state;
    // 42 is a marker: if it survives, the refused call did not write the gain.
    state.gain = 42;
    EXPECT_FALSE(EvaluateTurbulence(p, state, 0));
    EXPECT_EQ(state.gain, 42);
  }
}

TEST_F(TurbulenceTest, EvaluateAnimatesTheValuesAndBuildsTheWorldToTextureMatrix) {
  params_.rotation[0].base = 90;
  for (auto& s : params_.scale) s.base = 10;
  // A value is its base plus its rate times the time. At time 2 the gain is 0.5 + 0.25 * 2 = 1.0,
  // and the phase is 0.5 * 2 = 1 turn, kept as 2 pi radians.
  params_.gain = {0.5, 0.25};
  params_.phase = {0, 0.5};
  params_.marble = 1;
  params_.secondOption = 1;
  TurbulenceState state;
  ASSERT_TRUE(EvaluateTurbulence(params_, state, 2));
  // The quarter turn about x brings the z axis onto y, and the scale of 10 makes ten world units
  // one texture unit, so (0, 0, 10) lands on (0, 1, 0).
  double x = 0, y = 0, z = 10;
  TransformPointInPlace(x, y, z, state.worldToTexture);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  EXPECT_NEAR(z, 0, 1e-12);
  EXPECT_FLOAT_EQ(state.gain, 1.0f);
  EXPECT_FLOAT_EQ(state.phase, 6.2831855f);
  // The test sets no octave counts, so 7 comes from the record's defaults; changing those defaults
  // changes this number.
  EXPECT_EQ(state.totalOctaves, 7);
  EXPECT_EQ(state.flags & (kTurbulenceMarble | kTurbulenceSecondOption | kTurbulenceSegments),
            kTurbulenceMarble | kTurbulenceSecondOption | kTurbulenceSegments);
  EXPECT_EQ(state.flags & (kTurbulenceLift | kTurbulenceContrast), 0u);
  // A marble frequency of 0 drops the marble form.
  params_.amplitude.base = 0;
  ASSERT_TRUE(EvaluateTurbulence(params_, state, 0));
  EXPECT_EQ(state.flags & kTurbulenceMarble, 0u);
}

// Density sets how much of the noise range shows. With 0.25 only noise above 0.75 counts,
// stretched back to 0..1: (0.8 - 0.75) / 0.25 = 0.2. Density 0 gives 0 without a division, and 2
// leaves the noise as it is. Contrast -2 squares the value, 0.6 * 0.6 = 0.36, and 2 squares its
// distance from 1, 1 - 0.4 * 0.4 = 0.84.
TEST(TurbulenceDensity, CoverageAndContrastCurves) {
  struct Case {
    float density, contrast, noise;
    double expected;
  } cases[] = {
      {0.25f, 1, 0.8f, 0.2},  {0.25f, 1, 0.75f, 0}, {0.25f, 1, 0.5f, 0},
      {0.25f, 1, 0.99f, 0.96}, {0, 1, 0.99f, 0},     {2.0f, 1, 0.3f, 0.3},
      {1.0f, -2, 0.6f, 0.36}, {1.0f, 2, 0.6f, 1 - 0.4 * 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.density << " " << c.contrast << " " << c.noise);
    TurbulenceState s;
    s.densityOffset = c.density;
    s.contrast = c.contrast;
    s.samplesPerUnit = 1;
    // Finalize works out the flags from the fields, so it comes after they are set and before the
    // first sample.
    s.Finalize();
    EXPECT_NEAR(s.DensityOf(c.noise), c.expected, 1e-6);
  }
  TurbulenceState s;
  s.samplesPerUnit = -1;
  s.lift = 3;
  s.Finalize();
  // A count of -1 is split into its size, 1, and a flag for the sign, and it does not switch
  // segments on. A lift of 3 is brought down to 1.
  EXPECT_EQ(s.flags & (kTurbulenceSamplesNegative | kTurbulenceSegments | kTurbulenceLift), kTurbulenceSamplesNegative | kTurbulenceLift);
  EXPECT_EQ(s.samplesPerUnit, 1);
  EXPECT_EQ(s.lift, 1.0f);
}

TEST_F(TurbulenceTest, SegmentsAverageTheirSamplesAndPointsTakeTheLift) {
  params_.samplesPerUnit = 4;
  params_.lift.base = 0.5;
  for (auto& s : params_.scale) s.base = 1;
  TurbulenceState state;
  ASSERT_TRUE(EvaluateTurbulence(params_, state, 0));
  // SampleTexture gives the value before the lift. The lift then moves it part of the way to 1:
  // with 0.5, a value of 0.4 would become 0.7.
  const double r = state.SampleTexture(0.3, 0.4, 0.5);
  EXPECT_DOUBLE_EQ(state.SamplePoint(0.3, 0.4, 0.5), r + (1 - r) * 0.5);
  // A segment of length 1 at 4 samples per unit: four samples at 0.25 apart.
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += state.SampleTexture(0.3, 0.4, 0.5 + k * 0.25);
  const double mean = sum / 4;
  // The samples start at the first point and do not include the end: z is 0.5, 0.75, 1.0 and 1.25.
  // The lift is applied to their mean.
  EXPECT_NEAR(state.SampleSegment(0.3, 0.4, 0.5, 0.3, 0.4, 1.5), mean + (1 - mean) * 0.5, 1e-6);
  // Shorter than one sample: the start alone.
  EXPECT_DOUBLE_EQ(state.SampleSegment(0.3, 0.4, 0.5, 0.3, 0.4, 0.6), state.SamplePoint(0.3, 0.4, 0.5));
  // The step cap bounds the work of a long segment.
  state.maximumSteps = 3;
  // At 4 samples per unit this length would ask for four million samples; the cap allows three.
  // The lift of 0.5 maps 0..1 onto 0.5..1, which gives the bounds below.
  const double capped = state.SampleSegment(0, 0, 0, 0, 0, 1e6);
  EXPECT_GE(capped, 0.5);
  EXPECT_LE(capped, 1.0);
}

// Counts from a damaged project: the evaluation keeps them to what can be
// sampled in bounded time.
TEST_F(TurbulenceTest, OutsizedCountsAreKeptBounded) {
  // Two counts of INT32_MAX overflow a 32-bit sum, and INT32_MIN has no positive counterpart in 32
  // bits, so these values reach the arithmetic as well as the limits.
  params_.smoothOctaves = INT32_MAX;
  params_.furtherOctaves = INT32_MAX;
  params_.maximumSteps = INT32_MAX;
  params_.samplesPerUnit = INT32_MIN;
  TurbulenceState state;
  ASSERT_TRUE(EvaluateTurbulence(params_, state, 0));
  EXPECT_EQ(state.smoothOctaves, kMaxOctaves);
  EXPECT_EQ(state.totalOctaves, kMaxOctaves);
  EXPECT_EQ(state.maximumSteps, kMaxSegmentSteps);
  EXPECT_EQ(state.samplesPerUnit, kMaxSamplesPerUnit);
  // Length 5000 would need far more samples than a short segment, so this run also shows that the
  // limited counts can be sampled with.
  const double d = state.SampleSegment(0, 0, 0, 0, 0, 5000);
  EXPECT_GE(d, 0);
  EXPECT_LE(d, 1);
  // A state the dialog fills itself.
  TurbulenceState own = state;
  own.samplesPerUnit = INT32_MIN;
  own.Finalize();
  // The size of INT32_MIN, 2147483648, does not fit, so Finalize settles for the largest value
  // that does. Limiting to kMaxSamplesPerUnit belongs to EvaluateTurbulence and is not repeated by
  // Finalize.
  EXPECT_EQ(own.samplesPerUnit, INT32_MAX);
}

// Parameters from a damaged scene: NaN, infinite or huge values.  Each record
// is refused or gives densities within [0, 1] at points, along segments and
// in the preview.
TEST_F(TurbulenceTest, WildParametersAreRefusedOrSampleWithinTheRange) {
  const double nan = std::nan(""), inf = INFINITY;
  // One record value to replace: a pointer to member names a single value, or it is null and axis
  // picks one element of the three arrays.
  struct Case {
    const char* name;
    AnimatedValue TurbulenceParams::*value;
    int axis;  // for the three-axis values; -1 otherwise
    double base, rate;
    bool marble;
  } cases[] = {
      {"gain NaN", &TurbulenceParams::gain, -1, nan, 0, false},
      {"gain huge", &TurbulenceParams::gain, -1, 1e300, 0, false},
      {"amplitude NaN", &TurbulenceParams::amplitude, -1, nan, 0, false},
      {"amplitude -inf", &TurbulenceParams::amplitude, -1, -inf, 0, false},
      {"density NaN", &TurbulenceParams::density, -1, nan, 0, false},
      {"density inf", &TurbulenceParams::density, -1, inf, 0, false},
      {"contrast NaN", &TurbulenceParams::contrast, -1, nan, 0, false},
      {"contrast huge", &TurbulenceParams::contrast, -1, 1e30, 0, false},
      {"contrast -huge", &TurbulenceParams::contrast, -1, -1e30, 0, false},
      {"lift NaN", &TurbulenceParams::lift, -1, nan, 0, false},
      {"lift inf", &TurbulenceParams::lift, -1, inf, 0, false},
      {"lift rate NaN", &TurbulenceParams::lift, -1, 0.5, nan, false},
      {"marble turbulence NaN", &TurbulenceParams::turbulence, -1, nan, 0, true},
      {"marble turbulence huge", &TurbulenceParams::turbulence, -1, 1e30, 0, true},
      {"marble phase inf", &TurbulenceParams::phase, -1, inf, 0, true},
      {"marble frequency huge", &TurbulenceParams::amplitude, -1, 1e38, 0, true},
      {"scale 0", nullptr, 0, 0, 0, false},
      {"scale NaN", nullptr, 1, nan, 0, false},
      {"scale huge", nullptr, 2, 1e300, 0, false},
      {"scale tiny", nullptr, 0, 1e-300, 0, false},
      {"translation inf", nullptr, 3, inf, 0, false},
      {"translation huge", nullptr, 4, 1e30, 0, false},
      {"rotation NaN", nullptr, 6, nan, 0, false},
      {"rotation huge", nullptr, 7, 1e300, 0, false},
  };
  // Comparisons with NaN are false, so this also rejects a density that is no number.
  auto inRange = [](double d) { return d >= 0 && d <= 1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TurbulenceParams p = params_;
    p.marble = c.marble;
    // Axes 0 to 2 are scale, 3 to 5 translation and 6 to 8 rotation: axis 4 is translation[1],
    // axis 7 is rotation[1].
    AnimatedValue& v = c.value ? p.*c.value
                       : c.axis < 3 ? p.scale[c.axis]
                       : c.axis < 6 ? p.translation[c.axis - 3]
                                    : p.rotation[c.axis - 6];
    v = AnimatedValue{c.base, c.rate};
    for (double t : {0.0, 1.0}) {
      TurbulenceState state;
      // Refusing the record is a valid outcome; only a record that is accepted has to sample
      // within the range.
      if (!EvaluateTurbulence(p, state, t)) continue;
      for (double x : {0.0, 0.5, 17.25, 1e6})
        EXPECT_TRUE(inRange(state.SamplePoint(x, -x, 2 * x))) << x;
      EXPECT_TRUE(inRange(state.SampleSegment(0, 0, 0, 3, 4, 500)));
      // Here the length of the segment is itself infinite, and below it is NaN, so no usable step
      // count follows from it even when the state is sound.
      EXPECT_TRUE(inRange(state.SampleSegment(0, 0, 0, inf, 0, 0)));
      EXPECT_TRUE(inRange(state.SampleSegment(nan, 0, 0, 1, 1, 1)));
    }
  }
}

// The count runs on from one test to the next without a reset, so the preview may rely only on
// differences between readings.
std::uint64_t g_now = 0;
// Each reading of the clock moves it on by one tick.
std::uint64_t SteppingClock() { return g_now += 16666667; }

// Adds a stepping clock, an evaluated state and a marked image to the noise table of its base, so
// the number of rows in a slice does not depend on the machine's speed.
class TurbulencePreviewTest : public TurbulenceTest {
 protected:
  void SetUp() override {
    // The base comes first: it builds the noise table and switches on the record that is evaluated
    // below.
    TurbulenceTest::SetUp();
    previous_ = FWSetTickSource({SteppingClock, [](std::uint64_t) {}});
    params_.samplesPerUnit = 1;
    ASSERT_TRUE(EvaluateTurbulence(params_, state_, 0));
    view_.xStep = view_.yStep = 3;
    // An image 16 pixels wide and 20 rows high. The marker value shows later which pixels were
    // left untouched.
    pixels_.assign(20 * 16, 0x12345678u);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp; the earlier tick source has to return, or later tests
    // in the process would run on the stepping clock.
    FWSetTickSource(previous_);
    TurbulenceTest::TearDown();
  }
  FWTickSource previous_;
  TurbulenceState state_;
  TurbulenceView view_;
  std::vector<std::uint32_t> pixels_;
};

TEST_F(TurbulencePreviewTest, SlicesFillTheAreaRowByRowWithinTheBudget) {
  // A 10 x 6 area at the top left of a 16-pixel-wide image.
  auto preview = TurbulencePreview::Create(FWRect(0, 0, 10, 6), pixels_.data(), 16 * 4);
  ASSERT_TRUE(preview);
  // Create clears the area to 0 and nothing else. Pixel 10 is the first one to the right of it in
  // row 0.
  EXPECT_EQ(pixels_[0], 0u);
  EXPECT_EQ(pixels_[10], 0x12345678u);  // outside the area
  std::int32_t first = -1, next = -1;
  // Refused before a state is set.
  EXPECT_FALSE(preview->RenderSlice(first, next));
  EXPECT_EQ(pixels_[0], 0u);
  preview->SetState(&state_, nullptr, 2);  // ignored
  EXPECT_FALSE(preview->RenderSlice(first, next));
  preview->SetState(&state_, &view_, 2);
  // Every row reads the clock once and each reading is a tick: two rows a slice.
  ASSERT_TRUE(preview->RenderSlice(first, next));
  // The slice covers rows from first up to, but not including, next.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(next, 2);
  while (preview->RenderSlice(first, next)) EXPECT_EQ(next - first, std::min(2, 6 - first));
  EXPECT_EQ(next, 6);
  EXPECT_FALSE(preview->RenderSlice(first, next));  // complete
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 10; ++c) {
      // The view steps 3 units a pixel around the middle of the area, column 5 and row 3. Columns
      // start at 3 * -5 = -15 and grow; rows start at 3 * 3 = 9 and fall, since y points up while
      // rows run down.
      const double g = state_.SamplePoint(3 * (0 - 5.0) + c * 3, 3 * (0 + 3 - r), 0);
      // The grey is cut to a whole number, so 0.5 gives 127. The multiplication copies it into all
      // three colour bytes under a full alpha, making 0xFF7F7F7F.
      const std::uint32_t grey = g <= 0 ? 0 : g >= 1 ? 255 : std::uint32_t(g * 255);
      ASSERT_EQ(pixels_[r * 16 + c], 0xFF000000u | grey * 0x010101u) << r << " " << c;
    }
  EXPECT_EQ(pixels_[6 * 16], 0x12345678u);
  // A new state starts again at the top.
  preview->SetState(&state_, &view_, 100);
  ASSERT_TRUE(preview->RenderSlice(first, next));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(next, 6);
}

// Views that are no numbers or huge, over an area of no rows and one of a
// single pixel: every slice ends, and each pixel is an opaque grey.
TEST_F(TurbulencePreviewTest, WildViewsAndAreasEndWithOpaquePixels) {
  const double nan = std::nan(""), inf = INFINITY;
  // A copy with eight samples per unit and the segment flag set directly, without another
  // Finalize, so each view is rendered from two different states.
  TurbulenceState segments = state_;
  segments.samplesPerUnit = 8;
  segments.flags |= kTurbulenceSegments;
  const TurbulenceView views[] = {{nan, nan, nan, nan, nan, nan}, {inf, inf, inf, 0, 0, 0},
                                  {1e300, 1e-300, 1e300, 1e300, -1e300, 1e300}, {3, 3, -inf, 0, 0, 0}};
  for (const TurbulenceState* state : {&state_, &segments})
    for (const TurbulenceView& view : views) {
      pixels_.assign(pixels_.size(), 0x12345678u);
      auto preview = TurbulencePreview::Create(FWRect(0, 0, 10, 6), pixels_.data(), 16 * 4);
      ASSERT_TRUE(preview);
      preview->SetState(state, &view, 1000);
      std::int32_t first = 0, next = 0;
      // A slice that returns true must finish at least one row, so six rows allow at most six
      // slices. The limit turns an endless preview into a failure.
      for (int slices = 0; preview->RenderSlice(first, next); ++slices) ASSERT_LT(slices, 6);
      EXPECT_TRUE(preview->Complete());
      for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c) {
          const std::uint32_t p = pixels_[r * 16 + c];
          // The top byte must be full alpha, and the two lowest colour bytes must agree.
          ASSERT_EQ(p >> 24, 0xFFu);
          ASSERT_EQ(p & 0xFF, p >> 8 & 0xFF);
        }
    }
  // No rows, and an area turned inside out: nothing to render, nothing touched.
  for (const FWRect& area : {FWRect(0, 3, 10, 3), FWRect(5, 5, 0, 0)}) {
    pixels_.assign(pixels_.size(), 0x12345678u);
    auto preview = TurbulencePreview::Create(area, pixels_.data(), 16 * 4);
    // An area without rows is still accepted by Create; it shows only in the first RenderSlice,
    // which returns false.
    ASSERT_TRUE(preview);
    preview->SetState(&state_, &view_, 1000);
    std::int32_t first = 0, next = 0;
    EXPECT_FALSE(preview->RenderSlice(first, next));
    EXPECT_EQ(pixels_[0], 0x12345678u);
  }
}

}  // namespace
