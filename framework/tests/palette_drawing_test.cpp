// Drawing into 1-bit and 8-bit images: colours become the nearest entry of
// the image's colour table, pens and copies combine the stored index bits,
// and copies between depths convert through the colour tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "framework/draw/image_buffer.h"
#include "framework/draw/raster.h"

namespace {

// Each test fills an ImageBuffer through its draw context or an FWRaster, reads back what was
// stored, and compares that with a table of worked values or with a second rendering. Two readings
// matter throughout: the raw stored value, which is an index at 1 and 8 bits, and the colour which
// that index stands for. The later tests cover copies between depths, masks, text and scrolling.
// The last one needs no fixture and checks raster lines against its own stepping loop.
FWColor Grey(int g) { return FWColor::RGB(std::uint8_t(g), std::uint8_t(g), std::uint8_t(g)); }

// Gives the raw index at 1 and 8 bits and the whole colour word at 32. Here x and y count from the
// image's top left pixel, even when its rectangle starts elsewhere.
std::uint32_t Stored(const ImageBuffer& image, int x, int y) { return image.AsSource().Value(x, y); }

// Values are listed row by row, so pixel (x, y) sits at y * width + x; the scrolling test indexes
// its copy that way.
std::vector<std::uint32_t> StoredValues(const ImageBuffer& image) {
  std::vector<std::uint32_t> values;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) values.push_back(Stored(image, x, y));
  return values;
}

// The standard colours are set up before each test because EraseRect paints with one of them.
class PaletteDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { FWInitStandardColors(); }
  // Callers need a pointer, since a null rectangle means the whole image. A deque leaves its
  // existing elements in place when it grows at the end, so earlier pointers stay valid for the
  // whole test; a vector could move them.
  const FWRect* Box(int left, int top, int right, int bottom) { return &boxes.emplace_back(left, top, right, bottom); }
  std::deque<FWRect> boxes;
};

TEST_F(PaletteDrawingTest, ColoursAreStoredAsTheNearestEntry) {
  struct Case {
    int depth;
    FWColor color;
    std::uint32_t stored;
  };
  // At 1 bit the change from black to white lies between grey 127 and 128. At 8 bits the ramp runs
  // backwards: the index is 255 minus the rounded mean of the three channels, so red, with mean
  // 85, gives 170.
  const Case cases[] = {
      {1, kFWBlack, 0},
      {1, kFWWhite, 1},
      {1, Grey(127), 0},
      {1, Grey(128), 1},
      {1, FWColor::RGB(255, 0, 0), 0},
      {1, FWColor::RGB(255, 255, 0), 1},
      {8, kFWBlack, 255},
      {8, kFWWhite, 0},
      {8, Grey(100), 155},
      {8, FWColor::RGB(10, 20, 30), 235},  // mean 20
      {8, FWColor::RGB(1, 1, 2), 254},     // mean 1.33
      {8, FWColor::RGB(1, 2, 2), 253},     // mean 1.67
      {8, FWColor::RGB(255, 0, 0), 170},
  };
  for (const Case& c : cases) {
    ImageBuffer image(FWRect(0, 0, 3, 2), c.depth);
    image.GetDrawContext()->PaintRectWithColor(nullptr, c.color);
    EXPECT_EQ(Stored(image, 0, 0), c.stored) << "depth " << c.depth << " colour " << std::hex << c.color.Word();
    // The corner opposite the first probe shows that the null rectangle reached the whole image.
    EXPECT_EQ(Stored(image, 2, 1), c.stored);
  }
}

TEST_F(PaletteDrawingTest, ABlackLineIntoAMaskClearsItsBits) {
  // The rectangle starts at (100, 50) on purpose: drawing calls use those coordinates, while the
  // bytes and AsSource count from 0.
  ImageBuffer mask(FWRect(100, 50, 110, 53), 1);
  FWDrawContext* c = mask.GetDrawContext();
  c->PaintRectWithColor(nullptr, kFWWhite);
  c->MoveTo(101, 51);
  // LineTo inks its end point as well: 108 - 100 is x 8, the first bit of the second byte.
  c->LineTo(108, 51);
  // Rows are stepped by GetRowBytes, not by a width in pixels, because ten 1-bit pixels need two
  // bytes and a row may be padded beyond them.
  const std::uint8_t* row = mask.GetPixels() + mask.GetRowBytes();
  EXPECT_EQ(row[0], 0x80);  // x 0 and 9 stay white; the line covers x 1 through 8
  // Only the top two bits belong to the image, x 8 black and x 9 white; the mask drops the six
  // unused ones.
  EXPECT_EQ(row[1] & 0xC0, 0x40);
  EXPECT_EQ(mask.GetPixels()[0], 0xFF);
  EXPECT_EQ(mask.AsSource().At(1, 1), kFWBlack.Word());
  EXPECT_EQ(mask.AsSource().At(0, 1), kFWWhite.Word());
}

