// The picture buttons on the headless backend: states, the images they
// show, presses passed on at once, and where the projection glyph goes.
#include <gtest/gtest.h>

#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/controls/icon_buttons.h"
#include "framework/draw/disk_image.h"
#include "framework/tests/draw_test_support.h"
#include "framework/tests/headless_fixture.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

// Stands in as the receiver of control reports: it keeps the pointer of each control that reaches
// DoControl and answers that the report was handled. It does not own the controls.
class NoticeWindow : public FWWindow {
 public:
  NoticeWindow() : FWWindow(0) {}
  bool DoControl(FWEventHandler* control) override {
    controls.push_back(control);
    return true;
  }
  std::vector<FWEventHandler*> controls;
};

class IconButtonsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The file has to be open before a test makes a button, since the icon ids the tests use are
    // looked up in it. A result of 0 means it did not open, and TearDown then has nothing to
    // close.
    resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    window = new NoticeWindow();
    window->CreateInRect(nullptr, FWRect(0, 0, 200, 200));
    window->Show();
  }
  void TearDown() override {
    if (resources) CloseResourceFile(resources);
    HeadlessTest::TearDown();
  }
  int resources = 0;
  NoticeWindow* window = nullptr;
};

TEST_F(IconButtonsTest, AnIconButtonStartsOffAndAnyNonZeroStateIsOn) {
  // Of the two ids, 30000 is the picture for on and 30001 the one for off, so a new button shows
  // 30001.
  auto* b = new FWIconPushButton(window, FWRect(10, 10, 42, 42), 30000, 30001, true);
  window->ViewMngr().GetViewTree()->AddLastChild(b);
  ASSERT_NE(b->ShownImage(), nullptr);
  EXPECT_FALSE(b->IsOn());
  // Images are shared by id and type, so acquiring 30001 again gives the button's own pointer and
  // the two can be compared directly. The extra use this takes is given back on the next line,
  // which leaves the button's own use in place.
  EXPECT_EQ(b->ShownImage(), DiskImage::Acquire(30001, Atlas::MakeFourCC("cicn"))) << "off image first";
  DiskImage::Release(b->ShownImage());
  b->SetOn(2);
  EXPECT_TRUE(b->IsOn());
  b->SetOn(0);
  EXPECT_FALSE(b->IsOn());
  auto* missing = new FWIconPushButton(window, FWRect(50, 10, 65, 25), 29990, 29991, false);
  window->ViewMngr().GetViewTree()->AddLastChild(missing);
  EXPECT_EQ(missing->ShownImage(), nullptr) << "a missing icon leaves no image";
  FWDrawContext context(window);
  missing->Draw(&context);  // draws nothing for it, and does not fail
}

TEST_F(IconButtonsTest, APressGoesToTheCommandTargetAtOnce) {
  auto* b = new FWIconPushButton(window, FWRect(10, 10, 25, 25), 30000, 30001, false);
  window->ViewMngr().GetViewTree()->AddLastChild(b);
  auto* p = new FWProjectionButton(window, FWRect(30, 10, 45, 25));
  window->ViewMngr().GetViewTree()->AddLastChild(p);
  FWEvent e;
  EXPECT_TRUE(b->DoMouseDown(&e));
  EXPECT_TRUE(b->DoContextClick(&e));
  EXPECT_TRUE(p->DoMouseDown(&e));
  // A report may still be pending after the presses, so it is flushed before the list is read. The
  // test asks for at least one report, not for one per press.
  window->FlushPendingControl();
  EXPECT_GE(window->controls.size(), 1u);
  EXPECT_EQ(p->GetValue(), 0x11) << "the short constructor's glyph";
}

TEST_F(IconButtonsTest, AMultiIconButtonShowsBasePlusStateOrAnImageByParity) {
  // 7 is the item id the button is found by, and 170 is its base icon.
  auto* m = MakeMultiIconButton(window, FWRect(0, 0, 31, 31), 7, 170, false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(window->ViewMngr().FindViewById(7), m);
  m->SetState(9, nullptr);
  // Base 170 plus state 9 gives 179.
  EXPECT_EQ(m->ShownIconId(), 179);
  m->SetIcon(0, nullptr);
  // With a base of 0 there is no icon id to show, although the state is still 9: the result is 0,
  // not 9. The button then picks one of its two images by the state's parity, as the cases below
  // check.
  EXPECT_EQ(m->ShownIconId(), 0);
  struct Case {
    std::int32_t state;
    int index;
  };
  // The negative states matter because in C++ -1 % 2 is -1, not 1. An index taken straight from
  // the remainder would fail for -1, which has to give image 1.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{-1, 1}, Case{-2, 0}, Case{5, 1}}) {
    m->SetState(c.state, nullptr);
    EXPECT_EQ(m->ShownImageIndex(), c.index) << "state " << c.state;
  }
}

