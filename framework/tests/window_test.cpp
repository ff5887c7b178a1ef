// Framework windows on the headless backend: geometry on a bordered native
// window, layers and stacking, showing, control notices, zooming, polling
// the pointer, scrolling and the documents' window lists.
#include <gtest/gtest.h>

#include <vector>

#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/small_settings.h"
#include "base/tests/resource_test_files.h"
#include "framework/draw/disk_image.h"
#include "framework/image_codec/disk_image_encoders.h"
#include "framework/document.h"
#include "framework/draw_context.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/tests/headless_fixture.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

// Keeps the controls handed to DoControl in the order they arrive, so a test can compare the whole
// sequence of deliveries. The pointers are not owned; in the delay test they point to views on the
// stack.
class NoticeWindow : public FWWindow {
 public:
  explicit NoticeWindow(std::int32_t layer = 0) : FWWindow(layer) {}
  bool DoControl(FWEventHandler* control) override {
    controls.push_back(control);
    return true;
  }
  std::vector<FWEventHandler*> controls;
};

class WindowTest : public HeadlessTest {
 protected:
  // A fatal assertion leaves a test body early, so the scale is put back here as well as in the
  // test that changes it, before the base fixture takes down its own state.
  void TearDown() override {
    ResetScreenScale();
    HeadlessTest::TearDown();
  }
  // A window of the layer with its content rectangle at `rect` (units).
  template <class W = NoticeWindow>
  W* Make(std::int32_t layer, FWRect rect, bool show = true) {
    // The rectangle spans the client area, title strip included: 30 to 80 gives a window 50 units
    // wide inside its border. The fixture keeps no pointer to the window.
    auto* w = new W(layer);
    // ASSERT_TRUE needs a function that returns void, so a failed creation is recorded here and
    // the caller still gets the window.
    EXPECT_TRUE(w->CreateInRect(nullptr, rect));
    if (show) w->Show();
    return w;
  }
  FWPixelRect Bounds(FWWindow* w) const { return ws->GetBounds(w->GetNativeWindow()); }
  // Lists the main frame's children from the top down, so front() is the topmost. Hidden windows
  // are in the list too, which means that a place in it says nothing about being shown.
  std::vector<FWNativeWindow> Stacking() const {
    std::vector<FWNativeWindow> out;
    for (FWNativeWindow n = ws->TopChild(ws->MainWindow()); n; n = ws->NextBelow(n)) out.push_back(n);
    return out;
  }
  // A tick is a sixtieth of a second. The division drops the fraction, and the extra millisecond
  // makes up for it: 20 ticks give 333 + 1 = 334 ms, just over the 333.3 needed. The clock jumps
  // once and the idle processes run once, not tick by tick.
  void Idle(int ticks) {
    ws->AdvanceMs(std::uint64_t(ticks) * 1000 / 60 + 1);
    FWRunIdleProcesses();
  }
};

TEST_F(WindowTest, TheNativeWindowIsTheWindowWithItsOnePixelBorder) {
  struct Case {
    float scale;
    FWPixelRect moved;   // after MoveTo (10, 20)
    FWPixelRect sized;   // then SetSize (100, 50)
  };
  // The position and size are scaled, the border is not. At 1.5, MoveTo (10, 20) puts the client
  // area at (15, 30), so the outer corner is (14, 29); a width of 50 units becomes 75 pixels, plus
  // one for each side, 77.
  for (const Case& c : {Case{1.0f, {9, 19, 9 + 52, 19 + 32}, {9, 19, 9 + 102, 19 + 52}},
                        Case{1.5f, {14, 29, 14 + 77, 29 + 47}, {14, 29, 14 + 152, 29 + 77}}}) {
    SetScreenScale(c.scale);
    NoticeWindow* w = Make(0, FWRect(30, 40, 80, 70));
    w->MoveTo(10, 20);
    EXPECT_EQ(Bounds(w), c.moved) << "scale " << c.scale;
    std::int32_t h = 0, v = 0;
    w->GetPosition(h, v);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(v, 20);
    w->SetSize(100, 50);
    EXPECT_EQ(Bounds(w), c.sized) << "scale " << c.scale;
    EXPECT_EQ(w->GetClientRect(), FWRect(0, 0, 100, 50)) << "scale " << c.scale;
    // The content: 3 units in from the sides and the bottom, 25 below the top.
    EXPECT_EQ(w->GetContentRect(), FWRect(0, 0, 94, 22));
    EXPECT_EQ(w->ViewMngr().GetViewTree()->GetFrame(), FWRect(0, 0, 94, 22));
    EXPECT_EQ(ws->GetStyle(w->GetNativeWindow()).border, 1);
    // The window goes before the scale changes, so the next pass starts with one made at its own
    // scale.
    delete w;
    ResetScreenScale();
  }
}

