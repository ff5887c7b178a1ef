// The camera solves on footage of a known camera: eight fixed points seen
// over a range of frames.  One frame's calibration sets the camera; a
// solve keys each frame; failures and refusals write nothing; each write
// is one undo step.
#include "animator/elements/camera_solves.h"

#include "animator/elements/camera_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/elements/tests/camera_solve_test_support.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/feedback/cancel_key_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/match_move_chunks.h"
#include "animator/palettes/camera_calibrate_services.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/tests/views_test_support.h"
#include "base/string_lists.h"

namespace {

using camera_test::CameraTest;
using camera_test::TrueCamera;

std::string Entry(int item) {
  FWDynamicString text;
  GetIndStringToFWString(text, 25102, item);
  return text.CString();
}

constexpr double kUp[3] = {0, 1, 0};
constexpr double kFocal = 3.2;  // lens 2 on 720 x 576

using Path = camera_test::CameraPath;

class CameraSolvesTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    Time_ResetDefaults();  // 300 frames at 30 a second
    UserFeedback::Install(&alerts_);
    camera_ = NewCamera();
    const double start[3] = {1.3, 1.7, 10.4}, aim[3] = {0.2, -0.1, 0};
    Element_SetPosition(camera_, start, 7, 0);
    Element_SetRotation(camera_, aim, 7, 0);
    const double lens = 2.2;
    Channel_SetValue(ChannelById(camera_, 2000), ValueTypeDouble, &lens, 0);
  }
  void TearDown() override {
    UserFeedback::Install(nullptr);
    CameraTest::TearDown();
  }

  // The camera's track data: the known points filmed along the path.
  void Film(const Path& path, int frames, int points = 8) {
    TrackData data(camera_);
    camera_test::FilmKnownPoints(data, path, frames, points);
    TrackDataToRecord(data, *(Camera_Record(camera_)->matchMove = std::make_unique<MatchMoveRecord>()));
  }
  void TurnOff(int frame, int points) {
    for (int i = 0; i < points; ++i)
      Camera_Record(camera_)->matchMove->targets[std::size_t(i)].points[std::size_t(frame)].word = kTrackSampleOff;
  }

  void PositionAt(int frame, double out[3]) { Evaluate(1010, frame, ValueTypeThree, out); }
  void TargetAt(int frame, double out[3]) { Evaluate(1100, frame, ValueTypeThree, out); }
  double ScalarAt(std::int32_t id, int frame) {
    double v = 0;
    Evaluate(id, frame, ValueTypeDouble, &v);
    return v;
  }
  void Evaluate(std::int32_t id, int frame, std::int16_t type, void* out) {
    ChannelTiming t;
    ChannelTiming_Init(&t, 3, TimingNoStoreBit, frame, Time_FrameToTime(frame), Time_FrameDuration());
    Channel_Evaluate(ChannelById(camera_, id), &t, type, out);
  }
  std::int32_t Keys(std::int32_t id) { return Channel_MainKeyCount(ChannelById(camera_, id)); }

  AlertRecorder alerts_;
  CameraElement* camera_ = nullptr;
};

const Path kStill = [](int, double at[3]) { at[0] = 1, at[1] = 2, at[2] = 10; };
const Path kDolly = [](int k, double at[3]) { at[0] = 1 + 0.1 * k, at[1] = 2 - 0.02 * k, at[2] = 10 - 0.05 * k; };

