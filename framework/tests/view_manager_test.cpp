// The view manager on a shown window: hit testing, the focus and tab
// order, what input goes to, drawing the tree and the roles views play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/draw_context.h"
#include "framework/idle.h"
#include "framework/tests/headless_fixture.h"
#include "framework/view_containers.h"
#include "framework/view_manager.h"

namespace {

// A view that answers the questions tests ask of it.
class Spot : public FWView {
 public:
  // Returning true accepts every change, so focusLog holds the gains and losses in order: true for
  // the focus taken, false for it lost.
  bool SetFocused(bool on) override {
    focusLog.push_back(on);
    return true;
  }
  // The flag is read while drawing, as the manager may set it only for the length of the draw; a
  // view that was never drawn leaves the list empty.
  void Draw(FWDrawContext*) override { draws.push_back(IsDisabled()); }
  bool DoKeyDown(FWEvent*) override {
    ++keys;
    return true;
  }
  bool DoMouseDown(FWEvent*) override {
    ++presses;
    return true;
  }
  // One switch answers both calls, so a test can tell from either result whether the question
  // reached this view.
  bool CanCopy() override { return copyable; }
  bool DoCopy() override { return copyable; }
  std::vector<bool> focusLog;
  std::vector<bool> draws;  // the disabled flag as each draw saw it
  int keys = 0, presses = 0;
  bool copyable = false;
};

// A container that does not take clicks itself.
class Glass : public FWGroupControl {
 public:
  bool AcceptsClicks() const override { return false; }
};

// A window whose controls' uses are recorded.
class ControlWindow : public FWWindow {
 public:
  ControlWindow() : FWWindow(0) {}
  bool DoControl(FWEventHandler* control) override {
    controls.push_back(control);
    return true;
  }
  std::vector<FWEventHandler*> controls;
};

// Shows a real window on the headless window system and gives tests its manager and root view.
// Views made through Add belong to the tree, so tests delete one only when the deletion is what
// they check.
class ViewManagerTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window = new ControlWindow;
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(50, 50, 350, 250)));
    window->Show();
    // Injected keys name no window, unlike injected button presses, so the window needs the native
    // focus before a test can type.
    ws->SetFocus(window->GetNativeWindow());
    root = manager().GetViewTree();
  }
  FWViewMngr& manager() { return window->ViewMngr(); }

  // Makes a view as the parent's last child, so the order of calls is the order of siblings.
  // SetWindow numbers the view from the manager's counter, so the wanted tab index is set after
  // it. Only a view that takes a focus slot joins the tab list.
  template <class V = Spot>
  V* Add(FWView* parent, FWRect frame, bool focusable = false, std::int32_t tab = 0) {
    auto* v = new V;
    v->SetWindow(window);
    v->SetFrame(frame);
    parent->AddLastChild(v);
    if (focusable) {
      v->SetTabIndex(tab);
      v->TakeFocusSlot();
    }
    return v;
  }
  // A press at a point of the window's content, through the run loop.
  void Press(int h, int v) {
    // The injected point counts from the client's corner, so the origin is added to the content's
    // units: with an origin of (4, 6), Press(20, 50) would click at (24, 56).
    const FWPixelPoint p{h + window->GetOriginH(), v + window->GetOriginV()};
    ws->InjectButtonDown(window->GetNativeWindow(), p);
    ws->InjectButtonUp(window->GetNativeWindow(), p);
    ws->AdvanceMs(1000);  // no double click with the next press
    DispatchAll();
  }
  void Key(std::uint16_t vk, bool shift = false) {
    // Shift goes down before the key and up after it, so it is held while the key is typed.
    if (shift) ws->InjectKeyDown(FWKey::kShift);
    Type(vk);
    if (shift) ws->InjectKeyUp(FWKey::kShift);
    DispatchAll();
  }
  std::int32_t FocusTab() {
    // Answers -1 without a focus, which no tab index used by these tests can be mistaken for.
    FWView* f = manager().GetFocusView();
    return f ? f->GetTabIndex() : -1;
  }

  ControlWindow* window = nullptr;
  FWView* root = nullptr;
};

