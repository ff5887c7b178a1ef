// The feature tracker on made-up footage: templates from the start frame
// and the keys, a whole run and a cancelled one, the order templates are
// taken again in, and a textured dot followed over 100 frames of noise,
// lost under a cover for one frame and found again after it.
#include "animator/elements/camera_feature_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/feedback/cancel_key_services.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_input.h"
#include "base/fw_string.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr int kW = 160, kH = 120;

// The dot's centre in frame k (0-based).
float DotX(int k) { return 30.0f + 0.9f * float(k); }
float DotY(int k) { return 40.0f + 0.45f * float(k); }

std::uint32_t Noise(int x, int y) {
  std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return 30 + (h >> 24) % 40;
}

// A bright dot with a ring in it over fixed noise; frame `covered` has a
// black square over the dot.
class DotFootage final : public VideoImage::Vid_Input {
 public:
  explicit DotFootage(int covered = -1) : covered_(covered) {}
  std::int32_t FrameCount() const override { return 100; }
  void Bounds(FWRect& out) const override { out = FWRect(0, 0, kW, kH); }
  void ReadFrame(std::int32_t frame, ImageBuffer& image) override {
    const int k = frame - 1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float dx = float(x) - DotX(k), dy = float(y) - DotY(k), r = std::sqrt(dx * dx + dy * dy);
        float v = float(Noise(x, y)) + 200.0f * std::exp(-r * r / 8.0f) + 60.0f * std::exp(-(r - 4) * (r - 4));
        if (k == covered_ && std::fabs(dx) < 26 && std::fabs(dy) < 26) v = 0;
        const std::uint32_t g = std::uint32_t(std::clamp(v, 0.0f, 255.0f));
        image.Row32(y)[x] = 0xFF000000u | g << 16 | g << 8 | g;
      }
  }

 private:
  int covered_;
};

// Counts the points given their place per frame.
class Places final : public MatchMovie::Feedback {
 public:
  explicit Places(std::vector<std::pair<int, int>>* log) : log_(log) {}
  void FrameStarted(std::int32_t frame, const ImageBuffer&) override { frame_ = frame; }
  void TrackPlaced(std::int32_t track, float, float) override { log_->push_back({frame_, track}); }
  void FrameDone() override {}

 private:
  std::vector<std::pair<int, int>>* log_;
  int frame_ = -1;
};

// Cancels from the n-th poll on.
class CancelAfter final : public CancelKeyServices {
 public:
  explicit CancelAfter(int n) : n_(n) {}
  bool User_IsCancelKeyDown() override { return ++polls_ >= n_; }

 private:
  int n_, polls_ = 0;
};

TrackPoint DotPoint(int frames, int keyAt = 0) {
  TrackPoint p(FWStr<255>("dot"), frames, kW, kH);
  p.SetSample(keyAt, TrackSample{DotX(keyAt), DotY(keyAt), 0, 1});
  p.SetFlags(keyAt, kTrackSampleKey);
  p.searchRadius = 6;
  return p;
}

TEST(FeatureTracker, FollowsTheDotWithinAPixelAndFindsItAgainAfterACover) {
  for (int covered : {-1, 50}) {
    std::vector<TrackPoint> points{DotPoint(100)};
    FeatureTracker tracker(std::make_unique<DotFootage>(covered), 0, 14);
    EXPECT_EQ(tracker.TemplateSize(), 15) << "an even size is raised";
    tracker.SetTrackPoints(points.data(), 1);
    ASSERT_TRUE(tracker.Track(0, 100, false));
    EXPECT_EQ(tracker.lastFrame, 0) << "a whole run";
    const TrackPoint& p = points[0];
    for (int k = 0; k < 100; ++k) {
      if (k == covered) {
        EXPECT_EQ(p.Flags(k) & kTrackSampleOff, kTrackSampleOff) << "covered: off";
        EXPECT_EQ(p.GetSample(k).x, p.GetSample(k - 1).x) << "covered: the previous place kept";
        continue;
      }
      EXPECT_EQ(p.Flags(k) & kTrackSampleOff, 0u) << k;
      EXPECT_NEAR(p.GetSample(k).x, DotX(k), 1.0) << "frame " << k << " covered " << covered;
      EXPECT_NEAR(p.GetSample(k).y, DotY(k), 1.0) << "frame " << k << " covered " << covered;
    }
  }
}

TEST(FeatureTracker, TemplatesComeFromOnPointsAtTheStartAndKeysKeepTheirPlace) {
  std::vector<TrackPoint> points{DotPoint(10), DotPoint(10), DotPoint(10)};
  points[1].SetFlags(0, kTrackSampleOff);
  points[2].selected = false;
  const TrackSample untouched = points[2].GetSample(3);
  // A key at frame 5 placed by hand a pixel off the dot stays there.
  const TrackSample key{DotX(5) + 1, DotY(5), 0, 1};
  points[0].SetSample(5, key);
  points[0].SetFlags(5, kTrackSampleKey);
  std::vector<std::pair<int, int>> log;
  FeatureTracker tracker(std::make_unique<DotFootage>(), 0, 15);
  tracker.SetTrackPoints(points.data(), 3);
  tracker.SetFeedback(std::make_unique<Places>(&log));
  ASSERT_TRUE(tracker.Track(0, 6, false));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], (std::pair<int, int>{0, 0})) << "only the on, selected point takes a template";
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto e) { return e.first == 0; }), 1);
  EXPECT_EQ(points[0].GetSample(5), key);
  EXPECT_NEAR(points[0].GetSample(6).x, DotX(6) + 1, 1.0) << "the key's template, re-taken there";
  EXPECT_EQ(points[2].GetSample(3), untouched) << "unselected: left";
  EXPECT_FALSE(tracker.Track(100, 5, false)) << "past the footage";
  EXPECT_FALSE(tracker.Track(-1, 5, false));
}

