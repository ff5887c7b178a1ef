// The input state plug-ins poll while they run a loop of their own: the
// keys the user holds now, and a pending press on a plug-in's window.
#include <gtest/gtest.h>

#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window.h"
#include "framework/window_system.h"
#include "plugins/abi/host_extras.h"

namespace {

using host_api_test::HostApiTest;

// A plain TEST without the fixture, so no window system is installed when the key is asked for.
TEST(HostKeyState, WithoutAWindowSystemNothingIsDown) { EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kEscape), 0); }

class HostInputState : public HostApiTest {};

TEST_F(HostInputState, EscapeAndShiftAreDownWhileHeld) {
  ws->InjectKeyDown(FWKey::kShift);
  ws->InjectKeyDown(FWKey::kEscape);
  // The events are never pumped: the key state follows the injected keys without the program
  // handling a message.
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kEscape), 1);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kShift), 1);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kSpace), 0);
  ws->InjectKeyUp(FWKey::kEscape);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kEscape), 0);
  EXPECT_EQ(TWX_IsKeyDownNow(FWKey::kShift), 1);
  // Codes below and above the range of keys answer 0, even while Shift is held.
  EXPECT_EQ(TWX_IsKeyDownNow(-1), 0);
  EXPECT_EQ(TWX_IsKeyDownNow(0x1FF), 0);
}

TEST_F(HostInputState, APendingLeftPressOnTheDialogIsSeenAndStaysQueued) {
  TW_ResourceFileRef resources = OpenProbeResources();
  ASSERT_NE(resources, nullptr);
  TW_Dialog dialog = TW_MakeDialog(resources, 1000);
  ASSERT_NE(dialog, nullptr);
  TW_ShowDialogModeless(dialog);
  FWWindow* window = HostApi::DialogWindowOf(dialog);
  ASSERT_NE(window, nullptr);
  // The -1 values show that a peek that finds nothing leaves the point unwritten.
  std::int32_t h = -1, v = -1;
  EXPECT_EQ(TWX_PeekLeftButtonDown(&h, &v, dialog), 0);
  EXPECT_EQ(h, -1);
  ws->InjectButtonDown(window->GetNativeWindow(), {12, 34}, FWMouseButton::kRight);
  // A right press is pending on the window, but it does not count.
  EXPECT_EQ(TWX_PeekLeftButtonDown(&h, &v, dialog), 0);
  ws->InjectButtonDown(window->GetNativeWindow(), {12, 34});
  // The left press is found although the right one was queued before it, and its point is written.
  EXPECT_EQ(TWX_PeekLeftButtonDown(&h, &v, dialog), 1);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(v, 34);
  EXPECT_EQ(TWX_PeekLeftButtonDown(&h, &v, dialog), 1);  // not taken
  // Without a dialog the answer is 0, though the press is still waiting.
  EXPECT_EQ(TWX_PeekLeftButtonDown(&h, &v, nullptr), 0);
  TW_DestroyDialog(dialog);
  TW_CloseResourceFile(resources);
}

}  // namespace
