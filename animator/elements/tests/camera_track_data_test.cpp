// A camera's track data: pixel aspect presets, the solve's bounds and
// samples, taking a new sequence, growing and cutting points, samples out
// of range, smoothing, extrapolation and the point-track file import.
#include "animator/elements/records/camera_track_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/media/vid_write_png.h"
#include "base/files/fs_locator.h"
#include "framework/draw/image_buffer.h"

namespace {

namespace fs = std::filesystem;

// Sample i lies at (x + i, y), so Point(3) runs through x 10, 11 and 12 with y at 20. The
// differing x values let a test tell which sample it got back.
TrackPoint Point(std::int32_t n, float x = 10, float y = 20) {
  TrackPoint p(FWStr<255>("p"), n, 100, 100);
  for (std::int32_t i = 0; i < n; ++i) p.SetSample(i, TrackSample{x + float(i), y, 0, 1});
  return p;
}

TEST(CameraTrackData, PixelAspectPresetsAndTheSolveBounds) {
  TrackData data;
  struct Case {
    float aspect;
    std::int32_t preset;
  } cases[] = {{1.0f, 1}, {0.9f, 2}, {1.0660001f, 3}, {1.07f, 0}, {1.456f, 7}, {2.0f, 0}};
  for (const Case& c : cases) {
    data.SetPixelAspect(c.aspect);
    EXPECT_EQ(data.PixelAspectPreset(), c.preset) << c.aspect;
  }
  data.SetPixelAspectPreset(5);
  EXPECT_FLOAT_EQ(data.PixelAspect(), 1.212f);
  data.SetPixelAspectPreset(8);
  EXPECT_FLOAT_EQ(data.PixelAspect(), 1.212f) << "not a preset: unchanged";

  data.bounds = FWRect(0, 0, 720, 576);
  // The solve works in square pixels, so heights are divided by the aspect: 576 / 1.066 is about
  // 540.3, kept as 540, and a y of 106.6 becomes 100. Widths and x stay as they are, so sample 1
  // keeps x = 10 + 1.
  data.SetPixelAspect(1.066f);
  EXPECT_EQ(data.SolveBounds(), FWRect(0, 0, 720, 540));
  data.trackPoints.push_back(Point(2, 10, 106.6f));
  const TrackSample s = data.SolveSample(0, 1);
  EXPECT_FLOAT_EQ(s.x, 11);
  EXPECT_NEAR(s.y, 100, 1e-4);
  // The stored bounds and samples were never rescaled, so an aspect of 1 brings back the full 576
  // and the y of 106.6.
  data.SetPixelAspect(1.0f);
  EXPECT_EQ(data.SolveBounds(), FWRect(0, 0, 720, 576));
  EXPECT_FLOAT_EQ(data.SolveSample(0, 1).y, 106.6f);
}

// Without a reset the first frame is held to the last image and the range is cut to what remains:
// 80 with 50 of 100 frames leaves 20, and 120 becomes 99 with a range of 1. A reset takes the
// whole footage from frame 0.
TEST(CameraTrackData, ANewSequenceKeepsTheRangeWithinItsFrames) {
  struct Case {
    std::int32_t first, range, frames;
    bool reset;
    std::int32_t wantFirst, wantRange;
  } cases[] = {
      {80, 50, 100, false, 80, 20},
      {120, 50, 100, false, 99, 1},
      {10, 20, 100, false, 10, 20},
      {80, 50, 100, true, 0, 100},
  };
  for (const Case& c : cases) {
    TrackData data;
    data.firstFrame = c.first;
    data.rangeCount = c.range;
    data.trackPoints.push_back(Point(3));
    data.TakeImages(VideoImage::Vid_FileLocator(), FWRect(0, 0, 64, 48), c.frames, c.reset);
    EXPECT_EQ(data.firstFrame, c.wantFirst) << c.first << " " << c.range;
    EXPECT_EQ(data.rangeCount, c.wantRange) << c.first << " " << c.range;
    EXPECT_EQ(data.frameCount, c.frames);
    EXPECT_EQ(data.trackPoints[0].SampleCount(), c.frames) << "every point holds a sample per image";
  }
  TrackData data;
  data.trackPoints.push_back(Point(3));
  data.SetImages(VideoImage::Vid_FileLocator(Atlas::FS_Locator("/nonexistent/shot0001.png"), true), true);
  EXPECT_EQ(data.frameCount, 1) << "a source nothing reads changes nothing";
  EXPECT_EQ(data.trackPoints[0].SampleCount(), 3);
  // Clearing does alter the points, unlike the failed load above: each is cut to a single sample.
  data.ClearImages();
  EXPECT_EQ(data.trackPoints[0].SampleCount(), 1);
}

// Growing copies the last sample's values but not its flags, so a key at the end is not multiplied
// into keys nobody set. Here sample 4 equals sample 2, yet its flags are 0 while sample 2 stays a
// key.
TEST(CameraTrackData, ResizeRepeatsTheLastSampleAndSamplesOutsideAreRefused) {
  TrackPoint p = Point(3);
  p.SetFlags(2, kTrackSampleKey);
  p.Resize(5);
  ASSERT_EQ(p.SampleCount(), 5);
  EXPECT_EQ(p.GetSample(4), p.GetSample(2));
  EXPECT_EQ(p.Flags(4), 0u);
  EXPECT_EQ(p.Flags(2), kTrackSampleKey);
  p.Resize(2);
  EXPECT_EQ(p.SampleCount(), 2);

  TrackPoint empty(FWStr<255>("e"), 0, 40, 30);
  // With no last sample to repeat, the point falls back on the centre of the size it was made
  // with: 40 by 30 gives (20, 15).
  empty.Resize(2);
  EXPECT_EQ(empty.GetSample(1), (TrackSample{20, 15, 0, 1})) << "grown from none: the made sample";

  // Writes outside the samples change nothing (the sanitizer sees any
  // stray write); reads give the default sample.
  const TrackSample before0 = p.GetSample(0), before1 = p.GetSample(1);
  EXPECT_FALSE(p.SetSample(2, TrackSample{1, 2, 3, 4}));
  EXPECT_FALSE(p.SetSample(-1, TrackSample{1, 2, 3, 4}));
  EXPECT_FALSE(p.SetFlags(2, 3));
  EXPECT_EQ(p.SampleCount(), 2);
  EXPECT_EQ(p.GetSample(0), before0);
  EXPECT_EQ(p.GetSample(1), before1);
  EXPECT_EQ(p.GetSample(7), TrackSample{});
  EXPECT_EQ(p.GetSample(-1), TrackSample{});
}

// Positions are continuous, not pixel indices, so x = 64 in an image 64 wide still counts, while
// 64.5 and -0.5 do not.
TEST(CameraTrackData, UsableSamplesLieOnTheImageEdgesInclusive) {
  TrackPoint p(FWStr<255>("u"), 5, 0, 0);
  const FWRect bounds(0, 0, 64, 48);
  p.SetSample(0, {64, 10, 0, 1});
  p.SetSample(1, {10, 48, 0, 1});
  p.SetSample(2, {-0.5f, 10, 0, 1});
  p.SetSample(3, {10, 10, 0, 1});
  // The position is well inside the image, so only the flag can make this sample unusable.
  p.SetFlags(3, kTrackSampleOff);
  p.SetSample(4, {64.5f, 10, 0, 1});
  EXPECT_TRUE(p.IsUsableAt(0, bounds)) << "right edge";
  EXPECT_TRUE(p.IsUsableAt(1, bounds)) << "bottom edge";
  EXPECT_FALSE(p.IsUsableAt(2, bounds)) << "negative";
  EXPECT_FALSE(p.IsUsableAt(3, bounds)) << "off";
  EXPECT_FALSE(p.IsUsableAt(4, bounds)) << "past the right edge";
  EXPECT_FALSE(p.IsUsableAt(5, bounds)) << "no such sample";
}

// Each call rewrites one sample from those on one side of it: the earlier ones going forward, the
// later ones going backward. A single neighbour gives no direction, so its value is copied and the
// result is 0. With no neighbour on that side, or an index past the end, the result is 0 as well.
TEST(CameraTrackData, ExtrapolationContinuesTheLineBothWays) {
  TrackPoint p = Point(5, 10, 20);  // x 10, 11, 12, 13, 14
  // Wiping the sample first proves that the 13 is worked out from 10, 11 and 12 and not simply
  // left there.
  p.SetSample(3, {0, 0, 0, 0});
  EXPECT_NEAR(p.ExtrapolateForward(3), 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(p.GetSample(3).x, 13);
  EXPECT_EQ(p.ExtrapolateForward(1), 0);
  EXPECT_EQ(p.GetSample(1), p.GetSample(0));
  EXPECT_EQ(p.ExtrapolateForward(0), 0);
  EXPECT_EQ(p.ExtrapolateForward(5), 0);
  // A fresh point is needed, because the forward calls have overwritten samples of the first one.
  TrackPoint q = Point(5, 10, 20);
  q.SetSample(1, {0, 0, 0, 0});
  EXPECT_NEAR(q.ExtrapolateBackward(1), 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(q.GetSample(1).x, 11);
  EXPECT_EQ(q.ExtrapolateBackward(3), 0);
  EXPECT_EQ(q.GetSample(3), q.GetSample(4));
  EXPECT_EQ(q.ExtrapolateBackward(4), 0);
}

TEST(CameraTrackData, SmoothingReadsTheUnsmoothedSamples) {
  // Too short for the filter: unchanged.
  TrackPoint four = Point(4);
  // Kind 0 needs five samples. With four the call returns false and must leave the values alone.
  const TrackSample third = four.GetSample(2);
  EXPECT_FALSE(four.Smooth(0, true, true));
  EXPECT_EQ(four.GetSample(2), third);

  // Five samples: the middle one takes the interior weights.
  TrackPoint five(FWStr<255>("f"), 5, 0, 0);
  // A lone spike shows the filter's weights directly. They agree with a quadratic least-squares
  // fit over five samples: 210 * 17 / 35 = 102 in the middle and 210 * -3 / 35 = -18 at both ends.
  const float ys[] = {0, 0, 210, 0, 0};
  for (int i = 0; i < 5; ++i) five.SetSample(i, {0, ys[i], 0, 1});
  EXPECT_TRUE(five.Smooth(0, false, true));
  EXPECT_NEAR(five.GetSample(2).y, 102, 1e-4);
  EXPECT_NEAR(five.GetSample(0).y, -18, 1e-4);
  EXPECT_NEAR(five.GetSample(4).y, -18, 1e-4);

  // A symmetric step edge comes out antisymmetric about the edge, with
  // either filter: each value from the unsmoothed ones.
  for (std::int32_t kind : {0, 1}) {
    TrackPoint step(FWStr<255>("s"), 12, 0, 0);
    // The edge lies between samples 5 and 6, so sample i mirrors sample 11 - i. A filter that read
    // values it had already smoothed would carry one side into the other and break the mirror.
    for (int i = 0; i < 12; ++i) step.SetSample(i, {i < 6 ? -1.0f : 1.0f, 7, 0, 1});
    EXPECT_TRUE(step.Smooth(kind, true, false));
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(step.GetSample(i).x, -step.GetSample(11 - i).x, 1e-5) << "kind " << kind << " at " << i;
    EXPECT_FLOAT_EQ(step.GetSample(3).y, 7) << "y left alone";
  }
  TrackPoint other = Point(8);
  // Kind 2 exists for the solved tables but not for points. The second call has a valid kind and
  // enough samples, and is refused because neither x nor y is asked for.
  EXPECT_FALSE(other.Smooth(2, true, true));
  EXPECT_FALSE(other.Smooth(0, false, false));
}

// A sample the tracker lost (NaN) stays lost, and its neighbours are
// smoothed from the samples there: a straight path stays straight around
// gaps of one and two samples and at both ends.
TEST(CameraTrackData, SmoothingKeepsAMissingSampleMissingAndOffItsNeighbours) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A straight line is the telling input: smoothing has to give it back unchanged, so any value
  // off 3i + 1 means that a missing neighbour was counted as a number or that the weights were not
  // adjusted for the gap.
  const auto line = [](std::size_t i) { return 3.0f * float(i) + 1.0f; };
  const auto missing = [](std::size_t i) { return i == 0 || i == 5 || i == 6 || i == 13; };
  for (std::int32_t kind : {0, 1}) {
    TrackPoint p(FWStr<255>("gap"), 14, 0, 0);
    for (std::size_t i = 0; i < 14; ++i) p.SetSample(std::int32_t(i), {missing(i) ? nan : line(i), 7, 0, 1});
    ASSERT_TRUE(p.Smooth(kind, true, false));
    for (std::size_t i = 0; i < 14; ++i) {
      const float x = p.GetSample(std::int32_t(i)).x;
      if (missing(i))
        EXPECT_TRUE(std::isnan(x)) << "kind " << kind << " at " << i;
      else
        EXPECT_NEAR(x, line(i), 1e-4) << "kind " << kind << " at " << i;
    }
  }
  // The solved tables' filters, each column on its own.
  for (std::int32_t kind : {0, 1, 2, 3}) {
    // Ten rows are enough for every kind, including kind 3 with its minimum of eight.
    std::vector<std::array<float, 10>> rows(10);
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r].fill(line(r));
    // Only one cell is missing. Column 3 of the same row must still be smoothed, which shows that
    // a gap does not spoil the whole row.
    rows[4][2] = nan;
    ASSERT_TRUE(SolvedTable_Smooth(rows, kind));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r == 4) EXPECT_TRUE(std::isnan(rows[r][2])) << "kind " << kind;
      for (std::size_t c : {std::size_t(2), std::size_t(3)})
        if (r != 4 || c != 2) EXPECT_NEAR(rows[r][c], line(r), 1e-4) << "kind " << kind << " row " << r << " column " << c;
    }
  }
  // Nothing there: nothing to smooth from.
  TrackPoint lost(FWStr<255>("lost"), 6, 0, 0);
  for (std::int32_t i = 0; i < 6; ++i) lost.SetSample(i, {nan, 7, 0, 1});
  // The result is not checked; what matters is that no number is invented where every sample is
  // missing.
  lost.Smooth(0, true, false);
  for (std::int32_t i = 0; i < 6; ++i) EXPECT_TRUE(std::isnan(lost.GetSample(i).x)) << i;
}

class PointTrackImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs that happen side by side out of each other's
    // files.
    folder = fs::temp_directory_path() / ("point-tracks-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override {
    // With an error code the removal reports failure instead of throwing out of the teardown.
    std::error_code e;
    fs::remove_all(folder, e);
  }
  Atlas::FS_Locator Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the importer opens the file. Writing the same name again replaces the old text.
    std::ofstream(folder / name) << text;
    return Atlas::FS_Locator((folder / name).c_str());
  }
  fs::path folder;
};

// The end frame is not included: 10 to 20 in steps of 1 gives ten samples, for frames 10 to 19.
// The image size sets the made sample at its centre, (360, 288).
constexpr const char* kSequence = "imageSequence \"shot\" {\n  720 576 ( rgb ) frames 10 20 1\n}\n";

// A line for frame n fills sample n - 10, with 1 as the third value and a weight of 1 unless one
// stands in parentheses.
TEST_F(PointTrackImport, AWellFormedFileGivesItsSamplesKeysAndWeights) {
  const std::string text = std::string(kSequence) +
                           "pointTrack \"Corner A\" rgb {\n"
                           "  10 100.5 200.25 kb\n"
                           "  11 101 201 ke\n"
                           "  12 102 202 p ( 0.75 )\n"
                           "  13 103 203 ki\n"
                           "  14 104 204 ka\n"
                           "  15 105 205 ks\n"
                           "  16 106 206 x\n"
                           "}\n"
                           "pointTrack plain rgb { 19 5 6 kb }\n";
  TrackData data;
  ASSERT_TRUE(TrackData_ImportPointTracks(data, Write("good.txt", text)));
  ASSERT_EQ(data.trackPoints.size(), 2u);
  const TrackPoint& a = data.trackPoints[0];
  EXPECT_STREQ(a.name.CString(), "Corner A");
  ASSERT_EQ(a.SampleCount(), 10);
  EXPECT_EQ(a.GetSample(0), (TrackSample{100.5f, 200.25f, 1, 1}));
  EXPECT_EQ(a.GetSample(2), (TrackSample{102, 202, 1, 0.75f}));
  // The five k codes set the key flag, 2. The p and x lines count as present but unkeyed, 0.
  // Frames 17 to 19 have no line and stay off, 1.
  const std::uint32_t flags[] = {2, 2, 0, 2, 2, 2, 0, 1, 1, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Flags(i), flags[i]) << i;
  EXPECT_EQ(a.GetSample(8), (TrackSample{360, 288, 0, 1})) << "no line: the made sample, off";
  EXPECT_STREQ(data.trackPoints[1].name.CString(), "plain");
  EXPECT_EQ(data.trackPoints[1].GetSample(9), (TrackSample{5, 6, 1, 1}));
}