TEST_F(CameraSolvesTest, CalibrationSetsTheCameraAndUndoGivesItBack) {
  Film(kStill, 3);
  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(TrackData_CalibrateAtFrame(camera_, 1));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  double p[3], t[3];
  Element_GetPosition(camera_, nullptr, p);
  Element_GetRotation(camera_, nullptr, t);
  const double truth[3] = {1, 2, 10};
  const double length = std::hypot(truth[0], truth[1], truth[2]);
  const double reach = std::hypot(t[0] - p[0], t[1] - p[1], t[2] - p[2]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(p[i], truth[i], 1e-3) << i;
    // The target lies on the solved line of sight.
    EXPECT_NEAR((t[i] - p[i]) / reach, -truth[i] / length, 1e-4) << i;
  }
  EXPECT_NEAR(Scalar(camera_, 2000), 2, 1e-3);
  EXPECT_NEAR(Scalar(camera_, 1110), 0, 0.01);
  EXPECT_NEAR(Scalar(camera_, 2060), 0, 1e-4);
  EXPECT_NEAR(Scalar(camera_, 2070), 0, 1e-4);
  EXPECT_TRUE(alerts_.alerts.empty());

  // The undo restores the keys; the values are read from them again.
  Undo_PerformStep();
  PositionAt(1, p);
  EXPECT_NEAR(p[0], 1.3, 1e-6);
  EXPECT_NEAR(p[2], 10.4, 1e-6);
  TargetAt(1, t);
  EXPECT_NEAR(t[0], 0.2, 1e-6);
  EXPECT_NEAR(ScalarAt(2000, 1), 2.2, 1e-6);
}

TEST_F(CameraSolvesTest, CalibrationRefusesWhatItCannotSolve) {
  // Without track data, at a negative frame, and with four usable points.
  EXPECT_FALSE(TrackData_CalibrateAtFrame(camera_, 0));
  Film(kStill, 3);
  EXPECT_FALSE(TrackData_CalibrateAtFrame(camera_, -1));
  EXPECT_TRUE(alerts_.alerts.empty());
  TurnOff(2, 4);
  EXPECT_FALSE(TrackData_CalibrateAtFrame(camera_, 2));
  EXPECT_EQ(alerts_.alerts, std::vector<std::string>{Entry(167)});
  EXPECT_NEAR(Scalar(camera_, 2000), 2.2, 1e-6) << "nothing set";
}

TEST_F(CameraSolvesTest, ASolveKeysEveryFrameOfTheRangeAndReprojectsTheFootage) {
  constexpr int kFrames = 30;
  Film(kDolly, kFrames);
  const std::int32_t before = Keys(1010);
  ASSERT_TRUE(TrackData_SolveCamera(camera_, 0, kFrames));
  EXPECT_TRUE(alerts_.alerts.empty());
  for (std::int32_t id : {1010, 1100, 1110, 2000, 2060, 2070}) EXPECT_EQ(Keys(id), kFrames) << id;
  const TrackData data = [&] {
    TrackData d(camera_);
    TrackDataFromRecord(*camera_->matchMove, d);
    return d;
  }();
  double squares = 0;
  int seen = 0;
  for (int k = 0; k < kFrames; ++k) {
    // Index k is keyed at frame k + 1.
    double p[3], t[3], truth[3];
    PositionAt(k + 1, p);
    TargetAt(k + 1, t);
    kDolly(k, truth);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], truth[i], 1e-3) << "frame " << k << " axis " << i;
    const Atlas::MatchCamera keyed =
        TrueCamera(p, t, kUp, ScalarAt(1110, k + 1), ScalarAt(2000, k + 1) * kFocal / 2);
    for (std::int32_t i = 0; i < 8; ++i) {
      float at[4];
      data.TrackPointPosition(i, at);
      const double point[3] = {at[0], at[1], at[2]};
      double image[2];
      ASSERT_TRUE(Atlas::MatchProjectPoint(keyed, point, image));
      const TrackSample s = data.SolveSample(i, k);
      squares += (image[0] - s.x) * (image[0] - s.x) + (image[1] - s.y) * (image[1] - s.y);
      ++seen;
    }
  }
  EXPECT_LT(std::sqrt(squares / seen), 0.1) << "RMS in pixels";

  Undo_PerformStep();
  for (std::int32_t id : {1010, 1100, 2000}) EXPECT_EQ(Keys(id), before) << "one step takes all keys back: " << id;
  double p[3];
  PositionAt(1, p);
  EXPECT_NEAR(p[0], 1.3, 1e-6);
}

