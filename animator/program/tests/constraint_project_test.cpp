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
  // The group's position keyed on a circle of radius 4, one turn in 2 s.
  static void KeyCircle(Element* group) {
    Channel* head = Element_GetChannels(group);
    Channel* vector = Channel_FindById(head, 1010);
    for (int i = 0; i <= 40; ++i) {
      const double t = i * 0.05, a = std::numbers::pi * t;
      const double p[3] = {4 * std::cos(a), 0.0, 4 * std::sin(a)};
      if (vector) {
        Channel_InsertKey(vector, t, ValueTypeThree, p);
        continue;
      }
      for (int axis = 0; axis < 3; ++axis)
        if (Channel* c = Channel_FindById(head, 1030 + 10 * axis)) Channel_InsertKey(c, t, ValueTypeDouble, &p[axis]);
    }
  }
  // The rotation channels' values of both elements at the frame, after the
  // scene is brought to it and its constraints evaluated.
  static std::vector<double> AnglesAt(std::int32_t frame) {
    gProjectTime.currentFrame = frame;
    Time_GoToCurrentFrame();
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