TEST_F(PointTrackImport, StepTwoPlacesEachFrameAtItsOwnSample) {
  std::string text = "imageSequence s { 64 48 ( a ) frames 0 100 2 }\npointTrack t a {\n";
  // Each x is its frame number plus a half, so the value itself shows which frame landed. The
  // index is the distance from the first frame divided by the step: frame 50 goes to sample 25,
  // and the 100 frames need only 50 samples.
  for (int f = 0; f < 100; f += 2) text += "  " + std::to_string(f) + " " + std::to_string(f) + ".5 3 kb\n";
  text += "}\n";
  TrackData data;
  ASSERT_TRUE(TrackData_ImportPointTracks(data, Write("step2.txt", text)));
  ASSERT_EQ(data.trackPoints.size(), 1u);
  const TrackPoint& p = data.trackPoints[0];
  ASSERT_EQ(p.SampleCount(), 50);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(p.Flags(i), kTrackSampleKey) << "sample " << i << " landed";
  EXPECT_FLOAT_EQ(p.GetSample(25).x, 50.5f) << "index 25 is frame 50";
  EXPECT_FLOAT_EQ(p.GetSample(49).x, 98.5f);
}

// The sample count comes from the sequence read before the point. Without one the point is still
// added, only empty, and the import succeeds.
TEST_F(PointTrackImport, APointBeforeAnySequenceHasNoSamples) {
  TrackData data;
  ASSERT_TRUE(TrackData_ImportPointTracks(data, Write("early.txt", "pointTrack early a {\n}\n")));
  ASSERT_EQ(data.trackPoints.size(), 1u);
  EXPECT_EQ(data.trackPoints[0].SampleCount(), 0);
}