TEST_F(PaletteDrawingTest, GreyFillsAndTheBackgroundIntoEightBits) {
  ImageBuffer image(FWRect(0, 0, 8, 4), 8);
  FWDrawContext* c = image.GetDrawContext();
  c->EraseRect(nullptr);  // standard colour 0, grey 204
  c->PaintRectWithColor(Box(0, 0, 4, 2), Grey(17));
  c->SetForeColor(Grey(240));
  c->PaintOvalWithPen(FWRect(4, 0, 8, 4));
  // Each index is 255 minus the grey: 17 gives 238, the erased background of 204 gives 51, and the
  // oval's 240 gives 15.
  EXPECT_EQ(Stored(image, 0, 0), 238u);
  EXPECT_EQ(Stored(image, 0, 3), 51u);
  EXPECT_EQ(Stored(image, 6, 2), 15u);
  // At goes through the colour table, so index 238 reads back as grey 17.
  EXPECT_EQ(image.AsSource().At(0, 0), Grey(17).Word());
  // Colour effects read and write the greys the indices show.
  c->TintRect(FWRect(0, 2, 4, 4), 0.5, kFWWhite, nullptr);
  // The exact result is 229.5 and comes out as 229, which is index 26 in the image.
  EXPECT_EQ(image.AsSource().At(0, 3), Grey(229).Word());  // 204 + 51 / 2
}

// A drawing of lines, frames, fills and ovals in greys; the same calls into
// a palette image store exactly what drawing into 32 bits and converting
// each pixel stores.
void DrawScene(FWDrawContext* c) {
  // Erasing everything first keeps the comparison from depending on what a new buffer holds.
  c->EraseRect(nullptr);
  c->SetForeColor(kFWBlack);
  c->MoveTo(1, 1);
  c->LineTo(30, 17);
  c->LineTo(2, 22);
  c->FrameRect(FWRect(4, 3, 20, 12));
  const FWRect block(22, 2, 30, 8);
  // At 1 bit this grey turns black, while the 230 used further down turns white, so both entries
  // get drawn with.
  c->SetForeColor(Grey(60));
  c->PaintRect(&block);
  c->FrameOval(FWRect(0, 10, 18, 24));
  c->SetForeColor(Grey(230));
  c->PaintOvalWithPen(FWRect(20, 12, 31, 23));
  c->SetForeColor(kFWBlack);
  c->FrameCircle(10, 16, 4);
  c->DrawRaisedFrame(FWRect(0, 0, 32, 24));
  c->DrawSunkenFrame(FWRect(12, 2, 21, 9), true);
}

TEST_F(PaletteDrawingTest, EveryShapeDrawsAsInThirtyTwoBitsThenConverted) {
  // The 32-bit drawing is the reference. This equality holds for a copying pen only: NOTXOR with
  // black over grey 170 leaves 170 on 8 bits but gives 85 on 32.
  ImageBuffer full(FWRect(0, 0, 32, 24), 32);
  DrawScene(full.GetDrawContext());
  for (int depth : {1, 8}) {
    ImageBuffer image(FWRect(0, 0, 32, 24), depth);
    DrawScene(image.GetDrawContext());
    const FWPixelFormat format(depth);
    int differing = 0, inked = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        differing += Stored(image, x, y) != format.FromColor(full.Row32(y)[x]);
        inked += image.AsSource().At(x, y) == kFWBlack.Word();
      }
    EXPECT_EQ(differing, 0) << "depth " << depth;
    // Two empty drawings would agree as well, so a minimum of black pixels proves that the scene
    // was drawn.
    EXPECT_GT(inked, 60) << "depth " << depth;
  }
}

