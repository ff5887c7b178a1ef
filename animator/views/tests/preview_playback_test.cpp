// Preview pacing on the tick clock and the part of a sound a preview movie
// carries.
#include "animator/views/preview_playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PreviewPlaybackTest, RealTimePacingStepsByTheTicksAFrameTook) {
  struct Case {
    std::uint32_t elapsed;
    double fps;
    bool realTime, rigidBody;
    std::int32_t frames;
    std::uint32_t wait;
  } cases[] = {
      {5, 30, true, false, 3, 0},    // period 2: floor(2.5 + 0.5)
      {2, 30, true, false, 1, 0},    // exactly one period
      {1, 30, true, false, 1, 1},    // quicker: wait out the period
      {0, 24, true, false, 1, 2},    // period 2.5, truncated wait
      {9, 24, true, false, 4, 0},    // floor(3.6 + 0.5)
      {5, 30, true, true, 1, 0},     // a rigid-body run never skips
      {5, 30, false, false, 1, 0},   // without real time one frame
      {5, 0, true, false, 1, 0},     // no rate: one frame, no division
      {5, -3, true, false, 1, 0},
      {0, 1e-9, true, false, 1, UINT32_MAX},  // a period beyond every tick count
  };
  for (const Case& c : cases) {
    const PreviewPace pace = PreviewPace_After(c.elapsed, c.fps, c.realTime, c.rigidBody);
    EXPECT_EQ(pace.frames, c.frames) << c.elapsed << " ticks at " << c.fps;
    EXPECT_EQ(pace.waitTicks, c.wait) << c.elapsed << " ticks at " << c.fps;
  }
}

TEST(PreviewPlaybackTest, ASoundGivesTheSamplesThatOverlapThePreview) {
  // A 4 s sound of 400 samples; the preview runs from 2 s to 6 s.
  struct Case {
    double start;
    bool carried;
    std::int64_t first, end;
    double movieTime;
  } cases[] = {
      {0, true, 200, 400, 0},    // starts before: from the preview's first time
      {3, true, 0, 300, 1},      // starts inside, ends after: cut at the last time
      {2.5, true, 0, 350, 0.5},
      {2, true, 0, 400, 0},      // exactly inside
      {6, false, 0, 0, 0},       // starts at the last time: nothing left
      {6.5, false, 0, 0, 0},     // after the preview
      {-3, false, 0, 0, 0},      // ended before it
  };
  for (const Case& c : cases) {
    PreviewSoundPart part;
    const bool carried = PreviewSound_Part(c.start, 4, 400, 2, 6, &part);
    EXPECT_EQ(carried, c.carried) << c.start;
    if (!carried) continue;
    EXPECT_EQ(part.firstSample, c.first) << c.start;
    EXPECT_EQ(part.endSample, c.end) << c.start;
    EXPECT_DOUBLE_EQ(part.movieTime, c.movieTime) << c.start;
  }
  PreviewSoundPart part;
  EXPECT_FALSE(PreviewSound_Part(3, 0, 400, 2, 6, &part)) << "a sound of no length inside the preview";
  EXPECT_FALSE(PreviewSound_Part(3, 2, 0, 2, 6, &part)) << "a sound of no samples";
}

TEST(PreviewPlaybackTest, ADamagedSoundGivesNothingOrAPartInsideItsSamples) {
  // Values a damaged sound file or element may give; the preview runs from
  // 2 s to 6 s.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  struct Case {
    double start, duration;
    std::int64_t samples;
  } cases[] = {
      {nan, 4, 400}, {inf, 4, 400}, {-inf, 4, 400}, {3, nan, 400}, {3, inf, 400},
      {0, inf, 400}, {-inf, inf, 400}, {3, 4, -5}, {0, 4, huge}, {3, 1e-300, huge},
  };
  for (const Case& c : cases) {
    PreviewSoundPart part;
    if (!PreviewSound_Part(c.start, c.duration, c.samples, 2, 6, &part)) continue;
    EXPECT_TRUE(std::isfinite(part.movieTime) && part.movieTime >= 0 && part.movieTime <= 4)
        << c.start << " " << c.duration << " " << c.samples << ": movie time " << part.movieTime;
    EXPECT_TRUE(part.firstSample >= 0 && part.firstSample < part.endSample && part.endSample <= c.samples)
        << c.start << " " << c.duration << " " << c.samples << ": " << part.firstSample << "-" << part.endSample;
  }
}

}  // namespace
