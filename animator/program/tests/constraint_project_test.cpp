// Constraints through the program's save and open: an aim on the camera and
// an auto bank on a group moving on a keyed path evaluate to the same angles
// after the project is reopened, and a cut constraint record fails the open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "circle_path.h"
#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_operations.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/project_time_ops.h"

namespace {

namespace fs = std::filesystem;

class ConstraintProjectTest : public rendered_scene::RenderedSceneTest {
 protected:
  static constexpr std::int32_t kAutoBank = 1, kAim = 2;
  fs::path File() const { return folder_ / "constraints.prj"; }
  // The rotation channels' values of both elements at the frame, after the
  // scene is brought to it as the program's time change does: every channel
  // at the frame (an opened project's unkeyed channels hold their values
  // only from then on), then the elements and their constraints.
  static std::vector<double> AnglesAt(std::int32_t frame) {
    gProjectTime.currentFrame = frame;
    Time_GoToCurrentFrame();
    Element_SetChannelTimingAll(gProjectTime.timeMode);
    Element_UpdateAll();
    Constraints_EvaluateAll();
    std::vector<double> out;
    for (std::int32_t kind : {kKindCamera, kKindGroup}) {
      Element* e = Element_FirstOfKind(kind);
      for (std::int32_t id : {1100, 1110, 1120, 1130, 1140, 1240, 1250, 1260}) {
        Channel* c = Channel_FindById(Element_GetChannels(e), id);
        if (!c) continue;
        double v[3] = {};
        Channel_GetCurrentValue(c, id == 1100 ? ValueTypeThree : ValueTypeDouble, v);
        out.insert(out.end(), v, v + (id == 1100 ? 3 : 1));
      }
    }
    return out;
  }
  void SaveConstrainedProject() {
    ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
    Element* group = ImportTriangle("triangle.fact");
    ASSERT_NE(group, nullptr);
    Element* camera = Element_FirstOfKind(kKindCamera);
    Element* light = Element_FirstOfKind(kKindLight);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(light, nullptr);
    KeyCircle(group);
    ASSERT_EQ(ConstraintAddTargetOfKind(camera, kAim, group), kTargetAccepted);
    ASSERT_EQ(ConstraintAddTargetOfKind(group, kAutoBank, light), kTargetAccepted);
    for (std::int32_t frame : {1, 10, 20}) angles_.push_back(AnglesAt(frame));
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  }
  // The angle in degrees between the camera's view (position to reference
  // point) and the way to the group's position, where its pivot stands.
  static double LookError() {
    double p[3] = {}, r[3] = {}, g[3] = {};
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(Element_FirstOfKind(kKindCamera)), 1010), ValueTypeThree, p);
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(Element_FirstOfKind(kKindCamera)), 1100), ValueTypeThree, r);
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(Element_FirstOfKind(kKindGroup)), 1010), ValueTypeThree, g);
    double dot = 0, view = 0, way = 0;
    for (int i = 0; i < 3; ++i) {
      dot += (r[i] - p[i]) * (g[i] - p[i]);
      view += (r[i] - p[i]) * (r[i] - p[i]);
      way += (g[i] - p[i]) * (g[i] - p[i]);
    }
    return std::acos(std::clamp(dot / std::sqrt(view * way), -1.0, 1.0)) * 180.0 / std::numbers::pi;
  }
  std::vector<std::vector<double>> angles_;
};

TEST_F(ConstraintProjectTest, AReopenedProjectEvaluatesToTheSameAngles) {
  SaveConstrainedProject();
  ASSERT_EQ(angles_.size(), 3u);
  EXPECT_NE(angles_[0], angles_[1]);  // the constraints follow the motion
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* camera = Element_FirstOfKind(kKindCamera);
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(Element_GetLinkedObject(camera), nullptr);
  ASSERT_NE(Element_GetLinkedObject(group), nullptr);
  const std::int32_t frames[] = {1, 10, 20};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(frames[i]);
    const std::vector<double> back = AnglesAt(frames[i]);
    ASSERT_EQ(back.size(), angles_[std::size_t(i)].size());
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], angles_[std::size_t(i)][k], 1e-9) << k;
  }
}

// A camera away from its target (the group, turned by its auto bank about a
// pivot off its frame's origin) looks at it at every frame, before the save
// and after the open.
TEST_F(ConstraintProjectTest, AnAimedCameraLooksAtItsTargetBeforeTheSaveAndAfterTheOpen) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
  Element* group = ImportTriangle("triangle.fact");
  ASSERT_NE(group, nullptr);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  SetThree(camera, 1010, 3, 6, -12);
  SetThree(camera, 1100, 0, 0, 0);
  KeyCircle(group);
  ASSERT_EQ(ConstraintAddTargetOfKind(camera, kAim, group), kTargetAccepted);
  ASSERT_EQ(ConstraintAddTargetOfKind(group, kAutoBank, Element_FirstOfKind(kKindLight)), kTargetAccepted);
  const std::int32_t frames[] = {1, 10, 20};
  for (std::int32_t frame : frames) {
    SCOPED_TRACE(frame);
    angles_.push_back(AnglesAt(frame));
    EXPECT_LT(LookError(), 0.01);
  }
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(frames[i]);
    const std::vector<double> back = AnglesAt(frames[i]);
    EXPECT_LT(LookError(), 0.01);
    ASSERT_EQ(back.size(), angles_[std::size_t(i)].size());
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], angles_[std::size_t(i)][k], 1e-9) << k;
  }
}

TEST_F(ConstraintProjectTest, ACutConstraintRecordFailsTheOpenAndLeavesTheFile) {
  SaveConstrainedProject();
  std::ifstream in(File(), std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  const std::string tag = "trgt";
  const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  ASSERT_NE(at, bytes.end());
  at[7] = 12;  // a target record four bytes short
  std::ofstream(File(), std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  FreeScene();
  const std::size_t alerts = feedback_->feedback.alerts.size();
  EXPECT_FALSE(OpenProject());
  EXPECT_EQ(feedback_->feedback.alerts.size(), alerts + 1);
  std::ifstream again(File(), std::ios::binary);
  const std::vector<char> after{std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()};
  EXPECT_EQ(after, bytes);
}

}  // namespace
