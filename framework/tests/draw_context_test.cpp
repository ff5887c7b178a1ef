/*
 * Draws through FWDrawContext into headless windows and image buffers and checks the pixels, pen
 * positions and text widths that result. Most window tests open a window, draw, and read its
 * surface back with Pixel, InkBounds or InkCount. Windows are opened in pixels while contexts draw
 * in units, so at scale 2 a unit covers two pixels each way. A second fixture records what is
 * presented, because drawing reaches the surface at once but the screen later. The last two tests
 * compare whole surfaces with stored images.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/font_metrics.h"

#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/platform_utilities.h"
#include "framework/tests/draw_test_support.h"
#include "framework/tests/golden_image.h"

namespace {

using DrawContextTest = DrawingTest;

TEST_F(DrawContextTest, AtScaleTwoALineCoversItsCellsFromStartToEnd) {
  SetScreenScale(2.0f);
  OpenWindow(40, 10);
  FWDrawContext c(window);
  c.MoveTo(0, 0);
  // Both ends are drawn: units 0 through 10 are 11 cells of 2 by 2 pixels, which makes 22 by 2.
  c.LineTo(10, 0);
  EXPECT_EQ(InkBounds(), (FWPixelRect{0, 0, 22, 2}));
  EXPECT_EQ(InkCount(), 44);  // every pixel of rows 0-1 from x 0 through 21
  // FWPoint takes v before h, unlike MoveTo and LineTo, so this is h 10, v 0.
  EXPECT_EQ(c.GetPenPosition(), FWPoint(0, 10));
}

TEST_F(DrawContextTest, AtScaleTwoAFrameIsTwoPixelsWide) {
  SetScreenScale(2.0f);
  OpenWindow(30, 30);
  FWDrawContext c(window);
  c.FrameRect(FWRect(0, 0, 10, 10));
  EXPECT_EQ(InkBounds(), (FWPixelRect{0, 0, 20, 20}));
  // The frame is 20 pixels square with a border of 2, which leaves 16 by 16 untouched: 400 - 256 =
  // 144.
  EXPECT_EQ(InkCount(), 20 * 20 - 16 * 16);
  EXPECT_NE(Pixel(1, 10), 0xFFFFFFFF);
  EXPECT_EQ(Pixel(2, 10), 0xFFFFFFFF);
}

TEST_F(DrawContextTest, NotXorLinesAndFramesDrawnTwiceRestoreThePixels) {
  for (float scale : {1.0f, 1.5f, 2.0f}) {
    ResetScreenScale();
    SetScreenScale(scale);
    OpenWindow(60, 60);
    FWDrawContext c(window);
    c.SetForeColorRGB(255, 0, 0);
    c.PaintRect(Box(2, 2, 20, 20));
    // Copies 60 * 60 words in one run, which relies on the surface having no padding between its
    // 60-pixel rows.
    const std::vector<std::uint32_t> before(reinterpret_cast<std::uint32_t*>(Surface().pixels),
                                            reinterpret_cast<std::uint32_t*>(Surface().pixels) + 60 * 60);
    c.SetForeColor(kFWBlack);
    // Mode 1 is the NOTXOR pen: a second pass over the same pixels undoes the first.
    c.SetPenMode(1);
    ASSERT_TRUE(c.IsXorMode());
    for (int pass = 0; pass < 2; ++pass) {
      c.MoveTo(1, 1);
      c.LineTo(25, 13);
      c.LineTo(3, 30);
      c.FrameRect(FWRect(5, 5, 17, 12));
      c.FrameOval(FWRect(0, 0, 21, 15));
      if (pass == 0) {
        // Makes sure the first pass left a mark, or drawing nothing at all would pass the test.
        // Row y, column y is index y * 60 + y, hence the 61: at scale 1.5, y is 7 and the index
        // 427.
        EXPECT_NE(Pixel(int(5 * scale), int(5 * scale)), before[std::size_t(int(5 * scale) * 61)]);
      }
    }
    const std::vector<std::uint32_t> after(reinterpret_cast<std::uint32_t*>(Surface().pixels),
                                           reinterpret_cast<std::uint32_t*>(Surface().pixels) + 60 * 60);
    EXPECT_EQ(before, after) << "scale " << scale;
    // Each scale gets a new window, and the pointer is cleared so that nothing reaches the deleted
    // one.
    delete window;
    window = nullptr;
  }
}

TEST_F(DrawContextTest, StateDefaultsAndPenModes) {
  OpenWindow(10, 10);
  FWDrawContext c(window);
  EXPECT_EQ(c.GetClipRect(), FWRect(-30000, -30000, 30000, 30000));
  // The context keeps its colours with alpha 0, so comparisons with a plain colour need
  // WithAlpha(0).
  EXPECT_EQ(c.GetForeColor(), kFWBlack.WithAlpha(0));
  EXPECT_EQ(c.GetBackColor(), FWColor::RGB(204, 204, 204, 0));
  EXPECT_EQ(c.GetFont(), (FWFontSpec{1, 9, 0}));
  c.SetPenMode(2);
  EXPECT_FALSE(c.IsXorMode());
  c.SetPenMode(1);
  // A mode of 7 changes nothing: the pen stays in the XOR mode set just before, where mode 2 would
  // have ended it.
  c.SetPenMode(7);
  EXPECT_TRUE(c.IsXorMode());
  c.ResetPenMode();
  EXPECT_FALSE(c.IsXorMode());
  // The setters return the value they replace, which lets a caller put it back. SetClipRect does
  // the same, and a null clip lifts the limit.
  EXPECT_EQ(c.SetForeColorRGB(1, 2, 3), kFWBlack.WithAlpha(0));
  EXPECT_EQ(c.GetForeColor(), FWColor::RGB(1, 2, 3, 0));
  const FWRect clip(1, 2, 3, 4);
  EXPECT_EQ(c.SetClipRect(&clip), FWRect(-30000, -30000, 30000, 30000));
  EXPECT_EQ(c.SetClipRect(nullptr), clip);
}

TEST_F(DrawContextTest, ClipAndPaintLimitDrawing) {
  OpenWindow(20, 20);
  {
    FWDrawContext c(window);
    const FWRect clip(5, 5, 10, 10);
    c.SetClipRect(&clip);
    // A null rectangle means everything the clip admits, here 5 by 5 pixels.
    c.PaintRect(nullptr);
    EXPECT_EQ(InkBounds(), (FWPixelRect{5, 5, 10, 10}));
  }
  // A context made with a pixel area draws only inside it. The 3 by 3 pixels it adds do not touch
  // the earlier 25, so the counts add up to 34.
  FWDrawContext paint(window, FWPixelRect{0, 0, 3, 3});
  paint.PaintRect(Box(0, 0, 20, 20));
  EXPECT_EQ(InkCount(), 25 + 9);
}

// Records the parts of surfaces the window system shows.
class PresentRecorder : public FWHeadlessWindowSystem {
 public:
  std::vector<std::pair<FWNativeWindow, FWPixelRect>> presents;

 protected:
  // Keeps window and area of each call in call order. The surface is ignored, since the tests read
  // that directly.
  void NativePresent(FWNativeWindow w, const FWSurface&, const FWPixelRect& area) override {
    presents.emplace_back(w, area);
  }
};

class DrawContextPresentTest : public DrawingTest {
 protected:
  std::unique_ptr<FWHeadlessWindowSystem> MakeWindowSystem() override {
    auto system = std::make_unique<PresentRecorder>();
    // The pointer is taken before ownership passes to the caller, and is good only as long as that
    // window system lives.
    recorder = system.get();
    return system;
  }
  PresentRecorder* recorder = nullptr;
};

TEST_F(DrawContextPresentTest, DrawingIsShownAsOneAreaWhenTheQueueIsNextAskedOrAPaintEnds) {
  OpenWindow(20, 20);
  const FWNativeWindow native = Native(window);
  using Shown = std::vector<std::pair<FWNativeWindow, FWPixelRect>>;
  ws->BeginPaint(native);  // the window is painted: nothing is invalid
  ws->EndPaint(native);
  // Forgets what opening and painting the window presented, so that only the drawing below counts.
  recorder->presents.clear();
  {
    FWDrawContext c(window);
    c.PaintRect(Box(0, 0, 5, 5));
    c.PaintRect(Box(10, 12, 14, 15));
    c.DrawPoint(18, 1);
  }
  // In the surface at once, on the screen not yet.
  EXPECT_NE(Pixel(18, 1), 0xFFFFFFFFu);
  EXPECT_TRUE(recorder->presents.empty());
  FWNativeMessage m;
  ws->PeekMessage(m, false, {});
  // The smallest rectangle round all three drawings: the right side is 18 + 1 from the point, the
  // bottom 15 from the second box.
  EXPECT_EQ(recorder->presents, (Shown{{native, {0, 0, 19, 15}}}));
  ws->PeekMessage(m, false, {});
  EXPECT_EQ(recorder->presents.size(), 1u);  // nothing new to show

  // A long operation polling the mouse shows its drawing too.
  recorder->presents.clear();
  FWDrawContext(window).PaintRect(Box(2, 2, 3, 3));
  FWIsMouseButtonDown();
  EXPECT_EQ(recorder->presents, (Shown{{native, {2, 2, 3, 3}}}));

  // A paint shows its area when it ends, with what was drawn meanwhile.
  recorder->presents.clear();
  // Still waiting to be shown when the paint begins. It lies outside the invalid area, so it shows
  // whether waiting drawing is carried along.
  FWDrawContext(window).PaintRect(Box(15, 15, 16, 16));
  const FWPixelRect invalid{0, 0, 8, 8};
  ws->Invalidate(native, &invalid);
  const FWPixelRect area = ws->BeginPaint(native);
  // Asks for the whole window but is held to the 8 by 8 area of the paint.
  FWDrawContext(window, area).PaintRect(Box(0, 0, 20, 20));
  EXPECT_TRUE(recorder->presents.empty());
  ws->EndPaint(native);
  // The painted area, up to 8, joined with the waiting box, up to 16.
  EXPECT_EQ(recorder->presents, (Shown{{native, {0, 0, 16, 16}}}));
  EXPECT_EQ(Pixel(9, 9), 0xFFFFFFFFu);  // outside the paint

  // Drawing on a window that is gone by then is not shown.
  recorder->presents.clear();
  // Leaves an area waiting, which has to be dropped along with the window.
  FWDrawContext(window).PaintRect(Box(0, 0, 4, 4));
  delete window;
  window = nullptr;
  ws->PeekMessage(m, false, {});
  EXPECT_TRUE(recorder->presents.empty());
}

// A polyline is its lines drawn one by one, and so is a line through one row
// a column: the same pixels on every target (32-bit and palette images, at
// the origin and placed off it, windows at two scales), with a clip, the
// NOTXOR pen, steep, flat and diagonal steps, and points beyond where the
// device draws; on a window the same area shown.  The rows by column run
// off the image and past the clip, or stay wholly inside the clip up to its
// right edge.
TEST_F(DrawContextPresentTest, APolylineDrawsWhatItsLinesDraw) {
  // One column a step, as curves are drawn: steep and flat steps, steps of
  // one to three rows, rows off the image and beyond the clip on every side,
  // and one beyond where the device draws; or the clip's rows only, the last
  // step ending on its right edge.
  const std::vector<int> across = {25, 26, 26, 60, -10, 3,  5,  4,  90, 30, 31, 29, 29, 43, 44,
                                   45, 0,  -1, 1,  50, 12, 13, 16, 9,  70, 61, 62, 40, 2,  3,
                                   33, 20, -32000, 22, 7, 43, 42, 44, 46, 30, 27, 55, 58, 1, 66};
  // These 20 rows take columns 21 to 40, and the clip's right edge is 40. The 45 rows above run on
  // to column 65, past the 60-wide images.
  const std::vector<int> inside = {26, 26, 10, 29, 28, 26, 27, 27, 11, 14, 16, 30, 30, 29, 10, 11, 28, 20, 21, 30};
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const std::vector<int>& rows = n == 0 ? across : inside;
    // Lines before the rows: far and wide, or one, so that the area shown
    // of the rows inside the clip is their own at the top and on the right.
    const std::vector<std::pair<int, int>> lines =
        n == 0 ? std::vector<std::pair<int, int>>{{1, 1},  {2, 40},     {3, 2},       {30, 3},  {50, 50}, {50, 10},
                                                  {12, 10}, {12, 10}, {32000, 20}, {40, -32000}, {45, 33}, {20, 25}}
               : std::vector<std::pair<int, int>>{{20, 25}};
    std::vector<FWPoint> points;
    // The pairs are written h, v, while FWPoint takes v first.
    for (auto [h, v] : lines) points.emplace_back(std::int16_t(v), std::int16_t(h));
    // Both line lists end at column 20, so the rows begin one column on, which is where
    // ColumnLineTo goes from there.
    for (int i = 0; i < int(rows.size()); ++i) points.emplace_back(std::int16_t(rows[i]), std::int16_t(21 + i));
    // Point by point, as one polyline, or a polyline to column 20 and the
    // rows after it by column.
    enum How { kLines, kPolyline, kColumns };
    // Each way starts from the same pen position, clip, mode and colour, so a difference can only
    // come from how the lines are drawn. The pen's end position is returned because it has to
    // agree as well.
    const auto draw = [&](FWDrawContext& c, How how, const FWRect* clip, int mode) {
      c.SetClipRect(clip);
      c.SetPenMode(mode);
      c.SetForeColorRGB(200, 30, 60);
      c.MoveTo(5, 45);
      if (how == kPolyline) c.PolyLineTo(points.data(), points.size());
      if (how == kColumns) {
        // Only the points before the rows. With the inside rows that is one point of 21, and
        // ColumnLineTo draws the other 20.
        c.PolyLineTo(points.data(), points.size() - rows.size());
        c.ColumnLineTo(rows.data(), rows.size());
      }
      if (how == kLines)
        for (const FWPoint& p : points) c.LineTo(p.h, p.v);
      return c.GetPenPosition();
    };
    const FWRect clip(4, 0, 40, 44);
    // Each mix of image position, clip and pen mode is run at both depths.
    for (const FWRect& at : {FWRect(3, 2, 63, 62), FWRect(0, 0, 60, 60)})
      for (const FWRect* cut : {static_cast<const FWRect*>(nullptr), &clip})
        for (int mode : {0, 1}) {
          // Where the pen left ink, by depth: 32-bit lines take their own short
          // way through the raster, 8-bit ones the general one.
          std::vector<bool> ink[2];
          for (std::int32_t depth : {32, 8}) {
            ImageBuffer lines(at, depth);
            lines.Fill(depth == 32 ? kFWWhite : FWColor::RGB(0, 0, 0).WithAlpha(0));
            const FWPoint end = draw(*lines.GetDrawContext(), kLines, cut, mode);
            for (How how : {kPolyline, kColumns}) {
              ImageBuffer together(at, depth);
              together.Fill(depth == 32 ? kFWWhite : FWColor::RGB(0, 0, 0).WithAlpha(0));
              EXPECT_EQ(end, draw(*together.GetDrawContext(), how, cut, mode));
              // Whole rows are compared byte by byte, and the assertion stops at the first row
              // that differs.
              for (int y = 0; y < lines.Height(); ++y)
                ASSERT_EQ(0, std::memcmp(lines.Row(y), together.Row(y), std::size_t(lines.GetRowBytes())))
                    << "how " << how << " depth " << depth << " mode " << mode << " clipped " << (cut != nullptr) << " row "
                    << y;
            }
            // The two depths store different values, so each image is first reduced to whether a
            // pixel equals its own corner pixel, and only then are the two compared.
            const std::uint32_t white = lines.AsSource().Value(0, 0);
            for (int y = 0; y < lines.Height(); ++y)
              for (int x = 0; x < lines.Width(); ++x) ink[depth == 8].push_back(lines.AsSource().Value(x, y) != white);
          }
          EXPECT_EQ(ink[0], ink[1]) << "mode " << mode << " clipped " << (cut != nullptr);
        }
    for (float scale : {1.0f, 2.0f}) {
      ResetScreenScale();
      SetScreenScale(scale);
      std::vector<std::uint32_t> drawn[3];
      std::vector<std::pair<FWNativeWindow, FWPixelRect>> shown[3];
      for (How how : {kLines, kPolyline, kColumns}) {
        OpenWindow(130, 130);
        // Drops what opening the window presented.
        recorder->presents.clear();
        {
          FWDrawContext c(window);
          draw(c, how, &clip, 0);
        }
        FWNativeMessage m;
        // Asking the queue is what makes the waiting area appear in presents.
        ws->PeekMessage(m, false, {});
        shown[how] = recorder->presents;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(Surface().pixels);
        // The row length comes from rowBytes, so this holds even if rows are padded.
        drawn[how].assign(pixels, pixels + std::size_t(Surface().rowBytes / 4) * 130);
        delete window;
        window = nullptr;
      }
      for (How how : {kPolyline, kColumns}) {
        EXPECT_EQ(drawn[kLines], drawn[how]) << "how " << how << " scale " << scale;
        // Exactly one area each must have been shown before the first entries can be compared
        // below.
        ASSERT_EQ(shown[kLines].size(), 1u);
        ASSERT_EQ(shown[how].size(), 1u) << "how " << how;
        EXPECT_EQ(shown[kLines][0].second, shown[how][0].second) << "how " << how << " scale " << scale;
      }
    }
  }
}

TEST_F(DrawContextTest, AViewContextShiftsTheOriginForItsLifetime) {
  // The offset is v 7, h 4. With the window's origin at h 2, v 3, the view's own (0, 0) falls on
  // pixel (6, 10).
  OffsetView view(FWPoint(7, 4));
  OpenWindow(30, 30);
  window->SetOriginOff(false);
  window->SetOriginH(2);
  window->SetOriginV(3);
  view.Attach(window);
  {
    // The block ends the context's life before the origin is checked again: the shift is undone
    // when the context goes.
    FWDrawContext c(&view);
    EXPECT_EQ(window->GetOriginH(), 6);
    EXPECT_EQ(window->GetOriginV(), 10);
    c.DrawPoint(0, 0);
    EXPECT_NE(Pixel(6, 10), 0xFFFFFFFF);
  }
  EXPECT_EQ(window->GetOriginH(), 2);
  EXPECT_EQ(window->GetOriginV(), 3);
}

TEST_F(DrawContextTest, BevelsUseTheStandardEdgesOrABaseColour) {
  OpenWindow(20, 20);
  FWDrawContext c(window);
  // Bevels must come out in plain colours even under the XOR pen, and must leave that pen mode in
  // place.
  c.SetPenMode(1);
  c.DrawRaisedFrame(FWRect(0, 0, 10, 10));
  EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFF);                       // light edge: standard colour 1
  EXPECT_EQ(Pixel(9, 9), FWGetStandardColor(2).Word());     // dark edge
  EXPECT_EQ(Pixel(9, 0), 0xFFFFFFFF);                       // the top stops before the corner
  EXPECT_TRUE(c.IsXorMode());
  const FWColor base = FWColor::RGB(100, 200, 0);
  c.DrawRaisedFrame(FWRect(10, 10, 20, 20), &base);
  // The light edge goes half way to white, rounded down: 100 becomes 177, 200 becomes 227 and 0
  // becomes 127. The dark edge halves each channel.
  EXPECT_EQ(Pixel(10, 10), FWColor::RGB(177, 227, 127).Word());
  EXPECT_EQ(Pixel(19, 19), FWColor::RGB(50, 100, 0).Word());
  // With true a second ring is drawn inside the first, which is why (1, 11) is black.
  c.DrawSunkenFrame(FWRect(0, 10, 10, 20), true);
  EXPECT_EQ(Pixel(0, 10), FWGetStandardColor(2).Word());
  EXPECT_EQ(Pixel(1, 11), kFWBlack.Word());
  // The bevels used several colours, yet the context's own fore colour is back as it was.
  EXPECT_EQ(c.GetForeColor(), kFWBlack.WithAlpha(0));
}

TEST_F(DrawContextTest, SwapAndTintChangeColoursInPlace) {
  OpenWindow(10, 10);
  FWDrawContext c(window);
  c.PaintRectWithColor(Box(0, 0, 10, 10), FWColor::RGB(100, 100, 100));
  c.PaintRectWithColor(Box(0, 0, 2, 2), FWColor::RGB(105, 95, 100));
  c.PaintRectWithColor(Box(8, 8, 10, 10), FWColor::RGB(10, 20, 30));
  // Half way from 100 to 255 is 177.5, kept as 177, or 0xB1.
  c.TintRect(FWRect(0, 0, 10, 10), 0.5, kFWWhite, nullptr);
  EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xB1B1B1u);  // 100 -> 177
  const FWColor grey = FWColor::RGB(177, 177, 177);
  // The grey named here is what the first tint made of 100. Without that protection, tinting
  // towards black would halve it.
  c.TintRect(FWRect(0, 0, 10, 10), 0.5, kFWBlack, &grey);
  EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, 0xB1B1B1u);  // protected
  // A and B each other's inverse: the rectangle is inverted.
  const std::uint32_t corner = Pixel(9, 9);
  // The channels add up to 255: 10 + 245, 20 + 235, 30 + 225. The pixel at (9, 9) has been tinted
  // twice and equals neither colour, yet it is inverted too.
  c.SwapColors(FWRect(8, 8, 10, 10), FWColor::RGB(10, 20, 30), FWColor::RGB(245, 235, 225));
  EXPECT_EQ(Pixel(9, 9), corner ^ 0x00FFFFFF);
  // With colours that are not inverses, a pixel holding one of them takes the other, so the grey
  // becomes (1, 2, 3).
  c.SwapColors(FWRect(0, 0, 10, 10), FWColor::RGB(1, 2, 3), grey);
  EXPECT_EQ(Pixel(5, 5), FWColor::RGB(1, 2, 3).Word());
}

TEST_F(DrawContextTest, TilesStartAtTheReducedPhase) {
  OpenWindow(30, 5);
  ImageBuffer tile(FWRect(0, 0, 10, 1));
  // Each tile column holds its own number, so a pixel on the window tells which column it came
  // from.
  for (int x = 0; x < 10; ++x) tile.Row32(0)[x] = 0xFF000000u | std::uint32_t(x);
  FWDrawContext c(window);
  // A phase of -1 is reduced to 9 for the 10-wide tile, so pixel x shows column (x + 9) % 10: x 0
  // gives 9, x 1 gives 0 and x 24 gives 3. The tile is one row high and repeats downwards.
  c.TileRectWithBuffer(&tile, -1, 0, FWRect(0, 0, 25, 2));
  EXPECT_EQ(Pixel(0, 0), 0xFF000009u);
  EXPECT_EQ(Pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(11, 1), 0xFF000000u);
  EXPECT_EQ(Pixel(24, 0), 0xFF000003u);
  EXPECT_EQ(Pixel(25, 0), 0xFFFFFFFFu);
}

TEST_F(DrawContextTest, MaskedImagesCopyOnlyTheirOpaquePixels) {
  OpenWindow(20, 20);
  // Placed away from the origin on purpose. DrawImage needs only the target, while CopyBits below
  // names its source in these coordinates.
  ImageBuffer image(FWRect(100, 100, 104, 104));
  image.Fill(FWColor::RGB(0, 0, 255));
  image.Row32(1)[1] = 0;  // transparent
  // Has to follow the clearing of the pixel, as the mask is made from the pixels as they stand.
  image.BuildMask();
  FWDrawContext c(window);
  c.PaintRectWithColor(Box(0, 0, 20, 20), FWColor::RGB(0, 255, 0));
  c.DrawImage(&image, FWRect(2, 2, 6, 6));
  EXPECT_EQ(Pixel(2, 2), 0xFF0000FFu);
  // The hole at (1, 1) of the image lands here, and the green painted before shows through.
  EXPECT_EQ(Pixel(3, 3), 0xFF00FF00u);
  // Stretched to twice the size: the hole grows with it.
  c.CopyBits(&image, FWRect(100, 100, 104, 104), FWRect(10, 10, 18, 18));
  EXPECT_EQ(Pixel(10, 10), 0xFF0000FFu);
  EXPECT_EQ(Pixel(12, 12), 0xFF00FF00u);
  EXPECT_EQ(Pixel(17, 17), 0xFF0000FFu);
}

TEST_F(DrawContextTest, HalftoneStretchAveragesWhatItShrinks) {
  ImageBuffer source(FWRect(0, 0, 2, 2));
  source.Fill(kFWBlack);
  source.Row32(0)[0] = source.Row32(1)[1] = kFWWhite.Word();
  ImageBuffer target(FWRect(0, 0, 1, 1));
  target.GetDrawContext()->DrawImage(&source, FWRect(0, 0, 1, 1));
  // Two white and two black pixels average 127.5 a channel, which becomes 128, or 0x80.
  EXPECT_EQ(target.Row32(0)[0], 0xFF808080u);
  // Copying window pixels into an image reads the device pixels.
  OpenWindow(4, 4);
  FWDrawContext c(window);
  c.PaintRectWithColor(Box(0, 0, 2, 4), FWColor::RGB(9, 9, 9));
  ImageBuffer copy(FWRect(0, 0, 4, 4));
  copy.Fill(kFWWhite);
  // Takes columns 1 and 2 of the window. The grey ends before column 2, so one copied pixel is
  // dark and the other white.
  c.CopyToImage(&copy, FWRect(1, 0, 3, 1), nullptr);
  EXPECT_EQ(copy.Row32(0)[1], 0xFF090909u);
  EXPECT_EQ(copy.Row32(0)[2], 0xFFFFFFFFu);
}

TEST_F(DrawContextTest, ScrollingMovesPixelsAndHandsBackTheUncoveredPart) {
  OpenWindow(10, 10);
  FWDrawContext c(window);
  c.DrawPoint(2, 2);
  FWRect uncovered;
  // The point moves 3 to the right. The strip it leaves, columns 0 to 2, is erased to the back
  // colour, 204 or 0xCC a channel, and handed back for the caller to redraw.
  c.ScrollRectAndErase(FWRect(0, 0, 10, 10), &uncovered, 3, 0);
  EXPECT_EQ(Pixel(5, 2), kFWBlack.Word());
  EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0xCCCCCCu);
  EXPECT_EQ(uncovered, FWRect(0, 0, 3, 10));
  // Images do not scroll.
  ImageBuffer image(FWRect(0, 0, 4, 4));
  image.GetDrawContext()->ScrollRectAndErase(FWRect(0, 0, 4, 4), &uncovered, 1, 0);
  // The rectangle is emptied, not left holding the strip from the earlier scroll, so a caller
  // redraws nothing.
  EXPECT_EQ(uncovered, FWRect());
}

// --- Text.

TEST_F(DrawContextTest, LogicalFontsFollowTheRecord) {
  // The record is font, size, style. The heights here are size plus 3, times the scale: 9 gives
  // 12, or 18 at scale 1.5, and 12 gives 15.
  FWLogFont lf = FWMakeLogFont({1, 9, 0}, 1.0f);
  EXPECT_EQ(lf.face, "Arial");
  EXPECT_EQ(lf.height, 12);
  EXPECT_EQ(lf.weight, 400);
  // Style 5 is bold and underline together, with the italic bit, 2, left out.
  lf = FWMakeLogFont({1, 9, 5}, 1.0f);
  EXPECT_EQ(lf.weight, 700);
  EXPECT_TRUE(lf.underline);
  EXPECT_FALSE(lf.italic);
  // An unknown font number gives an empty face name, while -1 below falls back to Arial.
  EXPECT_EQ(FWMakeLogFont({7, 9, 0}, 1.0f).face, "");
  EXPECT_EQ(FWMakeLogFont({0, 9, 0}, 1.0f).face, "System");
  EXPECT_EQ(FWMakeLogFont({2, 9, 2}, 1.5f).face, "Times New Roman");
  EXPECT_EQ(FWMakeLogFont({2, 9, 2}, 1.5f).height, 18);
  lf = FWMakeLogFont({-1, 12, 0}, 1.0f);
  EXPECT_EQ(lf.face, "Arial");
  EXPECT_EQ(lf.height, 15);
  // The faces asked for are stood in for by the Liberation families, so widths do not depend on
  // other fonts being installed.
  EXPECT_EQ(FWFont::For(FWMakeLogFont({1, 9, 0}, 1.0f))->FamilyName(), "Liberation Sans");
  EXPECT_EQ(FWFont::For(FWMakeLogFont({2, 9, 0}, 1.0f))->FamilyName(), "Liberation Serif");
}

TEST_F(DrawContextTest, MetricsAndWidthsAreInUnits) {
  std::int32_t ascent = 0, descent = 0, leading = -1;
  FWGetFontMetrics({1, 9, 0}, ascent, descent, leading);
  EXPECT_EQ(ascent + descent, 12);  // the cell height
  EXPECT_GE(leading, 0);
  // The length given decides, not the text: 0 bytes of "abc" measure 0.
  EXPECT_EQ(FWGetTextWidth({1, 9, 0}, "abc", 0), 0);
  // 31 / 1.5 is 20.67 and becomes 21. Cutting it to 20 would leave less room than the text takes.
  EXPECT_EQ(FWPixelsToTextUnits(31, 1.5f), 21);
  const int narrow = FWGetTextWidth({1, 9, 0}, "iiii", 4), wide = FWGetTextWidth({1, 9, 0}, "WWWW", 4);
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, 2 * narrow);
  EXPECT_GT(FWGetTextWidth({1, 9, kFWBoldStyle}, "WWWW", 4), wide - 1);
  // From here the base library's DefaultFontHeight is answered by these fonts, with the same cell
  // height of 12.
  FWInstallFontMetricsProvider();
  EXPECT_EQ(DefaultFontHeight(), 12);
}

TEST_F(DrawContextTest, TheMeasuredWidthIsThePenAdvance) {
  for (float scale : {1.0f, 1.5f, 2.0f}) {
    ResetScreenScale();
    SetScreenScale(scale);
    OpenWindow(400, 60);
    FWDrawContext c(window);
    // The last text is split in two literals because a hex escape takes all the hex digits that
    // follow, and the b and e of "ber" would be read as part of it.
    for (const char* text : {"Hello, world", "Wavy iiii", "\xC3\x9C" "ber 42 %"}) {
      for (FWFontSpec font : {FWFontSpec{1, 9, 0}, FWFontSpec{2, 12, 1}, FWFontSpec{-1, 10, 2}}) {
        c.SetFont(font);
        c.MoveTo(3, 20);
        c.DrawString(text);
        // The pen began at 3. The length passed is in bytes, so the umlaut counts as two.
        EXPECT_EQ(c.GetPenPosition().h - 3, FWGetTextWidth(font, text, std::int32_t(std::strlen(text))))
            << text << " at scale " << scale;
      }
    }
    delete window;
    window = nullptr;
  }
}

// Sizes beyond 1000 pixels are held there: a cell (positive) height and an
// em (negative) height alike, for measuring and for drawing.
TEST_F(DrawContextTest, HugeFontSizesAreHeldAtAThousandPixels) {
  // Zero becomes 1, and a negative height keeps its sign, since the sign tells an em height from a
  // cell height.
  EXPECT_EQ(FWClampFontHeight(0), 1);
  EXPECT_EQ(FWClampFontHeight(-5), -5);
  EXPECT_EQ(FWClampFontHeight(40000), 1000);
  EXPECT_EQ(FWClampFontHeight(-40000), -1000);
  // Size 997 is a cell of 1000 pixels at scale 1.
  const int cell = FWGetTextWidth({1, 997, 0}, "Wg", 2), em = FWGetTextWidth({1, -1003, 0}, "Wg", 2);
  EXPECT_GT(cell, 100);
  // A cell includes the room above the letters that an em leaves out, so letters at an em of 1000
  // are larger than in a cell of 1000.
  EXPECT_GT(em, cell);
  // The ends of the 16-bit range must measure like sizes 997 and -1003, whose heights are just at
  // the limit.
  EXPECT_EQ(FWGetTextWidth({1, 32767, 0}, "Wg", 2), cell);
  EXPECT_EQ(FWGetTextWidth({1, -32768, 0}, "Wg", 2), em);

  OpenWindow(200, 100);
  FWDrawContext c(window);
  c.SetFont({1, 32767, 0});
  c.MoveTo(0, 90);
  c.DrawString("Wg");
  EXPECT_EQ(c.GetPenPosition().h, cell);
  EXPECT_GT(InkCount(), 1000);
}

TEST_F(DrawContextTest, ALegacyDaggerByteIsDrawnAndMeasuredAsUUmlaut) {
  // A lone 0x86 is not valid UTF-8 and is read as the old single byte. The next line shows the
  // real dagger character, U+2020, ending up as the same letter.
  EXPECT_EQ(FWTextCharacters("a\x86z"), (std::u32string{U'a', U'\u00DC', U'z'}));
  EXPECT_EQ(FWTextCharacters("\xE2\x80\xA0"), std::u32string(1, U'\u00DC'));
  EXPECT_EQ(FWTextCharacters("\xC4\x86"), std::u32string(1, U'\u0106'));  // a continuation byte is left alone
  EXPECT_EQ(FWGetTextWidth({1, 9, 0}, "\x86", 1), FWGetTextWidth({1, 9, 0}, "\xC3\x9C", 2));
}

TEST_F(DrawContextTest, StringsInAWidthAreCutWithAnEllipsisOrNotDrawn) {
  OpenWindow(300, 30);
  FWDrawContext c(window);
  const FWFontSpec font{1, 9, 0};
  const int full = FWGetTextWidth(font, "Rendering", 9);
  // A width of exactly the text's own is enough, so nothing is cut.
  c.DrawStringAt(2, 20, "Rendering", full);
  EXPECT_EQ(c.GetPenPosition().h, 2 + full);
  const int cut = FWGetTextWidth(font, "Ren...", 6);
  c.DrawStringAt(2, 20, "Rendering", cut);
  // The pen stops after "Ren...", which shows that three letters and the ellipsis were drawn.
  EXPECT_EQ(c.GetPenPosition().h, 2 + cut);
  const int before = InkCount();
  // One unit too narrow even for one letter and the ellipsis. Nothing is drawn then, and the pen
  // stays at the start.
  c.DrawStringAt(100, 20, "Rendering", FWGetTextWidth(font, "R...", 4) - 1);
  EXPECT_EQ(c.GetPenPosition().h, 100);
  EXPECT_EQ(InkCount(), before);
}

TEST_F(DrawContextTest, CentredAndBoxedText) {
  OpenWindow(100, 60);
  FWDrawContext c(window);
  c.DrawStringCentered(FWRect(0, 0, 100, 20), "Mid", false);
  const FWPixelRect ink = InkBounds();
  const int w = FWGetTextWidth({1, 9, 0}, "Mid", 3);
  // Allows 2 pixels, because a letter's ink need not begin exactly at its pen position.
  EXPECT_NEAR(ink.left, (100 - w) / 2, 2);
  // The limit comes to 14. "Mid" has no letter reaching below the baseline, so its lowest ink
  // shows where the baseline is.
  EXPECT_LE(ink.bottom, 20 - (20 - 9) / 2 - 2 + 1);
  c.DrawStringInBox(FWRect(0, 22, 40, 60), "one two three four");
  // The pen is left at the bottom right corner of the box, v 60, h 40, wherever the last line of
  // text ended.
  EXPECT_EQ(c.GetPenPosition(), FWPoint(60, 40));
  EXPECT_GT(InkBounds().bottom, 22 + 2 * 12);  // wrapped onto a third line
}

// --- Golden images.

TEST_F(DrawContextTest, GoldenShapesAtScaleOne) {
  OpenWindow(48, 32);
  FWDrawContext c(window);
  // Covers the whole surface first, so that no pixel of the comparison depends on how a new window
  // is filled.
  c.PaintRectWithColor(Box(0, 0, 48, 32), FWGetStandardColor(0));
  c.DrawRaisedFrame(FWRect(1, 1, 47, 31));
  c.SetForeColorRGB(200, 0, 0);
  c.FrameOval(FWRect(4, 4, 20, 16));
  c.SetForeColorRGB(0, 0, 160);
  c.PaintOvalWithPen(FWRect(24, 4, 31, 15));
  c.FrameCircle(38, 10, 5);
  c.SetForeColor(kFWBlack);
  c.MoveTo(4, 28);
  c.LineTo(44, 19);
  c.FrameRect(FWRect(4, 18, 14, 26));
  EXPECT_TRUE(MatchesGolden("shapes_scale1", Surface().pixels, 48, 32, Surface().rowBytes));
}

TEST_F(DrawContextTest, GoldenTextAndBevelsAtScaleTwo) {
  SetScreenScale(2.0f);
  // 120 by 40 pixels are 60 by 20 units at this scale, so the frame below stays one unit inside
  // the window.
  OpenWindow(120, 40);
  FWDrawContext c(window);
  c.EraseRect(nullptr);
  c.DrawSunkenFrame(FWRect(1, 1, 59, 19), true);
  c.DrawEmbossedString(5, 14, "Frames", false);
  c.SetFont({2, 8, kFWBoldStyle | kFWUnderlineStyle});
  c.DrawShadowedString(40, 14, "x", FWColor::RGB(0, 90, 0), kFWWhite);
  EXPECT_TRUE(MatchesGolden("text_scale2", Surface().pixels, 120, 40, Surface().rowBytes));
}

}  // namespace
