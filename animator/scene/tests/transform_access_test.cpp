// Transform parts read and written through real channels, the tests of what
// drives a transform channel, and the local matrices by kind.
#include <gmock/gmock.h>

#include "animator/scene/deformation_records.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/camera_light_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/constraint_drive_services.h"
#include "animator/scene/element_display.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/transform_access.h"
#include "base/math/matrix.h"

using namespace channel_test;
using ::testing::_;
using ::testing::Return;

namespace {

// Answers drive questions from plain fields and keeps what was asked. The return values 7 and 8
// are markers: a test that gets one back from Element_DragTransform knows which service call the
// element's kind led to.
class RecordingDrives : public ConstraintDriveServices {
 public:
  bool DrivesChannel(ConstraintEngine*, std::int32_t id) override {
    asked.push_back(id);
    return id == driven;
  }
  bool ConstraintChannelsMatch(std::int32_t, ConstraintEngine*, std::span<const std::int32_t>) override {
    return true;
  }
  std::uint8_t IKHandleFollowOption(Element*) override { return follow; }
  int ForceSetTransform(Element* e, const double*, const double*, const double*) override {
    forced.push_back(e);
    return 7;
  }
  int IKHandleSnapToTarget(Element*, const double*, const double*, const double*) override { return 8; }
  void IKHandleGoalPosition(Element*, double out[3]) override { out[0] = out[1] = out[2] = 0; }
  void ElementReadPositionChannels(Element*, double out[3]) override { out[0] = out[1] = out[2] = 0; }
  std::vector<std::int32_t> asked;
  std::int32_t driven = 0;
  std::uint8_t follow = 1;
  std::vector<Element*> forced;
};

// Builds no matrix but returns the roll plus 100 for a camera or plus 200 for a light. One number
// thus proves both the branch taken and that the roll was passed on: a light with roll 5 gives
// 205.
class Cameras : public CameraLightServices {
 public:
  int CameraBuildMatrix(Element*, const double*, const double*, double roll) override { return int(roll) + 100; }
  int LightBuildMatrix(Element*, const double*, const double*, double roll) override { return int(roll) + 200; }
  void CameraGetImageOutputSpec(Element*, ImageOutputSpec* out) override { out->layoutMode = layoutMode; }
  std::int32_t layoutMode = 0;
};

class TransformAccessTest : public ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    Rigging::Install(&rigging_);
    ConstraintDrives::Install(&drives_);
    CameraLights::Install(&cameras_);
    Element_SetRotationMode(element_, 1);
  }
  void TearDown() override {
    Rigging::Install(nullptr);
    ConstraintDrives::Install(nullptr);
    CameraLights::Install(nullptr);
    // Tests hang their own local SkinData and ObjectNode on elements, and these end with the test
    // body. The links are cut here before the base fixture's tear-down deals with the elements.
    for (Element* e : elements_) {
      Element_SetSkin(e, nullptr);
      Element_SetLinkedObject(e, nullptr);
    }
    ChannelTest::TearDown();
  }
  // Packs four modes of four bits each, position lowest, so each must be below 16. Modes 2, 3, 0,
  // 1 give 0x1032.
  void SetModes(Element* e, std::uint32_t position, std::uint32_t rotation, std::uint32_t second,
                std::uint32_t scale) {
    Element_SetOptionBlock(e, position | rotation << 4 | second << 8 | scale << 12);
  }
  // The start triple is passed by value and returned after the read, so a component that the
  // getter leaves alone still shows its start value.
  static Triple Read(void (*get)(Element*, const ChannelTiming*, double*), Element* e, Triple start) {
    get(e, nullptr, start.data());
    return start;
  }

  scene_test::NiceMockRigging rigging_;
  RecordingDrives drives_;
  Cameras cameras_;
};

// Position mode 2 reads one channel per axis. Only 1040, the y channel, exists, so 9, 9, 9 becomes
// 9, 4, 9. Mode 0 instead overwrites the pivot with zeros, and the roll's -1 shows that mode 3
// writes 0 and does not skip it.
TEST_F(TransformAccessTest, PartsReadByModeAndMissingChannelsLeaveTheirShare) {
  SetModes(element_, 2, 3, 0, 1);
  Scalar(1040, 4);
  EXPECT_EQ(Read(Element_GetPosition, element_, {9, 9, 9}), (Triple{9, 4, 9}));
  Scalar(1120, 30);
  Scalar(kRollChannel, 12);
  double rotation[3] = {}, roll = -1;
  Element_GetRotationRoll(element_, nullptr, rotation, &roll);
  EXPECT_EQ(rotation[0], 30);
  EXPECT_EQ(roll, 0.0) << "rotation mode 3 has no roll";
  EXPECT_EQ(Read(Element_GetPivot, element_, {9, 9, 9}), (Triple{0, 0, 0})) << "mode 0: the default";
  Vector(1230, {2, 3, 4});
  EXPECT_EQ(Read(Element_GetScale, element_, {}), (Triple{2, 3, 4}));
  SetModes(element_, 2, 5, 0, 0);
  EXPECT_EQ(Read(Element_GetRotation, element_, {9, 9, 9}), (Triple{0, 0, 0})) << "rotation mode 5";
  EXPECT_EQ(Read(Element_GetScale, element_, {}), (Triple{1, 1, 1}));
}

