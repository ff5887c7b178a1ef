// The frames the framework draws around its windows: the parts and their
// places, the title, resizing by the edges and the grow box, dragging by
// the title strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files/resource_file.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_manager.h"
#include "framework/popup_menu.h"
#include "framework/tests/golden_image.h"
#include "framework/tests/headless_fixture.h"
#include "framework/view_manager.h"
#include "framework/window.h"
#include "framework/window_frame.h"

namespace {

class WindowFrameTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FWInitStandardColors();
    resources = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/framework_tests.rsrc");
    ASSERT_NE(resources, 0) << "the tests' resource file is missing";
  }
  void TearDown() override {
    for (FWWindow* w : made) delete w;
    FWDrawContext::SetTextBoxRecorder(nullptr);
    HeadlessTest::TearDown();
    if (resources) CloseResourceFile(resources);
  }
  FWWindow* Make(std::int32_t layer, FWRect rect, const char* title = "") {
    auto* w = new FWWindow(layer);
    made.push_back(w);
    EXPECT_TRUE(w->CreateInRect(nullptr, rect));
    w->SetTitle(FWDynamicString(title), false);
    w->Show();
    return w;
  }
  // The window's client pixels as the frame draws them, text boxes marked.
  std::vector<std::uint32_t> Frame(FWWindow* w, bool highlighted) {
    w->Activate(highlighted);
    std::vector<FWPixelRect> boxes;
    FWDrawContext::SetTextBoxRecorder(&boxes);
    {
      FWDrawContext context(w);
      w->DrawFrame(&context);
    }
    FWDrawContext::SetTextBoxRecorder(nullptr);
    const FWSurface s = ws->GetSurface(w->GetNativeWindow());
    std::vector<std::uint32_t> out(std::size_t(s.width * s.height));
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        out[std::size_t(y * s.width + x)] = reinterpret_cast<const std::uint32_t*>(s.pixels + y * s.rowBytes)[x];
    textBoxes = boxes;
    for (const FWPixelRect& b : boxes)
      for (int y = std::max(b.top, 0); y < std::min(b.bottom, s.height); ++y)
        for (int x = std::max(b.left, 0); x < std::min(b.right, s.width); ++x)
          out[std::size_t(y * s.width + x)] = 0xFFFF00FF;
    width = s.width;
    height = s.height;
    return out;
  }
  // A press event at a global point.
  static FWEvent PressAt(FWPoint global) {
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.globalWhere = global;
    return e;
  }
  static FWPointerState Held(FWPoint global) { return FWPointerState{{global.h, global.v}, true}; }
  static FWPointerState Released(FWPoint global) { return FWPointerState{{global.h, global.v}, false}; }
  static FWRect Placed(FWWindow* w) {
    std::int32_t h = 0, v = 0;
    w->GetPosition(h, v);
    FWRect r = w->GetClientRect();
    r.Offset(h - r.left, v - r.top);
    return r;
  }

  int resources = 0;
  std::vector<FWWindow*> made;
  std::vector<FWPixelRect> textBoxes;
  int width = 0, height = 0;
};

