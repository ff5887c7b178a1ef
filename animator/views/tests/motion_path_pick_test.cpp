// The drag a motion-path key press starts, by kind, tools state and keys.
#include "animator/views/motion_path_pick.h"

#include <gtest/gtest.h>

#include "animator/scene/element_kind.h"

namespace {

constexpr std::uint32_t kAlt = 1, kShift = 2, kControl = 4, kF1 = 8;

TEST(MotionPathPickTest, TheHeldKeysBecomeTheTablesFourBitCode) {
  EXPECT_EQ(MotionPathPick_ModifierCode(0), 0u);
  EXPECT_EQ(MotionPathPick_ModifierCode(kAlt), 1u);
  EXPECT_EQ(MotionPathPick_ModifierCode(kF1), 2u);
  EXPECT_EQ(MotionPathPick_ModifierCode(kControl), 4u);
  EXPECT_EQ(MotionPathPick_ModifierCode(kShift), 8u);
  EXPECT_EQ(MotionPathPick_ModifierCode(kAlt | kShift | kControl | kF1 | 0x30), 15u) << "other keys drop out";
}

TEST(MotionPathPickTest, KeyCodesTurnByKindStateAndKeys) {
  struct Case {
    std::int32_t kind;
    bool bone;
    std::int16_t code;
    std::int32_t state;
    std::uint32_t keys;
    std::int16_t want;
  } cases[] = {
      // Cameras and lights: the state first, then the keys, per path.
      {kKindCamera, false, 3, 0, 0, 3},
      {kKindCamera, false, 3, 13, 0, 17},
      {kKindLight, false, 4, 13, 0, 20},
      {kKindCamera, false, 3, 14, 0, 18},
      {kKindLight, false, 4, 15, 0, 22},
      {kKindCamera, false, 3, 0, kAlt, 40},
      {kKindCamera, false, 4, 0, kAlt, 41},
      {kKindLight, false, 3, 0, kAlt | kF1, 17},
      {kKindLight, false, 4, 0, kAlt | kF1 | kShift, 20},
      {kKindCamera, false, 3, 0, kAlt | kControl, 18},
      {kKindCamera, false, 4, 0, kAlt | kControl | kShift, 21},
      {kKindCamera, false, 3, 0, kAlt | kControl | kF1, 19},
      {kKindCamera, false, 4, 0, kAlt | kControl | kF1 | kShift, 22},
      {kKindCamera, false, 3, 13, kAlt, 17},  // the state has turned it already
      {kKindCamera, false, 3, 1, 0, 3},
      // Groups, smoke and forces: one code for both paths.
      {kKindGroup, false, 3, 1, 0, 27},
      {kKindGroup, false, 4, 2, 0, 32},
      {kKindSmoke, false, 3, 13, 0, 24},
      {kKindForce, false, 3, 14, 0, 25},
      {kKindGroup, false, 3, 15, 0, 26},
      {kKindGroup, false, 3, 16, 0, 33},
      {kKindGroup, false, 4, 17, 0, 34},
      {kKindGroup, false, 3, 18, 0, 35},
      {kKindGroup, false, 3, 0, kF1, 27},
      {kKindGroup, false, 3, 0, kAlt | kF1, 24},
      {kKindGroup, false, 4, 0, kF1 | kControl, 25},
      {kKindGroup, false, 3, 0, kAlt | kF1 | kControl, 26},
      {kKindGroup, false, 3, 0, kAlt, 3},
      {kKindGroup, false, 3, 2, kF1, 32},  // the state wins
      // Effectors, IK handles and lighting stages: as groups, and a bone's
      // scale state with Control.
      {kKindEffector, true, 3, 2, kControl, 50},
      {kKindEffector, false, 3, 2, kControl, 32},
      {kKindEffector, true, 3, 2, 0, 32},
      {kKindGroup, true, 3, 2, kControl, 32},
      {kKindIKHandle, false, 3, 14, 0, 25},
      {kKindLightingStage, false, 4, 0, kF1, 27},
      // Handles and other kinds keep their codes.
      {kKindGroup, false, 60, 1, kF1, 60},
      {kKindCamera, false, 63, 13, kAlt, 63},
      {kKindSound, false, 3, 1, kF1, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MotionPathPick_PartCode(c.kind, c.bone, c.code, c.state, c.keys), c.want)
        << "kind " << c.kind << " code " << c.code << " state " << c.state << " keys " << c.keys;
}

}  // namespace
