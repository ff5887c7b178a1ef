// Controls under hostile use: damaged layouts of every control class read
// and dumped, a check box whose action closes its window, meters with
// ranges that do not fit, tab controls with no or very many tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/fw_exception.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_images.h"
#include "framework/controls/control_support.h"
#include "framework/controls/group.h"
#include "framework/controls/push_button.h"
#include "framework/controls/scroller.h"
#include "framework/controls/control_access.h"
#include "framework/controls/static_text.h"
#include "framework/controls/status_bar.h"
#include "framework/controls/tab_control.h"
#include "framework/controls/user_control.h"
#include "framework/draw/disk_image.h"
#include "framework/drop_areas.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"

namespace {

// Puts controls through input and use that could break them, and checks that they refuse it, bring
// it into range or come through with sizes, counts and pixels still in order. Layout tests compile
// source into bytes, alter them where needed and pass them to Load, which answers whether the
// layout was read or refused and lets any other exception reach the test. Tests of closing windows
// build a window of their own for each case, since it is deleted in the middle of the click. The
// rest add controls straight to the fixture's window, and where they loop they unlink and delete a
// control before the next round if its drawing or item id would get in the way.
class DamagedLayouts : public ControlsTest {
 protected:
  // Reads a layout: true when it read, false when it was refused as
  // damaged; any other outcome fails the test.
  bool Load(const std::vector<std::uint8_t>& bytes) {
    // The file lives for this call alone, so each round of a loop brings its own resource 300, and
    // the views must be able to draw and write themselves after it has gone.
    LayoutFile file({{300, bytes}});
    FWSetWindowFitting(false);
    bool loaded = false;
    // A damaged layout is reported by this one exception type. It is caught here so that the
    // refusal becomes a plain false and window fitting is switched back on below.
    try {
      loaded = control->ViewMngr().LoadFromResource(300);
    } catch (const FWReadFailedException&) {
      loaded = false;
    }
    FWSetWindowFitting(true);
    // Read or refused, the window has a tree to draw.
    EXPECT_NE(Root(), nullptr);
    return loaded;
  }
};

// The undamaged bytes that the damage test starts from. The views carry optional fields, strings,
// flags and nested branches, so a changed byte can land in many kinds of data. Tab labels come
// without rectangles here, unlike in a stored layout, which leaves their placing to the reader.
std::vector<std::uint8_t> EveryControl() {
  return CompileLayout(R"(ids 1100 view ParentWindow { frame 0 0 400 300
    view CheckBox { frame 10 10 80 26 id 1 title "Check" links 5 7 invert unchecked light }
    view PushButton { frame 10 30 80 54 id 2 title "Push" style 1 toggle 1 placement 2 align 3 picture 17 bold }
    view OKButton { frame 90 30 164 59 id 3 default title "OK" picture 131 bold }
    view CancelButton { frame 170 30 236 54 id 4 cancel title "Cancel" picture 130 bold }
    view Group { frame 10 60 200 120 id 5 title "Box" position 4 style 2 layoutbranches }
    view PictureBox { frame 210 60 228 78 id 6 picture 131 }
    view Divider { frame 10 130 200 132 id 7 horizontal }
    view StaticText { frame 10 140 60 153 id 8 text "Label" mode 2 }
    view TabControl { frame 10 160 200 260 id 9 label "One" label "Two"
                      view BranchItem p1 { frame 10 160 200 260 }
                      view BranchItem p2 { frame 10 160 200 260 hidden }
                      current p1 }
    view EditText { frame 210 200 300 219 id 10 box 240 200 300 219 label "Name" numbermode kind 3 }
    view Scroller { frame 310 200 326 290 id 11 scroll 20 100 30 80 0 10 80 }
    view RadioButtonSet { frame 210 230 266 258 id 12 button "A" button "B" value 1 labelwidth 40 } })");
}