TEST_F(PointTrackImport, EachBadFileEndsWithFalseKeepingThePointsBeforeIt) {
  // A tag's line is skipped to its end, so the closing brace stands alone.
  const std::string good = std::string(kSequence) + "pointTrack kept a {\n  10 1 2 kb\n}\n";
  struct Case {
    const char* name;
    std::string tail;
    std::size_t kept;
  } cases[] = {
      {"step 0", "imageSequence s { 64 48 ( a ) frames 0 10 0 }\npointTrack t a { 0 1 1 kb }\n", 1},
      {"open quote", "pointTrack \"never closed a { 10 1 2 kb }\n", 1},
      {"not a frame", "pointTrack bad a { ten 1 2 kb }\n", 1},
      {"end inside a number", "pointTrack cut a { 10 1", 1},
      // Each point would get two thousand million samples.
      {"a span no footage has", "imageSequence s { 64 48 ( a ) frames 0 2000000000 1 }\npointTrack t a { 0 1 1 kb }\n", 1},
      {"a span past the integers", "imageSequence s { 64 48 ( a ) frames -2147483647 2147483647 1 }\npointTrack t a { }\n", 1},
  };
  // The faulty point itself is never added, so the one from the good text remains alone. Callers
  // therefore can't take a false result to mean that the data is untouched.
  for (const Case& c : cases) {
    TrackData data;
    EXPECT_FALSE(TrackData_ImportPointTracks(data, Write("bad.txt", good + c.tail))) << c.name;
    EXPECT_EQ(data.trackPoints.size(), c.kept) << c.name;
    if (!data.trackPoints.empty()) {
      EXPECT_STREQ(data.trackPoints[0].name.CString(), "kept") << c.name;
    }
  }
  // Short blocks over a long sequence: each point would hold 900000 samples.
  std::string many = "imageSequence s { 64 48 ( a ) frames 0 900000 1 }\n";
  // The limit applies to the points together, not to each alone: eight points make 7200000 samples
  // and are kept, and the ninth, which would bring 8100000, ends the import.
  for (int i = 0; i < 1000; ++i) many += "pointTrack p a { }\n";
  TrackData crowded;
  EXPECT_FALSE(TrackData_ImportPointTracks(crowded, Write("many.txt", many)));
  EXPECT_EQ(crowded.trackPoints.size(), 8u) << "the points within the bound kept";

  TrackData none;
  EXPECT_FALSE(TrackData_ImportPointTracks(none, Atlas::FS_Locator((folder / "missing.txt").c_str())));
  EXPECT_FALSE(TrackData_ImportPointTracksFile(nullptr, Write("x.txt", good)));
}

