// Light computations: the type and its engine kind, the master's attribute
// groups, the engine light, dropoff, solid angles and photon footprints,
// and the exclusive option bit with undo.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "animator/elements/light_fields.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/scene/undo_ring.h"

namespace {

using light_test::LightTest;

// Fifteen digits are enough because the values built on it below are compared within 1e-9, not for
// bit equality.
constexpr double kPi = 3.14159265358979;

TEST_F(LightTest, TheTypeStoresItsEngineKindAndTellsTheViewsOnlyWhenItChanges) {
  LightElement* l = NewLight();
  {
    // Setting radial on a fresh light must stay silent, so a new light already has that type. The
    // block ends this expectation's scope before the counting loop starts.
    EXPECT_CALL(views_, LightSetChanged()).Times(0);
    LightSetType(l, kLightRadial);
  }
  struct Case {
    std::int16_t type;
    std::int32_t engineKind;
  };
  // The order matters: each type differs from the one before it, so every pass is a real change.
  // Spot to ambient keeps engine kind 3 and must still tell the views, which shows that the type
  // is compared and not the kind.
  const Case cases[] = {{kLightSpot, 3}, {kLightAmbient, 3}, {kLightTube, 2}, {kLightArea, 4}, {kLightInfinite, 1},
                        {kLightCamera, 0}};
  for (const Case& c : cases) {
    // The expectation is set again in each pass and verified at its end, so a missing notice in
    // one case cannot be made up by a double notice in another.
    EXPECT_CALL(views_, LightSetChanged()).Times(1);
    LightSetType(l, c.type);
    EXPECT_EQ(l->engineLight.type, c.engineKind) << c.type;
    ::testing::Mock::VerifyAndClearExpectations(&views_);
  }
}

TEST_F(LightTest, AttributeGroupsComeFromTheMasterWhileTheirBitIsSet) {
  LightElement* l = NewLight();
  LightElement* master = NewLight();
  EXPECT_EQ(LightGetAttributeSource(l, 3), l) << "without a master, whatever the bits";
  LightSetMaster(l, master);
  EXPECT_EQ(LightGetAttributeSource(l, 3), master);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(l, kAttachLightOrMaterial), master)
      << "the evaluation order finds the master under key 3";
  // Clearing bit 3 detaches that one group: group 3 is read from the light itself again while
  // group 4 still comes from the master.
  LightSetLinked(l, 3, false);
  EXPECT_EQ(LightGetAttributeSource(l, 3), l);
  EXPECT_EQ(LightGetAttributeSource(l, 4), master);
  EXPECT_EQ(LightGetAttributeSource(nullptr, 3), nullptr);
}

TEST_F(LightTest, ASpotGivesTheEngineHalfAnglesCountedBackFromTheCone) {
  LightElement* l = NewLight(kLightSpot);
  // With range mode 1 the inner angle is counted back from the cone and then halved: (45 - 10) / 2
  // = 17.5, beside an outer half angle of 45 / 2 = 22.5.
  l->flags[kLightRangeMode] = 1;
  SetScalar(l, 2000, 10);
  SetScalar(l, 2010, 45);
  SetScalar(l, 2040, 0.5);
  LightUpdateEngineLight(l);
  EXPECT_FLOAT_EQ(l->engineLight.innerCone, 17.5f);
  EXPECT_FLOAT_EQ(l->engineLight.outerCone, 22.5f);
  EXPECT_FLOAT_EQ(l->engineLight.intensity, 0.5f);
  l->flags[kLightRangeMode] = 0;
  LightUpdateEngineLight(l);
  // With range mode 0 the same channel value is the inner angle itself, so 10 / 2 = 5 and the cone
  // of 45 plays no part.
  EXPECT_FLOAT_EQ(l->engineLight.innerCone, 5.0f);
}

TEST_F(LightTest, CameraAndAmbientLightsKeepTheirEnginePlaceButTakeColourAndRange) {
  for (std::int16_t type : {kLightCamera, kLightAmbient}) {
    LightElement* l = NewLight(type);
    // A position that the light's own channels were not given, so finding 7 afterwards proves the
    // update left it alone.
    l->engineLight.position = {7, 8, 9};
    // The bytes run alpha, red, green, blue. The engine colour is scaled to 0..1, so a red byte of
    // 255 arrives as 1.
    const std::uint8_t red[4] = {255, 255, 0, 0};
    Channel_StoreValue(ChannelById(l, 2050), KeyAll, ValueTypeColour, red);
    l->flags[kLightRangeOn] = 1;
    SetScalar(l, 2020, 12);
    LightUpdateEngineLight(l);
    EXPECT_EQ(l->engineLight.position.x, 7) << type;
    EXPECT_EQ(l->engineLight.colour.g, 0) << type;
    EXPECT_EQ(l->engineLight.colour.r, 1) << type;
    // The two types part here: the camera light takes the 12 from channel 2020, while an ambient
    // light gets a falloff distance of 0 even with its range switched on.
    EXPECT_EQ(l->engineLight.falloffDistance, type == kLightAmbient ? 0 : 12) << type;
  }
}