TEST_F(DamagedLayouts, EveryCutAndEveryOverwrittenByteIsReadOrRefusedAndDumpedOrRefused) {
  const std::vector<std::uint8_t> whole = EveryControl();
  // The whole layout must read and dump first. Otherwise a refusal further down might come from
  // the source itself and would say nothing about the damage.
  ASSERT_TRUE(Load(whole));
  ASSERT_TRUE(DumpLayout(whole).has_value());
  // Cut anywhere (an empty resource is the resource file's own error).
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    // The answer is not looked at, because a cut layout may be read or refused. What fails the
    // test is another exception, a crash or a window left without a root view.
    Load(part);
    DumpLayout(part);
  }
  // Tries four values at each position: all bits clear, all bits set, and 0x7F and 0x80, the
  // largest and the smallest value of a signed byte. In the high byte of a length or a coordinate
  // they give very large or negative numbers.
  for (std::size_t at = 0; at < whole.size(); ++at)
    for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0x7F), std::uint8_t(0x80), std::uint8_t(0xFF)}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " = " + std::to_string(value));
      std::vector<std::uint8_t> bytes = whole;
      // The byte already has this value, so the layout would be the undamaged one that was checked
      // above.
      if (bytes[at] == value) continue;
      bytes[at] = value;
      if (Load(bytes)) {
        // Whatever read draws and writes out again.
        FWDrawContext context(control);
        control->ViewMngr().Draw(&context);
        WriteLayout(control);
      }
      // Dumping works from the bytes and not from the view tree, so it is tried as well for
      // layouts that Load refused.
      DumpLayout(bytes);
    }
}