TEST_F(WindowFrameTest, PartsTakeTheirPlacesInTheTitleStrip) {
  FWWindow* plain = Make(0, FWRect(20, 40, 220, 190));
  FWWindow* palette = Make(3, FWRect(250, 40, 450, 190));
  ASSERT_EQ(plain->CountFrameParts(), 3);
  FWRect zoom;
  ASSERT_TRUE(plain->GetFramePartRect(1, zoom));
  EXPECT_EQ(zoom.left, plain->GetClientRect().right - 24);
  ASSERT_TRUE(palette->GetFramePartRect(1, zoom));
  EXPECT_EQ(zoom.left, palette->GetClientRect().right - 20);
  FWRect close, host;
  ASSERT_TRUE(plain->GetFramePartRect(0, close));
  ASSERT_TRUE(plain->GetFramePartRect(2, host));
  EXPECT_EQ(close.left, 9);
  EXPECT_EQ(host.left, 9 + close.Width() + 3);
  EXPECT_EQ(close.top, int(13.5 - close.Height() / 2.0));
  EXPECT_FALSE(plain->GetFramePartRect(3, close));
  // Dialogs and floating windows have none.
  EXPECT_EQ(Make(1, FWRect(20, 220, 220, 300))->CountFrameParts(), 0);

  // Only enabled parts are found: the close box is, the zoom box is not
  // until it is switched on.
  ASSERT_TRUE(plain->GetFramePartRect(0, close));
  const FWPoint onClose(std::int16_t(40 + close.top + 2), std::int16_t(20 + close.left + 2));
  EXPECT_EQ(plain->FindFramePart(onClose), kCloseFramePart);
  ASSERT_TRUE(plain->GetFramePartRect(1, zoom));
  const FWPoint onZoom(std::int16_t(40 + zoom.top + 2), std::int16_t(20 + zoom.left + 2));
  EXPECT_EQ(plain->FindFramePart(onZoom), 0);
  plain->SetZoomBoxEnabled(true);
  EXPECT_EQ(plain->FindFramePart(onZoom), kZoomFramePart);
}

TEST_F(WindowFrameTest, ANinthPartIsRefused) {
  FWWindow* w = Make(0, FWRect(20, 40, 220, 190));
  DiskImage* image = FWGetSharedImage(60, Atlas::MakeFourCC("argb"));
  for (int id = 1; id <= 5; ++id) EXPECT_TRUE(w->AddFramePart(image, image, id, 0, false));
  EXPECT_FALSE(w->AddFramePart(image, image, 9, 0, false));
  EXPECT_EQ(w->CountFrameParts(), FWWindow::kMaxFrameParts);
  EXPECT_EQ(w->GetFramePart(7).id, 5);
}

TEST_F(WindowFrameTest, TrackingAPart) {
  FWWindow* w = Make(0, FWRect(20, 40, 220, 190));
  EXPECT_FALSE(w->TrackFramePart(77, FWPoint()));
  FWRect close;
  ASSERT_TRUE(w->GetFramePartRect(0, close));
  const FWPoint inside(std::int16_t(40 + close.top + 3), std::int16_t(20 + close.left + 3));
  const FWPoint outside(std::int16_t(inside.v + 40), inside.h);
  ws->ScriptPointer({Held(inside), Held(outside), Held(inside), Released(inside)});
  EXPECT_TRUE(w->TrackFramePart(kCloseFramePart, FWPoint()));
  ws->ScriptPointer({Held(inside), Held(outside), Released(outside)});
  EXPECT_FALSE(w->TrackFramePart(kCloseFramePart, FWPoint()));
}

TEST_F(WindowFrameTest, FramesMatchTheirPictures) {
  FWWindow* w = Make(0, FWRect(20, 40, 180, 120), "Test");
  const std::vector<std::uint32_t> plain = Frame(w, false);
  EXPECT_TRUE(MatchesGolden("frame_layer0", reinterpret_cast<const std::uint8_t*>(plain.data()), width, height,
                            width * 4));
  EXPECT_FALSE(textBoxes.empty());
  const std::vector<std::uint32_t> highlighted = Frame(w, true);
  EXPECT_TRUE(MatchesGolden("frame_layer0_highlighted", reinterpret_cast<const std::uint8_t*>(highlighted.data()),
                            width, height, width * 4));

  FWWindow* dialog = Make(1, FWRect(200, 40, 360, 120), "Test");
  const std::vector<std::uint32_t> pixels = Frame(dialog, false);
  EXPECT_TRUE(MatchesGolden("frame_dialog", reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                            width * 4));
  // The dialog's title is centred in the strip's space (the strip from 3 to
  // width - 3, less 15 units; the text box 12 wider than the text).
  ASSERT_FALSE(textBoxes.empty());
  const FWPixelRect& title = textBoxes.front();
  const int middle = (title.left + title.right) / 2;
  EXPECT_NEAR(middle, 3 + (width - 6 - 15) / 2 - 6, 2);
}