TEST_F(WindowTest, PointsConvertBetweenMainFrameAndWindowUnits) {
  NoticeWindow* w = Make(0, FWRect(100, 100, 400, 300));
  // Local points count from the content's corner, 25 below and 3 right of the window's. Here v
  // becomes 40 - 125 = -85 and h becomes 30 - 103 = -73: points outside the window convert too,
  // with negative results.
  FWPoint p(40, 30);  // v, h in the main frame
  w->GlobalToLocal(p);
  EXPECT_EQ(p, FWPoint(40 - 100 - 25, 30 - 100 - 3));
  w->LocalToGlobal(p);
  EXPECT_EQ(p, FWPoint(40, 30));
  ws->SetCursorPosition({100 + 3 + 7, 100 + 25 + 9});
  FWPoint mouse;
  w->GetMouse(mouse);
  EXPECT_EQ(mouse, FWPoint(9, 7));
}

TEST_F(WindowTest, Layers2And5HaveNoNativeWindowAndWhatNeedsOneDoesNothing) {
  // Without a native window the visible flag must live in the framework window itself, as
  // IsVisible still follows Show and Hide. The position starts at -1 to prove that GetPosition
  // writes h even then.
  for (std::int32_t layer : {2, 5}) {
    NoticeWindow* w = Make(layer, FWRect(10, 10, 50, 50));
    EXPECT_EQ(w->GetNativeWindow(), 0u);
    EXPECT_TRUE(w->IsVisible());
    w->MoveTo(1, 2);
    w->SetSize(10, 10);
    w->InvalidateRect(nullptr);
    std::int32_t h = -1, v = -1;
    w->GetPosition(h, v);
    EXPECT_EQ(h, 0);
    w->Hide();
    EXPECT_FALSE(w->IsVisible());
    delete w;
  }
}

TEST_F(WindowTest, ShowingAVisibleWindowOrHidingAHiddenOneDoesNothing) {
  NoticeWindow* a = Make(0, FWRect(10, 10, 50, 50));
  NoticeWindow* b = Make(0, FWRect(60, 10, 90, 50));
  // Being on top and being the target are separate: b, made later, lies above a, yet a stays the
  // target because it was shown first.
  EXPECT_EQ(FWGetEventDispatcher()->GetTargetWindow(), a);  // the first shown
  EXPECT_EQ(Stacking().front(), b->GetNativeWindow());
  a->Show();  // already visible: not brought forward
  EXPECT_EQ(Stacking().front(), b->GetNativeWindow());
  b->Hide();
  EXPECT_FALSE(ws->IsWindowShown(b->GetNativeWindow()));
  EXPECT_FALSE(b->ViewMngr().GetViewTree()->IsVisible());
  b->Hide();
  EXPECT_FALSE(b->IsVisible());
  b->Show();
  EXPECT_TRUE(b->ViewMngr().GetViewTree()->IsVisible());
}

