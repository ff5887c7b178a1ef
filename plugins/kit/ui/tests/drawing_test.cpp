// The 16-bit drawing layer over the host: rectangle arithmetic, colour
// conversion, the scoped contexts and the current context, read back from
// the pixels the test host paints.
#include "plugins/kit/ui/drawing.h"

#include <gtest/gtest.h>

#include "ui_test_host.h"

namespace {

TEST(KitDrawingTest, RectangleArithmetic) {
  struct Inset {
    Rect16 r;
    std::int16_t dh, dv;
    Rect16 expected;
  };
  const Inset insets[] = {
      {{0, 0, 10, 10}, 5, 5, {0, 0, 0, 0}},  // no area left
      {{0, 0, 10, 10}, 4, 4, {4, 4, 6, 6}},
      {{0, 0, 10, 10}, 0, 6, {0, 0, 0, 0}},  // only the height runs out
      {{2, 3, 8, 9}, -1, -2, {0, 2, 10, 10}},
  };
  for (const Inset& c : insets) {
    Rect16 r = c.r;
    InsetRect16(r, c.dh, c.dv);
    EXPECT_EQ(r, c.expected) << c.dh << "," << c.dv;
  }

  const Rect16 r{10, 20, 30, 40};  // top, left, bottom, right
  EXPECT_TRUE(PtInRect16({10, 20}, r));
  EXPECT_TRUE(PtInRect16({29, 39}, r));
  EXPECT_FALSE(PtInRect16({29, 40}, r));  // right edge
  EXPECT_FALSE(PtInRect16({30, 39}, r));  // bottom edge
  EXPECT_FALSE(PtInRect16({10, 19}, r));

  Rect16 moved = r;
  OffsetRect16(moved, 5, -3);
  EXPECT_EQ(moved, (Rect16{7, 25, 27, 45}));
  Rect16 set;
  SetRect16(set, 1, 2, 3, 4);
  EXPECT_EQ(set, (Rect16{2, 1, 4, 3}));

  // A host rectangle past 16 bits is clamped, never wrapped.
  EXPECT_EQ(FromHostRect(TW_Rect{-70000, 0, 70000, 40000}), (Rect16{0, -32768, 32767, 32767}));
  const TW_Rect host = ToHostRect(r);
  EXPECT_EQ(host.left, 20);
  EXPECT_EQ(host.top, 10);
  EXPECT_EQ(host.right, 40);
  EXPECT_EQ(host.bottom, 30);
}

TEST(KitDrawingTest, ChannelsTravelAsTheirHighByte) {
  const TW_Color sent = ToHostColor(RGB16{0x8080, 0xFFFF, 0x00FF});
  EXPECT_EQ(sent.red, 0x80);
  EXPECT_EQ(sent.green, 0xFF);
  EXPECT_EQ(sent.blue, 0x00);
  EXPECT_EQ(FromHostColor(sent), (RGB16{0x8000, 0xFF00, 0}));

  TestHost host;
  CDialogDC dc;
  dc.Attach(host.Dialog());
  SetForeColor16(RGB16{0x8080, 0x1234, 0xFFFF});
  EXPECT_EQ(GetForeColor16(), (RGB16{0x8000, 0x1200, 0xFF00}));
  SetBackGray(0x40);
  EXPECT_EQ(GetBackColor16(), (RGB16{0x4000, 0x4000, 0x4000}));
}

TEST(KitDrawingTest, ColourCodesPaintTheirColour) {
  struct Case {
    std::int32_t code;
    std::uint32_t pixel;
  };
  const Case cases[] = {
      {205, 0xA00000}, {341, 0x00A000},          {409, 0x0000FF}, {273, 0x00A0FF},
      {137, 0xA000FF}, {69, 0xFFA000},           {30, 0xFFFFFF},  {33, 0x000000},
      {1234, 0x000000} /* unknown: black */,     {205 + 0x10000, 0xA00000} /* low 16 bits */,
  };
  TestHost host;
  for (const Case& c : cases) {
    CDialogDC dc;
    dc.Attach(host.Dialog());
    SetForeGray(0x55);
    SetForeColorIndex(c.code);
    PaintRect16(Rect16{0, 0, 2, 2});
    EXPECT_EQ(host.dialogSurface.At(1, 1), c.pixel) << c.code;
    EXPECT_EQ(host.dialogSurface.At(2, 2), 0xFFFFFFu) << c.code;
  }
}

TEST(KitDrawingTest, ABufferIsCopiedToItsTargetAtOnceWhenItEnds) {
  TestHost host;
  CDialogDC dialog;
  dialog.Attach(host.Dialog());
  {
    CBufferDC buffer(dialog.Context(), Rect16{10, 10, 20, 20}, nullptr);
    ASSERT_NE(buffer.Buffer(), nullptr);
    EXPECT_EQ(GetCurrentContext(), buffer.Context());
    SetForeColor16(RGB16{0xFF00, 0, 0});
    PaintRect16(Rect16{12, 12, 14, 14});
    EXPECT_EQ(host.dialogSurface.At(12, 12), 0xFFFFFFu);  // not yet on the dialog
  }
  EXPECT_EQ(GetCurrentContext(), dialog.Context());
  EXPECT_EQ(host.calls["DrawImage"], 1);
  EXPECT_EQ(host.dialogSurface.At(12, 12), 0xFF0000u);
  EXPECT_EQ(host.dialogSurface.At(14, 14), 0xFFFFFFu);
  EXPECT_TRUE(host.buffers.empty());  // the owned buffer is gone
  EXPECT_EQ(host.contexts.size(), 1u);

  // A buffer the caller gives stays the caller's.
  TW_Rect bounds{0, 0, 4, 4};
  TW_ImageBuffer given = TW_MakeImageBuffer(&bounds);
  { CBufferDC buffer(dialog.Context(), Rect16{0, 0, 4, 4}, given); }
  EXPECT_EQ(host.buffers.size(), 1u);
  TW_DestroyImageBuffer(given);
}

TEST(KitDrawingTest, ABufferThatCannotBeMadeDrawsAndCopiesNothing) {
  TestHost host;
  CDialogDC dialog;
  dialog.Attach(host.Dialog());
  TW_Context unrelated = TW_MakeContextForDialog(host.Dialog());
  {
    // 70000 pixels wide clamps to an empty rectangle: the host makes no buffer.
    CBufferDC buffer(dialog.Context(), FromHostRect(TW_Rect{40000, 0, 110000, 10}), nullptr);
    EXPECT_EQ(buffer.Buffer(), nullptr);
    EXPECT_EQ(buffer.Context(), nullptr);
    EXPECT_EQ(GetCurrentContext(), dialog.Context());  // left as it was
    SetCurrentContext(unrelated);
  }
  EXPECT_EQ(GetCurrentContext(), dialog.Context());
  EXPECT_EQ(host.calls["DrawImage"], 0);
  EXPECT_EQ(host.calls["DestroyImageBuffer"], 0);
  TW_DestroyContext(unrelated);
}

TEST(KitDrawingTest, AContextDestroyedWhileCurrentLeavesNoneCurrent) {
  TestHost host;
  const TW_Control control = host.Add(3, 15);
  {
    CDialogDC dc(control);
    ASSERT_NE(dc.Context(), nullptr);
    EXPECT_EQ(GetCurrentContext(), dc.Context());
  }
  EXPECT_EQ(GetCurrentContext(), nullptr);
  EXPECT_TRUE(host.contexts.empty());
  PaintRect16(Rect16{0, 0, 5, 5});  // on no context: nothing, and no freed context used
  EXPECT_EQ(host.dialogSurface.At(0, 0), 0xFFFFFFu);
}

TEST(KitDrawingTest, TextMetricsAndHighlights) {
  TestHost host;
  CDialogDC dc;
  dc.Attach(host.Dialog());
  std::int32_t metrics[3] = {};
  EXPECT_EQ(GetFontMetrics16(dc.Context(), nullptr), 9 + 3 + 2);
  EXPECT_EQ(GetFontMetrics16(dc.Context(), metrics), 14);
  EXPECT_EQ(metrics[0], 9 + 2 - 10);
  EXPECT_EQ(metrics[1], 3);
  EXPECT_EQ(metrics[2], 10);

  SetBackColor16(RGB16{0, 0x3300, 0});
  HiliteRect16(dc.Context(), Rect16{0, 0, 1, 1}, nullptr, nullptr);  // the back colour stands in
  EXPECT_EQ(host.dialogSurface.At(0, 0), 0x003300u);
  const RGB16 blue{0, 0, 0xFFFF};
  HiliteRect16(dc.Context(), Rect16{0, 0, 1, 1}, &blue, nullptr);
  EXPECT_EQ(host.dialogSurface.At(0, 0), 0x0000FFu);
}

TEST(KitDrawingTest, ADiskImageDrawsFromItsOrigin) {
  TestHost host;
  CDialogDC dc;
  dc.Attach(host.Dialog());
  TW_Rect bounds{100, 100, 104, 103};  // a 4 x 3 image whose bounds do not start at 0
  TW_ImageBuffer image = TW_MakeImageBuffer(&bounds);
  host.SurfaceOf(image).bounds = TW_Rect{0, 0, 4, 3};
  host.SurfaceOf(image).pixels.assign(12, 0x123456);
  host.SurfaceOf(image).pixels[0] = 0xABCDEF;
  auto* disk = reinterpret_cast<TW_DiskImageRef>(image);

  DrawDiskImage16(dc.Context(), disk, Rect16{20, 30, 23, 34}, true);
  EXPECT_EQ(host.dialogSurface.At(30, 20), 0xABCDEFu);
  EXPECT_EQ(host.dialogSurface.At(33, 22), 0x123456u);
  // Not whole: a source of the destination's size, moved to the origin.
  DrawDiskImage16(dc.Context(), disk, Rect16{40, 40, 42, 42}, false);
  EXPECT_EQ(host.dialogSurface.At(40, 40), 0xABCDEFu);
  EXPECT_EQ(host.dialogSurface.At(41, 41), 0x123456u);
  DrawDiskImage16(dc.Context(), nullptr, Rect16{0, 0, 5, 5}, true);  // no image: nothing
  EXPECT_EQ(host.calls["DrawImage"], 2);
  TW_DestroyImageBuffer(image);
}

TEST(KitDrawingTest, MonitorInSixteenBits) {
  TestHost host;
  EXPECT_EQ(GetMonitorBounds16(), (Rect16{0, 0, 1080, 1920}));
  const Point16 corner = MonitorBottomRight();
  EXPECT_EQ(corner.v, 1080);
  EXPECT_EQ(corner.h, 1920);
}

}  // namespace