TEST_F(PaletteDrawingTest, NotXorPensAndInvertingActOnTheIndexBits) {
  struct Case {
    int depth;
    FWColor under;
    FWColor pen;
    std::uint32_t once;      // stored after one NOTXOR pixel
    std::uint32_t inverted;  // stored after inverting the original
  };
  // NOTXOR stores ~(stored ^ pen) within the depth's bits. Grey 170 is index 85 (0x55), so a white
  // pen, index 0, gives 0xAA, which is 170. At 32 bits the alpha byte stays 0xFF, because both
  // operands have it set.
  const Case cases[] = {
      {1, kFWWhite, kFWBlack, 0, 0},
      {1, kFWBlack, kFWBlack, 1, 1},
      {1, kFWBlack, kFWWhite, 0, 1},  // white is bit 1: the pen leaves the pixel
      // On the inverted grey ramp black is index 255, so a black pen leaves
      // what it covers and a white one (index 0) inverts it.
      {8, Grey(170), kFWBlack, 85, 170},
      {8, Grey(170), kFWWhite, 170, 170},
      {8, Grey(170), Grey(100), 0x31, 170},  // ~(0x9B ^ 0x55)
      {32, Grey(170), kFWBlack, 0xFF555555, 0xFF555555},
      {32, Grey(170), kFWWhite, 0xFFAAAAAA, 0xFF555555},
  };
  for (const Case& k : cases) {
    ImageBuffer image(FWRect(0, 0, 2, 1), k.depth);
    FWDrawContext* c = image.GetDrawContext();
    c->PaintRectWithColor(nullptr, k.under);
    const std::uint32_t before = Stored(image, 0, 0);
    c->SetForeColor(k.pen);
    c->SetPenMode(1);
    // All four sides of a one-pixel frame fall on the same pixel. It must be combined once, since
    // a second NOTXOR would undo the first.
    c->FrameRect(FWRect(0, 0, 1, 1));
    EXPECT_EQ(Stored(image, 0, 0), k.once) << "depth " << k.depth << " pen " << std::hex << k.pen.Word();
    // Applying the same pen again cancels it and brings back the stored value.
    c->FrameRect(FWRect(0, 0, 1, 1));
    EXPECT_EQ(Stored(image, 0, 0), before);
    // Neither colour occurs in the image, and the expected value is the plain inverse of the
    // stored bits, for example 85 to 170. The 32-bit rows keep their alpha.
    c->SwapColors(FWRect(0, 0, 1, 1), FWColor::RGB(10, 20, 30), FWColor::RGB(245, 235, 225));
    EXPECT_EQ(Stored(image, 0, 0), k.inverted) << "depth " << k.depth;
    EXPECT_EQ(Stored(image, 1, 0), before);
  }
}

TEST_F(PaletteDrawingTest, NotXorShapesDrawnTwiceRestoreEveryDepth) {
  for (int depth : {1, 8, 32}) {
    ImageBuffer image(FWRect(-5, -5, 25, 25), depth);
    FWDrawContext* c = image.GetDrawContext();
    // Six bands, each five rows high, run from grey 0 to 255, so every pen crosses several
    // different stored values.
    for (int band = 0; band < 6; ++band) c->PaintRectWithColor(Box(-5, -5 + 5 * band, 25, 5 * band), Grey(51 * band));
    const std::vector<std::uint32_t> before = StoredValues(image);
    c->SetPenMode(1);
    for (FWColor pen : {kFWBlack, kFWWhite, Grey(100), FWColor::RGB(200, 30, 90)}) {
      c->SetForeColor(pen);
      for (int pass = 0; pass < 2; ++pass) {
        // The path restarts here in both passes. Shapes overlap, but a pixel hit n times in one
        // pass is hit 2n times in all, and an even count restores it.
        c->MoveTo(-4, -4);
        c->LineTo(22, 13);
        c->LineTo(0, 21);
        c->FrameRect(FWRect(1, 1, 15, 9));
        c->FrameOval(FWRect(-3, 2, 20, 18));
        c->PaintOvalWithPen(FWRect(5, 5, 12, 20));
      }
      // Checked after each pen, so the next one starts from the original picture.
      EXPECT_EQ(StoredValues(image), before) << "depth " << depth << " pen " << std::hex << pen.Word();
    }
  }
}

