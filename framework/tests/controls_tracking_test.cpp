// Mouse tracking on the headless pointer script, and the controls that
// track: check boxes and push buttons.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/controls/check_box.h"
#include "framework/controls/mouse_track.h"
#include "framework/controls/push_button.h"
#include "framework/draw/disk_image.h"
#include "framework/platform_utilities.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"

namespace {

// Records the hooks and the points each move saw.
class RecordingTrack : public MouseTrack {
 public:
  // Each hook adds one letter, so the string shows which hooks ran and in what order.
  void OnBegin() override { hooks.push_back('b'); }
  void OnMove() override {
    hooks.push_back('m');
    // Both points are stored at the time of the move, because the track goes on changing them.
    moves.push_back({GetCurrentPoint(), GetPreviousPoint()});
  }
  void OnStill() override { hooks.push_back('s'); }
  void OnEnd() override { hooks.push_back('e'); }
  std::string hooks;
  std::vector<std::pair<FWPoint, FWPoint>> moves;  // current, previous
};

using MouseTracking = ControlsTest;

TEST_F(MouseTracking, AxisMode0SeesOnlyHorizontalMoves) {
  RecordingTrack track;
  track.SetTrackingOptions(false, 0);
  track.Start(control, FWPoint(50, 50));
  // Only the row changes, 50 to 60 to 75. On the horizontal axis that is no move, so Track reports
  // false and the move hook never runs.
  ws->ScriptPointer({At(50, 50, true), At(50, 60, true), At(50, 75, true), At(50, 75, false)});
  EXPECT_FALSE(track.Track());
  EXPECT_TRUE(track.moves.empty());
  // Only the ends of the string are checked, since still hooks may come between them.
  EXPECT_EQ(track.hooks.front(), 'b');
  EXPECT_EQ(track.hooks.back(), 'e');

  RecordingTrack sideways;
  sideways.SetTrackingOptions(false, 0);
  sideways.Start(control, FWPoint(50, 50));
  ws->ScriptPointer({At(50, 50, true), At(58, 70, true), At(58, 70, false)});
  EXPECT_TRUE(sideways.Track());
  ASSERT_EQ(sideways.moves.size(), 1u);
  // The vertical coordinate stays at the press.
  EXPECT_EQ(sideways.moves[0].first, FWPoint(50, 58));
}

TEST_F(MouseTracking, AWrappingDragPastTheLeftEdgeGoesOnFromTheRightEdgeStillMovingLeft) {
  const FWRect screen = MainScreenBounds();
  // The script below uses screen column 0 as the left edge, so the test means nothing on a screen
  // that starts elsewhere.
  ASSERT_EQ(screen.left, 0);
  RecordingTrack track;
  track.SetTrackingOptions(true, 2);
  // Window units are screen units less the client's corner (10, 10).
  track.Start(control, FWPoint(40, 0));
  // These states are raw screen points, not made with At, so that they can be placed exactly on
  // the edge. The press at window (40, 0) is screen column 10, row 50.
  ws->ScriptPointer({{{10, 50}, true}, {{3, 50}, true}, {{0, 50}, true}, {{0, 50}, false}});
  track.Track();
  EXPECT_EQ(track.GetWrapBounds(), FWRect(0, 0, screen.right - 1, screen.bottom - 1));
  ASSERT_EQ(track.moves.size(), 2u);
  // At the wrap the previous point must shift along with the current one. Otherwise the second
  // move would read as a jump to the right across nearly the whole screen.
  for (const auto& [current, previous] : track.moves) EXPECT_LT(current.h - previous.h, 0);
  // Past the edge: on at the right edge, the pointer moved there.
  FWPoint wrapped = track.moves[1].first;
  // Converts its argument in place, hence the copy made above.
  control->LocalToGlobal(wrapped);
  // One column inside the wrap bounds, whose right edge is screen.right - 1. On the edge itself
  // the pointer could wrap straight back.
  EXPECT_EQ(wrapped.h, screen.right - 2);
}

TEST_F(MouseTracking, StepsAnswer2WithoutAWindowAndAfterTheRelease) {
  // Never started, so it has no window: a step answers 2 and not even the begin hook runs.
  RecordingTrack lone;
  EXPECT_EQ(lone.TrackStep(), 2);
  EXPECT_FALSE(lone.Track());
  EXPECT_TRUE(lone.hooks.empty());

  RecordingTrack track;
  track.Start(control, FWPoint(20, 20));
  // One state for each of the four steps below. The answers are 1 for no movement, 0 for a move,
  // here to column 25, and 2 once the button is up.
  ws->ScriptPointer({At(20, 20, true), At(25, 20, true), At(25, 20, true), At(25, 20, false)});
  EXPECT_EQ(track.TrackStep(), 1);  // begins; nothing moved yet
  EXPECT_EQ(track.TrackStep(), 0);
  EXPECT_EQ(track.TrackStep(), 1);
  EXPECT_EQ(track.TrackStep(), 2);
  // Single steps run only the begin and end hooks. The move in the second step and the pause in
  // the third call none, unlike a run through Track.
  EXPECT_EQ(track.hooks, "be");
  EXPECT_EQ(track.GetCurrentPoint(), FWPoint(20, 25));
}

// --- Check boxes.

class CountingAction : public FWViewAttachment {
 public:
  explicit CountingAction(CallLog* log) : log_(log) {}
  // Does nothing on purpose: the action is a member of the fixture and must not be deleted through
  // its attachment interface.
  void Release() override {}
  // Writes to the same log as the window's notices, so the order of action and notice can be
  // compared.
  void Perform(FWView*) override { log_->push_back("action"); }