// The third argument is an axis mask that matters only where axes have channels of their own.
// Position mode 1 stores the whole vector although the mask is 1, while mask 4 in scale mode 2
// writes z alone: sz becomes 3 and sy keeps its 1.
TEST_F(TransformAccessTest, WritesGoToTheModesChannels) {
  SetModes(element_, 1, 5, 0, 2);
  Channel* position = Vector(1010);
  Channel* sy = Scalar(1210, 1);
  Channel* sz = Scalar(1220, 1);
  const double value[3] = {1, 2, 3};
  Element_SetPosition(element_, value, 1, 5);
  EXPECT_EQ(XYZ(Channel_VectorPart(position)->currentValue), (Triple{1, 2, 3})) << "the vector is written whole";
  Element_SetScale(element_, value, 4, 5);
  EXPECT_EQ(ScalarNow(sy), 1);
  EXPECT_EQ(ScalarNow(sz), 3);
  Scalar(1120, 0);
  Element_SetRotation(element_, value, 7, 5);  // mode 5: nothing is written
  EXPECT_EQ(ScalarNow(Channel_FindById(Head(), 1120)), 0);
}

TEST_F(TransformAccessTest, TheCombinedReadWritesDefaultsFirstAndReadsEveryPartByItsMode) {
  Element* camera = MakeElement(kKindCamera);
  SetModes(camera, 0, 1, 0, 1);
  const Triple aim{5, 6, 7};
  Add(ChannelThree, 1100, nullptr, aim.data(), CurveLinear, camera);
  Add(ChannelScalar, 1120, nullptr, nullptr, CurveLinear, camera);  // an angle the mode does not read
  // The nines make a default visible: a part that stayed 9 would mean the combined read had not
  // written it.
  Triple position{9, 9, 9}, rotation{9, 9, 9}, scale{9, 9, 9}, second{9, 9, 9};
  Element_GetPositionAndSecondPoint(camera, position.data(), rotation.data(), scale.data(), second.data());
  EXPECT_EQ(position, (Triple{0, 0, 0}));
  EXPECT_EQ(rotation, (Triple{5, 6, 7})) << "the aim point of rotation mode 1";
  EXPECT_EQ(scale, (Triple{1, 1, 1})) << "scale mode 1 without its channel 1230";
  EXPECT_EQ(second, (Triple{0, 0, 0}));
}

TEST_F(TransformAccessTest, ACamerasChannel2000ReadsHalfWhileItsOutputModeIsOne) {
  Element* camera = MakeElement(kKindCamera);
  const double quarter = 0.25;
  Add(ChannelScalar, 2000, nullptr, &quarter, CurveLinear, camera);
  double d = 0;
  EXPECT_TRUE(Element_GetChannelValue(camera, 2000, nullptr, ValueTypeDouble, &d));
  EXPECT_EQ(d, 0.25);
  cameras_.layoutMode = 1;
  // The start values differ from the expected results, so flag 1 and whole 0 can come only from
  // the reads. Both conversions run with layoutMode 1, after the plain 0.25 was checked with
  // layoutMode 0.
  std::uint8_t flag = 0;
  std::int32_t whole = -1;
  Element_GetChannelValue(camera, 2000, nullptr, ValueTypeTruth, &flag);
  Element_GetChannelValue(camera, 2000, nullptr, ValueTypeInt32, &whole);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(whole, 0);
}

