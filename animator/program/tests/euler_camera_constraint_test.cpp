// A camera whose rotation channels are Euler angles (rotation mode 3) under
// the look-at constraints: the angles the constraints break its look down
// into and the matrix the camera builds from them turn in one order, so the
// camera's frame is the constraint's.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/effector_tools.h"
#include "animator/files/project_operations.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"

namespace {

class EulerCameraConstraintTest : public rendered_scene::RenderedSceneTest {
 protected:
  static constexpr std::int32_t kAutoLook = 0;
  // The scene's camera with Euler rotation channels, at (3, 6, -12).
  static Element* EulerCamera() {
    Element* camera = Element_FirstOfKind(kKindCamera);
    if (!camera) return nullptr;
    Element_SetChannels(camera, ChannelList_Free(Element_GetChannels(camera)));
    CameraDeclareChannels(camera, true);
    Element_DeriveTransformModes(camera);
    SetThree(camera, 1010, 3, 6, -12);
    return camera;
  }
  // The rotation rows of the element's world matrix.
  static std::vector<double> Frame(Element* e) {
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(e, &world);
    std::vector<double> rows;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) rows.push_back(world.m[r][k]);
    return rows;
  }
};

// The camera under Auto Look takes the frame an effector in Euler order 5
// at its place takes: the look broken down into angles and built back.
TEST_F(EulerCameraConstraintTest, AutoLookTurnsTheCameraAsItTurnsAnElementOfOrderFive) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "euler.prj").c_str()))) << LastAlert();
  Element* group = ImportTriangle("triangle.fact");
  ASSERT_NE(group, nullptr);
  Element* camera = EulerCamera();
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(TransformPart_Mode(Element_GetOptionBits(camera), TransformRotation), 3u);
  Element* effector = EffectorCreateFor(nullptr);
  ASSERT_NE(effector, nullptr);
  ASSERT_EQ(TransformPart_Mode(Element_GetOptionBits(effector), TransformRotation), 3u);
  Element_SetRotationMode(effector, 5);
  SetThree(effector, 1010, 3, 6, -12);
  SetThree(group, 1010, -4, 1, 5);
  for (Element* e : {camera, effector}) ASSERT_EQ(ConstraintAddTargetOfKind(e, kAutoLook, group), kTargetAccepted);
  Element_SetChannelTimingAll(2);
  Element_UpdateAll();
  Constraints_EvaluateAll();
  const std::vector<double> turned = Frame(effector), built = Frame(camera);
  ASSERT_EQ(built.size(), turned.size());
  EXPECT_GT(std::abs(turned[0] - 1.0), 0.1);  // the look turns the element
  for (std::size_t k = 0; k < built.size(); ++k) EXPECT_NEAR(built[k], turned[k], 1e-6) << k;  // degrees to radians at float precision
}

}  // namespace
