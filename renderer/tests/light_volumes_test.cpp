// Light volumes: what spheres, spots, tubes, rings and range volumes add
// along camera rays and closed segments.
#include <gtest/gtest.h>

#include <cmath>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"

namespace {

constexpr std::int32_t kCameraRay = 0, kSegment = 1;

class LightVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    light_.position[2] = 10;
    volume_.flags = kGlowRGB;
    volume_.radius[0] = volume_.radius[1] = 2;  // outer, inner
    volume_.falloffB = 1;                       // intensity
    for (int k = 0; k < 3; ++k) {
      volume_.colour1[k] = 0;                   // far
      volume_.colour2[k] = 0.5f;                // near
    }
  }
  // The volume's intensity along start..end; -1 when it adds nothing.
  float Along(const double start[3], const double end[3], std::int32_t mode = kSegment) {
    float a = 0, r = 0, g = 0, b = 0;
    std::uint32_t seed = 1;
    if (!CalcLightVolume(&light_, &volume_, mode, &a, &r, &g, &b, start, end, &seed)) return -1;
    colour_[0] = r, colour_[1] = g, colour_[2] = b;
    return a;
  }
  // The same for a segment whose end lies `d` from the light along x.
  float AtDistance(double d) {
    const double start[3] = {0, 0, 0}, end[3] = {light_.position[0] + d, light_.position[1], light_.position[2]};
    return Along(start, end);
  }

  LightRec light_;
  GlowRec volume_{};
  float colour_[3] = {0, 0, 0};
};

TEST_F(LightVolumeTest, SphereCountsTheInVolumePartInFrontOfTheSurface) {
  const double eye[3] = {0, 0, 0}, centre[3] = {0, 0, 10};
  // A camera ray runs on behind the surface: half the in-volume part (z 8
  // to 12) lies in front of it.  A closed segment ends there.
  EXPECT_FLOAT_EQ(Along(eye, centre, kCameraRay), 0.5f);
  EXPECT_FLOAT_EQ(Along(eye, centre, kSegment), 1.0f);
  EXPECT_FLOAT_EQ(colour_[0], 0.5f);  // inside the inner radius: the near colour
  // A surface in front of the volume sees none of it.
  const double before[3] = {0, 0, 7};
  EXPECT_EQ(Along(eye, before, kCameraRay), -1);
  // No depth extent: nothing, even through the centre.
  const double a[3] = {-5, 0, 10}, b[3] = {5, 0, 10};
  EXPECT_EQ(Along(a, b), -1);
}

TEST_F(LightVolumeTest, SphereFadesOverItsRangeInRGBOrHSV) {
  volume_.radius[0] = 4;
  volume_.radius[1] = 0;
  // Passing 2 from the light: t = (4 - 2) / 4 = 0.5 of the way to the near colour.
  const double start[3] = {2, 0, 0}, end[3] = {2, 0, 20};
  EXPECT_FLOAT_EQ(Along(start, end), 0.5f);
  EXPECT_FLOAT_EQ(colour_[0], 0.5f * 0.5f);
  // In HSV: from red (hue 0) to green (hue 2) through hue 1, full value: yellow.
  volume_.flags = 0;
  const float far[3] = {0, 1, 1}, near[3] = {2, 1, 1};
  std::copy(far, far + 3, volume_.hsv1);
  std::copy(near, near + 3, volume_.hsv2);
  Along(start, end);
  EXPECT_FLOAT_EQ(colour_[0], 1);
  EXPECT_FLOAT_EQ(colour_[1], 1);
  EXPECT_FLOAT_EQ(colour_[2], 0);
}