TEST_F(LightTest, TheDropoffDistanceIsAPercentOfTheTargetDistanceWithOptionBitSix) {
  LightElement* l = NewLight(kLightSpot);
  // The two points lie 8 apart and give the target distance that both conversions use. With the
  // percent bit set, 50 percent of 8 is 4 and the 3 in channel 5180 is ignored.
  SetPoint(l, 1010, 0, 0, 0);
  SetPoint(l, 1100, 0, 8, 0);
  SetScalar(l, 5400, 50);
  SetScalar(l, 5180, 3);
  EXPECT_DOUBLE_EQ(LightGetDropoffDistance(l, 0), 4);
  EXPECT_DOUBLE_EQ(LightGetDropoffPercent(l, 0), 50);
  // Without the bit the roles swap: the distance is the 3 stored in channel 5180, and the percent
  // is worked out from it as 3 / 8 = 37.5.
  l->optionBits &= ~(1u << kLightOptionDropoffPercent);
  EXPECT_DOUBLE_EQ(LightGetDropoffDistance(l, 0), 3);
  EXPECT_DOUBLE_EQ(LightGetDropoffPercent(l, 0), 37.5);
  l->dropoffType = 1;
  // For dropoff type 1 the engine range reaches past the dropoff distance: 3 / sqrt(0.05) is about
  // 13.42, the distance d at which (3 / d)^2 has fallen to 0.05.
  EXPECT_DOUBLE_EQ(LightGetEngineRange(l, 0), 3 / std::sqrt(0.05));
}

TEST_F(LightTest, SampleCountsScaleWithTheOptimisationLevel) {
  LightElement* l = NewLight();
  // What a count of 5 becomes at levels 0 to 3: level 0 drops the samples altogether and level 3
  // keeps the full count.
  const std::int32_t expected[4] = {0, 3, 4, 5};
  for (std::int32_t level = 0; level < 4; ++level) {
    LightSetShadowSampling(l, level);
    EXPECT_EQ(LightGetShadowOptimization(l), level);
    EXPECT_EQ(LightScaleByOptimization(l, 5), expected[level]) << level;
  }
  // The level shares its flag word with other settings, so storing it must replace its own bits
  // and leave bit 4 set through all four changes.
  EXPECT_EQ(l->shadow.Flags() & (1u << 4), 1u << 4) << "other bits stay";
  EXPECT_EQ(LightScaleByOptimization(nullptr, 5), 5);
}

TEST_F(LightTest, SolidAnglesOfRectanglesAndTriangles) {
  // At distance 0 the rectangle fills half the sphere whatever its sides. The expected number is 2
  // pi in single precision, which the exact comparison needs; 2 * kPi differs from it in the
  // seventh decimal.
  EXPECT_DOUBLE_EQ(RectangleSolidAngle(3, 4, 0), 6.2831854820251465);
  // A 2 by 2 rectangle at distance 1 is one face of a cube seen from its centre, so it covers a
  // sixth of the sphere: 4 pi / 6 = 2 pi / 3.
  EXPECT_NEAR(RectangleSolidAngle(2, 2, 1), 2 * kPi / 3, 1e-9);
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1};
  EXPECT_NEAR(TriangleSolidAngle(a, b, c), kPi / 2, 1e-9) << "an octant";
}