// The frames of nested views are in the same units as the group's, since no group here has a
// content offset. An edge counts as outside: h 20 is the inner view's left edge, so (20, 30) falls
// through to the group around it.
TEST_F(ViewManagerTest, HitTestingFindsTheDeepestViewThatTakesClicks) {
  auto* group = Add<FWGroupControl>(root, FWRect(10, 10, 110, 110));
  auto* inGroup = Add(group, FWRect(20, 20, 60, 60));
  auto* disabled = Add(group, FWRect(70, 20, 100, 60));
  disabled->SetDisabled(true);
  auto* glass = Add<Glass>(root, FWRect(150, 10, 250, 110));
  auto* dimmedBehindGlass = Add(glass, FWRect(160, 20, 200, 60));
  dimmedBehindGlass->SetDisabled(true);
  auto* underGlass = Add(glass, FWRect(210, 20, 240, 60));
  auto* first = Add(root, FWRect(10, 120, 60, 160));
  // The two siblings share h 30 to 60, and the case at h 40 lies in that strip.
  Add(root, FWRect(30, 120, 80, 160));  // overlaps the first, which wins
  auto* hidden = Add(root, FWRect(100, 120, 140, 160));
  hidden->SetVisible(false);

  struct Case {
    int h, v;
    FWView* expected;
    const char* what;
  };
  const Case cases[] = {
      {30, 30, inGroup, "a view inside a group"},
      {20, 30, group, "on the inner view's left edge: the group"},
      {10, 30, nullptr, "on the group's left edge"},
      {10, 10, nullptr, "on the group's corner"},
      {80, 30, group, "a disabled view inside an enabled group answers the group"},
      {180, 30, nullptr, "a disabled view in a container that takes no clicks answers none"},
      {220, 30, underGlass, "a container that takes no clicks is looked through"},
      {170, 80, nullptr, "an empty part of a container that takes no clicks"},
      {40, 140, first, "the first of overlapping siblings"},
      {120, 140, nullptr, "a hidden view"},
      {200, 180, nullptr, "an empty part of the window"},
  };
  // The table names h first while FWPoint takes v first, hence the swap.
  for (const Case& c : cases)
    EXPECT_EQ(manager().FindViewAt(FWPoint(std::int16_t(c.v), std::int16_t(c.h)), false), c.expected) << c.what;
  // FWPoint(30, 80) is h 80, v 30, the table's point that answered the group; with disabled views
  // let in, the deeper view answers.
  EXPECT_EQ(manager().FindViewAt(FWPoint(30, 80), true), disabled) << "disabled views included";
}

TEST_F(ViewManagerTest, APressFocusesAFocusableViewAndAPressOnNothingRemovesTheFocus) {
  auto* a = Add(root, FWRect(10, 10, 60, 30), true, 1);
  auto* plain = Add(root, FWRect(10, 40, 60, 60));
  Press(20, 20);
  EXPECT_EQ(manager().GetFocusView(), a);
  EXPECT_EQ(a->presses, 1);
  Press(20, 50);  // a view that takes no focus leaves it
  EXPECT_EQ(plain->presses, 1);
  EXPECT_EQ(manager().GetFocusView(), a);
  Press(150, 150);
  EXPECT_EQ(manager().GetFocusView(), nullptr);
  // One gain and one loss in all: the press on the plain view neither took the focus away nor gave
  // it again.
  EXPECT_EQ(a->focusLog, (std::vector<bool>{true, false}));
}