TEST_F(WindowTest, ALayer0WindowBroughtToTheFrontStaysBelowFloatingWindows) {
  NoticeWindow* palette = Make(3, FWRect(10, 10, 50, 50));
  NoticeWindow* document = Make(0, FWRect(60, 10, 90, 50));  // made on top, then shown
  NoticeWindow* other = Make(0, FWRect(60, 60, 90, 90));
  EXPECT_EQ(Stacking(), (std::vector<FWNativeWindow>{palette->GetNativeWindow(), other->GetNativeWindow(),
                                                     document->GetNativeWindow()}));
  // Select places the window directly below the shown floating palette, not at the very top, but
  // still gives it the focus.
  document->Select();
  EXPECT_EQ(Stacking(), (std::vector<FWNativeWindow>{palette->GetNativeWindow(), document->GetNativeWindow(),
                                                     other->GetNativeWindow()}));
  EXPECT_EQ(ws->FocusWindow(), document->GetNativeWindow());
  // A hidden floating window keeps nothing below it.
  palette->Hide();
  other->Select();
  EXPECT_EQ(Stacking().front(), other->GetNativeWindow());
  palette->Select();
  EXPECT_EQ(Stacking().front(), palette->GetNativeWindow());
}

TEST_F(WindowTest, ASecondNoticeOfTheSameControlRestartsItsDelayAnotherControlDeliversTheFirst) {
  NoticeWindow* w = Make(0, FWRect(10, 10, 100, 100));
  FWView slider, field;
  w->PostControl(&slider);
  Idle(20);
  w->PostControl(&slider);
  Idle(20);  // 40 ticks after the first notice, 20 after the second
  // Had the second notice not restarted the delay, the 40 ticks since the first would have
  // delivered it, as the 35 ticks after the second do below.
  EXPECT_TRUE(w->controls.empty());
  Idle(15);
  EXPECT_EQ(w->controls, (std::vector<FWEventHandler*>{&slider}));
  w->PostControl(&slider);
  // A window holds one pending control. Posting another delivers the slider at once, with no idle
  // run between, and the field takes its place.
  w->PostControl(&field);
  EXPECT_EQ(w->controls, (std::vector<FWEventHandler*>{&slider, &slider}));
  EXPECT_EQ(w->GetPendingControl(), &field);
  w->FlushPendingControl();
  EXPECT_EQ(w->controls.back(), &field);
  EXPECT_EQ(w->GetPendingControl(), nullptr);
}

TEST_F(WindowTest, ZoomingAWindowThatFillsItsScreenReturnsItToItsPlacement) {
  NoticeWindow* w = Make(0, FWRect(100, 100, 400, 300));
  w->SetPlacementOptions(true, nullptr, 0xFF);
  // Within 4 units of the 1280 x 1024 screen on every edge.
  w->MoveTo(2, 3);
  // The edges are now 2, 3, 2 and 4 units from the screen's (2 + 1276 = 1278, 3 + 1017 = 1020),
  // which counts as filling it.
  w->SetSize(1276, 1017);
  w->RememberPlacement();  // almost the screen: not remembered
  // The first call goes back to the remembered 100, 100, 400, 300, and the next one fills the
  // screen. Had the near-full placement been remembered, the first would have had nowhere else to
  // go.
  ASSERT_TRUE(w->PlacementChanged());
  std::int32_t h = 0, v = 0;
  w->GetPosition(h, v);
  EXPECT_EQ(FWRect(h, v, h + w->GetClientRect().Width(), v + w->GetClientRect().Height()), FWRect(100, 100, 400, 300));
  w->PlacementChanged();
  w->GetPosition(h, v);
  EXPECT_EQ(FWRect(h, v, h + w->GetClientRect().Width(), v + w->GetClientRect().Height()), FWRect(0, 0, 1280, 1024));
  EXPECT_EQ(w->ViewMngr().GetViewTree()->GetFrame(), w->GetContentRect());
}