TEST_F(PaletteDrawingTest, CopiesBetweenDepthsConvertThroughTheColourTables) {
  struct Case {
    FWColor color;
    std::uint32_t index8;
    std::uint32_t back8;
    std::uint32_t bit;
  };
  // back8 is the grey left after a trip through 8 bits: yellow has mean 170, is stored as 85 and
  // returns as 0xFFAAAAAA.
  const Case cases[] = {
      {kFWBlack, 255, 0xFF000000, 0},
      {kFWWhite, 0, 0xFFFFFFFF, 1},
      {Grey(100), 155, 0xFF646464, 0},
      {FWColor::RGB(255, 0, 0), 170, 0xFF555555, 0},
      {FWColor::RGB(10, 20, 30), 235, 0xFF141414, 0},
      {FWColor::RGB(255, 255, 0), 85, 0xFFAAAAAA, 1},
      {Grey(200), 55, 0xFFC8C8C8, 1},
  };
  const int n = int(std::size(cases));
  const FWRect rect(10, 10, 10 + n, 11);
  ImageBuffer source(rect, 32);
  // Writing the words directly puts exact colours in the source, with no drawing step in between.
  for (int i = 0; i < n; ++i) source.Row32(0)[i] = cases[i].color.Word();
  ImageBuffer grey(rect, 8), bits(rect, 1), greyBack(rect, 32), bitsBack(rect, 32), greyToBits(rect, 1),
      bitsToGrey(rect, 8);
  // The order matters: grey and bits must be filled from the source before they serve as sources
  // themselves.
  grey.GetDrawContext()->DrawImage(&source, rect);
  bits.GetDrawContext()->DrawImage(&source, rect);
  greyBack.GetDrawContext()->DrawImage(&grey, rect);
  bitsBack.GetDrawContext()->DrawImage(&bits, rect);
  greyToBits.GetDrawContext()->DrawImage(&grey, rect);
  bitsToGrey.GetDrawContext()->DrawImage(&bits, rect);
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "colour " << std::hex << c.color.Word());
    EXPECT_EQ(Stored(grey, i, 0), c.index8);
    EXPECT_EQ(greyBack.Row32(0)[i], c.back8);
    EXPECT_EQ(Stored(bits, i, 0), c.bit);
    EXPECT_EQ(bitsBack.Row32(0)[i], c.bit ? kFWWhite.Word() : kFWBlack.Word());
    // The bit follows from the grey that was stored, not from the original colour.
    EXPECT_EQ(Stored(greyToBits, i, 0), FWPixelFormat(1).FromColor(c.back8));
    EXPECT_EQ(Stored(bitsToGrey, i, 0), c.bit ? 0u : 255u);
  }
  // The halftone stretch averages colours, then takes the nearest entry.
  ImageBuffer checker(FWRect(0, 0, 2, 2), 32), one(FWRect(0, 0, 1, 1), 1);
  checker.Fill(kFWBlack);
  // Two white pixels of four average 127.5, which rounds up to 128, the first grey that stores as
  // white; 127 would store 0.
  checker.Row32(0)[0] = checker.Row32(1)[1] = kFWWhite.Word();
  one.GetDrawContext()->DrawImage(&checker, FWRect(0, 0, 1, 1));
  EXPECT_EQ(Stored(one, 0, 0), 1u);  // grey 128
}

TEST_F(PaletteDrawingTest, MasksDrawIntoEveryDepth) {
  ImageBuffer image(FWRect(0, 0, 4, 2));
  image.Fill(kFWWhite);
  // A zero word has zero alpha and counts as transparent, unlike kFWBlack, whose alpha is 0xFF.
  // The mask holds 1 for such pixels and 0 for opaque ones.
  image.Row32(0)[1] = 0;
  image.Row32(1)[2] = 0;
  image.BuildMask();
  ASSERT_NE(image.GetMask(), nullptr);
  const ImageBuffer& mask = *image.GetMask();
  // Same size, twice the size and half the size (where the halftone average
  // of a quarter white falls to black).
  for (const FWRect& at : {FWRect(0, 0, 4, 2), FWRect(0, 0, 8, 4), FWRect(0, 0, 2, 1)}) {
    ImageBuffer other(at);
    other.Fill(kFWBlack);
    other.CopyMaskFrom(&image);
    ASSERT_NE(other.GetMask(), nullptr);
    // Pixels per source pixel in each direction. At half size the division gives 0, so 1 is used
    // to keep the divisions below valid.
    const int sx = at.Width() / 4 > 0 ? at.Width() / 4 : 1, sy = at.Height() / 2 > 0 ? at.Height() / 2 : 1;
    for (int y = 0; y < at.Height(); ++y)
      for (int x = 0; x < at.Width(); ++x) {
        // At twice the size, source pixel (1, 0) covers x 2 to 3 and y 0 to 1. At half size each
        // result pixel averages one transparent pixel of four, about 64, so none is expected to be
        // white.
        const bool transparent = at.Width() >= 4 && ((x / sx == 1 && y / sy == 0) || (x / sx == 2 && y / sy == 1));
        EXPECT_EQ(Stored(*other.GetMask(), x, y), transparent ? 1u : 0u) << "at " << x << ", " << y;
      }
  }
  ImageBuffer grey(FWRect(0, 0, 4, 2), 8), full(FWRect(0, 0, 4, 2), 32);
  grey.GetDrawContext()->DrawImage(&mask, grey.GetRect());
  full.GetDrawContext()->DrawImage(&mask, full.GetRect());
  // White, the transparent mark, becomes index 0 and black becomes 255.
  EXPECT_EQ(StoredValues(grey), (std::vector<std::uint32_t>{255, 0, 255, 255, 255, 255, 0, 255}));
  EXPECT_EQ(full.Row32(0)[1], kFWWhite.Word());
  EXPECT_EQ(full.Row32(0)[0], kFWBlack.Word());
}