TEST_F(TransformAccessTest, ConstraintsSkinAndIKHandlesDriveTransformChannels) {
  Atlas::ObjectNode constraint;
  // The pointer serves as a mere identity. The rigging mock hands it out and RecordingDrives
  // ignores it, so nothing here may look through it as a real engine.
  auto* engine = reinterpret_cast<ConstraintEngine*>(&constraint);
  Element_SetLinkedObject(element_, &constraint);
  ON_CALL(rigging_, GetConstraintEngineOf(&constraint)).WillByDefault(Return(engine));

  EXPECT_FALSE(Element_TestRotationChannel(element_, 7));
  EXPECT_EQ(drives_.asked, std::vector<std::int32_t>{1150}) << "asked even without such a channel";
  // Axis code 2 of the position leads to channel 1040, the driven one, while axis code 1 of the
  // scale leads to another id. A code that is no axis code is taken as the channel id itself, so
  // 1040 succeeds even through the scale test.
  drives_.driven = 1040;
  EXPECT_TRUE(Element_TestPositionChannel(element_, 2));
  EXPECT_FALSE(Element_TestScaleChannel(element_, 1));
  EXPECT_TRUE(Element_TestScaleChannel(element_, 1040)) << "other codes are channel ids";

  // A chain-end handle on an ancestor drives the rotation; a target mark
  // on the way stops the walk.
  Element* parent = MakeElement(kKindGroup);
  Element* handle = MakeElement(kKindIKHandle);
  Atlas::ObjectNodeSetParent(element_, parent);
  Atlas::ObjectNodeSetAttachment(parent, handle, kAttachIKHandle);
  // The handle counts as driving the rotation although it is reported inactive; the follow option
  // answered by drives_ is 1 at this point.
  ON_CALL(rigging_, IKHandleIsActive(handle)).WillByDefault(Return(false));
  EXPECT_TRUE(Element_TestRotationChannel(element_, 1));
  // The mark sits on element_ itself, below the parent that carries the handle, so the walk
  // upwards ends before it gets there and the answer turns false.
  Atlas::ObjectNodeSetAttachment(element_, handle, 2);
  EXPECT_FALSE(Element_TestRotationChannel(element_, 1));

  Element* skinned = MakeElement(kKindGroup);
  SkinData skin;
  Element_SetSkin(skinned, &skin);
  EXPECT_TRUE(Element_TestPositionChannel(skinned, 7));
  EXPECT_TRUE(Element_IsSkinDriven(skinned));
}

TEST_F(TransformAccessTest, LocalMatricesByKind) {
  const double position[3] = {10, 0, 0}, rotation[3] = {0, 0, 90}, scale[3] = {2, 2, 2}, pivot[3] = {1, 0, 0};
  // The element's origin lies 1 left of the pivot at x = 1. A quarter turn takes that offset off
  // the x axis, whatever the scale, so x is 1 from the pivot plus 10 from the position, which is
  // 11.
  EXPECT_EQ(Element_DragTransform(element_, position, rotation, scale, pivot), 0);
  EXPECT_NEAR(element_->transform.m[kLocalMatrixIndex].m[3][0], 11, 1e-6) << "about the pivot, then placed";
  EXPECT_EQ(element_->transform.ownScale[0], 2);

  // With a skin the group's own placement is dropped: position 10 and the turn give an identity
  // matrix, and ownScale returns from the 2 of the first call to 1.
  SkinData skin;
  Element_SetSkin(element_, &skin);
  Group_SetTransform(element_, position, rotation, nullptr, pivot);
  EXPECT_TRUE(Atlas::MatrixIsIdentity(element_->transform.m[kLocalMatrixIndex]));
  EXPECT_EQ(element_->transform.ownScale[0], 1);

  Element* force = MakeElement(kKindForce);
  EXPECT_EQ(Element_DragTransform(force, position, rotation, scale, pivot), 7);
  EXPECT_EQ(drives_.forced, std::vector<Element*>{force});
  EXPECT_EQ(Element_DragTransform(MakeElement(kKindIKHandle), position, rotation, scale, pivot), 8);
  EXPECT_EQ(Element_CameraLightTransform(MakeElement(kKindLight), position, rotation, 5), 205);
  // A kind that is neither camera nor light gets 0 and reaches neither builder, which would have
  // answered 105 or 205.
  EXPECT_EQ(Element_CameraLightTransform(force, position, rotation, 5), 0);
}

// The modes select 1010 and 1020 as whole vectors, 1140 as the z angle and 1200 as the x scale.
// Position 5 plus pivot 1 gives 6, since the quarter turn takes the pivot offset off the x axis.
// The y scale has no channel and stays 1.
TEST_F(TransformAccessTest, UpdatingAGroupsTransformReadsItsChannels) {
  SetModes(element_, 1, 3, 1, 2);
  Vector(1010, {5, 0, 0});
  Vector(1020, {1, 0, 0});
  Scalar(1140, 90);
  Scalar(1200, 3);
  Group_UpdateTransform(element_);
  const Atlas::Matrix4& m = element_->transform.m[kLocalMatrixIndex];
  EXPECT_NEAR(m.m[3][0], 6, 1e-6);
  EXPECT_EQ(element_->transform.ownScale[0], 3);
  EXPECT_EQ(element_->transform.ownScale[1], 1);
}

}  // namespace