 private:
  CallLog* log_;
};

class CheckBoxes : public ControlsTest {
 protected:
  // The base goes first, because Add and Create need the window it makes.
  void SetUp() override {
    ControlsTest::SetUp();
    box = Add(new CheckBox);
    const FWStr<31> title("Check");
    box->Create(control, FWPoint(20, 20), &title);
    box->SetItemId(3);
    box->SetAttachment(&action);
  }
  // The box belongs to the window, so it lets go of the action before the base teardown, while it
  // is sure to exist.
  void TearDown() override {
    if (box) box->SetAttachment(nullptr);
    ControlsTest::TearDown();
  }
  CheckBox* box = nullptr;
  // The log is a member of a base class and therefore already constructed when its address is
  // taken here.
  CountingAction action{&log};
};

TEST_F(CheckBoxes, ReleasedOutsideTheValueStaysAndNothingIsSent) {
  // A new box starts checked. Click still answers true below, because the press was handled even
  // though nothing came of it.
  ASSERT_TRUE(box->GetValue());
  EXPECT_TRUE(Click(box, 25, 28, {At(25, 28, true), At(300, 200, true), At(300, 200, false)}));
  EXPECT_TRUE(box->GetValue());
  EXPECT_TRUE(control->notices.empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), "action"), 0);
}

TEST_F(CheckBoxes, BackInsideBeforeTheReleaseItTogglesRunsTheActionThenSendsOneNotice) {
  // Where the pointer went in between does not matter; the release at (26, 27) is inside the box
  // and counts as one click.
  EXPECT_TRUE(Click(box, 25, 28, {At(25, 28, true), At(300, 200, true), At(26, 27, true), At(26, 27, false)}));
  EXPECT_FALSE(box->GetValue());
  EXPECT_EQ(control->notices, std::vector<std::int32_t>{3});
  // The action runs first.
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (std::vector<std::string>{"action", "notice"}));
}