TEST_F(CameraSolvesTest, FramesThatFailRepeatTheRowBefore) {
  Film(kDolly, 10);
  TurnOff(3, 4);
  TurnOff(4, 4);
  ASSERT_TRUE(TrackData_SolveCamera(camera_, 0, 10));
  double two[3], p[3], truth[3];
  PositionAt(3, two);
  for (int frame : {4, 5}) {
    PositionAt(frame, p);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], two[i]) << "frame " << frame;
  }
  // Index 5 starts from index 2's camera and still finds its own.
  PositionAt(6, p);
  kDolly(5, truth);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], truth[i], 1e-3);
}

TEST_F(CameraSolvesTest, SolvesThatCannotRunWriteNothing) {
  struct Case {
    const char* what;
    int points;
    std::int32_t locked;
    int alert;
    bool allOff = false;
  };
  for (const Case& c : {Case{"four points", 4, 0, 167}, Case{"lens locked", 8, 2000, 168},
                        Case{"position locked", 8, 1010, 168},
                        // Every frame would repeat the start camera over the camera's own keys.
                        Case{"no frame with five usable points", 8, 0, 167, true}}) {
    SCOPED_TRACE(c.what);
    Film(kStill, 5, c.points);
    if (c.allOff)
      for (int frame = 0; frame < 5; ++frame) TurnOff(frame, 4);
    if (c.locked) ChannelById(camera_, c.locked)->flags |= ChannelLockedBit;
    alerts_.alerts.clear();
    const std::int32_t before = Keys(1010);
    EXPECT_FALSE(TrackData_SolveCamera(camera_, 0, 5));
    EXPECT_EQ(alerts_.alerts, std::vector<std::string>{Entry(c.alert)});
    for (std::int32_t id : {1010, 1100, 2000}) EXPECT_EQ(Keys(id), before) << id;
    if (c.locked) ChannelById(camera_, c.locked)->flags &= ~ChannelLockedBit;
  }
}

}  // namespace

namespace {

// Three points over ten frames, all usable unless a case turns one off.
struct CursorCase {
  const char* what;
  bool twoPoints;
  std::vector<std::array<int, 2>> off;  // point, frame
  int row;
  bool answer;
  std::int32_t point1, point2, referenceFrame;
};

TEST(SolveFrameCursor, FollowsItsPointsAndReanchorsOnThoseUsableTwice) {
  const std::vector<CursorCase> cases = {
      {"one point, first step", false, {}, 0, true, 0, 0, 0},
      {"one point still usable", false, {}, 3, false, 0, 0, 0},
      {"one point leaves at 7", false, {{0, 7}, {1, 6}}, 7, true, 2, 0, 6},
      {"two points, first step", true, {{0, 0}}, 0, true, 1, 2, 0},
      {"two points hold", true, {}, 4, false, 0, 1, 0},
      {"the second leaves", true, {{1, 5}}, 5, true, 0, 2, 4},
      {"the first leaves", true, {{0, 5}}, 5, true, 2, 1, 4},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.what);
    TrackData data;
    data.bounds = FWRect(0, 0, 720, 576);
    data.twoPointMode = c.twoPoints;
    for (int i = 0; i < 3; ++i) data.trackPoints.emplace_back(FWStr<8>("p"), 10, 720, 576);
    for (const auto& [point, frame] : c.off) {
      // One leaves the frame, the others are marked off.
      if (point == 0)
        data.trackPoints[0].SetSample(frame, TrackSample{-1, 100, 0, 1});
      else
        data.trackPoints[std::size_t(point)].SetFlags(frame, kTrackSampleOff);
    }
    SolveFrameCursor cursor(data, 0, 10);
    bool answer = false;
    for (int row = 0; row <= c.row; ++row) answer = cursor.Step(row);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(cursor.point1, c.point1);
    if (c.twoPoints) {
      EXPECT_EQ(cursor.point2, c.point2);
    }
    EXPECT_EQ(cursor.referenceFrame, c.referenceFrame);
  }
}