// Whole fields a damaged record can hold: numbers far outside what the
// program writes must neither overflow nor be used as they stand.
TEST_F(DamagedLayouts, ExtremeNumbersInRecordsAreRefusedOrKeptInRange) {
  // A label width no set can have is a damaged layout.
  EXPECT_FALSE(Load(CompileLayout(R"(ids 1100 view ParentWindow { frame 0 0 400 300
    view RadioButtonSet { frame 210 230 266 258 id 12 button "A" button "B" value 1 labelwidth 2147483647 } })")));
  // The other end of the range: a negative width is refused too, here in a set with a single
  // button.
  EXPECT_FALSE(Load(CompileLayout(R"(ids 1100 view ParentWindow { frame 0 0 400 300
    view RadioButtonSet { frame 210 230 266 258 id 12 button "A" value 0 labelwidth -5 } })")));
  // A scroller's value outside 0 to its maximum is brought into it.
  ASSERT_TRUE(Load(CompileLayout(R"(ids 1100 view ParentWindow { frame 0 0 400 300
    view Scroller { frame 310 100 326 290 id 11 scroll 20 100 -2147483648 2147483647 0 10 180 } })")));
  auto* scroller = FWFindControl<Scroller>(control, 11);
  ASSERT_NE(scroller, nullptr);
  // The record holds the value -2147483648 and the maximum 2147483647. The distance between the
  // two does not fit in 32 bits, so the value has to be raised to 0 before anything is calculated
  // from it.
  EXPECT_EQ(scroller->value, 0);
  // Clicks ten pixels above the lower end of a scroller that reaches from 100 to 290. The value
  // may grow towards its huge maximum, but neither it nor the recorded change may wrap round to a
  // negative number.
  Click(scroller, 318, 280, {At(318, 280, false)});
  EXPECT_GE(scroller->value, 0);
  EXPECT_GE(scroller->lastChange, 0);
}

// --- Controls whose use closes their window.

// Closes the window in the action or in the window's notice handler.
class ClosingAction : public FWViewAttachment {
 public:
  // Does nothing because the action is a local variable of the test: a control letting go of its
  // attachment must not delete it.
  void Release() override {}
  // Deletes the window while the view that called is still handling its click. Neither the view
  // nor the window may be used once this returns.
  void Perform(FWView* view) override { delete view->GetWindow(); }
};

class ClosingWindow : public ControlWindow {
 public:
  using ControlWindow::ControlWindow;
  // The base class handles the notice first, as no member may be touched after the delete.
  // Returning a constant is still allowed. This works only for windows made with new.
  bool DoControl(FWEventHandler* control) override {
    ControlWindow::DoControl(control);
    delete this;
    return true;
  }
};

using ClosingControls = ControlsTest;

// The user control's counterpart of ClosingAction: it returns a constant, so nothing of the
// deleted control is needed after the delete.
std::int32_t ClosingClick(FWUserControl* control, FWDrawContext*, std::uint32_t, std::int32_t, std::int32_t) {
  delete control->GetWindow();
  return 1;
}

TEST_F(ClosingControls, AControlWhoseUseClosesItsWindowTouchesNothingAfterwards) {
  // The window is a ClosingWindow in both kinds of case. After an action has closed it, a control
  // that still sent its notice would call into a deleted window, so the kAction rows also check
  // that the notice is dropped.
  enum class Closer { kAction, kNotice };
  const struct {
    const char* name;
    Closer closer;
  } cases[] = {{"CheckBox", Closer::kAction}, {"CheckBox", Closer::kNotice}, {"PushButton", Closer::kNotice},
               {"TabControl", Closer::kNotice}, {"UserControl", Closer::kAction}, {"UserControl", Closer::kNotice}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.closer == Closer::kAction ? " by its action" : " by the notice"));
    auto* closing = new ClosingWindow(&log, {10, 10, 10 + kWidth, 10 + kHeight});
    closing->SetOriginOff(true);
    // Declared outside the window and outliving the click, so the attachment is still valid while
    // the window and its views are being destroyed.
    ClosingAction action;
    FWView* view = nullptr;
    if (std::string(c.name) == "CheckBox") {
      auto* box = new CheckBox;
      closing->ViewMngr().GetViewTree()->AddLastChild(box);
      const FWStr<31> title("Close");
      box->Create(closing, FWPoint(20, 20), &title);
      if (c.closer == Closer::kAction) box->SetAttachment(&action);
      view = box;
    } else if (std::string(c.name) == "PushButton") {
      auto* button = new PushButton;
      closing->ViewMngr().GetViewTree()->AddLastChild(button);
      const FWStr<31> title("Close");
      button->Create(closing, FWRect(20, 20, 100, 44), &title, 0);
      view = button;
    } else if (std::string(c.name) == "UserControl") {
      auto* user = new FWUserControl;
      closing->ViewMngr().GetViewTree()->AddLastChild(user);
      // No Create is called for this control, so its window and frame are set by hand. It needs
      // both to be hit by the click and to find the window that it closes.
      user->SetWindow(closing);
      user->SetFrame(FWRect(20, 20, 100, 44));
      if (c.closer == Closer::kAction) user->SetClickCallback(ClosingClick);
      view = user;
    } else {
      auto* tabs = new TabControl;
      closing->ViewMngr().GetViewTree()->AddLastChild(tabs);
      const FWStr<31> labels[] = {FWStr<31>("One"), FWStr<31>("Two")};
      tabs->Create(closing, FWRect(0, 0, 200, 100), 2, labels);
      view = tabs;
    }
    // The point is 28 down and 25 across, inside the frames that start at 20, 20. A tab control is
    // clicked in the middle of its second tab instead, and since tab rectangles are local to the
    // control, that point is converted to window coordinates.
    FWPoint inside(28, 25);
    if (auto* tabs = dynamic_cast<TabControl*>(view)) inside = tabs->LocalToWindow(tabs->GetTab(1).rect.Center());
    // The press and the release are scripted before the mouse-down is sent, because the control
    // follows the pointer inside DoMouseDown and would have no release to see otherwise.
    ws->ScriptPointer({At(inside.h, inside.v, true), At(inside.h, inside.v, false)});
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.where = inside;
    // From here on view and closing may point to deleted objects. The window is deleted below only
    // if it is still listed as live, which keeps a failed case from leaking it into the next.
    EXPECT_TRUE(view->DoMouseDown(&e));
    EXPECT_FALSE(FWIsLiveWindow(closing));
    if (FWIsLiveWindow(closing)) delete closing;
  }
}

// --- Meters.

using Meters = ControlsTest;

// The expected fill is value / maximum of 100 pixels, held between 0 and 100. In 0..200 the value
// 50 gives 25. The ratio does not start from the minimum: -100..100 at -50 gives -0.5 and so 0,
// not 25. For 50..10 at 5, plain 5 / 10 would give 50, so there the minimum does matter and the
// meter is full.
TEST_F(Meters, TheFillStaysWithinTheMeterWhateverTheRange) {
  struct Case {
    std::int32_t minimum, maximum, value;
    std::int32_t fill;
  };
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The meter is 104 wide: at most 100 fill.
  const Case cases[] = {
      {0, 200, 50, 25},              // the ordinary case
      {0, kMax, kMax, 100},          // huge, full
      {kMin, 1, kMin, 0},            // a value far below 0 of a tiny maximum
      {-100, -10, -50, 100},         // a negative range: the ratio is above 1
      {50, 10, 5, 100},              // minimum above maximum
      {-100, 100, -50, 0},           // below 0: nothing filled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " = " + std::to_string(c.value));
    auto* bar = Add(new StatusBar(control, c.minimum, c.maximum));
    bar->SetFrame(FWRect(10, 10, 114, 24));
    bar->SetValue(c.value);
    EXPECT_EQ(bar->GetFillWidth(), c.fill);
    // Drawing stays inside the meter.
    FWSurface s = Surface();
    // Sets all pixels to one colour first, otherwise the ink of the round before would be counted
    // in the bounds measured below.
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) Pixel(x, y) = 0xFFFFFFFF;
    FWDrawContext context(control);
    bar->DrawNow(&context);
    const FWPixelRect ink = InkBounds();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 114);
    // Taken out of the tree before it is deleted, so the tree keeps no pointer to it and the next
    // bar is drawn alone.
    bar->Unlink();
    delete bar;
  }
}