TEST_F(IconButtonsTest, TheProjectionGlyphIsPlacedByItsReversedAxes) {
  const FWRect in(10, 20, 23, 33);  // left, top, right, bottom
  struct Case {
    std::int32_t flags;
    char first, second;
    FWPoint firstAt, secondAt, mark;
    // Signed lengths of the two arms drawn from the mark: a negative armH runs left and a negative
    // armV runs up. From a mark at 30 down and 12 across, arms of 3 and -4 reach 15 across and 26
    // down.
    int armH, armV;
  };
  // Points are written vertical first: in FWPoint(27, 11), 27 lies between top 20 and bottom 33,
  // and 11 between left 10 and right 23. Against the 0x11 row, 0x2011 flips the glyph top to
  // bottom, so the mark goes from 30 to 22 and armV from -4 to 4. 0x3011 also flips it left to
  // right, so the mark goes from 12 to 20 across. Flags of 0 give no letters but the same places
  // as 0x11.
  const Case cases[] = {
      {0x4014, 'Z', 'Y', FWPoint(27, 11), FWPoint(21, 17), FWPoint(30, 20), -3, -4},  // Z reversed
      {0x11, 'X', 'Y', FWPoint(27, 17), FWPoint(21, 11), FWPoint(30, 12), 3, -4},
      {0x2011, 'X', 'Y', FWPoint(21, 17), FWPoint(27, 11), FWPoint(22, 12), 3, 4},
      {0x3011, 'X', 'Y', FWPoint(21, 11), FWPoint(27, 17), FWPoint(22, 20), -3, 4},
      {0x0, 0, 0, FWPoint(27, 17), FWPoint(21, 11), FWPoint(30, 12), 3, -4},
  };
  for (const Case& c : cases) {
    const FWProjectionButton::GlyphPlaces g = FWProjectionButton::PlaceGlyph(c.flags, in);
    EXPECT_EQ(g.firstLetter, c.first) << std::hex << c.flags;
    EXPECT_EQ(g.secondLetter, c.second) << std::hex << c.flags;
    EXPECT_EQ(g.first, c.firstAt) << std::hex << c.flags;
    EXPECT_EQ(g.second, c.secondAt) << std::hex << c.flags;
    EXPECT_EQ(g.mark, c.mark) << std::hex << c.flags;
    EXPECT_EQ(g.armH, c.armH) << std::hex << c.flags;
    EXPECT_EQ(g.armV, c.armV) << std::hex << c.flags;
  }
}

TEST_F(IconButtonsTest, PlacementBuildsOnThePlaceholdersFrame) {
  auto* holder = new FWView();
  window->ViewMngr().GetViewTree()->AddLastChild(holder);
  holder->SetWindow(window);
  // The Make functions look the placeholder up by this id, so it has to be set before they are
  // called.
  holder->SetItemId(3);
  holder->SetFrame(FWRect(40, 50, 55, 65));
  FWIconPushButton* b = MakeIconPushButton(window, 3, 12, 30000, 30001, false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetFrame(), FWRect(40, 50, 55, 65));
  // The new button becomes a child of the placeholder and does not replace it, so the placeholder
  // can still be found for the second button below.
  EXPECT_EQ(b->GetParent(), holder);
  EXPECT_EQ(window->ViewMngr().FindViewById(12), b);
  // No view has the id 99, so there is no frame to build on and the result is null.
  EXPECT_EQ(MakeIconPushButton(window, 99, 13, 30000, 30001, false), nullptr);
  FWProjectionButton* p = MakeProjectionButton(window, 3, 14, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetValue(), 0x11);
}

}  // namespace

namespace {

class IconLabelTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    // The window is exactly the size of the button's frame, so comparing the whole surface
    // compares the button and nothing else.
    OpenWindow(80, 40);
    image = DiskImage::Acquire(30001, Atlas::MakeFourCC("cicn"));
  }
  void TearDown() override {
    DiskImage::Release(image);
    if (resources) CloseResourceFile(resources);
    DrawingTest::TearDown();
  }
  // Copies the surface row by row, so that a drawing can be kept while the same surface is drawn
  // on again.
  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> out;
    const FWSurface s = Surface();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // The button's picture with the label drawn over it in a font.
  std::vector<std::uint32_t> Expected(const FWRect& frame, const FWFontSpec& font) {
    const FWSurface s = Surface();
    // The surface is cleared to white first, which wipes out the button's own drawing. A caller
    // has to copy that with Pixels before calling this.
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) Pixel(x, y) = 0xFFFFFFFF;
    FWDrawContext c(window);
    c.DrawImage(image, frame);
    c.SetFont(font);
    c.DrawStringCentered(frame, "Wg", true);
    return Pixels();
  }
  int resources = 0;
  DiskImage* image = nullptr;
};

TEST_F(IconLabelTest, AMultiIconLabelIsBoldTwelveInTheInterfaceFontAndTheCallersFontStays) {
  ASSERT_NE(image, nullptr);
  const FWRect frame(0, 0, 80, 40);
  FWMultiIconButton button(window, frame, 0, false);
  // The same image serves both parities, so the state cannot affect the picture, and only the
  // label's font can make a difference.
  button.SetImages(image, image);
  button.SetLabel(FWStr<7>("Wg"));
  FWDrawContext context(window);
  const FWFontSpec callers{2, 9, kFWItalicStyle};
  context.SetFont(callers);
  button.Draw(&context);
  // Draw sets its own font on the caller's context and has to put the former one back.
  EXPECT_EQ(context.GetFont(), callers);
  const std::vector<std::uint32_t> drawn = Pixels();
  EXPECT_EQ(drawn, Expected(frame, FWFontSpec{-1, 12, kFWBoldStyle}));
  // Guards the check above: if both fonts gave the same pixels, a match would not show which one
  // the label used.
  EXPECT_NE(drawn, Expected(frame, callers)) << "the two fonts draw differently";
}

}  // namespace
