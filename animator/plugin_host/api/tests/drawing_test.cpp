// Rectangles, and drawing contexts on image buffers and dialogs.
#include <stdexcept>

#include "animator/plugin_host/api/api_support.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"

namespace host_api_test {
namespace {

// One intersection to try: the rectangle that must be written for a and b, and in overlap the
// answer the call must return. The sides are given as left, top, right, bottom.
struct RectCase {
  TW_Rect a, b, expected;
  std::int32_t overlap;
};

TEST(HostApiRects, IntersectionsAnswerWhetherTheRectanglesOverlap) {
  // The second pair only shares the edge at x = 10. Its intersection {10, 0, 10, 10} has no width,
  // so the answer is 0, yet that rectangle is still written out rather than zeros.
  for (const RectCase& c : {RectCase{{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, 1},
                            RectCase{{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, 0},
                            RectCase{{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}, 1}}) {
    // Starting from -1 makes a call that leaves the output untouched fail the comparison.
    TW_Rect out{-1, -1, -1, -1};
    EXPECT_EQ(TW_IntersectRects(&c.a, &c.b, &out), c.overlap);
    EXPECT_EQ(TW_AreRectsEqual(&out, &c.expected), 1);
    // The output is optional: without it the answer stays the same.
    EXPECT_EQ(TW_IntersectRects(&c.a, &c.b, nullptr), c.overlap);
  }
  TW_Rect out{1, 1, 1, 1};
  const TW_Rect a{0, 0, 10, 10};
  // A null input answers 0 and also clears the output. The sides start at 1, so their combined
  // bits are zero only if all four were written.
  EXPECT_EQ(TW_IntersectRects(&a, nullptr, &out), 0);
  EXPECT_EQ(out.left | out.top | out.right | out.bottom, 0);
  // The right edge is outside the rectangle while the left and top edges are inside.
  EXPECT_EQ(TW_IsPtInRect(&a, 10, 5), 0);
  EXPECT_EQ(TW_IsPtInRect(&a, 0, 0), 1);
  EXPECT_EQ(TW_IsPtInRect(nullptr, 0, 0), 0);
  TW_Rect r{0, 0, 10, 10};
  // The inset gives {2, 3, 8, 7}, and the offset by one each way then gives {3, 4, 9, 8}.
  TW_InsetRect(&r, 2, 3);
  TW_OffsetRect(&r, 1, 1);
  const TW_Rect moved{3, 4, 9, 8};
  EXPECT_EQ(TW_AreRectsEqual(&r, &moved), 1);
  TW_Rect u{};
  const TW_Rect b{-5, 20, 0, 30};
  // The two rectangles do not touch, and the union spans the gap: the smaller left and top, -5 and
  // 0, with the larger right and bottom, 10 and 30.
  TW_UnionRects(&a, &b, &u);
  const TW_Rect joined{-5, 0, 10, 30};
  EXPECT_EQ(TW_AreRectsEqual(&u, &joined), 1);
  EXPECT_EQ(TW_IsRectEmpty(&b), 0);
  // Ten wide but with no height: one missing dimension is enough to be empty.
  const TW_Rect flat{0, 5, 10, 5};
  EXPECT_EQ(TW_IsRectEmpty(&flat), 1);
  // Extreme values wrap instead of overflowing.
  TW_Rect huge{INT32_MIN, 0, INT32_MAX, 1};
  // The true width is 2^32 - 1, which is -1 in 32 bits.
  EXPECT_EQ(TW_GetRectWidth(&huge), -1);
  // Moving the right edge goes past the 32-bit range. Nothing is compared afterwards: the call
  // only has to return.
  TW_OffsetRect(&huge, INT32_MAX, 0);
}

// Gives each test a 16 by 8 image with a context drawing on it, so that results can be read back
// as pixels.
class Drawing : public HostApiTest {
 protected:
  void SetUp() override {
    HostApiTest::SetUp();
    const TW_Rect bounds{0, 0, 16, 8};
    image = TW_MakeImageBuffer(&bounds);
    context = TW_MakeContextForImageBuffer(image);
    // A fatal failure during set-up skips the test body, but TearDown still runs.
    ASSERT_NE(context, nullptr);
  }
  void TearDown() override {
    // The context goes first, because destroying the image would take the context with it.
    TW_DestroyContext(context);
    TW_DestroyImageBuffer(image);
    HostApiTest::TearDown();
  }
  // Reads one pixel as 0xRRGGBB. Rows are stepped in bytes, columns in 32-bit words, and the mask
  // drops the top byte so that it takes no part in comparisons. x must be within 0 to 15 and y
  // within 0 to 7.
  std::uint32_t Pixel(int x, int y) const {
    auto* base = static_cast<std::uint8_t*>(TW_GetBufferBaseAddress(image));
    return reinterpret_cast<std::uint32_t*>(base + y * TW_GetBufferRowBytes(image))[x] & 0xFFFFFF;
  }
  TW_ImageBuffer image = nullptr;
  TW_Context context = nullptr;
};

TEST_F(Drawing, AFreshContextHasTheWideClipAndKeepsStylesAndPenModesItKnows) {
  TW_Rect clip{};
  TW_GetClip(context, &clip);
  const TW_Rect wide{-30000, -30000, 30000, 30000};
  EXPECT_EQ(TW_AreRectsEqual(&clip, &wide), 1);
  // Beyond 16 bits a field is clamped, never wrapped into a flipped rectangle.
  const TW_Rect far{-70000, 0, 70000, 40000};
  TW_SetClip(context, &far);
  TW_GetClip(context, &clip);
  // Each side stops at the nearest 16-bit limit by itself. Wrapped, the bottom of 40000 would
  // become -25536 and lie above the top.
  const TW_Rect clamped{-32768, 0, 32767, 32767};
  EXPECT_EQ(TW_AreRectsEqual(&clip, &clamped), 1);

  TW_SetPenMode(context, 1);
  EXPECT_EQ(TW_GetPenMode(context), 1);
  // Mode 2 is not taken, and the mode set before it stays.
  TW_SetPenMode(context, 2);
  EXPECT_EQ(TW_GetPenMode(context), 1);
  TW_SetPenMode(context, 0);
  EXPECT_EQ(TW_GetPenMode(context), 0);

  for (std::int32_t style : {1, 8, 16, 1 | 4 | 16}) {
    TW_SetTextStyle(context, style);
    EXPECT_EQ(TW_GetTextStyle(context), style);
  }
  TW_SetTextSize(context, 12);
  EXPECT_EQ(TW_GetTextSize(context), 12);
  // The last style of the loop must survive the change of text size.
  EXPECT_EQ(TW_GetTextStyle(context), 1 | 4 | 16);
  TW_MoveTo(context, 3, 4);
  std::int32_t h = 0, v = 0;
  TW_GetPenLocation(context, &h, &v);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(v, 4);
  TW_GetPenLocation(context, nullptr, &v);
  EXPECT_GT(TW_MeasureText(context, "Wide", 4), 0);
  EXPECT_EQ(TW_MeasureText(context, "Wide", 0), 0);
  // A count past the terminator measures the text only.
  EXPECT_EQ(TW_MeasureText(context, "Wi", 200), TW_MeasureText(context, "Wi", 2));
  std::int32_t ascent = 0;
  TW_GetFontMetrics(context, &ascent, nullptr, nullptr);
  EXPECT_GT(ascent, 0);
}

TEST_F(Drawing, ColoursCrossAsBlueGreenRedAndBlackAndWhiteHighlightingInverts) {
  const TW_Color orange{0, 128, 255};  // blue, green, red
  TW_SetForeColor(context, &orange);
  TW_Color back{};
  TW_GetForeColor(context, &back);
  EXPECT_EQ(back.red, 255);
  EXPECT_EQ(back.green, 128);
  EXPECT_EQ(back.blue, 0);
  const TW_Rect all{0, 0, 16, 8};
  TW_PaintRect(context, &all);
  // The bytes read red FF, green 80, blue 00, the reverse of the field order in TW_Color.
  EXPECT_EQ(Pixel(5, 5), 0xFF8000u);
  const TW_Color white{255, 255, 255}, black{0, 0, 0};
  TW_SetForeColor(context, &black);
  const TW_Rect left{0, 0, 8, 8};
  TW_PaintRect(context, &left);
  // With black and white as the pair, every pixel is inverted, including the orange ones that are
  // neither of the two colours.
  TW_HiliteRect(context, &all, &black, &white);
  EXPECT_EQ(Pixel(2, 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(12, 2), 0x007FFFu);  // orange inverted
  // A null colour changes nothing.
  TW_SetForeColor(context, nullptr);
  TW_GetForeColor(context, &back);
  EXPECT_EQ(back.red, 0);
}

TEST_F(Drawing, ImagesCopyIntoAndOutOfContextsAndAContextGoesWithItsImage) {
  const TW_Rect bounds{0, 0, 4, 4};
  TW_ImageBuffer small = TW_MakeImageBuffer(&bounds);
  TW_Context smallContext = TW_MakeContextForImageBuffer(small);
  const TW_Color blue{255, 0, 0};
  TW_SetForeColor(smallContext, &blue);
  TW_PaintRect(smallContext, &bounds);
  // The 4 by 4 source is stretched to 8 by 8. An unscaled copy would end before x = 12 and y = 4,
  // so the pixel checked below also proves the scaling.
  const TW_Rect target{8, 0, 16, 8};
  TW_DrawImage(context, small, &bounds, &target);
  EXPECT_EQ(Pixel(12, 4), 0x0000FFu);
  // Freeing the image frees its context: the handle is no context any more.
  TW_DestroyImageBuffer(small);
  TW_PaintRect(smallContext, &bounds);
  EXPECT_EQ(TW_GetTextSize(smallContext), 0);
  TW_DestroyContext(smallContext);
}

// The window system throws while a window is drawn on (a double of a
// failing framework); the host API's drawing call returns all the same.
class ThrowingWindowSystem : public FWHeadlessWindowSystem {
 public:
  // Throws only while the flag is set, so that the dialog can be made and shown normally first.
  FWSurface GetSurface(FWNativeWindow w) override {
    if (throwing) throw std::runtime_error("no surface");
    return FWHeadlessWindowSystem::GetSurface(w);
  }
  bool throwing = false;
};

class ThrowingDrawing : public HostApiTest {
 protected:
  // The raw pointer is taken before ownership passes to the caller. It lets the test switch the
  // failure on later, and is valid only as long as the window system lives.
  std::unique_ptr<FWHeadlessWindowSystem> NewWindowSystem() override {
    auto system = std::make_unique<ThrowingWindowSystem>();
    throwing = system.get();
    return system;
  }
  ThrowingWindowSystem* throwing = nullptr;
};

TEST_F(ThrowingDrawing, AFrameworkFailureInsideTheDrawingCallStaysInTheHost) {
  TW_ResourceFileRef resources = OpenProbeResources();
  TW_Dialog dialog = TW_MakeDialog(resources, 1000);
  ASSERT_NE(dialog, nullptr);
  TW_ShowDialogModeless(dialog);
  TW_Context context = TW_MakeContextForDialog(dialog);
  ASSERT_NE(context, nullptr);
  // From here any request for a surface throws. An exception leaving one of the three calls below
  // would fail the test.
  throwing->throwing = true;
  const TW_Rect rect{1, 1, 30, 30};
  TW_FrameRect(context, &rect);
  TW_PaintOval(context, &rect);
  TW_DrawText(context, "text", 4);
  // Drawing has to work again on the same context once the failure is over.
  throwing->throwing = false;
  TW_FrameRect(context, &rect);
  // Freeing the dialog first frees its context with it.
  TW_DestroyDialog(dialog);
  TW_FrameRect(context, &rect);
  TW_DestroyContext(context);
  TW_CloseResourceFile(resources);
}

}  // namespace
}  // namespace host_api_test