TEST_F(CheckBoxes, LinkedViewsFollowTheValueAndAreInvalidated) {
  auto* five = Add(new FWView);
  five->SetWindow(control);
  five->SetItemId(5);
  five->SetFrame(FWRect(10, 100, 50, 120));
  auto* seven = Add(new FWView);
  seven->SetWindow(control);
  seven->SetItemId(7);
  seven->SetFrame(FWRect(60, 100, 90, 120));
  // There are six slots, and zeros fill the unused ones.
  box->SetLinkedIds({5, 9, 7, 0, 0, 0});  // 9 is no view: skipped
  // An empty paint clears what the setup left invalid, so the area read later comes from SetValue
  // alone.
  ws->BeginPaint(control->GetNativeWindow());
  ws->EndPaint(control->GetNativeWindow());
  ASSERT_TRUE(ws->InvalidArea(control->GetNativeWindow()).IsEmpty());
  box->SetValue(false);
  EXPECT_TRUE(five->IsDisabled());
  EXPECT_TRUE(seven->IsDisabled());
  // The area is the union of both views: columns 10 to 50 and 60 to 90 give 10 to 90. The box
  // itself, at row 20, adds nothing to it.
  const FWPixelRect invalid = ws->InvalidArea(control->GetNativeWindow());
  EXPECT_EQ(invalid.left, 10);
  EXPECT_EQ(invalid.top, 100);
  EXPECT_EQ(invalid.right, 90);
  EXPECT_EQ(invalid.bottom, 120);
  box->SetValue(true);
  EXPECT_FALSE(five->IsDisabled());
  EXPECT_FALSE(seven->IsDisabled());
  // Inverted, the views are enabled while unchecked.
  box->SetInvert(true);
  // The value is already true, yet setting it again still applies the links, now the other way
  // round.
  box->SetValue(true);
  EXPECT_TRUE(five->IsDisabled());
}

TEST_F(CheckBoxes, GetAndSetByItemId) {
  EXPECT_TRUE(FWGetCheckBoxValue(control, 3));
  // An unknown id answers false, just like an unchecked box, so the answer alone does not tell the
  // two apart.
  EXPECT_FALSE(FWGetCheckBoxValue(control, 44));
  // The result says whether a check box was found, not what its value now is: setting false
  // answers true.
  EXPECT_TRUE(FWSetCheckBoxValue(control, 3, false, nullptr));
  EXPECT_FALSE(FWGetCheckBoxValue(control, 3));
  EXPECT_FALSE(FWSetCheckBoxValue(control, 44, true, nullptr));
  // A view of another class answers the default.
  auto* plain = Add(new FWView);
  plain->SetItemId(12);
  EXPECT_FALSE(FWGetCheckBoxValue(control, 12));
  EXPECT_FALSE(FWSetCheckBoxValue(control, 12, true, nullptr));
}

// --- Push buttons.

class PushButtons : public ControlsTest {
 protected:
  PushButton* MakeButton(const FWRect& rect, const char* title = "Push") {
    auto* button = Add(new PushButton);
    const FWStr<31> text(title);
    button->Create(control, rect, &text, 0);
    return button;
  }
};

TEST_F(PushButtons, SizesOfNewButtons) {
  // Each side is raised to at least 20 from the left or top edge: a width of 3 turns the right
  // edge from 13 into 30, while the height of 30 stays.
  EXPECT_EQ(MakeButton(FWRect(10, 10, 13, 40))->GetFrame(), FWRect(10, 10, 30, 40));
  EXPECT_EQ(MakeButton(FWRect(10, 10, 60, 15))->GetFrame(), FWRect(10, 10, 60, 30));
  auto* ok = Add(new OKButton);
  // An empty rectangle gives only the position, and a null title takes the default. The size
  // becomes 74 by 29 here and 66 by 24 for the cancel button below.
  ok->Create(control, FWRect(20, 30, 20, 30), nullptr);
  EXPECT_EQ(ok->GetFrame(), FWRect(20, 30, 94, 59));
  EXPECT_STREQ(ok->GetTitle().CString(), "OK");
  EXPECT_TRUE(ok->IsBold());
  EXPECT_EQ(ok->GetPictureId(), 131);
  auto* cancel = Add(new CancelButton);
  cancel->Create(control, FWRect(100, 30, 100, 30), nullptr);
  EXPECT_EQ(cancel->GetFrame(), FWRect(100, 30, 166, 54));
  EXPECT_STREQ(cancel->GetTitle().CString(), "Cancel");
  // A given size and title stand.
  auto* wide = Add(new OKButton);
  const FWStr<31> title("Go");
  wide->Create(control, FWRect(0, 0, 90, 20), &title);
  EXPECT_EQ(wide->GetFrame(), FWRect(0, 0, 90, 20));
  EXPECT_STREQ(wide->GetTitle().CString(), "Go");
}