TEST_F(LightVolumeTest, SpotPastItsEndPointIsFollowedToEightTimesIt) {
  // A spot at z 4 shining along +z with a cone of 45 degrees; a ray parallel
  // to the axis 0.5 off it enters the cone at z 4.5 and ends at z 5.
  light_.flags = kLightSpot;
  light_.position[2] = 4;
  light_.direction[2] = -1;
  light_.cone = light_.edge = static_cast<float>(std::sqrt(0.5));
  volume_.radius[0] = volume_.radius[1] = 100;
  const double start[3] = {0.5, 0, 0}, end[3] = {0.5, 0, 5};
  // In front of the surface: s from 0.9 to 1 of the cone's 0.9 to 8.
  EXPECT_NEAR(Along(start, end, kCameraRay), 0.1 / 7.1, 1e-6);
  // A closed segment counts its own part of the cone only.
  EXPECT_NEAR(Along(start, end, kSegment), 1, 1e-6);
  // A ray that meets the cone only behind its end point adds nothing.
  const double early[3] = {0.5, 0, 4};
  EXPECT_EQ(Along(start, early, kCameraRay), -1);
  // Outside the cone altogether.
  const double side[3] = {5, 0, 0}, sideEnd[3] = {5, 0, 5};
  EXPECT_EQ(Along(side, sideEnd, kSegment), -1);
}

TEST_F(LightVolumeTest, TubeIsFullInsideItsInnerRadius) {
  light_.flags = kLightTube;
  light_.position[0] = light_.position[1] = light_.position[2] = 0;
  light_.tubeAxis[0] = 1;
  light_.tubeLength = 10;
  volume_.radius[0] = 4;
  volume_.radius[1] = 1;
  struct Case {
    double y;
    float intensity;
  };
  // A segment along z crossing above the tube at height y.
  const Case cases[] = {{0.5, 1}, {1, 1}, {2.5, 0.5f}, {4, -1}, {5, -1}};
  for (const Case& c : cases) {
    const double start[3] = {5, c.y, -3}, end[3] = {5, c.y, 3};
    EXPECT_FLOAT_EQ(Along(start, end), c.intensity) << c.y;
  }
}

TEST_F(LightVolumeTest, RingAndRangeVolumesDependOnTheEndPointsDistance) {
  volume_.radius[0] = 10;
  volume_.radius[1] = 0;
  struct Case {
    std::uint32_t flags;
    double inner, distance;
    float intensity;
  };
  const Case cases[] = {
      // A ring: brightest a tenth in from the outer radius, nothing at either radius.
      {kGlowAZero, 0, 9, 1},
      {kGlowAZero, 0, 9.5, static_cast<float>(std::sqrt(0.5))},
      {kGlowAZero, 0, 4.5, 0.5f},
      {kGlowAZero, 0, 10, -1},
      {kGlowAZero, 0, 0, -1},
      // A range volume: nothing at or inside the inner radius, brightest
      // just outside it.
      {kGlowAFlipped, 2, 2, -1},
      {kGlowAFlipped, 2, 1, -1},
      {kGlowAFlipped, 2, 2.0001, 0.9999875f},
      {kGlowAFlipped, 2, 6, 0.5f},
      {kGlowAFlipped, 2, 10, -1},
  };
  for (const Case& c : cases) {
    volume_.flags = kGlowRGB | c.flags;
    volume_.radius[1] = static_cast<float>(c.inner);
    EXPECT_NEAR(AtDistance(c.distance), c.intensity, 1e-6) << c.flags << " at " << c.distance;
  }
}

TEST_F(LightVolumeTest, RangeExponentShapesTheFactor) {
  volume_.radius[0] = 10;
  volume_.radius[1] = 0;
  volume_.falloffA = 2;
  // t = 0.5 at distance 5: t^2, or 1 - (1 - t)^2.
  volume_.flags = kGlowRGB | kGlowAFlipped | kGlowAAbove1;
  EXPECT_FLOAT_EQ(AtDistance(5), 0.25f);
  volume_.flags = kGlowRGB | kGlowAFlipped | kGlowAInverted;
  EXPECT_FLOAT_EQ(AtDistance(5), 0.75f);
}

}  // namespace
