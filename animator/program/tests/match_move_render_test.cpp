// A camera solved from its track data, saved, opened again and rendered by
// the renderer process: a group that one of its track points follows shows
// where that point's sample puts it in the footage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/camera_solves.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/camera_track_data.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/elements/tests/camera_solve_test_support.h"
#include "animator/files/match_move_chunks.h"
#include "animator/files/project_operations.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/scene_evaluation.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 240, kFrames = 10;
// Lens 2 on a film 240 pixels high: 480 pixels, over half the width.
constexpr double kFocal = 2.0 * kHeight / (kWidth / 2.0);
// Where the group stands; the known points surround it.
constexpr double kGroupAt[3] = {0.4, 0.3, 0.5};

void FilmedFrom(int k, double at[3]) { at[0] = 1 + 0.1 * k, at[1] = 2 - 0.02 * k, at[2] = 10 - 0.05 * k; }

// The 320 x 240 image position of the world point seen from footage index k.
void Filmed(int k, const double point[3], double image[2]) {
  constexpr double kTarget[3] = {0, 0, 0}, kUp[3] = {0, 1, 0};
  double at[3];
  FilmedFrom(k, at);
  Atlas::MatchCamera camera = camera_test::TrueCamera(at, kTarget, kUp, 0, kFocal);
  camera.scale = kWidth / 2.0;
  camera.centerX = kWidth / 2.0;
  camera.centerY = kHeight / 2.0;
  ASSERT_TRUE(Atlas::MatchProjectPoint(camera, point, image));
}

// The eight known points fixed, then one linked to the group, each with
// the samples the filmed camera saw.
TrackData FilmedTrackData(Element* camera, Element* group) {
  TrackData data(camera);
  data.bounds = FWRect(0, 0, kWidth, kHeight);
  data.frameCount = kFrames;
  auto film = [&](TrackPoint& point, const double at[3]) {
    for (int k = 0; k < kFrames; ++k) {
      double image[2];
      Filmed(k, at, image);
      point.SetSample(k, TrackSample{float(image[0]), float(image[1]), 0, 1});
    }
  };
  for (const auto& p : camera_test::KnownPoints()) {
    TrackPoint point(FWStr<8>("p"), kFrames, kWidth, kHeight);
    const float fixed[4] = {float(p[0]), float(p[1]), float(p[2]), 1};
    point.SetFixedPoint(fixed);
    film(point, p.data());
    data.trackPoints.push_back(point);
  }
  TrackPoint linked(FWStr<8>("group"), kFrames, kWidth, kHeight);
  linked.LinkTo(group);
  film(linked, kGroupAt);
  data.trackPoints.push_back(linked);
  return data;
}

class MatchMoveRenderTest : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // no alpha channel, so the background is painted
  }
};

TEST_F(MatchMoveRenderTest, ALinkedGroupRendersAtItsTrackPointsSampleOnASolvedFrame) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "matched.prj").c_str()))) << LastAlert();
  UseTestOutput();
  MapsOff();
  Element* group = Import("cube.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 0.3f); });
  ASSERT_NE(group, nullptr);
  SetThree(group, 1010, kGroupAt[0], kGroupAt[1], kGroupAt[2]);
  {
    // As the views bring the scene to the current frame: the group's world
    // place, which the linked point follows.
    ChannelTiming t;
    ChannelTiming_Init(&t, 3, 0, gProjectTime.currentFrame, gProjectTime.currentTime, Time_FrameDuration());
    ChannelTiming_SetFlags(&t, 1, 1);
    Element_EvaluateAtTime(group, &t);
    Element_UpdateMatrices(group);
  }
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  OwnFormatAndBackground(camera);
  // The solve starts from a camera near the filmed one.
  SetThree(camera, 1010, 1.3, 1.7, 10.4);
  SetThree(camera, 1100, 0.2, -0.1, 0);
  LightSetType(Element_FirstOfKind(kKindLight), 4);
  TrackDataToRecord(FilmedTrackData(camera, group),
                    *(Camera_Record(camera)->matchMove = std::make_unique<MatchMoveRecord>()));
  Element_SetFlagBit2(camera, false);  // new elements start with their animation locked
  ASSERT_TRUE(TrackData_SolveCamera(camera, 0, kFrames)) << LastAlert();

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(Camera_Record(camera)->matchMove, nullptr);
  TrackData data(camera);
  TrackDataFromRecord(*Camera_Record(camera)->matchMove, data);
  ASSERT_EQ(data.trackPoints.size(), 9u);
  ASSERT_NE(data.trackPoints[8].LinkedElement(), nullptr) << "the link survives the reopening";
  EXPECT_EQ(data.trackPoints[8].LinkedElement(), Element_FirstOfKind(kKindGroup));

  // Footage index 6 is keyed at frame 7.
  constexpr int kIndex = 6;
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = gProjectTime.rangeLast = kIndex + 1;
  const rendered_scene::Rgb frame = RenderWith(camera);
  ASSERT_EQ(frame.width, kWidth);

  double covered = 0, sumX = 0, sumY = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = frame.At(x, y);
      if (std::abs(p[0] - 0) + std::abs(p[1] - 64) + std::abs(p[2] - 128) < 24) continue;
      covered += 1;
      sumX += x + 0.5;
      sumY += y + 0.5;
    }
  ASSERT_GT(covered, 20) << "the cube is in the picture";
  const TrackSample sample = data.SolveSample(8, kIndex);
  EXPECT_NEAR(sumX / covered, sample.x, 2.0);
  EXPECT_NEAR(sumY / covered, sample.y, 2.0);
}

}  // namespace