// The camera at (0, 0, 10) turning on the spot: heading and pitch at
// index k in degrees.
void PanAt(int k, double& heading, double& pitch) { heading = 0.02 * k, pitch = 0.01 * k; }

void AimOf(double heading, double pitch, double d, double out[3]) {
  const double h = heading * camera_test::kRadians, p = pitch * camera_test::kRadians;
  out[0] = d * std::sin(h) * std::cos(p), out[1] = d * std::sin(p), out[2] = 10 - d * std::cos(h) * std::cos(p);
}

// Puts the camera at (0, 0, 10) aiming at the origin; the point as that
// camera films it while it turns by PanAt over the frames.
TrackPoint PannedPoint(Element* camera, const double point[3], int frames) {
  const double at[3] = {0, 0, 10}, start[3] = {0, 0, 0};
  Element_SetPosition(camera, at, 7, 0);
  Element_SetRotation(camera, start, 7, 0);
  // The filmed camera's focal factor from the horizontal view the solve reads.
  double lens = 0;
  Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(camera), 2000), ValueTypeDouble, &lens);
  const double degrees = CameraFieldOfView(camera, CameraLensToDisplay(camera, lens), 1);
  const double focal = 1 / std::tan(degrees / 2 * camera_test::kRadians);
  TrackPoint p(FWStr<8>("p"), frames, 720, 576);
  for (int k = 0; k < frames; ++k) {
    double heading, pitch, target[3], image[2];
    PanAt(k, heading, pitch);
    AimOf(heading, pitch, 10, target);
    EXPECT_TRUE(Atlas::MatchProjectPoint(TrueCamera(at, target, kUp, 0, focal), point, image));
    p.SetSample(k, TrackSample{float(image[0]), float(image[1]), 0, 1});
  }
  return p;
}

TEST_F(CameraSolvesTest, APanSolveRecoversTheTurnFromOnePoint) {
  constexpr int kFrames = 10;
  const double at[3] = {0, 0, 10};
  TrackData data(camera_);
  data.bounds = FWRect(0, 0, 720, 576);
  const double point[3] = {0.05, 0.04, 0};
  data.trackPoints.push_back(PannedPoint(camera_, point, kFrames));
  TrackDataToRecord(data, *(camera_->matchMove = std::make_unique<MatchMoveRecord>()));
  const std::int32_t positionKeys = Keys(1010);

  ASSERT_TRUE(TrackData_SolvePan(camera_, 0, kFrames));
  EXPECT_TRUE(alerts_.alerts.empty());
  EXPECT_EQ(Keys(1100), kFrames);
  EXPECT_EQ(Keys(1010), positionKeys) << "the position stays";
  for (int k = 0; k < kFrames; ++k) {
    double t[3], heading, pitch;
    TargetAt(k + 1, t);
    PanAt(k, heading, pitch);
    const double dx = t[0] - at[0], dy = t[1] - at[1], dz = t[2] - at[2];
    EXPECT_NEAR(std::atan2(dx, -dz) / camera_test::kRadians, heading, 0.01) << k;
    EXPECT_NEAR(std::atan2(dy, std::hypot(dx, dz)) / camera_test::kRadians, pitch, 0.01) << k;
  }
  Undo_PerformStep();
  EXPECT_EQ(Keys(1100), 1) << "one step";
}

