// The handler code a hit on a group's box gives, by tool and held keys.
#include "animator/groups/group_pick_codes.h"

#include <gtest/gtest.h>

#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace {

// Tool numbers that have no code of their own fall back to 1, the same code as tool 5: the rows
// for 0, -1 and 19 cover zero, a negative number and one past the highest listed tool.
TEST(GroupPickCodes, TheToolPicksTheCodeUnlessF1IsHeld) {
  const struct {
    std::int16_t tool;
    std::int32_t code;
  } tools[] = {{1, 27}, {2, 32}, {5, 1}, {10, 5}, {11, 6}, {12, 7}, {13, 24}, {14, 25},
               {15, 26}, {16, 33}, {17, 34}, {18, 35}, {0, 1}, {-1, 1}, {19, 1}};
  for (const auto& t : tools) EXPECT_EQ(GroupPickCode(t.tool, 0), t.code) << t.tool;
  const struct {
    std::uint32_t keys;
    std::int32_t code;  // 0: the tool's
  } keys[] = {
      {kGroupPickF1, 27},
      {kGroupPickAlt | kGroupPickF1, 24},
      {kGroupPickF1 | kGroupPickCtrl, 25},
      {kGroupPickAlt | kGroupPickF1 | kGroupPickCtrl, 26},
      {kGroupPickShift | kGroupPickF1, 0},
      {kGroupPickShift | kGroupPickAlt | kGroupPickF1 | kGroupPickCtrl, 0},
      {kGroupPickAlt, 0},
      {kGroupPickCtrl | kGroupPickAlt, 0},
  };
  // Tools 5, 13 and 18 alone give 1, 24 and 35, so an F1 override is told apart from the tool's
  // code by at least two of them, even where the override is 24 and equals tool 13's.
  for (const auto& k : keys)
    for (std::int16_t tool : {5, 13, 18})
      EXPECT_EQ(GroupPickCode(tool, k.keys), k.code ? k.code : GroupPickCode(tool, 0)) << k.keys << " " << tool;
}

TEST(GroupPickCodes, TheModifiersAreTheKeysHeldNow) {
  auto owned = std::make_unique<FWHeadlessWindowSystem>(FWScreenInfo{640, 480, 339, 271, 24});
  // The raw pointer is taken before the move, because the keys are injected after ownership has
  // passed on.
  FWHeadlessWindowSystem* system = owned.get();
  FWSetWindowSystem(std::move(owned));
  EXPECT_EQ(GroupPickModifiers(), 0u);
  system->InjectKeyDown(0x70);
  system->InjectKeyDown(0x12);
  EXPECT_EQ(GroupPickModifiers(), kGroupPickF1 | kGroupPickAlt);
  system->InjectKeyDown(0x10);
  // Releasing Alt while F1 stays down shows that the modifiers follow the present key state and
  // don't add up past presses.
  system->InjectKeyUp(0x12);
  EXPECT_EQ(GroupPickModifiers(), kGroupPickF1 | kGroupPickShift);
  FWSetWindowSystem(nullptr);
}

}  // namespace
