// A simulated fall seen in rendered pictures: a unit cube over a static
// floor is run through the frame hook at 30 fps, the project saved and
// opened again with the keys, and frames 1 and 30 rendered by the renderer
// process.  The cube's picture moves down by the projection of its keyed
// fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "rendered_scene_fixture.h"
#include "simulation_road.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/records/light_record.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_alerts.h"
#include "animator/dynamics/simulation/bullet_simulation.h"
#include "animator/files/project_operations.h"
#include "animator/plugin_host/bullet_session_services.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/transform_access.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::Rgb;

constexpr double kCameraDistance = 40;
constexpr double kCameraHeight = 7.5;

class SimulatedRenderTest : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // no alpha channel: the background colour is painted
  }
  void TearDown() override {
    BulletSetPlayback(nullptr);
    BulletSetBadElementsAnswer(nullptr);
    RenderedSceneTest::TearDown();
  }
  Element* ImportBox(const char* name, float side) {
    return Import(name, [side](const fs::path& file) { group_file::WriteCubeObjectFile(file, side); });
  }
  static double HeightAt(Element* e, std::int32_t frame) {
    double v[3] = {};
    simulation_road::PositionAt(e, frame, v);
    return v[1];
  }
  // The cube: a unit box at y = 10 over a 20-unit static floor whose top is
  // at 0, in the one session of frames 1 to 30.
  void BuildFallingBox() {
    Element* floor = ImportBox("floor.fact", 20);
    ASSERT_NE(floor, nullptr);
    simulation_road::PlaceAt(floor, 0, -10, 0);
    Element* box = ImportBox("box.fact", 1);
    ASSERT_NE(box, nullptr);
    simulation_road::PlaceAt(box, 0, 10, 0);
    RigidBodyPropertiesOf(floor)->kind = kRigidBodyStatic;
    RigidBodyPropertiesOf(box)->kind = kRigidBodyDynamic;
    SelectionSet* set = SelectionSet_Create(nullptr);
    SelectionSet_AddToList(nullptr, set);
    SelectionSet_AddElement(set, floor);
    SelectionSet_AddElement(set, box);
    BulletSessionAppend(FWDynamicString("falling box"));
    BulletSessionRecord* session = BulletSessionSelect(0);
    ASSERT_NE(session, nullptr);
    session->selectionSet = set;
    session->wholeRange = 0;
    session->startFrame = 0;
    session->endFrame = 29;
  }
  // The one dynamic body.
  static Element* Dynamic() {
    for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e))
      if (RigidBodyPropertiesOf(e) && RigidBodyPropertiesOf(e)->kind == kRigidBodyDynamic) return e;
    return nullptr;
  }
  // The camera 40 units out along +x at the middle of the fall, looking
  // along -x, rendering the frame alone.  The floor shows at the bottom.
  Rgb RenderFrame(std::int32_t frame) {
    Element* camera = Element_FirstOfKind(kKindCamera);
    if (!camera) return {};
    OwnFormatAndBackground(camera);
    SetThree(camera, 1010, kCameraDistance, kCameraHeight, 0);
    SetThree(camera, 1100, 0, kCameraHeight, 0);  // the point it looks at
    LightSetType(Element_FirstOfKind(kKindLight), 4);
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = frame;
    gProjectTime.rangeLast = frame;
    return RenderWith(camera);
  }
  // The pixels of the picture that are not the background where the other
  // picture shows the background: the cube, moved, and not the floor,
  // which both show alike.  Their count, centroid and widest row.
  struct Blob {
    int count = 0;
    double x = 0, y = 0;
    int width = 0;
  };
  static bool Background(const Rgb& picture, int x, int y) {
    const std::uint8_t* p = picture.At(x, y);
    return p[0] == 0 && p[1] == 64 && p[2] == 128;
  }
  static Blob Moved(const Rgb& picture, const Rgb& other) {
    Blob b;
    for (int y = 0; y < picture.height; ++y) {
      int left = picture.width, right = -1;
      for (int x = 0; x < picture.width; ++x) {
        if (Background(picture, x, y) || !Background(other, x, y)) continue;
        ++b.count;
        b.x += x;
        b.y += y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
      if (right >= left) b.width = std::max(b.width, right - left + 1);
    }
    if (b.count) b.x /= b.count, b.y /= b.count;
    return b;
  }
};