TEST_F(LightTest, PhotonFootprints) {
  struct Case {
    std::int16_t type;
    bool zero;
  };
  for (const Case& c : {Case{kLightCamera, true}, Case{kLightAmbient, true}, Case{kLightTube, true},
                        Case{kLightRadial, false}, Case{kLightSpot, false}, Case{kLightInfinite, false},
                        Case{kLightArea, false}}) {
    LightElement* l = NewLight(c.type);
    // Null for both pointers asks for the radius that belongs to the light's own photon count. A
    // count passed by pointer takes its place, and a count of 0 must give 0 without a division by
    // it.
    const double r = LightPhotonRadius(l, nullptr, nullptr, 0);
    EXPECT_EQ(r == 0, c.zero) << c.type;
    EXPECT_TRUE(std::isfinite(r)) << c.type;
    const std::int32_t none = 0;
    EXPECT_EQ(LightPhotonRadius(l, &none, nullptr, 0), 0) << c.type;
  }
  // A radial light without the shadow cone spreads its power over the
  // sphere: s = P / (4 pi q^2) with q = the dropoff distance.
  LightElement* radial = NewLight(kLightRadial);
  SetPoint(radial, 1100, 0, 0, 10);  // dropoff 100 % of 10
  // With the numbers filled in, s is about 79.58 and s * pi is 250, so the expected radius is
  // sqrt(200 / 250), about 0.894.
  const double s = 100.0 * 1000 / (12.566370964050293 * 10 * 10);
  EXPECT_NEAR(LightPhotonRadius(radial, nullptr, nullptr, 0), std::sqrt(200 / (s * 3.1415927410125732)), 1e-9);
  // A two-sided area light halves its power: the same count covers more.
  LightElement* area = NewLight(kLightArea);
  const double one = LightPhotonRadius(area, nullptr, nullptr, 0);
  SetScalar(area, 5070, 1);
  // The radius goes with the inverse square root of the power per area, so half the power makes it
  // sqrt(2) times as large and not twice.
  EXPECT_NEAR(LightPhotonRadius(area, nullptr, nullptr, 0), one * std::sqrt(2.0), 1e-9);
  // A closed cone (which the cone field accepts) still gives a finite
  // footprint through the shadow frustum.
  radial->photonMapSettings.SetFlag(PhotonMapSettings::kUseShadowCone, true);
  SetScalar(radial, 2010, 0);
  EXPECT_EQ(LightShadowFrustumSolidAngle(radial), 0);
  // Finite and above 0 together rule out both an infinity and a 0 that would read as no footprint,
  // although the solid angle is exactly 0.
  EXPECT_TRUE(std::isfinite(LightPhotonRadius(radial, nullptr, nullptr, 0)));
  EXPECT_GT(LightPhotonRadius(radial, nullptr, nullptr, 0), 0);
}

// The count of a radius, as the dialog's radius field and the photon
// channels of older files give it.
TEST_F(LightTest, ThePhotonCountOfARadiusIsHeldToWhatTheCountCanHold) {
  LightElement* spot = NewLight(kLightSpot);
  const std::int32_t hundred = 100;
  // The radius for 100 photons is fed back below and must return exactly 100, so the count has to
  // survive the rounding of the square root.
  const double r = LightPhotonRadius(spot, &hundred, nullptr, 0);
  EXPECT_EQ(LightPhotonCount(spot, r), 100);
  EXPECT_EQ(LightPhotonCount(spot, 0), 0);
  EXPECT_EQ(LightPhotonCount(spot, -r), 0) << "a negative radius is not its opposite";
  EXPECT_EQ(LightPhotonCount(spot, std::nan("")), 0);
  // The largest 32-bit signed value. Converting a floating value beyond that range to an integer
  // is undefined in C++, so the limit has to be applied before the conversion.
  EXPECT_EQ(LightPhotonCount(spot, 1e300), 2147483647);
  EXPECT_EQ(LightPhotonCount(spot, INFINITY), 2147483647);
  EXPECT_EQ(LightPhotonCount(NewLight(kLightAmbient), r), 0) << "a type without photons";
}

TEST_F(LightTest, TheSmallestFootprintIsThatOfLightsBakingToTheDatabase) {
  PhotonBakeSettings::Current().bakeTarget = 2;
  LightElement* wide = NewLight(kLightRadial);
  LightElement* narrow = NewLight(kLightSpot);
  LightElement* off = NewLight(kLightSpot);
  for (LightElement* l : {wide, narrow}) l->photonMapSettings.SetFlag(PhotonMapSettings::kPhotonMapOn, true);
  // The scene's evaluation marks the lights that are on.
  for (LightElement* l : {wide, narrow, off}) Element_SetFlagBit29(l, true);
  SetScalar(off, 5440, 1);  // the smallest, but without a photon map
  Element* found = nullptr;
  const double best = LightsMinPhotonRadius(0, nullptr, &found);
  EXPECT_EQ(found, narrow);
  EXPECT_DOUBLE_EQ(best, LightPhotonRadius(narrow, nullptr, nullptr, 0));
  for (LightElement* l : {wide, narrow}) l->photonMapSettings.SetFlag(PhotonMapSettings::kPhotonMapOn, false);
  // Now no light qualifies, and the result is -1 rather than 0. The out pointer still holds the
  // narrow light from the first call, so this also checks that it is cleared.
  EXPECT_EQ(LightsMinPhotonRadius(0, nullptr, &found), -1);
  EXPECT_EQ(found, nullptr);
}

