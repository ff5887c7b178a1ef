// The handler code a hit on a group or a stage gives, by tool and held keys.
#include "animator/scene/pick_drag_codes.h"

#include <gtest/gtest.h>

#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace {

// Numbers outside 1 to 18, here 0, -1 and 19, give 1, which is also the code of tool 5.
TEST(PickDragCodes, TheToolPicksTheCodeUnlessF1IsHeld) {
  const struct {
    std::int16_t tool;
    std::int32_t code;
  } tools[] = {{1, 27}, {2, 32}, {5, 1}, {10, 5}, {11, 6}, {12, 7}, {13, 24}, {14, 25},
               {15, 26}, {16, 33}, {17, 34}, {18, 35}, {0, 1}, {-1, 1}, {19, 1}};
  for (const auto& t : tools) EXPECT_EQ(PickDragCode(t.tool, 0), t.code) << t.tool;
  const struct {
    std::uint32_t keys;
    std::int32_t code;  // 0: the tool's
  } keys[] = {
      {kPickDragF1, 27},
      {kPickDragAlt | kPickDragF1, 24},
      {kPickDragF1 | kPickDragCtrl, 25},
      {kPickDragAlt | kPickDragF1 | kPickDragCtrl, 26},
      {kPickDragShift | kPickDragF1, 0},
      {kPickDragShift | kPickDragAlt | kPickDragF1 | kPickDragCtrl, 0},
      {kPickDragAlt, 0},
      {kPickDragCtrl | kPickDragAlt, 0},
  };
  // Tools 5, 13 and 18 have the codes 1, 24 and 35, so F1 alone giving 27 for all three shows that
  // the keys win. Shift, or F1 not being held, brings the tool's own code back.
  for (const auto& k : keys)
    for (std::int16_t tool : {5, 13, 18})
      EXPECT_EQ(PickDragCode(tool, k.keys), k.code ? k.code : PickDragCode(tool, 0)) << k.keys << " " << tool;
}

TEST(PickDragCodes, TheModifiersAreTheKeysHeldNow) {
  auto owned = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(640, 480));
  // Ownership moves into FWSetWindowSystem, so the raw pointer is kept for injecting keys; it must
  // not be used after the system is set to null at the end.
  FWHeadlessWindowSystem* system = owned.get();
  FWSetWindowSystem(std::move(owned));
  EXPECT_EQ(PickDragModifiers(), 0u);
  system->InjectKeyDown(0x70);
  system->InjectKeyDown(0x12);
  EXPECT_EQ(PickDragModifiers(), kPickDragF1 | kPickDragAlt);
  system->InjectKeyDown(0x10);
  system->InjectKeyUp(0x12);
  EXPECT_EQ(PickDragModifiers(), kPickDragF1 | kPickDragShift);
  FWSetWindowSystem(nullptr);
}

}  // namespace