// --- Tab controls.

class ManyTabs : public ControlsTest {
 protected:
  TabControl* Make(std::int32_t count, bool onTop) {
    // The vector holds at least one label even for a count of 0, so data() points to something
    // real, while Create is still told the true count.
    std::vector<FWStr<31>> labels(std::size_t(std::max(count, 1)), FWStr<31>("Tab"));
    auto* tabs = Add(new TabControl);
    // Set before Create, so that the tabs are on the right side when the control is first given
    // its labels and frame.
    tabs->SetTabsOnTop(onTop);
    tabs->Create(control, FWRect(0, 0, 200, 100), count, labels.data());
    tabs->SetItemId(30);
    return tabs;
  }
};

TEST_F(ManyTabs, NoTabsDrawAndHitNothing) {
  for (bool onTop : {true, false}) {
    TabControl* tabs = Make(0, onTop);
    EXPECT_EQ(tabs->GetTabCount(), 0);
    // With no tabs, a point that would otherwise lie near the strip has to give -1, the answer for
    // no tab. Removing tab 0 below must likewise change nothing.
    EXPECT_EQ(tabs->HitTab(FWPoint(5, 15)), -1);
    tabs->RemoveTab(0);
    FWDrawContext context(control);
    tabs->DrawNow(&context);
    // The copy belongs to the test and is deleted at the end of the round; it is not in any tree.
    const std::unique_ptr<FWView> copy(tabs->Duplicate(FWPoint(0, 0)));
    EXPECT_NE(copy, nullptr);
  }
}

TEST_F(ManyTabs, RemovingTheSelectedLastTabSelectsTheOneBefore) {
  TabControl* tabs = Make(3, true);
  tabs->SelectBranch(2);
  tabs->RemoveTab(2);
  EXPECT_EQ(tabs->GetTabCount(), 2);
  EXPECT_EQ(tabs->GetBranchCount(), 2);
  // Index 2 went away with its tab, so the current branch has to be 0 or 1, the two that are left.
  EXPECT_GE(tabs->GetCurrentBranch(), 0);
  EXPECT_LT(tabs->GetCurrentBranch(), 2);
  // Removes from the end down to nothing, so the control goes through having one tab and then
  // none, and must still draw without a current branch.
  tabs->RemoveTab(1);
  tabs->RemoveTab(0);
  EXPECT_EQ(tabs->GetTabCount(), 0);
  EXPECT_EQ(tabs->GetBranchCount(), 0);
  FWDrawContext context(control);
  tabs->DrawNow(&context);
}

TEST_F(ManyTabs, ThousandsOfTabsLayOutWithoutWrappingRound) {
  for (bool onTop : {true, false}) {
    SCOPED_TRACE(onTop ? "on top" : "at the side");
    // Coordinates have 16 bits and end at 32767. Along the top, a tab takes at least 16 pixels
    // with its padding and gap, so 3000 tabs would need 48000 and run far past that.
    TabControl* tabs = Make(3000, onTop);
    // Tabs that run past the coordinate range are not laid back over the first.
    const FWRect first = tabs->GetTab(0).rect;
    for (std::int32_t i = 1; i < tabs->GetTabCount(); ++i) {
      const FWRect r = tabs->GetTab(i).rect;
      // A point three pixels inside the first tab serves as the probe. A tab whose position
      // wrapped round could land on it and would then take the clicks meant for tab 0.
      ASSERT_FALSE(r.Contains(FWPoint(std::int16_t(first.top + 3), std::int16_t(first.left + 3)))) << i;
    }
    // A right or lower edge that wrapped would lie before the left or upper one and show up here
    // as a negative size.
    EXPECT_GE(tabs->GetFrame().Width(), 0);
    EXPECT_GE(tabs->GetFrame().Height(), 0);
    // HitTab expects window coordinates, whereas the tab's rectangle is local, hence the
    // conversion.
    EXPECT_EQ(tabs->HitTab(tabs->LocalToWindow(FWPoint(std::int16_t(first.top + 3), std::int16_t(first.left + 3)))),
              0);
    FWDrawContext context(control);
    tabs->DrawNow(&context);
  }
}

}  // namespace