TEST_F(PaletteDrawingTest, MaskedCopiesCombineIndexBits) {
  // On 1 bit, black is 0 and white 1: AND with the mask and OR with the image
  // leave the transparent pixels as they were.
  ImageBuffer image(FWRect(0, 0, 4, 1));
  image.Row32(0)[0] = kFWBlack.Word();
  image.Row32(0)[1] = kFWWhite.Word();
  image.Row32(0)[2] = image.Row32(0)[3] = 0;
  image.BuildMask();
  ImageBuffer bits(FWRect(0, 0, 4, 1), 1);
  FWDrawContext* c = bits.GetDrawContext();
  c->PaintRectWithColor(nullptr, kFWBlack);
  // The background ends up as 1, 0, 1, 0. Both opaque pixels therefore have to change it, and both
  // transparent ones have to keep it.
  c->PaintRectWithColor(Box(0, 0, 1, 1), kFWWhite);
  c->PaintRectWithColor(Box(2, 0, 3, 1), kFWWhite);
  c->DrawImage(&image, bits.GetRect());
  EXPECT_EQ(StoredValues(bits), (std::vector<std::uint32_t>{0, 1, 1, 0}));

  // The operations themselves, on 8-bit indices.
  struct Case {
    FWRasterOp op;
    std::uint32_t result;
  };
  for (const Case& k : {Case{FWRasterOp::kSrcCopy, 0xF0}, Case{FWRasterOp::kSrcAnd, 0x30},
                        Case{FWRasterOp::kSrcPaint, 0xFC}}) {
    // With 0xF0 over 0x3C the three operations give three different results: copy 0xF0, AND 0x30,
    // OR 0xFC.
    std::uint8_t source = 0xF0, target = 0x3C;
    FWRaster to(&target, 1, 1, 4, FWPixelFormat(8));
    to.Copy(0, 0, FWRaster(&source, 1, 1, 4, FWPixelFormat(8)).AsSource(), {0, 0, 1, 1}, k.op);
    EXPECT_EQ(target, k.result);
  }
}

TEST_F(PaletteDrawingTest, TextOnPaletteImagesIsNotBlended) {
  ImageBuffer full(FWRect(0, 0, 40, 16), 32);
  FWDrawContext* fc = full.GetDrawContext();
  fc->PaintRectWithColor(nullptr, kFWWhite);
  fc->MoveTo(2, 12);
  fc->DrawString("Ag");
  // The pen must advance equally at every depth, or text would be laid out differently on palette
  // images.
  const int advance = fc->GetPenPosition().h;
  for (int depth : {1, 8}) {
    ImageBuffer image(FWRect(0, 0, 40, 16), depth);
    FWDrawContext* c = image.GetDrawContext();
    c->PaintRectWithColor(nullptr, kFWWhite);
    c->MoveTo(2, 12);
    c->DrawString("Ag");
    EXPECT_EQ(c->GetPenPosition().h, advance) << "depth " << depth;
    int ink = 0, other = 0;
    for (std::uint32_t v : StoredValues(image)) {
      const std::uint32_t color = FWPixelFormat(depth).ToColor(v);
      ink += color == kFWBlack.Word();
      // A blended glyph edge would show up here as a grey. Only the 8-bit pass can fail this, as 1
      // bit has no other colours.
      other += color != kFWBlack.Word() && color != kFWWhite.Word();
    }
    EXPECT_GT(ink, 10) << "depth " << depth;
    EXPECT_EQ(other, 0) << "depth " << depth;
  }
}