TEST_F(WindowFrameTest, ResizingByTheEdgesFollowsTheResizeFlags) {
  struct Case {
    std::uint32_t flags;
    FWRect expected;  // the content rectangle after the drag
  };
  // A press 10 units below the top-left corner on the left edge, dragged
  // 20 left and 15 up.
  const Case cases[] = {
      {0xFF, FWRect(80, 85, 300, 250)},  // the corner: left and top move
      {0x01, FWRect(80, 100, 300, 250)},  // the left edge only
  };
  for (const Case& c : cases) {
    FWWindow* w = Make(0, FWRect(100, 100, 300, 250));
    w->SetPlacementOptions(true, nullptr, c.flags);
    const FWRect r = Placed(w);
    const FWPoint press(std::int16_t(r.top - 1 + 10), std::int16_t(r.left - 1));
    const FWPoint to(std::int16_t(press.v - 15), std::int16_t(press.h - 20));
    ws->ScriptPointer({Held(press), Held(to), Released(to)});
    FWEvent e = PressAt(press);
    EXPECT_TRUE(w->HandleFrameClick(&e)) << c.flags;
    EXPECT_EQ(Placed(w), c.expected) << c.flags;
    FWTakeDrawnOutlines();
  }
  // A press away from every edge resizes nothing.
  FWWindow* w = Make(0, FWRect(100, 300, 300, 450));
  FWEvent e = PressAt(FWPoint(350, 200));
  EXPECT_FALSE(w->HandleFrameClick(&e));
}

TEST_F(WindowFrameTest, TheGrowBoxStopsAtTheSizeLimits) {
  FWWindow* w = Make(0, FWRect(100, 100, 300, 250));
  w->SetPlacementOptions(true, nullptr, 0xFF);
  w->SetGrowBoxSize(3, 20);
  EXPECT_FALSE(w->HasGrowBox());
  EXPECT_EQ(w->GetGrowBoxRect(), FWRect());
  w->SetGrowBoxSize(15, 15);
  ASSERT_TRUE(w->HasGrowBox());
  const FWRect content = w->GetContentRect();
  EXPECT_EQ(w->GetGrowBoxRect(), FWRect(content.right - 15, content.bottom - 15, content.right, content.bottom));

  // From inside the grow box far up and left: 80 x 75 at the most.
  const FWRect r = Placed(w);
  const FWPoint press(std::int16_t(r.bottom - 5), std::int16_t(r.right - 5));
  const FWPoint to(std::int16_t(press.v - 300), std::int16_t(press.h - 300));
  ws->ScriptPointer({Held(press), Held(to), Released(to)});
  FWEvent e = PressAt(press);
  EXPECT_TRUE(w->HandleFrameClick(&e));
  // The outline stopped at the limits (the window's rectangle with its border).
  const std::vector<FWRect> outlines = FWTakeDrawnOutlines();
  ASSERT_FALSE(outlines.empty());
  for (const FWRect& o : outlines) {
    EXPECT_GE(o.Width(), 80);
    EXPECT_GE(o.Height(), 75);
  }
  EXPECT_EQ(Placed(w), FWRect(100, 100, 178, 173));
}

TEST_F(WindowFrameTest, DraggingKeepsTheTitleStripOnTheScreen) {
  FWWindow* w = Make(0, FWRect(100, 100, 300, 250));
  const FWPoint press(110, 150);
  // Almost all of the strip off the right edge of the screen: refused.
  const FWPoint far(110, std::int16_t(150 + 1280 - 100 - 5));
  ws->ScriptPointer({Held(press), Held(far), Released(far)});
  FWEvent e = PressAt(press);
  w->DoDrag(&e);
  EXPECT_EQ(Placed(w), FWRect(100, 100, 300, 250));
  // A move that leaves the strip on the screen is taken.
  const FWPoint near(std::int16_t(110 + 30), std::int16_t(150 + 40));
  ws->ScriptPointer({Held(press), Held(near), Released(near)});
  e = PressAt(press);
  w->DoDrag(&e);
  EXPECT_EQ(Placed(w), FWRect(140, 130, 340, 280));
  FWTakeDrawnOutlines();
}

}  // namespace