namespace {

// --- Static texts.

using HostileTexts = ControlsTest;

TEST_F(HostileTexts, LongBrokenAndNonNumericTextsAreShownCutAndDrawnInEveryMode) {
  // Holds a lead byte followed by a bracket, two bytes that UTF-8 never uses, a three-byte
  // character cut after two and a four-byte one cut after three. There is no NUL in it, so c_str()
  // passes all of it on.
  const std::string broken = "\xC3(\xFF\xFE\xE2\x82 \xF0\x9F\x98 end";
  const std::string longText(100000, 'W');
  for (std::int32_t mode : {0, 1, 2, 3, -1}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    auto* label = Add(new StaticText);
    const FWStr<255> start("start");
    label->Create(control, FWRect(10, 10, 300, 60), &start, mode);
    label->SetItemId(40);
    FWDrawContext context(control);
    for (const std::string& text : {broken, longText}) {
      FWSetStaticTextCString(control, 40, text.c_str(), &context);
      const FWString& shown = FWGetStaticText(control, 40);
      EXPECT_LE(shown.Length(), 255u);
      // What is shown must be the beginning of the text, byte for byte: damaged bytes are kept as
      // they are, and a long text loses its end. Of the 100000 letters at most 255 remain.
      EXPECT_EQ(std::string(shown.Data(), shown.Length()), text.substr(0, shown.Length()));
      EXPECT_GE(label->GetFrame().Width(), 0);
    }
    // Written out in full, -1e308 has 309 digits, more than the 255 bytes a label holds, and the
    // other two have no digits at all. The test asks just that something is shown.
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity(), -1e308}) {
      FWSetStaticTextFloat(control, 40, value, &context);
      EXPECT_FALSE(FWGetStaticText(control, 40).IsEmpty());
    }
    label->Unlink();
    delete label;
  }
}

}  // namespace