TEST_F(PointTrackImport, AFrameBeyondTheFootageEndsTheBlock) {
  // Frame 25 lies past 10 + 10: the block ends there and the rest is read
  // at the top level, where the next block still comes in.
  const std::string text = std::string(kSequence) +
                           "pointTrack a a {\n  11 1 2 kb\n  25 3 4 kb\n  12 5 6 kb\n}\n"
                           "pointTrack b a { 9 7 8 kb }\n"
                           "pointTrack c a { 13 9 9 kb }\n";
  TrackData data;
  // Leaving the footage is not an error, so the import still returns true. Frame 12 would have
  // filled sample 2, but its line comes after the block has ended and is passed over.
  ASSERT_TRUE(TrackData_ImportPointTracks(data, Write("beyond.txt", text)));
  ASSERT_EQ(data.trackPoints.size(), 3u);
  EXPECT_EQ(data.trackPoints[0].Flags(1), kTrackSampleKey);
  EXPECT_EQ(data.trackPoints[0].Flags(2), kTrackSampleOff) << "after the block ended";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(data.trackPoints[1].Flags(i), kTrackSampleOff) << "frame 9 is before the first";
  EXPECT_EQ(data.trackPoints[2].GetSample(3), (TrackSample{9, 9, 1, 1}));
}