TEST_F(CameraSolvesTest, PanSolvesThatCannotRunWriteNothing) {
  Film(kStill, 5, 1);
  camera_->matchMove->twoPointMode = true;
  EXPECT_FALSE(TrackData_SolvePan(camera_, 0, 5));
  Film(kStill, 5, 2);
  ChannelById(camera_, 1100)->flags |= ChannelLockedBit;
  EXPECT_FALSE(TrackData_SolvePan(camera_, 0, 5));
  EXPECT_EQ(alerts_.alerts, (std::vector<std::string>{Entry(171), Entry(173)}));
  EXPECT_EQ(Keys(1100), 1);
}

}  // namespace

namespace {

// The Tools menu's camera item: offered while the view looks through a
// camera with track points, it calibrates that camera at the current
// frame's footage index.
TEST_F(CameraSolvesTest, TheMenuCommandCalibratesTheViewCameraAtTheCurrentFrame) {
  CameraCalibrateServices* command = CameraCalibrate::Get();
  ASSERT_NE(command, nullptr) << "installed with the cameras";
  EXPECT_CALL(views_, GetViewElement()).WillRepeatedly(::testing::Return(camera_));
  EXPECT_FALSE(command->ViewCameraHasTrackPoints());
  // The footage shows the camera at (1, 2, 10) at index 2 only.
  Film([](int k, double at[3]) { at[0] = k == 2 ? 1 : 3, at[1] = 2, at[2] = 10; }, 4);
  ASSERT_TRUE(command->ViewCameraHasTrackPoints());
  gProjectTime.currentFrame = 3;
  command->CalibrateCameraCommand();
  double p[3];
  Element_GetPosition(camera_, nullptr, p);
  EXPECT_NEAR(p[0], 1, 1e-3);
  EXPECT_NEAR(p[2], 10, 1e-3);
}

}  // namespace

namespace {

// Two points, the first on the line of sight: a camera rolling on the spot
// turns the line between them, and the solve keys that roll.
TEST_F(CameraSolvesTest, ATwoPointPanSolveKeysTheRoll) {
  constexpr int kFrames = 6;
  const double at[3] = {0, 0, 10}, aim[3] = {0, 0, 0};
  Element_SetPosition(camera_, at, 7, 0);
  Element_SetRotation(camera_, aim, 7, 0);
  TrackData data(camera_);
  data.bounds = FWRect(0, 0, 720, 576);
  data.twoPointMode = true;
  const double points[2][3] = {{0, 0, 0}, {1, 0.5, 0}};
  for (const auto& point : points) {
    TrackPoint p(FWStr<8>("p"), kFrames, 720, 576);
    for (int k = 0; k < kFrames; ++k) {
      double image[2];
      ASSERT_TRUE(Atlas::MatchProjectPoint(TrueCamera(at, aim, kUp, 2.0 * k, kFocal), point, image));
      p.SetSample(k, TrackSample{float(image[0]), float(image[1]), 0, 1});
    }
    data.trackPoints.push_back(p);
  }
  TrackDataToRecord(data, *(camera_->matchMove = std::make_unique<MatchMoveRecord>()));
  ASSERT_TRUE(TrackData_SolvePan(camera_, 0, kFrames));
  for (int k = 0; k < kFrames; ++k) EXPECT_NEAR(ScalarAt(1110, k + 1), 2.0 * k, 0.01) << k;
}

}  // namespace

namespace {

// Down from the given poll on.
class CancelAt : public CancelKeyServices {
 public:
  explicit CancelAt(int poll) : poll_(poll) {}
  bool User_IsCancelKeyDown() override { return ++polls_ >= poll_; }

 private:
  int poll_, polls_ = 0;
};

TEST_F(CameraSolvesTest, ACancelledSolveRunsButWritesNothing) {
  Film(kDolly, 6, 2);
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which ? "pan" : "camera");
    if (!which) Film(kDolly, 6);
    CancelAt cancel(3);
    CancelKey::Install(&cancel);
    const std::int32_t before = Keys(1100);
    EXPECT_TRUE(which ? TrackData_SolvePan(camera_, 0, 6) : TrackData_SolveCamera(camera_, 0, 6));
    CancelKey::Install(nullptr);
    EXPECT_EQ(Keys(1100), before);
  }
}

}  // namespace