namespace {

// --- Drop areas of tab controls read from a layout.

using ReadTabAreas = DamagedLayouts;

TEST_F(ReadTabAreas, ATabControlOnAHiddenPageHasNoAreaUntilItsPageShows) {
  ASSERT_TRUE(Load(CompileLayout(R"(ids 1100 view ParentWindow { frame 0 0 400 300
    view TabControl { frame 10 10 390 290 id 9 label "Outer" label "Other"
                      view BranchItem p1 { frame 10 10 390 290 }
                      view BranchItem p2 { frame 10 10 390 290 hidden
                        view TabControl { frame 20 40 380 280 id 10 label "Inner" label "More"
                                          view BranchItem q1 { frame 20 40 380 280 }
                                          view BranchItem q2 { frame 20 40 380 280 hidden }
                                          current q1 } }
                      current p1 } })")));
  // Load in this fixture only reads the layout, so the tree has to be shown before any control can
  // have a drop area.
  control->ViewMngr().ShowTree();
  auto* outer = dynamic_cast<TabControl*>(Root()->FirstChild());
  ASSERT_NE(outer, nullptr);
  auto* inner = dynamic_cast<TabControl*>(outer->GetBranch(1)->FirstChild());
  ASSERT_NE(inner, nullptr);
  FWRect area;
  ASSERT_TRUE(FWGetDropArea(outer, nullptr, &area));
  // The area is the strip of tabs and not the whole control: full width and 17 high, from 10 to 27
  // here and from 40 to 57 for the inner control.
  EXPECT_EQ(area, FWRect(10, 10, 390, 27));
  EXPECT_FALSE(FWGetDropArea(inner, nullptr, nullptr));
  outer->SelectBranch(1);
  ASSERT_TRUE(FWGetDropArea(inner, nullptr, &area));
  // The drop point used below is 45 down and 40 across, which is inside this strip. It also lies
  // within the outer control's frame, yet the inner one has to receive the data.
  EXPECT_EQ(area, FWRect(20, 40, 380, 57));
  // Data dragged over the inner strip reaches the inner control.
  EXPECT_EQ(FWFindDropReceiver(FWPoint(45, 40), control), static_cast<FWDragReceiver*>(inner));
  // Going back to the first page must take the area away again, so it cannot be something that is
  // set once and then kept.
  outer->SelectBranch(0);
  EXPECT_FALSE(FWGetDropArea(inner, nullptr, nullptr));
}

}  // namespace

namespace {

using ControlPictures = ControlsTest;

TEST_F(ControlPictures, AButtonShowingTheFallbackMayOutliveEveryWindow) {
  auto* button = new PushButton;  // made, never put in a window's tree
  const FWStr<31> title("Lost");
  button->Create(control, FWRect(10, 10, 80, 34), &title, 4242);
  // There is no picture 4242, so the button shows the shared fallback. The check against null
  // below is needed because two null pointers would also be equal.
  ASSERT_EQ(button->GetPicture(), FWFallbackPicture());
  ASSERT_NE(button->GetPicture(), nullptr);
  // The last view manager lets go of the shared pictures.
  delete control;
  // The window was deleted by the test itself, so both fixture pointers are cleared to keep the
  // fixture from using it again at the end.
  window = nullptr;
  control = nullptr;
  // The shared pictures are already gone at this point. Deleting the button must therefore not
  // reach into the picture it was showing.
  delete button;
}

TEST_F(ControlPictures, PictureId17SetByCodeIsLetGoWithItsControl) {
  const Atlas::FourCC argb = Atlas::MakeFourCC("argb");
  // Other users of the picture may exist already, so the count is taken beforehand and compared
  // with the count afterwards instead of with 0.
  const std::uint32_t users = DiskImage::UserCount(17, argb);
  {
    PushButton button;
    button.Create(control, FWRect(10, 10, 80, 34), nullptr, 0);
    button.SetPicture(17);
    EXPECT_EQ(button.GetPicture(), FWFallbackPicture());
    PictureBox box;
    box.Create(control, FWRect(10, 40, 40, 70), 5, argb);
    box.SetPicture(17);
    EXPECT_EQ(box.GetPicture(), FWFallbackPicture());
  }
  // Both controls were destroyed at the end of the block. A count above the first one would mean
  // that SetPicture took a use that the destructor did not give back, even though the fallback was
  // what the control showed.
  EXPECT_EQ(DiskImage::UserCount(17, argb), users);
}

}  // namespace

namespace {

using OffsetLayouts = DamagedLayouts;

TEST_F(OffsetLayouts, PagesMoveWithTheirControlOnceAndTheirViewsWithThem) {
  // The vertical part comes first: layouts move 7 down and 5 to the right. The tab control goes
  // from 10, 10 to 15 across and 17 down, and the check box from 30, 40 to 35 and 47.
  control->ViewMngr().SetLayoutOffset(FWPoint(7, 5));
  ASSERT_TRUE(Load(CompileLayout(R"(ids 1100 view ParentWindow { frame 0 0 400 300
    view TabControl { frame 10 10 390 290 id 9 label "One" label "Two"
                      view BranchItem p1 { frame 10 10 390 290
                        view CheckBox { frame 30 40 90 56 id 3 title "In" } }
                      view BranchItem p2 { frame 10 10 390 290 hidden }
                      current p1 } })")));
  // The offset counts while the layout is being read. Putting it back to 0 here must not move the
  // views again, as the checks below show.
  control->ViewMngr().SetLayoutOffset(FWPoint(0, 0));
  auto* tabs = dynamic_cast<TabControl*>(Root()->FirstChild());
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetFrame().left, 15);
  EXPECT_EQ(tabs->GetFrame().top, 17);
  // A page has the same frame as its control. If it were moved once on its own and once more with
  // the control, its left edge would be at 20 instead of 15.
  for (std::int32_t i = 0; i < 2; ++i) EXPECT_EQ(tabs->GetBranch(i)->GetFrame(), tabs->GetFrame()) << i;
  FWView* box = tabs->GetBranch(0)->FirstChild();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetFrame().left, 35);
  EXPECT_EQ(box->GetFrame().top, 47);
}

}  // namespace