// Frame numbers at both ends of the 32-bit range: a frame's distance from
// the first is counted past the integers, so the last frame of all still
// ends a block that starts at the first of all.
TEST_F(PointTrackImport, FramesAtTheEndsOfTheIntegersLandOrEndTheBlock) {
  struct Case {
    const char* what;
    std::string text;
    std::int32_t samples;
    std::vector<std::int32_t> keys;  // the samples that landed
  } cases[] = {
      {"from the lowest frame",
       "imageSequence s { 64 48 ( a ) frames -2147483648 -2147483600 1 }\n"
       "pointTrack t a {\n  -2147483648 1 2 kb\n  2147483647 3 4 kb\n  -2147483647 5 6 kb\n}\n",
       48, {0}},
      {"up to the highest frame",
       "imageSequence s { 64 48 ( a ) frames 2147483600 2147483647 1 }\n"
       "pointTrack t a {\n  2147483646 1 2 kb\n  -2147483648 3 4 kb\n}\n",
       47, {46}},
      {"step 2 from the lowest",
       "imageSequence s { 64 48 ( a ) frames -2147483648 -2147483640 2 }\n"
       "pointTrack t a {\n  -2147483642 1 2 kb\n  2147483647 3 4 kb\n}\n",
       4, {3}},
  };
  // From the lowest frame to the highest is 4294967295, which would wrap to -1 in 32 bits. With
  // step 2 that -1 would divide to 0 and overwrite sample 0. In the first case the line after the
  // far frame would key sample 1, so the single key 0 shows that the block ended.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackData data;
    ASSERT_TRUE(TrackData_ImportPointTracks(data, Write("ends.txt", c.text)));
    ASSERT_EQ(data.trackPoints.size(), 1u);
    const TrackPoint& p = data.trackPoints[0];
    ASSERT_EQ(p.SampleCount(), c.samples);
    std::vector<std::int32_t> keys;
    for (std::int32_t i = 0; i < p.SampleCount(); ++i)
      if (p.Flags(i) == kTrackSampleKey) keys.push_back(i);
    EXPECT_EQ(keys, c.keys);
    // The landing lines all carry 1 and 2, the stray ones other values, so a stray frame written
    // over a good sample shows here.
    EXPECT_EQ(p.GetSample(c.keys[0]), (TrackSample{1, 2, 1, 1}));
  }
}