// The views are added as 3, 1, 2, 2, so the list has the wanted order only after it is sorted.
TEST_F(ViewManagerTest, TabStepsThroughTheWrappingTabOrderSkippingViewsThatCannotTakeTheFocus) {
  auto* three = Add(root, FWRect(10, 10, 60, 30), true, 3);
  auto* one = Add(root, FWRect(10, 40, 60, 60), true, 1);
  auto* dimmed = Add(root, FWRect(10, 70, 60, 90), true, 2);
  auto* two = Add(root, FWRect(10, 100, 60, 120), true, 2);
  dimmed->SetDisabled(true);
  manager().SortTabOrder();
  // Equal indices keep their order: the dimmed one stays before the other 2.
  std::vector<FWView*> order;
  for (ListNode<FWView>* n = manager().TabList().Head(); n; n = n->next) order.push_back(n->item);
  EXPECT_EQ(order, (std::vector<FWView*>{one, dimmed, two, three}));

  // The loop below starts from this focus, the view with index 1.
  Key(FWKey::kTab);  // without a focus: the first that can take it
  EXPECT_EQ(manager().GetFocusView(), one);
  std::vector<std::int32_t> tabs;
  for (int i = 0; i < 3; ++i) {
    Key(FWKey::kTab);
    tabs.push_back(FocusTab());
  }
  // Both middle views have index 2, yet the sequence tells them apart: had the dimmed one taken
  // the focus, it would read 2, 2, 3. The final 1 is the wrap from the last view to the first.
  EXPECT_EQ(tabs, (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(manager().GetFocusView(), one);
  // The view already had the focus once in the loop and may have counted keys then, so only the
  // difference is compared.
  const int keysBefore = three->keys;
  Key(FWKey::kTab, true);  // back from the first wraps to the last
  EXPECT_EQ(manager().GetFocusView(), three);
  EXPECT_EQ(three->keys, keysBefore + 1);  // the key then goes to the new focus
}

// Neither view can take the focus: one is hidden, the other disabled. Tab must then end its search
// around the wrapping list and change nothing.
TEST_F(ViewManagerTest, TabWithNoViewThatCanTakeTheFocusLeavesItAsItIs) {
  auto* a = Add(root, FWRect(10, 10, 60, 30), true, 1);
  auto* b = Add(root, FWRect(10, 40, 60, 60), true, 2);
  b->SetVisible(false);
  // The focus is given while the view is still enabled; disabling it afterwards does not take the
  // focus away.
  manager().SetFocusView(a);
  a->SetDisabled(true);
  Key(FWKey::kTab);
  EXPECT_EQ(manager().GetFocusView(), a);
  EXPECT_EQ(a->keys, 0);  // a disabled focus takes no keys
  // The same search, this time starting from no focus at all.
  manager().SetFocusView(nullptr);
  Key(FWKey::kTab);
  EXPECT_EQ(manager().GetFocusView(), nullptr);
}

// The manager keeps pointers to views in several roles, and the window keeps one for a pending
// notice. Deleting a view has to clear them all, or later input and idle work would reach freed
// memory.
TEST_F(ViewManagerTest, DeletedViewsStopBeingTheFocusDefaultCancelAndPendingControl) {
  auto* ok = Add(root, FWRect(10, 10, 60, 30), true, 1);
  auto* cancel = Add(root, FWRect(10, 40, 60, 60));
  auto* slider = Add(root, FWRect(10, 70, 60, 90));
  ok->MakeDefaultView();
  cancel->MakeCancelView();
  EXPECT_EQ(manager().GetDefaultView(), ok);
  EXPECT_EQ(manager().GetCancelView(), cancel);
  manager().SetFocusView(ok);
  // The notice is still pending when its control is deleted below.
  window->PostControl(slider);

  delete ok;
  delete cancel;
  delete slider;
  EXPECT_EQ(manager().GetFocusView(), nullptr);
  EXPECT_EQ(manager().GetDefaultView(), nullptr);
  EXPECT_EQ(manager().GetCancelView(), nullptr);
  // Only the first view took a focus slot, so its deletion empties the list.
  EXPECT_EQ(manager().TabList().Count(), 0);
  // The notice of the deleted control is never delivered.
  ws->AdvanceMs(1000);
  // The clock has moved on first, so a notice that waits for its time would be due in this idle
  // run.
  FWRunIdleProcesses();
  EXPECT_TRUE(window->controls.empty());
}

TEST_F(ViewManagerTest, MakingADefaultViewClearsTheMarkOnTheOthers) {
  auto* a = Add(root, FWRect(10, 10, 60, 30));
  auto* b = Add(root, FWRect(10, 40, 60, 60));
  a->MakeDefaultView();
  b->MakeDefaultView();
  // The mark lives on the view and the pointer in the manager; both are checked, as they must
  // agree.
  EXPECT_FALSE(a->IsDefault());
  EXPECT_TRUE(b->IsDefault());
  EXPECT_EQ(manager().GetDefaultView(), b);
}

TEST_F(ViewManagerTest, EditCommandsGoToTheFocus) {
  auto* a = Add(root, FWRect(10, 10, 60, 30), true, 1);
  EXPECT_EQ(manager().CanCopy(), 0);  // no focus
  manager().SetFocusView(a);
  // A focus alone is not enough: the view itself has to say it can copy.
  EXPECT_EQ(manager().CanCopy(), 0);
  a->copyable = true;
  EXPECT_EQ(manager().CanCopy(), 1);
  // The command enters at the window and comes back true from the focused view's own DoCopy.
  EXPECT_TRUE(window->DoCopy());
}

TEST_F(ViewManagerTest, DrawingSkipsHiddenSubtreesAndDrawsDisabledOnesDimmed) {
  auto* shown = Add(root, FWRect(10, 10, 60, 30));
  auto* hiddenGroup = Add<FWGroupControl>(root, FWRect(10, 40, 60, 90));
  auto* underHidden = Add(hiddenGroup, FWRect(15, 45, 30, 60));
  auto* dimmedGroup = Add<FWGroupControl>(root, FWRect(70, 40, 120, 90));
  auto* underDimmed = Add(dimmedGroup, FWRect(75, 45, 90, 60));
  hiddenGroup->SetVisible(false);
  // Only the group is disabled; the view inside keeps its own flag clear.
  dimmedGroup->SetDisabled(true);
  FWDrawContext context(window);
  // One pass over the whole tree, so each drawn view logs exactly one entry.
  manager().Draw(&context);
  EXPECT_EQ(shown->draws, (std::vector<bool>{false}));
  EXPECT_TRUE(underHidden->draws.empty());
  // The child saw itself disabled during the draw because of its group, so a view can dim itself
  // by looking at its own flag alone.
  EXPECT_EQ(underDimmed->draws, (std::vector<bool>{true}));
  EXPECT_FALSE(underDimmed->IsDisabled());  // its own flag is put back
}

TEST_F(ViewManagerTest, ALowViewGetsSelectionMarksOfItsOwnHeight) {
  // With the origin off, the view's units are the surface's pixels, so the frame's corner is read
  // at pixel (20, 20).
  window->SetOriginOff(true);
  // A view 40 wide but only 3 high, lower than the marks are wide.
  auto* flat = Add(root, FWRect(20, 20, 60, 23));
  FWDrawContext context(window);
  manager().DrawSelectionMarks(&context, flat, true);
  const FWSurface s = ws->GetSurface(window->GetNativeWindow());
  // Rows are stepped by rowBytes, which need not equal the width times four; the mask leaves out
  // the top byte, which is no colour.
  auto black = [&](int x, int y) {
    return (reinterpret_cast<std::uint32_t*>(s.pixels + y * s.rowBytes)[x] & 0xFFFFFF) == 0;
  };
  // Marks at the corners, 5 wide and 3 high.
  for (int y = 20; y < 23; ++y) {
    EXPECT_TRUE(black(20, y));
    EXPECT_TRUE(black(24, y));
    EXPECT_FALSE(black(25, y));
    EXPECT_TRUE(black(59, y));
  }
  // The bottom edge, 23, is the first row past the view, and 19 the last one above it: the marks
  // do not spill over.
  EXPECT_FALSE(black(20, 23));
  EXPECT_FALSE(black(20, 19));
}

TEST_F(ViewManagerTest, FindViewByIdAndSetViewDisabled) {
  auto* a = Add(root, FWRect(10, 10, 60, 30));
  a->SetItemId(77);
  EXPECT_EQ(manager().FindViewById(77), a);
  EXPECT_EQ(manager().FindViewById(78), nullptr);
  // The view is reached through its id, not its pointer.
  manager().SetViewDisabled(77, true);
  EXPECT_TRUE(a->IsDisabled());
}

// A posted notice waits. Input that could act on its result must deliver it first, or the window
// would handle the input with the control's change still unknown.
TEST_F(ViewManagerTest, APressAndTheReturnKeyDeliverAPendingNoticeFirst) {
  auto* slider = Add(root, FWRect(10, 10, 60, 30));
  auto* field = Add(root, FWRect(10, 40, 60, 60), true, 1);
  window->PostControl(slider);
  Press(20, 50);
  // The slider appears once and the pressed field not at all, so the press itself posted nothing.
  EXPECT_EQ(window->controls, (std::vector<FWEventHandler*>{slider}));
  window->PostControl(slider);
  Key(FWKey::kReturn);
  EXPECT_EQ(window->controls, (std::vector<FWEventHandler*>{slider, slider}));
  // The earlier press gave the field the focus, so it receives the Return key after the notice has
  // gone out.
  EXPECT_EQ(field->keys, 1);
}

}  // namespace

namespace {

// A view added to a window's tree is the tree's last child, also on a window
// whose tree was never made: the view is kept, not leaked.
TEST_F(ViewManagerTest, AnAddedViewIsTheTreesLastChildEvenWithoutATreeYet) {
  Spot* first = manager().AddView(new Spot);
  Spot* second = manager().AddView(new Spot);
  EXPECT_EQ(first->GetParent(), root);
  EXPECT_EQ(root->LastChild(), second);

  // This window is never created, so nothing has made its tree; AddView has to make one before it
  // can link the view.
  ControlWindow bare;
  ASSERT_EQ(bare.ViewMngr().GetViewTree(), nullptr);
  Spot* kept = bare.ViewMngr().AddView(new Spot);
  ASSERT_NE(bare.ViewMngr().GetViewTree(), nullptr);
  EXPECT_EQ(kept->GetParent(), bare.ViewMngr().GetViewTree());
}

}  // namespace