TEST_F(SimulatedRenderTest, TheRenderedCubeFallsByTheProjectionOfItsKeyedFall) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "drop.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.framesPerSecond = 30;
  gProjectTime.frameCount = 60;
  BuildFallingBox();
  ASSERT_FALSE(HasFailure());
  // The imported box's locked animation is unlocked on OK.
  std::vector<std::int32_t> asked;
  BulletSetBadElementsAnswer([&](const std::vector<std::string>&, std::int32_t kind, const std::string&) {
    asked.push_back(kind);
    return true;
  });
  BulletSetPlayback([](TWWindowView*, bool) {
    for (std::int32_t f = gProjectTime.rangeFirst; f <= gProjectTime.rangeLast; ++f) {
      gProjectTime.currentFrame = f;
      gProjectTime.currentTime = Time_FrameToTime(f);
      BulletEvaluateSceneAt(f);
      if (BulletSession::Get()->BulletStepFrame(f) && DirtyChannels_Count() > 0) DirtyChannels_Flush();
    }
  });
  ASSERT_TRUE(BulletRunCommand(nullptr)) << LastAlert();
  EXPECT_EQ(asked, std::vector<std::int32_t>{kBadLockedDynamic});
  std::vector<double> heights;
  for (std::int32_t f = 1; f <= 30; ++f) heights.push_back(HeightAt(Dynamic(), f));
  EXPECT_NEAR(heights[0], 10, 1e-6);
  EXPECT_NEAR(heights[29], 10 - 0.5 * 9.81 * (29.0 / 30) * (29.0 / 30), 0.05);

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* box = Dynamic();
  ASSERT_NE(box, nullptr);
  for (std::int32_t f = 1; f <= 30; ++f) ASSERT_EQ(HeightAt(box, f), heights[std::size_t(f - 1)]) << f;

  const Rgb first = RenderFrame(1);
  const Rgb last = RenderFrame(30);
  ASSERT_FALSE(first.bytes.empty());
  ASSERT_FALSE(last.bytes.empty());
  // The last picture, for a look.
  if (const char* keep = std::getenv("SUITE_SIMULATED_RENDER_DIR"))
    fs::copy_file(fs::directory_iterator(folder_ / "out")->path(), fs::path(keep) / "frame30.png",
                  fs::copy_options::overwrite_existing);
  const Blob a = Moved(first, last), b = Moved(last, first);
  ASSERT_GT(a.count, 20) << "the cube is in the picture at frame 1";
  ASSERT_GT(b.count, 20) << "and at frame 30";
  EXPECT_NEAR(b.count, a.count, 0.1 * a.count) << "at the same distance from the camera";
  // The lens's focal length in pixels, from the camera's horizontal field
  // of view over the picture's 320 columns; the cube's centre stays 40
  // before the camera.
  Element* camera = Element_FirstOfKind(kKindCamera);
  double lens = 0;
  Element_GetChannelValue(camera, 2000, nullptr, ValueTypeDouble, &lens);
  const double fov = CameraFieldOfView(camera, CameraLensToDisplay(camera, lens), 1) * M_PI / 180;
  const double focal = 160 / std::tan(fov / 2);
  const double expected = focal * (heights[0] - heights[29]) / kCameraDistance;
  EXPECT_GT(expected, 30) << "a fall the picture shows";
  EXPECT_NEAR(b.y - a.y, expected, 2.0) << "down the picture by the projected fall";
  EXPECT_NEAR(b.x, a.x, 1.0) << "straight down";
}

}  // namespace