TEST_F(PaletteDrawingTest, ScrollingMovesPixelsOfEveryDepth) {
  for (int depth : {1, 8, 32}) {
    for (auto [dx, dy] : {std::pair{3, 1}, std::pair{-4, 0}, std::pair{2, -1}}) {
      // A width of 19 makes 1-bit rows end inside a byte.
      ImageBuffer image(FWRect(0, 0, 19, 4), depth);
      FWRaster raster = image.Raster();
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 19; ++x) raster.SetPixel(x, y, (x * x + y) % 3 == 0 ? 0xFF000000 : 0xFFFFFFFF);
      const std::vector<std::uint32_t> original = StoredValues(image);
      // Columns 0 and 18 lie outside the area and must keep their pixels; at 1 bit both edges fall
      // within a byte.
      const FWPixelRect area{1, 0, 18, 4};
      const FWPixelRect uncovered = raster.Scroll(area, dx, dy);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 19; ++x) {
          const int fx = x - dx, fy = y - dy;
          // A pixel is moved only if both it and the pixel it comes from lie in the area.
          const bool moved = x >= area.left && x < area.right && fx >= area.left && fx < area.right && fy >= 0 && fy < 4;
          // Uncovered pixels are expected to keep their old contents: Scroll reports them and does
          // not erase them.
          const std::uint32_t expected = moved ? original[std::size_t(fy * 19 + fx)] : original[std::size_t(y * 19 + x)];
          EXPECT_EQ(Stored(image, x, y), expected) << "depth " << depth << " shift " << dx << ", " << dy << " at " << x
                                                   << ", " << y;
          if (x >= area.left && x < area.right && !moved) {
            // Checked in one direction only. A shift by (3, 1) uncovers an L shape, which a single
            // rectangle can hold only along with moved pixels.
            EXPECT_TRUE(uncovered.Contains({x, y}));
          }
        }
    }
  }
}

}  // namespace

// Lines take a short way on 32-bit pixels when they lie inside the clip;
// every line must leave the pixels of the plain stepping loop, at every
// depth, inside, across and outside the clip, in both pens.
TEST(RasterLines, EveryShortWayDrawsThePlainStepsPixels) {
  // Steps from the start up to but not including the end, so a line of no length inks nothing.
  // From (0, 0) to (3, 1) it inks (0, 0), (1, 0) and (2, 1). The clip is tested per pixel while
  // the stepping goes on, so clipping never shifts the remaining pixels.
  const auto plain = [](std::vector<bool>& ink, int width, const FWPixelRect& clip, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
      if (clip.Contains({x0, y0})) ink[std::size_t(y0 * width + x0)] = !ink[std::size_t(y0 * width + x0)];
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  };
  constexpr int kSide = 50;
  // Lines start inside cut, at its top left pixel and at its last inner pixel, (18, 29). None of
  // them reaches the third clip, where nothing may be drawn. Some also leave the image at the top
  // or bottom.
  const FWPixelRect whole{0, 0, kSide, kSide}, cut{12, 9, 19, 30}, none{40, 40, 45, 45};
  for (int depth : {8, 32})
    for (const FWPixelRect& clip : {whole, cut, none})
      for (FWPenMode mode : {FWPenMode::kCopy, FWPenMode::kNotXor})
        for (int dx = -3; dx <= 3; ++dx)
          for (int dy = -22; dy <= 22; ++dy)
            for (auto [x0, y0] : {std::pair{15, 24}, std::pair{12, 9}, std::pair{18, 29}}) {
              ImageBuffer image(FWRect(0, 0, kSide, kSide), depth);
              FWRaster raster = image.Raster();
              // The fill has to come before ClipTo, or only the clip area would turn white.
              raster.FillRect(whole, kFWWhite.Word());
              raster.ClipTo(clip);
              const std::uint32_t white = Stored(image, 0, 0);
              // A pen that each mode shows on white (NOTXOR inverts grey levels by their index).
              const std::uint32_t pen = mode == FWPenMode::kNotXor && depth == 8 ? kFWWhite.Word() : kFWBlack.Word();
              raster.Line(x0, y0, x0 + dx, y0 + dy, pen, mode);
              std::vector<bool> expected(kSide * kSide, false);
              plain(expected, kSide, clip, x0, y0, x0 + dx, y0 + dy);
              std::vector<bool> drawn;
              for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) drawn.push_back(Stored(image, x, y) != white);
              // ASSERT stops at the first mismatch; the loops run through 11,340 combinations.
              ASSERT_EQ(drawn, expected) << "depth " << depth << " mode " << int(mode) << " clip " << clip.left
                                         << " from " << x0 << ", " << y0 << " by " << dx << ", " << dy;
            }
}
