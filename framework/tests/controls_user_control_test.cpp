/*
 * Exercises a control that hands its clicks, pointer moves and drawing to plain function
 * callbacks, against a headless window that collects the notices sent to it. The fixture places
 * one control in that window, and the callbacks write what they receive as text into a record the
 * tests compare. Each test first runs the control with no callback, then sets one, except the
 * last, whose callback destroys the window. The layout test also takes the control through
 * compiling, dumping, loading and writing back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/controls/user_control.h"
#include "framework/draw_context.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"

namespace {

struct Calls {
  std::vector<std::string> seen;
  // What Clicked returns: with 0 the target gets no notice, with 1 it does.
  std::int32_t answer = 0;
};
// The callbacks are plain functions and can't capture the fixture, so they reach its record
// through this pointer, valid only between SetUp and TearDown.
Calls* calls = nullptr;

std::int32_t Clicked(FWUserControl*, FWDrawContext* context, std::uint32_t modifiers, std::int32_t h, std::int32_t v) {
  calls->seen.push_back("click " + std::to_string(modifiers) + " " + std::to_string(h) + "," + std::to_string(v) +
                        (context ? "" : " no context"));
  return calls->answer;
}

void Moved(FWUserControl*, FWDrawContext*, std::uint32_t, std::int32_t h, std::int32_t v, std::int32_t phase) {
  calls->seen.push_back("mouse " + std::to_string(phase) + " " + std::to_string(h) + "," + std::to_string(v));
}

void Drawn(FWUserControl*, FWDrawContext* context) {
  calls->seen.push_back("draw");
  const FWRect r(20, 20, 30, 30);
  context->PaintRectWithColor(&r, kFWBlack);
}

class UserControlTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    calls = &record;
    user = Add(new FWUserControl);
    user->SetWindow(control);
    user->SetFrame(FWRect(20, 20, 120, 80));
    // This id is the value that turns up in the window's notices for each click that counts as a
    // use.
    user->SetItemId(5);
  }
  void TearDown() override {
    calls = nullptr;
    ControlsTest::TearDown();
  }
  bool Press(std::uint16_t modifiers) {
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.modifiers = modifiers;
    // FWPoint takes v before h, so this press reaches the callback as h 40, v 30.
    e.where = FWPoint(30, 40);
    return user->DoMouseDown(&e);
  }
  Calls record;
  FWUserControl* user = nullptr;
};

TEST_F(UserControlTest, ClicksNotifyTheTargetAsTheCallbackSays) {
  // Without a callback every click is a use.
  EXPECT_TRUE(Press(0));
  EXPECT_TRUE(Press(0));
  EXPECT_EQ(control->notices, (std::vector<std::int32_t>{5, 5}));

  user->SetClickCallback(Clicked);
  EXPECT_TRUE(Press(0x0200));  // Shift: host bit 1; not used
  record.answer = 1;
  EXPECT_TRUE(Press(0x1100));  // Control and the context modifier: 4 | 2 | 16
  EXPECT_EQ(record.seen, (std::vector<std::string>{"click 1 40,30", "click 22 40,30"}));
  // Still one notice more than before the callback was set, though two clicks followed: the first
  // was answered with 0. Press returns true for both, so its result doesn't tell whether the
  // target was notified.
  EXPECT_EQ(control->notices, (std::vector<std::int32_t>{5, 5, 5}));
  // Clicks leave the last mouse point at its initial value; the mouse callbacks' path sets it.
  EXPECT_EQ(user->GetLastMousePoint(), FWPoint(-32000, -32000));
}

TEST_F(UserControlTest, MouseCallbacksByPhase) {
  EXPECT_TRUE(user->DoMouseEnter());  // no callback: nothing, still taken
  user->SetMouseCallback(Moved);
  // The DoMouse calls take no position, so the pointer must be scripted before each one.
  ws->ScriptPointer({At(50, 40, false)});
  user->DoMouseEnter();
  ws->ScriptPointer({At(50, 40, false)});
  user->DoMouseWithin();  // not moved: nothing
  ws->ScriptPointer({At(60, 45, false)});
  user->DoMouseWithin();
  ws->ScriptPointer({At(70, 45, false)});
  user->DoMouseLeave();
  EXPECT_EQ(record.seen, (std::vector<std::string>{"mouse 1 50,40", "mouse 2 60,45", "mouse 4 70,45"}));
  // The point is v 45, h 60 from the move within; the leave at h 70 was reported but not stored.
  EXPECT_EQ(user->GetLastMousePoint(), FWPoint(45, 60));  // leaving keeps the last point
}

TEST_F(UserControlTest, DrawsThroughItsCallbackAndLoadsFromLayouts) {
  FWDrawContext context(user);
  user->Draw(&context);
  EXPECT_TRUE(record.seen.empty());
  user->SetDrawCallback(Drawn);
  user->Draw(&context);
  EXPECT_EQ(record.seen, std::vector<std::string>{"draw"});

  const std::vector<std::uint8_t> bytes =
      CompileLayout("ids 1100 view ParentWindow { frame 0 0 400 300\n view FWUserControl { frame 10 20 90 60 id 7 }\n}");
  const std::optional<std::string> dump = DumpLayout(bytes);
  ASSERT_TRUE(dump.has_value());
  EXPECT_NE(dump->find("view FWUserControl"), std::string::npos) << *dump;
  EXPECT_EQ(CompileLayout(*dump), bytes);
  LayoutFile file({{301, bytes}});
  // Fitting is a global setting, off only around the load and put back for later tests; the checks
  // below need the frame exactly as the layout gives it.
  FWSetWindowFitting(false);
  ASSERT_TRUE(control->ViewMngr().LoadFromResource(301));
  FWSetWindowFitting(true);
  control->ViewMngr().ShowTree();
  auto* loaded = dynamic_cast<FWUserControl*>(control->ViewMngr().FindViewById(7));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetFrame(), FWRect(10, 20, 90, 60));
  // Written back, its record is the same.
  const std::vector<std::uint8_t> written = WriteLayout(control);
  EXPECT_EQ(written, bytes) << DumpLayout(written).value_or("(no text form)") << "\n---\n" << *dump;
}

void ClosingMove(FWUserControl* control, FWDrawContext*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {
  // The control is destroyed along with its window, so the caller must not touch either once this
  // returns.
  delete control->GetWindow();
}

// A mouse callback that closes the window takes the control with it.
TEST_F(UserControlTest, AMouseCallbackMayCloseItsWindow) {
  // Not deleted by the test, since the callback does that; after DoMouseEnter both pointers
  // dangle, and window serves only as an address to look up.
  auto* window = new ControlWindow(&log, {10, 10, 10 + kWidth, 10 + kHeight});
  auto* closing = new FWUserControl;
  window->ViewMngr().GetViewTree()->AddLastChild(closing);
  closing->SetWindow(window);
  closing->SetFrame(FWRect(20, 20, 100, 44));
  closing->SetMouseCallback(ClosingMove);
  ws->ScriptPointer({At(50, 40, false)});
  EXPECT_TRUE(closing->DoMouseEnter());
  EXPECT_FALSE(FWIsLiveWindow(window));
}

}  // namespace
