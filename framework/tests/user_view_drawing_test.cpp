// Views the window draws itself: a view with its user flag and a group of
// the window-drawn style reach the window's DrawUserView with the drawing
// context and the view, placed and clipped as the view's own drawing.
#include <gtest/gtest.h>

#include <vector>

#include "framework/controls/group.h"
#include "framework/tests/draw_test_support.h"
#include "framework/view_manager.h"

namespace {

class UserDrawingWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  void DrawUserView(FWDrawContext* context, FWView* view) override {
    calls.push_back(view);
    context->SetForeColor(kFWBlack);
    context->FrameRect(view->GetFrame());
  }
  std::vector<FWView*> calls;
};

class UserViewDrawingTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    user = new UserDrawingWindow(&log, "u", {10, 10, 130, 90});
    window = user;
    // Units from the client's corner, with the origin on: views shift it by
    // their content origin.
    window->SetOriginH(0);
    window->SetOriginV(0);
    const FWSurface s = Surface();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) Pixel(x, y) = 0xFFFFFFFF;
    // A container whose content lies at (20, 10) in the window.
    ASSERT_TRUE(window->ViewMngr().NewViewTree());
    window->ViewMngr().GetViewTree()->SetVisible(true);  // as showing the window does
    holder = new FWGroupControl;
    holder->SetFrame(FWRect(0, 0, 100, 60));
    holder->SetContentOffset(FWPoint(10, 20));  // (v, h)
    window->ViewMngr().GetViewTree()->AddLastChild(holder);
    holder->SetWindow(window);
  }
  template <class V>
  V* Add(V* view, const FWRect& frame) {
    holder->AddLastChild(view);
    view->SetWindow(window);
    view->SetFrame(frame);
    return view;
  }
  void DrawTree() {
    FWDrawContext context(window);
    window->ViewMngr().Draw(&context);
  }
  UserDrawingWindow* user = nullptr;
  FWGroupControl* holder = nullptr;
};

TEST_F(UserViewDrawingTest, OnlyAFlaggedViewIsDrawnByItsWindowAtItsPlaceInTheWindow) {
  FWView* plain = Add(new FWView, FWRect(40, 3, 50, 9));
  FWView* flagged = Add(new FWView, FWRect(2, 3, 12, 9));
  flagged->SetUserFlag(1);
  DrawTree();
  EXPECT_EQ(user->calls, std::vector<FWView*>{flagged});
  // The frame lands at the view's frame moved by its container's offset.
  EXPECT_EQ(InkBounds(), (FWPixelRect{22, 13, 32, 19}));
  EXPECT_EQ(InkCount(), 10 * 6 - 8 * 4);
  (void)plain;

  // The flag taken off again: nothing more is drawn by the window.
  flagged->SetUserFlag(0);
  user->calls.clear();
  DrawTree();
  EXPECT_TRUE(user->calls.empty());
}

TEST_F(UserViewDrawingTest, AHiddenFlaggedViewIsNotDrawnAndOneReachingOutIsClipped) {
  FWView* hidden = Add(new FWView, FWRect(2, 3, 12, 9));
  hidden->SetUserFlag(1);
  hidden->SetVisible(false);
  // Reaches past the container's right edge (100): clipped there.
  FWView* wide = Add(new FWView, FWRect(70, 20, 110, 30));
  wide->SetUserFlag(1);
  DrawTree();
  EXPECT_EQ(user->calls, std::vector<FWView*>{wide});
  EXPECT_EQ(InkBounds(), (FWPixelRect{90, 30, 100, 40}));
}

TEST_F(UserViewDrawingTest, AWindowDrawnGroupHandsItselfAndTheContextToTheWindow) {
  auto* group = new Group;
  holder->AddLastChild(group);
  group->Create(window, FWRect(5, 5, 45, 35), nullptr, Group::kTopLeft, Group::kUserDrawn);
  auto* etched = new Group;
  holder->AddLastChild(etched);
  etched->Create(window, FWRect(50, 5, 90, 35), nullptr, Group::kTopLeft, Group::kEtched);
  DrawTree();
  EXPECT_EQ(user->calls, std::vector<FWView*>{group});
  // The window's frame is there, in black.
  EXPECT_EQ(Pixel(25, 15) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(25 + 39, 15 + 29) & 0xFFFFFF, 0u);
}

}  // namespace