TEST_F(WindowTest, AForcedTitleStandsAgainstUnforcedOnes) {
  NoticeWindow* w = Make(0, FWRect(10, 10, 100, 100));
  w->SetTitle(FWStr<31>("forced"), true);
  w->SetTitle(FWStr<31>("ignored"), false);
  EXPECT_STREQ(w->GetTitle().CString(), "forced");
  EXPECT_EQ(ws->GetTitle(w->GetNativeWindow()), "forced");
  w->SetTitle(FWStr<31>("again"), true);
  w->SetTitle(FWStr<31>("free"), false);
  EXPECT_STREQ(w->GetTitle().CString(), "again");
}

// A dialog made only when it runs is titled before its window exists.
TEST_F(WindowTest, ATitleGivenBeforeTheWindowIsMadeReachesIt) {
  // Make would create the native window before a title could be set, so the two steps are done by
  // hand here.
  auto* w = new NoticeWindow(0);
  w->SetTitle(FWStr<31>("early"), true);
  ASSERT_TRUE(w->CreateInRect(nullptr, FWRect(10, 10, 100, 100)));
  EXPECT_EQ(ws->GetTitle(w->GetNativeWindow()), "early");
}

TEST_F(WindowTest, TheRegionFlagChoosesTheTitleFont) {
  SetJapaneseRegion(1);
  NoticeWindow japanese(0);
  // The flag is back at 0 before either font is read, so the Japanese font shows that the choice
  // is made when the window is constructed and kept.
  SetJapaneseRegion(0);
  NoticeWindow western(0);
  EXPECT_EQ(japanese.GetTitleFont(), (FWFontSpec{-1, 12, 0}));
  EXPECT_EQ(western.GetTitleFont(), (FWFontSpec{1, 9, kFWBoldStyle}));
  // The active title colour is 30 % darker with integer steps.
  EXPECT_EQ(western.GetActiveTitleColor(), FWColor::RGB(178 - 53, 163 - 48, 224 - 67));
}

TEST_F(WindowTest, TheFrameAreaShowsTheFrame) {
  NoticeWindow* w = Make(0, FWRect(10, 10, 110, 110));
  w->SetBackgroundColor(FWColor::RGB(10, 20, 30));
  // Painting is forced now because the pixels are read straight from the surface, without a
  // message loop to deliver the paint.
  FWUpdateWindowNow(w->GetNativeWindow());
  const FWSurface s = ws->GetSurface(w->GetNativeWindow());
  auto at = [&](int x, int y) { return reinterpret_cast<std::uint32_t*>(s.pixels + y * s.rowBytes)[x] & 0xFFFFFF; };
  const FWColor title = w->IsHighlighted() ? w->GetActiveTitleColor() : w->GetTitleColor();
  EXPECT_EQ(at(50, 10), title.Word() & 0xFFFFFF);  // the title strip in the title colour
  // 0x0A141E is the background colour set above, so the edge pixel must have been drawn over by
  // the frame.
  EXPECT_NE(at(1, 60), 0x0A141Eu);   // the left edge is framed
}

// The pointer as a tracking loop polls it, on the virtual clock.
TEST_F(WindowTest, WaitingForStillnessAndForADragFollowThePolledPointer) {
  NoticeWindow* w = Make(0, FWRect(100, 100, 400, 300));
  const FWPixelPoint at{100 + 3 + 20, 100 + 25 + 10};  // local (10, 20)
  const FWPoint local(10, 20);
  ws->ScriptPointer(std::vector<FWPointerState>(100, FWPointerState{at}));
  EXPECT_TRUE(w->WaitStill(local, 30));
  // Polling the position uses up the script, so the states left over measure how long the wait
  // lasted.
  EXPECT_GT(ws->ScriptedStatesLeft(), 50u);  // it waited about 30 ticks, not for all
  ws->ScriptPointer({{at}, {at}, {{at.x + 1, at.y}}});
  EXPECT_FALSE(w->WaitStill(local, 30));
  EXPECT_TRUE(w->WaitStill(FWPoint(0, 0), 0));

  FWPoint where(-1, -1);
  // A distance of 3 is still within the tolerance and 4 starts the drag. The point comes back in
  // local units as v, h: 10 + 1 and 20 + 4.
  ws->ScriptPointer({{at, true}, {{at.x + 3, at.y}, true}, {{at.x + 4, at.y + 1}, true}});
  EXPECT_TRUE(w->WaitDragStart(local, 3, false, where));
  EXPECT_EQ(where, FWPoint(11, 24));
  where = FWPoint(-1, -1);
  // With the flag set, a first poll within the tolerance already ends the wait with true, and the
  // point is left untouched.
  ws->ScriptPointer({{{at.x + 1, at.y}, true}, {{at.x + 9, at.y}, true}});
  EXPECT_TRUE(w->WaitDragStart(local, 3, true, where));  // within the tolerance: stops at once
  EXPECT_EQ(where, FWPoint(-1, -1));
  ws->ScriptPointer({{at, true}, {at, false}});
  EXPECT_FALSE(w->WaitDragStart(local, 3, false, where));
  ws->EndPointerScript();
}