TEST_F(PushButtons, AClickReleasedOutsideSendsNothingAndOneReleasedInsideSendsOneNotice) {
  PushButton* button = MakeButton(FWRect(10, 10, 90, 34));
  button->SetItemId(4);
  Click(button, 20, 20, {At(20, 20, true), At(200, 200, true), At(200, 200, false)});
  EXPECT_TRUE(control->notices.empty());
  EXPECT_FALSE(button->IsPressed());
  Click(button, 20, 20, {At(20, 20, true), At(200, 200, true), At(30, 22, true), At(30, 22, false)});
  // The list was not cleared between the clicks, so a single entry also proves that the first
  // click sent nothing.
  EXPECT_EQ(control->notices, std::vector<std::int32_t>{4});
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(PushButtons, AToggleButtonLatchesOnTheFirstClickAndLetsGoOnTheSecond) {
  PushButton* button = MakeButton(FWRect(10, 10, 90, 34));
  button->SetToggle(true);
  Click(button, 20, 20, {At(20, 20, true), At(20, 20, false)});
  EXPECT_TRUE(button->IsPressed());
  // Read between the two clicks, because the second one draws the button again over this pixel.
  const std::uint32_t latched = Pixel(20, 14);
  Click(button, 20, 20, {At(20, 20, true), At(20, 20, false)});
  EXPECT_FALSE(button->IsPressed());
  // Drawn as it stands: the pressed face is another colour.
  EXPECT_NE(Pixel(20, 14), latched);
  EXPECT_EQ(Pixel(20, 14), FWGetStandardColor(0).WithAlpha(255).Word());
  EXPECT_EQ(latched, FWGetStandardColor(5).WithAlpha(255).Word());
}

// Remembers, at each drawing, the tick and whether it was drawn pressed.
class WatchedButton : public PushButton {
 public:
  void Draw(FWDrawContext* context) override {
    // Recorded before the base class draws, so the entry holds the state that this drawing starts
    // from.
    draws.emplace_back(FWTickCount(), IsPressed());
    PushButton::Draw(context);
  }
  std::vector<std::pair<std::uint32_t, bool>> draws;
};

TEST_F(PushButtons, FlashDrawsPressedThenNormalAfterSixTicksOfTheClock) {
  auto* button = Add(new WatchedButton);
  button->Create(control, FWRect(10, 10, 90, 34), nullptr, 0);
  // Creating the button may already have drawn it; only the drawings made by Flash are to be
  // counted.
  button->draws.clear();
  // The exact comparisons below need a tick count that does not advance by itself before the first
  // drawing.
  const std::uint32_t start = FWTickCount();
  button->Flash();
  ASSERT_EQ(button->draws.size(), 2u);
  EXPECT_EQ(button->draws[0], std::make_pair(start, true));
  EXPECT_EQ(button->draws[1], std::make_pair(start + 6, false));
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(PushButtons, PictureId17InALayoutTakesTheSharedFallbackWithoutLoadingItAgain) {
  const Atlas::FourCC argb = Atlas::MakeFourCC("argb");
  DiskImage* fallback = FWFallbackPicture();
  ASSERT_NE(fallback, nullptr);
  // Taken before the layout is loaded, since other users may already hold these pictures; only the
  // differences matter.
  const std::uint32_t fallbackUsers = DiskImage::UserCount(17, argb);
  const std::uint32_t okUsers = DiskImage::UserCount(131, argb);
  LayoutFile file({{300, CompileLayout(R"(view ParentWindow { frame 0 0 200 100
      view PushButton { frame 10 10 60 30 id 1 picture 17 }
      view PushButton { frame 10 40 60 60 id 2 picture 131 }
      view PushButton { frame 10 70 60 90 id 3 picture 9999 } })")}});
  ASSERT_TRUE(control->ViewMngr().LoadFromResource(300));
  auto* first = dynamic_cast<PushButton*>(control->ViewMngr().FindViewById(1));
  auto* second = dynamic_cast<PushButton*>(control->ViewMngr().FindViewById(2));
  auto* missing = dynamic_cast<PushButton*>(control->ViewMngr().FindViewById(3));
  ASSERT_TRUE(first && second && missing);
  // The same object, not merely an equal picture. The user count stays as it was, so the button
  // did not load it a second time.
  EXPECT_EQ(first->GetPicture(), fallback);
  EXPECT_EQ(DiskImage::UserCount(17, argb), fallbackUsers);
  EXPECT_EQ(DiskImage::UserCount(131, argb), okUsers + 1);
  // A picture under none of the kinds shows the fallback too.
  EXPECT_EQ(missing->GetPicture(), fallback);
  // A new tree destroys the three buttons, so their pointers are dead from here on. The count for
  // 131 must drop by the one added, and the fallback's must not drop, since no button had raised
  // it.
  control->ViewMngr().NewViewTree();
  EXPECT_EQ(DiskImage::UserCount(17, argb), fallbackUsers);
  EXPECT_EQ(DiskImage::UserCount(131, argb), okUsers);
}

}  // namespace

namespace {

TEST_F(PushButtons, DuplicatesCarryTheLookButNotThePressOrTheLinks) {
  auto* ok = Add(new OKButton);
  ok->Create(control, FWRect(10, 10, 10, 10), nullptr);
  ok->SetToggle(true);
  ok->SetFrameStyle(1);
  ok->SetContentAlignment(1);
  // Pressed in the source, so that the unpressed state of the copy shows the press was left
  // behind.
  ok->SetPressed(true);
  std::unique_ptr<FWView> copy(ok->Duplicate(FWPoint(5, 20)));
  auto* button = dynamic_cast<PushButton*>(copy.get());
  ASSERT_NE(button, nullptr);
  FWStr<255> name;
  button->GetClassName(name);
  // The copy of an OKButton is a plain PushButton that carries the title, picture and bold look as
  // ordinary settings.
  EXPECT_STREQ(name.CString(), "PushButton");
  // The source is 10, 10, 84, 39 after its default size; the offset of 20 across and 5 down gives
  // this frame.
  EXPECT_EQ(button->GetFrame(), FWRect(30, 15, 104, 44));
  EXPECT_STREQ(button->GetTitle().CString(), "OK");
  EXPECT_EQ(button->GetPictureId(), 131);
  EXPECT_TRUE(button->IsToggle());
  EXPECT_TRUE(button->IsBold());
  EXPECT_EQ(button->GetFrameStyle(), 1);
  EXPECT_EQ(button->GetContentAlignment(), 1);
  EXPECT_FALSE(button->IsPressed());

  auto* box = Add(new CheckBox);
  const FWStr<31> title("Linked");
  box->Create(control, FWPoint(50, 10), &title);
  box->SetLinkedIds({5, 6, 0, 0, 0, 0});
  // Unchecked in the source, because a copy that starts checked again then shows that the value is
  // not carried over.
  box->SetValue(false);
  std::unique_ptr<FWView> boxCopy(box->Duplicate(FWPoint(10, 0)));
  auto* second = dynamic_cast<CheckBox*>(boxCopy.get());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetFrame().top, 60);
  EXPECT_STREQ(second->GetTitle().CString(), "Linked");
  EXPECT_TRUE(second->GetValue());
  // With its links empty, the copy does not switch views 5 and 6 along with the original.
  EXPECT_EQ(second->GetLinkedIds()[0], 0);
}

}  // namespace
