// The key state plug-ins poll while they run a loop of their own: what the
// user holds now, whether or not the program has taken the messages.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"
#include "plugins/abi/host_extras.h"

namespace {

TEST(HostKeyState, EscapeAndShiftAreDownWhileHeld) {
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kEscape), 0);  // no window system
  auto owned = std::make_unique<FWHeadlessWindowSystem>();
  FWHeadlessWindowSystem& system = *owned;
  FWSetWindowSystem(std::move(owned));
  system.InjectKeyDown(FWKey::kShift);
  system.InjectKeyDown(FWKey::kEscape);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kEscape), 1);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kShift), 1);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kSpace), 0);
  system.InjectKeyUp(FWKey::kEscape);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kEscape), 0);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kShift), 1);
  EXPECT_EQ(TWX_IsKeyDownNow(-1), 0);
  EXPECT_EQ(TWX_IsKeyDownNow(0x1FF), 0);
  FWSetWindowSystem(nullptr);
}

}  // namespace
