// Motion baked into keys: one key a frame from the frame before the take's
// start to the last before its stop, a scene without take information, the
// camera's lens the same on every frame, and motion onto elements found by
// name.
#include "animator/interchange/fbx/import/fbx_motion_sampling.h"

#include <gtest/gtest.h>

#include "animator/channels/curves/project_time.h"
#include "animator/interchange/fbx/import/fbx_scene_import.h"
#include "animator/interchange/fbx/import/tests/fbx_import_test.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"

namespace {

using namespace Atlas::FbxTest;

SceneSpec MovingNull(bool take = true) {
  SceneSpec s;
  ModelSpec m;
  m.name = "Mover";
  s.models.push_back(m);
  if (take) AddTake(s, "Run", {Keys("Mover", "T", 0, {0, kTicksPerSecond}, {0, 30})});
  return s;
}

class FbxMotion : public FbxImportTest {};

TEST_F(FbxMotion, AOneSecondTakeAtThirtyGivesKeysAtFramesZeroToThirty) {
  Load(MovingNull());
  FBXProcessNodes(state_);
  Element* e = Named("Mover");
  ASSERT_TRUE(e);
  ASSERT_EQ(KeyCount(e, 1010), 31);
  EXPECT_NEAR(KeyTime(e, 1010, 1), -1.0 / 30, 1e-9);
  EXPECT_NEAR(KeyTime(e, 1010, 31), 29.0 / 30, 1e-9);
  // Linear from 0 to 30 in a second: one unit a frame, the frame before the
  // start holding the first key's value.
  EXPECT_NEAR(KeyValue(e, 1010, 1, 0), 0, 1e-9);
  EXPECT_NEAR(KeyValue(e, 1010, 2, 0), 0, 1e-9);
  EXPECT_NEAR(KeyValue(e, 1010, 31, 0), 29, 1e-9);
}

TEST_F(FbxMotion, AScenesWithoutTakeInformationGetsOneKeyOneFrameBeforeZero) {
  Load(MovingNull(false));
  FBXProcessNodes(state_);
  Element* e = Named("Mover");
  ASSERT_TRUE(e);
  ASSERT_EQ(KeyCount(e, 1010), 1);
  EXPECT_NEAR(KeyTime(e, 1010, 1), -1.0 / 30, 1e-9);
}

TEST_F(FbxMotion, ATakeOfLyingLengthIsSampledOnlyUpToTheLimit) {
  SceneSpec s = MovingNull();
  s.takes[0].stop = std::int64_t(1) << 62;  // about three years
  Load(s);
  state_.maxSampledFrames = 50;
  FBXProcessNodes(state_);
  EXPECT_EQ(KeyCount(Named("Mover"), 1010), 51);
  FBXApplyTakeTimeRange(state_);
  EXPECT_EQ(gProjectTime.frameCount, 50);
}

TEST_F(FbxMotion, MotionOnlyKeysTheElementsOfTheSameNamesAndMakesNone) {
  Element* existing = Element_CreateNamed(kKindEffector, FWDynamicString("Mover"));
  Element_AddToScene(existing);
  Element* camera = Element_CreateNamed(kKindCamera, FWDynamicString("Camera1"));
  Element_AddToScene(camera);
  SceneSpec s = CameraScene();
  s.models.push_back(MovingNull().models[0]);
  s.takes = MovingNull().takes;
  s.currentTake = "Run";
  Load(s);
  state_.motionOnly = true;
  const int before = CountOfKind(kKindEffector) + CountOfKind(kKindCamera) + CountOfKind(kKindLight);
  FBXProcessNodes(state_);
  EXPECT_EQ(CountOfKind(kKindEffector) + CountOfKind(kKindCamera) + CountOfKind(kKindLight), before);
  EXPECT_EQ(KeyCount(existing, 1010), 31);
  EXPECT_NEAR(KeyValue(existing, 1010, 31, 0), 29, 1e-9);
  // The lens is keyed too, the same on every frame.
  ASSERT_EQ(KeyCount(camera, 2000), 31);
  EXPECT_EQ(KeyValue(camera, 2000, 1), KeyValue(camera, 2000, 31));
  // "Target" has no element to key: skipped, nothing made for it.
  EXPECT_FALSE(Named("Target"));
}

}  // namespace
