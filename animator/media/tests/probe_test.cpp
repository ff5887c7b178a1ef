/*
 * Checks how directions map to pixels of mirror-ball, angular and latitude-longitude images, and
 * how whole images are remapped between those forms, cube faces and domes. The coordinate and
 * rotation tests compare single directions with values worked out by hand. The conversion tests
 * build small images in memory, mostly of one colour, so that the expected pixel does not depend
 * on where sampling lands. Conversions take ownership of a feedback object that writes into a log
 * kept by the test, which is read after the object is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_probe.h"
#include "framework/draw/image_buffer.h"

namespace {

using namespace VideoImage;

// Counts the calls it gets and its deletions.
struct FeedbackLog {
  // Kept apart from the feedback object, because the counts are read after a conversion has
  // destroyed that object.
  std::int32_t deleted = 0, starts = 0, progress = 0;
  std::int32_t phases = 0, rows = 0, lastPhase = 0;
};

class CountingFeedback : public Vid_Remapper::Feedback {
 public:
  // Holds a reference, so the log must outlive the feedback; the tests declare the log before the
  // call that takes the object.
  explicit CountingFeedback(FeedbackLog& log) : log_(log) {}
  ~CountingFeedback() override { ++log_.deleted; }
  void Start(std::int32_t phases, std::int32_t rows) override {
    ++log_.starts;
    log_.phases = phases, log_.rows = rows;
  }
  // Phases count from zero, so after six phases lastPhase is 5.
  void Progress(std::int32_t phase, std::int32_t) override {
    ++log_.progress;
    log_.lastPhase = phase;
  }

 private:
  FeedbackLog& log_;
};

std::unique_ptr<ImageBuffer> Uniform(int w, int h, std::uint32_t pixel) {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, w, h), 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->Row32(y)[x] = pixel;
  return image;
}

TEST(ProbeCoords, DirectionsMapInsideTheImage) {
  std::int32_t u = -1, v = -1;
  // Straight into an angular probe, away from a mirror ball, and below the
  // horizon of a latitude-longitude map: no pixel.
  EXPECT_FALSE(Vid_AngularMapCoords(0, 0, 1, 64, 64, u, v));
  EXPECT_FALSE(Vid_MirrorBallCoords(0, 0, -1, 64, 64, u, v));
  // The horizon itself, y = 0, does have a pixel, as checked further down; -0.001 is already below
  // it.
  for (float y : {-0.001f, -1.0f}) EXPECT_FALSE(Vid_LatLongCoords(0.5f, y, 0.5f, 64, 32, u, v));
  // NaN compares false with everything, so a plain range test could let it through to the
  // conversion to an integer.
  EXPECT_FALSE(Vid_MirrorBallCoords(NAN, 0, 0, 64, 64, u, v));

  ASSERT_TRUE(Vid_MirrorBallCoords(0, 0, 1, 64, 64, u, v));
  EXPECT_EQ(u, 32);
  EXPECT_EQ(v, 32);
  // At the rim both mappings reach the edge of the image and stay on it.
  const float z = -0.99999f, x = std::sqrt(1.0f - z * z);
  // x is chosen so that (x, 0, z) has length 1. In an image of 64 by 48 the last column is 63 and
  // the last row 47.
  ASSERT_TRUE(Vid_MirrorBallCoords(x, 0, z, 64, 48, u, v));
  EXPECT_EQ(u, 63);
  ASSERT_TRUE(Vid_MirrorBallCoords(0, x, z, 64, 48, u, v));
  EXPECT_EQ(v, 47);
  ASSERT_TRUE(Vid_AngularMapCoords(x, 0, z, 64, 48, u, v));
  EXPECT_EQ(u, 63);
  ASSERT_TRUE(Vid_AngularMapCoords(-x, 0, z, 64, 48, u, v));
  EXPECT_EQ(u, 0);
  ASSERT_TRUE(Vid_AngularMapCoords(0, x, z, 64, 48, u, v));
  EXPECT_EQ(v, 47);

  // Azimuths left of the seam wrap around instead of reading before the row.
  ASSERT_TRUE(Vid_LatLongCoords(-0.5f, 0.5f, -0.707f, 100, 50, u, v));
  // Column 85 is -15 plus the width of 100.
  EXPECT_EQ(u, 85);
  ASSERT_TRUE(Vid_LatLongCoords(0.5f, 0.0f, 0.0f, 100, 50, u, v));
  EXPECT_EQ(u, 50);
  EXPECT_EQ(v, 25);  // the horizon lands on the middle row
  ASSERT_TRUE(Vid_LatLongCoords(0.0f, 1.0f, 0.0f, 100, 50, u, v));
  // Straight up, x and z are both zero and there is no azimuth; the expected answer is pixel (0,
  // 0). The slightest tilt, as in the next case, gives the last row instead.
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(Vid_LatLongCoords(1e-6f, 1.0f, 0.0f, 100, 50, u, v));
  EXPECT_EQ(v, 49);  // next to the pole: the last row, not past it
}

TEST(ProbeCoords, Rotations) {
  struct Case {
    bool aboutZ;
    float in[3], a, b, out[3];
  };
  // Each case turns by one angle and leaves the other at 0, which shows the axes one at a time.
  // Vid_RotateXY takes its angles about x and then y, Vid_RotateXZ about z and then x, all in
  // degrees.
  const Case cases[] = {
      {false, {0, -1, 0}, -90, 0, {0, 0, -1}},
      {false, {0, 0, 1}, 0, 90, {1, 0, 0}},
      {true, {0, 1, 0}, 90, 0, {1, 0, 0}},
      {true, {0, 1, 0}, 0, 90, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    // The rotations change their arguments in place, so they work on copies of the input.
    float x = c.in[0], y = c.in[1], z = c.in[2];
    if (c.aboutZ) {
      Vid_RotateXZ(x, y, z, c.a, c.b);
    } else {
      Vid_RotateXY(x, y, z, c.a, c.b);
    }
    EXPECT_NEAR(x, c.out[0], 1e-6f);
    EXPECT_NEAR(y, c.out[1], 1e-6f);
    EXPECT_NEAR(z, c.out[2], 1e-6f);
  }
}

TEST(ProbeConversions, LatLongMapsHaveTheirSizeAndTheProbesColours) {
  auto probe = Uniform(32, 32, 0x00336699u);
  for (std::int32_t samples : {0, 1}) {
    SCOPED_TRACE(samples);
    FeedbackLog log;
    std::unique_ptr<ImageBuffer> map = Vid_ProbeToLatLong(*probe, probe->GetRect(), 100, samples, false,
                                                          std::make_unique<CountingFeedback>(log));
    ASSERT_NE(map, nullptr);
    // The width is pi times the height, cut to a whole number: 100 gives 314.
    EXPECT_EQ(map->GetRect(), FWRect(0, 0, 314, 100));
    EXPECT_EQ(map->Row32(50)[100], 0xFF336699u);  // alpha 255
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(log.rows, 100);
    EXPECT_EQ(log.progress, 100);
  }
}

TEST(ProbeConversions, CubeFacesOfAnAngularProbeHaveNoPixelStraightAhead) {
  auto probe = Uniform(16, 16, 0x00FFFFFFu);
  FeedbackLog log;
  std::unique_ptr<Vid_CubeFaces> faces =
      Vid_ProbeToCubeFaces(*probe, probe->GetRect(), 8, true, std::make_unique<CountingFeedback>(log));
  ASSERT_NE(faces, nullptr);
  // With eight pixels a side, index 4 lies exactly on the axis of the face. A direction without a
  // pixel gives opaque black, not a transparent one.
  EXPECT_EQ(faces->face3->Row32(4)[4], 0xFF000000u);  // the direction (0, 0, 1)
  EXPECT_EQ(faces->face2->Row32(4)[4], 0xFF000000u);  // (0, 0, -1) has none either
  // The corner of the same face looks well off the axis, so it finds the probe's white.
  EXPECT_EQ(faces->face3->Row32(0)[0], 0xFFFFFFFFu);
  for (const auto* face : {&faces->face0, &faces->face1, &faces->face4, &faces->face5}) {
    ASSERT_NE(*face, nullptr);
    EXPECT_EQ((*face)->GetRect(), FWRect(0, 0, 8, 8));
    EXPECT_EQ((*face)->Row32(4)[4], 0xFFFFFFFFu);
  }
  EXPECT_EQ(log.deleted, 1);
  EXPECT_EQ(log.phases, 6);
  // One call for each row of each face, 48 in all.
  EXPECT_EQ(log.progress, 6 * 8);
  EXPECT_EQ(log.lastPhase, 5);
}

TEST(ProbeConversions, DomesAreDiscsAndFlipReadsUpsideDown) {
  // Each probe pixel holds its row number.
  auto probe = Uniform(32, 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) probe->Row32(y)[x] = std::uint32_t(y);
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip);
    FeedbackLog log;
    // A direction at right angles to the centre of a mirror ball lies at sin 45 degrees, 0.707 of
    // the radius. From the middle row 16 that is 16 + 16 * 0.707 = 27.3, hence row 27 below.
    std::unique_ptr<ImageBuffer> dome = Vid_ProbeToDome(*probe, probe->GetRect(), FWRect(0, 0, 64, 64), false, flip,
                                                        std::make_unique<CountingFeedback>(log));
    // The corners lie about 45 pixels from the centre, outside the disc's radius of 32, and stay 0
    // with alpha included.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) EXPECT_EQ(dome->Row32(y)[x], 0u);
    // The centre looks up, (0, 1, 0): mirror-ball row 27, or 32 - 27 flipped.
    EXPECT_EQ(dome->Row32(32)[32], 0xFF000000u | (flip ? 5u : 27u));
    EXPECT_EQ(log.deleted, 1);
  }
  auto latLong = Uniform(62, 20, 0x00123456u);
  FeedbackLog log;
  std::unique_ptr<ImageBuffer> dome =
      Vid_LatLongToDome(*latLong, latLong->GetRect(), FWRect(0, 0, 33, 33), std::make_unique<CountingFeedback>(log));
  EXPECT_EQ(dome->Row32(0)[0], 0u);
  EXPECT_EQ(dome->Row32(16)[16], 0xFF123456u);
  EXPECT_EQ(log.deleted, 1);
}

TEST(ProbeConversions, SizesOutsideTheLimitsAreRefused) {
  auto probe = Uniform(4, 4, 0);
  FeedbackLog log;
  EXPECT_THROW(Vid_ProbeToLatLong(*probe, probe->GetRect(), 20000, 0, false, std::make_unique<CountingFeedback>(log)),
               Vid_ParsingX);
  // The empty rectangle here is the source area, whereas the dome case below has a target without
  // width.
  EXPECT_THROW(Vid_ProbeToCubeFaces(*probe, FWRect(), 8, false, std::make_unique<CountingFeedback>(log)),
               Vid_ParsingX);
  EXPECT_THROW(Vid_ProbeToDome(*probe, probe->GetRect(), FWRect(0, 0, 0, 5), false, false, nullptr), Vid_ParsingX);
  // Sizes no rectangle holds are refused before one is made of them.
  EXPECT_THROW(Vid_ProbeToLatLong(*probe, probe->GetRect(), 1000000000, 0, false, nullptr), Vid_ParsingX);
  // These two calls pass no feedback, so they add nothing to the log.
  EXPECT_THROW(Vid_ProbeToCubeFaces(*probe, probe->GetRect(), 65537, false, nullptr), Vid_ParsingX);
  // Two of the refused calls were given a feedback object. Both objects are destroyed although the
  // calls throw, and Start is not reached.
  EXPECT_EQ(log.deleted, 2);
  EXPECT_EQ(log.starts, 0);
}

TEST(ProbeConversions, MaskingClearsAlphaOutsideTheEllipse) {
  auto image = Uniform(8, 4, 0xFF445566u);
  Vid_MaskOutsideEllipse(*image, image->GetRect());
  // Only alpha is cleared; the colour stays. With centre (4, 2) and half axes 4 and 2, pixel (0,
  // 0) gives 1 + 1 = 2, which is above 1 and so outside.
  EXPECT_EQ(image->Row32(0)[0], 0x00445566u);
  EXPECT_EQ(image->Row32(0)[7], 0x00445566u);
  EXPECT_EQ(image->Row32(2)[4], 0xFF445566u);
  // Pixel (0, 2) gives exactly 1, and the edge counts as inside.
  EXPECT_EQ(image->Row32(2)[0], 0xFF445566u);  // on the ellipse
}

}  // namespace