namespace {

// A group keyed to cross the footage, a track point linked to it: the
// solve reads the group where it stands at each solved frame, and leaves
// the scene at the current frame.
TEST_F(CameraSolvesTest, ALinkedGroupCountsWhereItStandsAtEachSolvedFrame) {
  constexpr int kFrames = 8;
  // The rigging orders the scene's elements, through which their world
  // matrices follow their channels.
  Rigging::Install(&ConstraintRiggingServices());
  struct Uninstall {
    ~Uninstall() { Rigging::Install(nullptr); }
  } uninstall;
  Element* group = Add(kKindGroup);
  Channel* place = ChannelById(group, 1010);
  ASSERT_NE(place, nullptr);
  auto groupAt = [](int k, double out[3]) { out[0] = -1.5 + 0.4 * k, out[1] = 0.5 - 0.1 * k, out[2] = 0.3; };
  for (int k = 0; k < kFrames; ++k) {
    double at[3];
    groupAt(k, at);
    Channel_InsertKey(place, Time_FrameToTime(k + 1), ValueTypeThree, at);  // index k shows at frame k + 1
  }
  TrackData data(camera_);
  camera_test::FilmKnownPoints(data, kStill, kFrames, 5);
  TrackPoint linked(FWStr<8>("group"), kFrames, 720, 576);
  linked.LinkTo(group);
  for (int k = 0; k < kFrames; ++k) {
    double at[3], image[2], from[3];
    groupAt(k, at);
    kStill(k, from);
    const double aim[3] = {0, 0, 0};
    ASSERT_TRUE(Atlas::MatchProjectPoint(TrueCamera(from, aim, kUp, 0, kFocal), at, image));
    linked.SetSample(k, TrackSample{float(image[0]), float(image[1]), 0, 1});
  }
  data.trackPoints.push_back(linked);
  TrackDataToRecord(data, *(camera_->matchMove = std::make_unique<MatchMoveRecord>()));

  // As the views bring the group to the current frame (the camera keeps
  // the unkeyed start the fixture gave it).
  gProjectTime.currentFrame = 3;
  gProjectTime.currentTime = Time_FrameToTime(3);
  ChannelTiming now;
  ChannelTiming_Init(&now, 3, 0, 3, gProjectTime.currentTime, Time_FrameDuration());
  ChannelTiming_SetFlags(&now, 1, 1);
  Element_EvaluateAtTime(group, &now);
  Element_UpdateMatrices(group);
  Atlas::Matrix4 before;
  Element_GetWorldPosition(group, &before);
  ASSERT_NEAR(before.m[3][0], -1.5 + 0.4 * 2, 1e-9) << "frame 3 shows index 2";

  ASSERT_TRUE(TrackData_SolveCamera(camera_, 0, kFrames));
  for (int k = 0; k < kFrames; ++k) {
    double p[3], truth[3];
    PositionAt(k + 1, p);
    kStill(k, truth);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], truth[i], 1e-3) << "index " << k << " axis " << i;
  }
  EXPECT_EQ(gProjectTime.currentFrame, 3);
  Atlas::Matrix4 after;
  Element_GetWorldPosition(group, &after);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after.m[3][i], before.m[3][i]) << "the scene back at the current frame";

  // No footage frame is the integers' last: nothing there to bring the
  // scene to.
  EXPECT_FALSE(TrackData_CalibrateAtFrame(camera_, std::numeric_limits<std::int32_t>::max()));
  EXPECT_EQ(alerts_.alerts, std::vector<std::string>{Entry(167)});
}

}  // namespace