// The strips a scroll uncovers are invalidated, the rest moves, nothing is erased.
TEST_F(WindowTest, ScrollingAnAreaInvalidatesTheUncoveredStripsWithoutErasing) {
  NoticeWindow* w = Make(0, FWRect(10, 10, 110, 110));
  const FWNativeWindow n = w->GetNativeWindow();
  struct Case {
    int dh, dv;
    FWPixelRect invalid;
  };
  const FWPixelRect r{10, 20, 50, 60};
  // The invalid area is one bounding rectangle: 5 right and 4 up uncover a left and a bottom
  // strip, whose bounds are the whole area. Moving by the full width of 40 also takes in the place
  // moved to, up to 90.
  for (const Case& c : {Case{5, 0, {10, 20, 15, 60}}, Case{0, 4, {10, 20, 50, 24}}, Case{-5, 0, {45, 20, 50, 60}},
                        Case{0, -4, {10, 56, 50, 60}}, Case{5, -4, {10, 20, 50, 60}}, Case{0, 0, {}},
                        Case{40, 0, {10, 20, 90, 60}}}) {
    // Painting clears what the previous case left invalid, which would otherwise be joined to this
    // case's area.
    ws->BeginPaint(n);
    ws->EndPaint(n);
    FWSurface s = ws->GetSurface(n);
    auto px = [&](int x, int y) -> std::uint32_t& { return reinterpret_cast<std::uint32_t*>(s.pixels + y * s.rowBytes)[x]; };
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) px(x, y) = 0xFF000000u | std::uint32_t(x << 8 | y);
    FWScrollWindowArea(n, r, c.dh, c.dv);
    EXPECT_EQ(ws->InvalidArea(n), c.invalid) << c.dh << ", " << c.dv;
    // A pixel's colour holds the x and y it was filled at, so after a move of 5 to the right (30,
    // 30) must show x 25.
    if (c.dh == 5 && c.dv == 0) EXPECT_EQ(px(30, 30), 0xFF000000u | std::uint32_t(25 << 8 | 30));
    const FWPixelRect painting = ws->BeginPaint(n);
    if (!painting.IsEmpty()) EXPECT_EQ(px(painting.left, painting.top) & 0xFF000000u, 0xFF000000u);
    if (c.dh == -5) EXPECT_EQ(px(47, 30), 0xFF000000u | std::uint32_t(47 << 8 | 30));  // not erased
    ws->EndPaint(n);
  }
}

TEST_F(WindowTest, FittingTheMainFrameKeepsTheWindowWhereItIsOnTheScreen) {
  NoticeWindow* w = Make(0, FWRect(100, 50, 300, 150));
  const FWPixelRect before = Bounds(w);
  FWFitMainWindow(w);
  // The main frame takes over the window's old bounds, 99, 49, 301, 151, and the window moves to
  // its corner at the same size, 202 by 102.
  EXPECT_EQ(Bounds(w), (FWPixelRect{0, 0, before.Width(), before.Height()}));
  EXPECT_EQ(ws->GetBounds(ws->MainWindow()), before);  // the main frame started at the screen's corner
  EXPECT_TRUE(ws->IsWindowShown(ws->MainWindow()));
}