// A file cut at any byte reads what stands before the cut: every point but
// the last one read is the whole file's point, field for field.
TEST_F(PointTrackImport, AFileCutAtAnyByteKeepsThePointsBeforeTheCut) {
  // The second sequence has another size and only two samples per point, so the comparison also
  // covers a change of footage between points.
  const std::string text = std::string(kSequence) +
                           "pointTrack \"Corner A\" rgb {\n  10 100.5 200.25 kb\n  12 102 202 p ( 0.75 )\n"
                           "  13 103 203 ki\n}\n"
                           "pointTrack plain rgb { 19 5 6 kb\n}\n"
                           "imageSequence \"two\" {\n  32 24 ( rgb ) frames 0 4 2\n}\n"
                           "pointTrack last rgb {\n  2 7 8 ks\n}\n";
  TrackData whole;
  ASSERT_TRUE(TrackData_ImportPointTracks(whole, Write("whole.txt", text)));
  ASSERT_EQ(whole.trackPoints.size(), 3u);
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    SCOPED_TRACE(cut);
    TrackData data;
    // The result is ignored, since a cut may fall between blocks or in the middle of one, and
    // either outcome is acceptable here.
    TrackData_ImportPointTracks(data, Write("cut.txt", text.substr(0, cut)));
    ASSERT_LE(data.trackPoints.size(), whole.trackPoints.size());
    // The last point read may be incomplete because of the cut, so the loop stops one short of it.
    // Writing i + 1 on the left also avoids the wrap of size() - 1 when no point was read.
    for (std::size_t i = 0; i + 1 < data.trackPoints.size(); ++i) {
      const TrackPoint &a = data.trackPoints[i], &b = whole.trackPoints[i];
      EXPECT_STREQ(a.name.CString(), b.name.CString());
      EXPECT_EQ(a.samples_, b.samples_);
      EXPECT_EQ(a.flags_, b.flags_);
    }
  }
}

// Footage numbered over more frames than any shot has (two files, 1 and
// 1500000) would give every point a sample for each number: it is taken
// as footage no engine reads, and nothing changes.
using TrackDataFootage = PointTrackImport;

