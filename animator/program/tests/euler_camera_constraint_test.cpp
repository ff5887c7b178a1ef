// A camera whose rotation channels are Euler angles (rotation mode 3) under
// the look-at constraints: it looks along its own z axis, as a camera with a
// reference point does, so the look turns that axis onto the target and the
// bank rolls it into a turn as it rolls the reference-point camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "circle_path.h"
#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/effector_tools.h"
#include "animator/files/project_operations.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/project_time_ops.h"

namespace {

class EulerCameraConstraintTest : public rendered_scene::RenderedSceneTest {
 protected:
  static constexpr std::int32_t kAutoLook = 0, kAutoBank = 1;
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
  static Atlas::Vector3 Row(const std::vector<double>& frame, int r) {
    return {frame[std::size_t(3 * r)], frame[std::size_t(3 * r + 1)], frame[std::size_t(3 * r + 2)]};
  }
  // The angle in degrees between two directions.
  static double Degrees(Atlas::Vector3 a, Atlas::Vector3 b) {
    a.Normalize();
    b.Normalize();
    return std::acos(std::clamp(a.Dot(b), -1.0, 1.0)) * 180.0 / std::numbers::pi;
  }
  static Atlas::Vector3 Position(Element* e) {
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(e, &world);
    return {world.m[3][0], world.m[3][1], world.m[3][2]};
  }
  // The scene brought to the frame as the program's time change does.
  static void EvaluateAt(std::int32_t frame) {
    gProjectTime.currentFrame = frame;
    Time_GoToCurrentFrame();
    Element_SetChannelTimingAll(gProjectTime.timeMode);
    Element_UpdateAll();
    Constraints_EvaluateAll();
  }
  // The camera's auto bank, after its target is added.
  static ConstraintEngineAutoBank* AutoBankOf(Element* camera) {
    for (auto* n = static_cast<ConstraintNode*>(Element_GetLinkedObject(camera)); n;
         n = static_cast<ConstraintNode*>(Atlas::ObjectNodeNext(n)))
      if (auto* bank = dynamic_cast<ConstraintEngineAutoBank*>(n->engine)) return bank;
    return nullptr;
  }
  // What rides the circle under the auto bank.
  enum class Rider { kReferenceCamera, kEulerCamera, kEffector, kGroup };
  Element* MakeRider(Rider rider) {
    switch (rider) {
      case Rider::kReferenceCamera: {
        Element* camera = Element_FirstOfKind(kKindCamera);
        if (camera) SetThree(camera, 1100, 0, 0, 0);
        return camera;
      }
      case Rider::kEulerCamera: return EulerCamera();
      case Rider::kEffector: return EffectorCreateFor(nullptr);
      case Rider::kGroup: return ImportTriangle("triangle.fact");
    }
    return nullptr;
  }
  // In a new project, the rider (the scene's camera with its reference point
  // at the circle's centre or with Euler angles, an effector or a group)
  // riding the circle under an auto bank: its frame at each of the frames.
  std::vector<std::vector<double>> BankedFrames(Rider rider, bool roll, const std::vector<std::int32_t>& frames) {
    std::vector<std::vector<double>> out;
    FreeScene();
    if (!NewProject(Atlas::FS_Locator((folder_ / "bank.prj").c_str()))) {
      ADD_FAILURE() << LastAlert();
      return out;
    }
    Element* e = MakeRider(rider);
    if (!e) {
      ADD_FAILURE() << "no rider";
      return out;
    }
    const std::uint32_t mode = TransformPart_Mode(Element_GetOptionBits(e), TransformRotation);
    EXPECT_EQ(mode, rider == Rider::kReferenceCamera ? 1u : 3u);
    KeyCircle(e);
    const std::int32_t added = ConstraintAddTargetOfKind(e, kAutoBank, Element_FirstOfKind(kKindLight));
    ConstraintEngineAutoBank* bank = AutoBankOf(e);
    if (added != kTargetAccepted || !bank) {
      ADD_FAILURE() << "no auto bank: " << added;
      return out;
    }
    bank->rollWord = roll ? 0u : 1u;
    for (std::int32_t frame : frames) {
      EvaluateAt(frame);
      out.push_back(Frame(e));
      const Atlas::Vector3 p = Position(e);
      out.back().insert(out.back().end(), {p.x, p.y, p.z});
    }
    return out;
  }
  // Where the keys put the rider at the frame (the keys' curve, not the
  // circle).
  static Atlas::Vector3 KeyedAt(std::int32_t frame) {
    const double a = std::numbers::pi * (frame - 1) / 30.0;
    return {4 * std::cos(a), 0, 4 * std::sin(a)};
  }
  // Degrees by which the frame's up (its y row) leans toward the circle's
  // centre from the rider's place.
  static double BankInward(const std::vector<double>& frame, std::int32_t at) {
    const Atlas::Vector3 p = KeyedAt(at), inward(-p.x, -p.y, -p.z);
    return 90.0 - Degrees(Row(frame, 1), inward);
  }
};

// Under Auto Look the camera's view (its z axis) points at the target's box
// centre, and its frame is that of an effector in Euler order 5 at its place
// (which the look turns with -z toward the target) turned half about its y
// axis: the look broken down into angles and built back in one order.
TEST_F(EulerCameraConstraintTest, AutoLookTurnsTheCamerasViewOntoItsTarget) {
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
  Atlas::Vector3 way;
  Atlas::Vector3::Difference(way, ConstraintBoxCentre(group), Position(camera));
  EXPECT_LT(Degrees(Row(built, 2), way), 0.01);
  EXPECT_GT(std::abs(turned[0] - 1.0), 0.1);  // the look turns the element
  const double half[] = {-1, -1, -1, 1, 1, 1, -1, -1, -1};
  for (std::size_t k = 0; k < built.size(); ++k)
    EXPECT_NEAR(built[k], half[k] * turned[k], 1e-6) << k;  // degrees to radians at float precision
}

// On the same path, under Auto Bank with and without its roll, the camera
// with Euler angles looks along its path and rolls into the turn as the
// camera with a reference point does: the same frame at each frame.
TEST_F(EulerCameraConstraintTest, AutoBankTurnsAndRollsTheCameraAsItDoesACameraWithAReferencePoint) {
  // Times the path is sampled about on both sides (0.3 s).
  const std::vector<std::int32_t> frames = {15, 24, 36};
  for (bool roll : {true, false}) {
    SCOPED_TRACE(roll ? "roll" : "no roll");
    const auto aimed = BankedFrames(Rider::kReferenceCamera, roll, frames),
               euler = BankedFrames(Rider::kEulerCamera, roll, frames);
    ASSERT_EQ(aimed.size(), frames.size());
    ASSERT_EQ(euler.size(), frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
      SCOPED_TRACE(frames[f]);
      // The circle turns about +y: its centre lies to the camera's side the
      // bank tilts the camera's up toward, and its tangent is the way ahead.
      const Atlas::Vector3 p = Row(euler[f], 3), ahead(-p.z, 0, p.x);
      EXPECT_LT(Degrees(Row(euler[f], 2), ahead), 1.0);
      const double aimedBank = BankInward(aimed[f], frames[f]);
      if (roll) EXPECT_GT(aimedBank, 10.0) << "into the turn";
      else EXPECT_NEAR(aimedBank, 0.0, 1e-6);
      EXPECT_NEAR(BankInward(euler[f], frames[f]), aimedBank, 0.01);
      for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(euler[f][k], aimed[f][k], 1e-4) << k;
      // Where it is now, not where the bank looked ahead.
      EXPECT_NEAR(p.x, KeyedAt(frames[f]).x, 0.01);
      EXPECT_NEAR(p.z, KeyedAt(frames[f]).z, 0.01);
    }
  }
}

// An effector or a group keyed in Euler angles turns its -z along the path
// and banks into the turn by the angle the camera with a reference point
// banks on the same path: a bank keyed either way leans the same way.  (The
// reference point is no orientation for these kinds: their matrix is built
// from Euler angles alone.)
TEST_F(EulerCameraConstraintTest, AutoBankBanksAnEffectorAndAGroupInEulerAnglesAsTheCameraWithAReferencePoint) {
  const std::vector<std::int32_t> frames = {15, 24, 36};
  for (bool roll : {true, false}) {
    const auto aimed = BankedFrames(Rider::kReferenceCamera, roll, frames);
    ASSERT_EQ(aimed.size(), frames.size());
    for (Rider rider : {Rider::kEffector, Rider::kGroup}) {
      SCOPED_TRACE(testing::Message() << (roll ? "roll, " : "no roll, ")
                                      << (rider == Rider::kEffector ? "effector" : "group"));
      const auto banked = BankedFrames(rider, roll, frames);
      ASSERT_EQ(banked.size(), frames.size());
      for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(frames[f]);
        const Atlas::Vector3 p = KeyedAt(frames[f]), ahead(-p.z, 0, p.x);
        EXPECT_GT(Degrees(Row(banked[f], 2), ahead), 179.0) << "-z along the path";
        const double aimedBank = BankInward(aimed[f], frames[f]);
        EXPECT_NEAR(BankInward(banked[f], frames[f]), aimedBank, 0.01);
        // The camera's frame turned half about its y axis.
        const double half[] = {-1, -1, -1, 1, 1, 1, -1, -1, -1};
        for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(banked[f][k], half[k] * aimed[f][k], 1e-4) << k;
      }
    }
  }
}

}  // namespace