TEST_F(WindowTest, AClosedDocumentsWindowsRememberItAndGoWithIt) {
  auto* document = new TestDocument(&log);
  NoticeWindow* w = Make(0, FWRect(10, 10, 100, 100), false);
  w->SetDocument(document);
  EXPECT_EQ(document->Windows().Count(), 1);
  EXPECT_EQ(w->GetNextHandler(nullptr), document);
  // The document closes: the window remembers it as its former document.
  Dependable::Changed(document, kClosingMessage);
  EXPECT_EQ(w->GetDocument(), nullptr);
  EXPECT_EQ(w->GetFormerDocument(), document);
  // The former document still owns the window, so the test must not delete w itself; from here on
  // w is used as a bare pointer value.
  delete document;  // deletes its windows
  EXPECT_FALSE(FWIsLiveWindow(w));
  EXPECT_TRUE(app->Windows().empty());
}

TEST_F(WindowTest, ClosingAWindowAnnouncesItToItsViewsAndDropsItsReferences) {
  NoticeWindow* parent = Make(0, FWRect(10, 10, 100, 100));
  NoticeWindow* w = Make(0, FWRect(10, 10, 100, 100));
  w->SetParentWindow(parent);
  struct Listener : Dependable {
    bool Update(Dependable* sender, std::int32_t message) override {
      heard.push_back(message);
      // The listener takes itself off the list while the message is still being sent, so sending
      // must cope with a dependent that leaves during the round.
      if (message == kClosingMessage) Dependable::RemoveDependent(sender, this);
      return true;
    }
    std::vector<std::int32_t> heard;
  } listener;
  auto* view = new FWView;
  view->SetWindow(w);
  w->ViewMngr().GetViewTree()->AddLastChild(view);
  // The listener depends on the view, not on the window, so it hears the message just because the
  // closing window passes it on to its views.
  view->AddDependent(&listener);
  Dependable::Changed(w, kClosingMessage);
  EXPECT_EQ(listener.heard, (std::vector<std::int32_t>{kClosingMessage}));
  EXPECT_EQ(w->GetParentWindow(), nullptr);
  EXPECT_EQ(w->ViewMngr().GetWindow(), nullptr);
  delete w;
}

// The frame parts' and standard controls' images are shared while any view
// manager lives; missing ones are left out.
TEST_F(WindowTest, TheSharedImagesLiveWhileAViewManagerDoes) {
  FWDecodedImage pixel;
  pixel.Allocate(FWRect(0, 0, 1, 1));
  pixel.pixels[0] = 0xFF102030;
  const std::vector<Atlas::ResourceBlock> blocks{{Atlas::MakeFourCC("argb"), 60, 0, FWEncodeRunLengthImage(pixel)},
                                                 {Atlas::MakeFourCC("argb"), 5008, 0, FWEncodeRunLengthImage(pixel)}};
  const auto path = resource_test::WriteScratchFile("shared-images.rsrc", Atlas::BuildResourceFile("i.rsrc", blocks));
  const int file = OpenResourceFileByName(path.string());
  ASSERT_NE(file, 0);
  const std::size_t before = DiskImage::RegisteredCount();
  // No native window is created here: constructing the window, and with it the view manager, is
  // enough to load the images. The file holds two of them, hence the count of 2.
  auto* first = new NoticeWindow;
  EXPECT_EQ(DiskImage::RegisteredCount(), before + 2);
  auto* second = new NoticeWindow;
  delete first;
  EXPECT_EQ(DiskImage::RegisteredCount(), before + 2);
  delete second;
  EXPECT_EQ(DiskImage::RegisteredCount(), before);
  CloseResourceFile(file);
  std::filesystem::remove(path);
}

}  // namespace