TEST_F(LightTest, MakingALightExclusiveMovesBitSevenInOneUndoStep) {
  LightElement* a = NewLight();
  LightElement* b = NewLight();
  // Set directly, outside any undo step, so the single step performed below holds nothing but the
  // move and must bring back both lights.
  b->optionBits |= 1u << kLightOptionExclusive;
  LightMakeExclusive(a);
  EXPECT_TRUE(a->optionBits & (1u << kLightOptionExclusive));
  EXPECT_FALSE(b->optionBits & (1u << kLightOptionExclusive));
  Undo_PerformStep();
  EXPECT_FALSE(a->optionBits & (1u << kLightOptionExclusive));
  EXPECT_TRUE(b->optionBits & (1u << kLightOptionExclusive));
}

TEST_F(LightTest, TurningShadowsOnIsUndoneAndTheTypeComesBackWithItsEngineKind) {
  LightElement* l = NewLight(kLightSpot);
  Undo_BeginStep();
  LightTurnShadowsOn(l);
  // The old type has to be recorded before LightSetType overwrites it. LightTurnShadowsOn needs no
  // such line here because it records its own change.
  LightRecordField(l, kLightFieldType);
  LightSetType(l, kLightInfinite);
  Undo_EndStep();
  EXPECT_EQ(l->flags[kLightShadowsOn], 1);
  Undo_PerformStep();
  EXPECT_EQ(l->flags[kLightShadowsOn], 0);
  EXPECT_EQ(l->type, kLightSpot);
  // The infinite light's engine kind was 1, so a 3 here shows that undoing the type also brings
  // its derived kind back.
  EXPECT_EQ(l->engineLight.type, 3);
}

TEST_F(LightTest, TheFalloffCurvePassesItsInnerPointsAndRunsStraightOutside) {
  GraphData g;
  const GraphKey points[] = {{0, 0, 0}, {0.25f, 0.5f, 0}, {0.75f, 0.5f, 0}, {1, 1, 0}};
  ASSERT_TRUE(g.SetCount(4));
  std::copy(std::begin(points), std::end(points), g.points);
  g.SetCapacity(4);
  double x = 0, y = 0;
  FalloffCurveEvaluate(g, 0.125, &x, &y);
  // Halfway along the first straight piece, from (0, 0) to (0.25, 0.5). The last piece is checked
  // the same way: 0.875 lies halfway between 0.75 and 1, which gives 0.75.
  EXPECT_DOUBLE_EQ(y, 0.25);
  FalloffCurveEvaluate(g, 0.25, &x, &y);
  EXPECT_DOUBLE_EQ(y, 0.5);
  FalloffCurveEvaluate(g, 0.5, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.5);
  EXPECT_DOUBLE_EQ(y, 0.5) << "the middle of a symmetric segment";
  FalloffCurveEvaluate(g, 0.875, &x, &y);
  EXPECT_DOUBLE_EQ(y, 0.75);
  // The point count is held to the range 2 to 4: asking for 9 leaves 4 and asking for 1 leaves 2,
  // so a curve keeps both its ends.
  GraphDataSetPointCount(&g, 9);
  EXPECT_EQ(g.count, 4);
  GraphDataSetPointCount(&g, 1);
  EXPECT_EQ(g.count, 2);
  // Two points left: the straight curve between them, nothing read past them.
  FalloffCurveEvaluate(g, 0.5, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.5);
  // A height of 0.25 at 0.5 is what a line rising from (0, 0) to (1, 0.5) gives.
  EXPECT_NEAR(y, 0.25, 1e-6);
  // The two items run against their channels, 58 to 5370 and 57 to 5380, so the channel cannot be
  // had by adding an offset. An item without a curve channel gives -1.
  EXPECT_EQ(LightDialogFalloffChannel(58), 5370);
  EXPECT_EQ(LightDialogFalloffChannel(57), 5380);
  EXPECT_EQ(LightDialogFalloffChannel(60), -1);
}

}  // namespace