TEST_F(TrackDataFootage, FootageNumberedPastAnyShotChangesNothing) {
  VideoImage::Vid_RegisterEngines();
  // Two small files are enough, because the frame count follows from the span of the numbers in
  // their names and not from how many files exist.
  for (const char* name : {"shot0000001.png", "shot1500000.png"}) {
    ImageBuffer image(FWRect(0, 0, 8, 6), 32);
    image.Allocate();
    image.Fill(kFWWhite);
    Atlas::FS_Locator file((folder / name).c_str());
    ASSERT_TRUE(VideoImage::WritePNG(image, file, nullptr));
  }
  TrackData data;
  data.trackPoints.push_back(Point(3));
  data.SetImages(VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder / "shot0000001.png").c_str()), true), true);
  // The count of 1 is that of fresh data and the three samples are the point's own, so the refused
  // footage left neither a partial resize nor a stored source.
  EXPECT_FALSE(data.HasImages());
  EXPECT_EQ(data.frameCount, 1);
  EXPECT_EQ(data.trackPoints[0].SampleCount(), 3);

  // Two files a few numbers apart are footage of that many frames.
  fs::rename(folder / "shot1500000.png", folder / "shot0000005.png");
  // Numbers 1 to 5 make five frames although only two files exist, and the point grows from three
  // samples to five to match.
  data.SetImages(VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder / "shot0000001.png").c_str()), true), true);
  EXPECT_TRUE(data.HasImages());
  EXPECT_EQ(data.frameCount, 5);
  EXPECT_EQ(data.trackPoints[0].SampleCount(), 5);
  // The cache and the inventories do not belong to the track data, so they are released by hand,
  // while the folder still exists.
  VideoImage::Vid_CacheDisposeAll();
  VideoImage::Vid_DisposeInventories();
}

}  // namespace

namespace {

TEST(CameraTrackData, SolvedTablesSmoothEachColumnFromTheUnfilteredRows) {
  std::vector<std::array<float, 10>> rows(4);
  // Uneven values expose the order of work. Row 2 must be (0 + 12 + 3) / 3 = 5; had row 1 already
  // been replaced by its smoothed 6, it would come out as 7.
  const float values[] = {6, 0, 12, 3};
  for (int r = 0; r < 4; ++r) rows[std::size_t(r)].fill(values[r]);
  ASSERT_TRUE(SolvedTable_Smooth(rows, 0));
  for (std::size_t c = 0; c < 10; ++c) {
    // The end rows lack a neighbour on one side, so they take the value of a straight line fitted
    // through the nearest three rows: (30 + 0 - 12) / 6 = 3 here.
    EXPECT_NEAR(rows[0][c], (5 * 6 + 2 * 0 - 12) / 6.0, 1e-5);
    EXPECT_NEAR(rows[1][c], (6 + 0 + 12) / 3.0, 1e-5);
    EXPECT_NEAR(rows[2][c], (0 + 12 + 3) / 3.0, 1e-5) << "from row 1 as it was";
    EXPECT_NEAR(rows[3][c], (-0 + 2 * 12 + 5 * 3) / 6.0, 1e-5);
  }
  std::vector<std::array<float, 10>> seven(7);
  // Squares are curved, so smoothing has to move them: the five-row mean at row 3 is 55 / 5 = 11
  // in place of 9. A table left alone by mistake could not pass.
  for (int r = 0; r < 7; ++r) seven[std::size_t(r)].fill(float(r * r));
  const auto before = seven;
  EXPECT_FALSE(SolvedTable_Smooth(seven, 3)) << "kind 3 needs 8 rows";
  EXPECT_EQ(seven, before);
  EXPECT_TRUE(SolvedTable_Smooth(seven, 1));
  EXPECT_NEAR(seven[3][0], (1 + 4 + 9 + 16 + 25) / 5.0, 1e-4);
  // Near the end the five-row line fit is weighted 4, 3, 2, 1 and 0, which gives 20 / 10 = 2 in
  // place of 1.
  EXPECT_NEAR(seven[1][0], (4 * 0 + 3 * 1 + 2 * 4 + 1 * 9) / 10.0, 1e-4);
}

}  // namespace