namespace {

// Pan solves over frames where the reference point is not usable: those
// frames repeat the turn before them and the turn goes on from there; with
// no usable point at all nothing turns.
TEST_F(CameraSolvesTest, APanSolveTurnsOnlyFromUsableSamples) {
  constexpr int kFrames = 10;
  const double at[3] = {0, 0, 10};
  auto filmed = [&](const double point[3]) { return PannedPoint(camera_, point, kFrames); };
  auto headingAt = [&](int frame) {
    double t[3];
    TargetAt(frame, t);
    return std::atan2(t[0] - at[0], -(t[2] - at[2])) / camera_test::kRadians;
  };
  const double point[3] = {0.05, 0.04, 0}, other[3] = {-0.3, 0.2, 0};

  struct Case {
    const char* what;
    bool twoPoints;
    std::vector<int> off;  // frames of the first point off, a wrong place there
    bool solves;
  } cases[] = {
      {"off at 3 and 4", false, {3, 4}, true},
      // Keys of the start aim would replace the camera's own turns.
      {"never usable", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
      {"two points, the second never usable", true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackData data(camera_);
    data.bounds = FWRect(0, 0, 720, 576);
    data.twoPointMode = c.twoPoints;
    data.trackPoints.push_back(filmed(point));
    for (int k : c.off) {
      data.trackPoints[0].SetSample(k, TrackSample{float(600 - 40 * k), 500, 0, 1});
      data.trackPoints[0].SetFlags(k, kTrackSampleOff);
    }
    if (c.twoPoints) {
      data.trackPoints.push_back(filmed(other));
      for (int k = 0; k < kFrames; ++k) data.trackPoints[1].SetFlags(k, kTrackSampleOff);
    }
    TrackDataToRecord(data, *(camera_->matchMove = std::make_unique<MatchMoveRecord>()));
    alerts_.alerts.clear();
    if (!c.solves) {
      EXPECT_FALSE(TrackData_SolvePan(camera_, 0, kFrames));
      EXPECT_EQ(alerts_.alerts, std::vector<std::string>{Entry(172)});
      EXPECT_EQ(Keys(1100), 1) << "nothing keyed";
      EXPECT_EQ(Keys(1110), 1);
      continue;
    }
    ASSERT_TRUE(TrackData_SolvePan(camera_, 0, kFrames));
    EXPECT_TRUE(alerts_.alerts.empty());
    for (int k = 0; k < kFrames; ++k) {
      double heading, pitch;
      PanAt(k, heading, pitch);
      if (k == 3 || k == 4) {
        PanAt(2, heading, pitch);
        EXPECT_NEAR(headingAt(k + 1), heading, 0.01) << "frame " << k << " repeats frame 2";
      } else {
        EXPECT_NEAR(headingAt(k + 1), heading, 0.01) << k;
      }
    }
    Undo_PerformStep();
  }
}

}  // namespace

namespace {

// A fixed point at no place (a project's NaN or infinity) is no point the
// footage can be solved against: the others solve the camera, and no key
// takes a NaN.
TEST_F(CameraSolvesTest, APointAtNoPlaceIsLeftOutOfTheSolves) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    Film(kDolly, 4);
    camera_->matchMove->targets[2].colour[1] = bad;
    ASSERT_TRUE(TrackData_SolveCamera(camera_, 0, 4));
    for (int k = 0; k < 4; ++k) {
      double p[3], truth[3];
      PositionAt(k + 1, p);
      kDolly(k, truth);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], truth[i], 1e-3) << "index " << k << " axis " << i;
      for (std::int32_t id : {1110, 2000, 2060, 2070}) EXPECT_TRUE(std::isfinite(ScalarAt(id, k + 1))) << id;
    }
    Undo_PerformStep();
    ASSERT_TRUE(TrackData_CalibrateAtFrame(camera_, 1));
    double p[3];
    Element_GetPosition(camera_, nullptr, p);
    EXPECT_NEAR(p[0], 1.1, 1e-3);
    Undo_PerformStep();
  }
}

}  // namespace