// With the program's texts, for the status line.
using FeatureTrackerTexts = camera_test::CameraTest;

TEST_F(FeatureTrackerTexts, ACancelAnswersTrueAndTellsTheLastFrameFinished) {
  std::vector<TrackPoint> points{DotPoint(20)};
  const TrackSample untracked = points[0].GetSample(4);
  FeatureTracker tracker(std::make_unique<DotFootage>(), 0, 15);
  tracker.SetTrackPoints(points.data(), 1);
  CancelAfter cancel(4);
  CancelKey::Install(&cancel);
  const bool ran = tracker.Track(0, 20, false);
  CancelKey::Install(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_EQ(tracker.lastFrame, 3);
  EXPECT_EQ(points[0].GetSample(4), untracked) << "frame 4 never tracked";
  EXPECT_NE(points[0].GetSample(3), untracked) << "frame 3 was";
  FWDynamicString status;
  FeatureTrackerStatus(tracker.lastFrame, status);
  EXPECT_NE(std::string(status.CString()).find('3'), std::string::npos) << status.CString();
  FeatureTrackerStatus(0, status);
  EXPECT_EQ(status.Length(), 0u) << "a whole run shows nothing";
}

TEST(FeatureTracker, TemplatesAreTakenAgainInKeyOrder) {
  std::vector<TrackPoint> points{DotPoint(10, 4), DotPoint(10, 2), DotPoint(10)};
  points[2].selected = false;
  // As an earlier run left them: on the dot up to frame 6.
  for (TrackPoint& p : points)
    for (int k = 0; k <= 6; ++k) p.SetSample(k, TrackSample{DotX(k), DotY(k), 0, 1});
  FeatureTracker tracker(std::make_unique<DotFootage>(), 0, 15);
  tracker.SetTrackPoints(points.data(), 3);
  ASSERT_TRUE(tracker.ReacquireTemplates(6));
  EXPECT_EQ(tracker.FramesRead(), (std::vector<std::int32_t>{2, 4}));
  ASSERT_TRUE(tracker.Track(6, 3, true));
  EXPECT_EQ(tracker.FramesRead(), (std::vector<std::int32_t>{2, 4, 7, 8, 9}));
  EXPECT_NEAR(points[0].GetSample(9).x, DotX(9), 1.0);
}

// A key sample at no place in the image (a file's NaN, an infinity, a
// number past the pixels) gives no template: the frames after it are off,
// the key's own sample kept.
TEST(FeatureTracker, AKeyAtNoPlaceInTheImageTakesNoTemplate) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f, -3e9f}) {
    SCOPED_TRACE(bad);
    std::vector<TrackPoint> points{DotPoint(5), DotPoint(5)};
    points[0].SetSample(0, TrackSample{bad, 40, 0, 1});
    FeatureTracker tracker(std::make_unique<DotFootage>(), 0, 15);
    tracker.SetTrackPoints(points.data(), 2);
    ASSERT_TRUE(tracker.Track(0, 5, false));
    for (int k = 1; k < 5; ++k) {
      EXPECT_EQ(points[0].Flags(k) & kTrackSampleOff, kTrackSampleOff) << k;
      EXPECT_NEAR(points[1].GetSample(k).x, DotX(k), 1.0) << "the other point still tracked at " << k;
    }
  }
}

// Footage whose start frame cannot be read gives no templates: the run
// cannot start, where answering true with lastFrame 0 would tell a whole
// run over frames never read.
TEST(FeatureTracker, AStartFrameThatCannotBeReadDoesNotStart) {
  class Unreadable final : public VideoImage::Vid_Input {
   public:
    std::int32_t FrameCount() const override { return 10; }
    void Bounds(FWRect& out) const override { out = FWRect(0, 0, kW, kH); }
    void ReadFrame(std::int32_t frame, ImageBuffer& image) override {
      if (frame == 3) throw VideoImage::Vid_ExceptionX();
      DotFootage().ReadFrame(frame, image);
    }
  };
  std::vector<TrackPoint> points{DotPoint(10, 2)};
  const TrackSample before = points[0].GetSample(4);
  FeatureTracker tracker(std::make_unique<Unreadable>(), 0, 15);
  tracker.SetTrackPoints(points.data(), 1);
  EXPECT_FALSE(tracker.Track(2, 5, false));
  EXPECT_EQ(points[0].GetSample(4), before);
  // From the next frame on it runs, to the end however many frames are asked.
  EXPECT_TRUE(tracker.Track(3, std::numeric_limits<std::int32_t>::max(), false));
  EXPECT_EQ(tracker.lastFrame, 0);
  EXPECT_EQ(tracker.FramesRead().back(), 9) << "the last frame of the footage";
}

}  // namespace
