/*
 * Tests ImageBuffer's pixel storage, its drawing context and the free functions that copy, blend,
 * turn and mask images. Most tests fill a small image, apply an operation and compare single
 * pixels with worked-out values. Row32 and At count from the image's top left corner, whereas
 * drawing goes by the coordinates of the image's rectangle. Row32 takes the row first and is then
 * indexed by column, while At and Raster().Get take the column first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "framework/draw/image_buffer.h"

namespace {

TEST(ImageBuffer, RowsAreWholeWordsAndFillFollowsTheDepth) {
  // Rows are padded to 4 bytes: 3 pixels of 32 bits take 12, 3 of 8 bits take 3 and become 4, and
  // 20 single bits take 3 bytes and become 4 as well.
  EXPECT_EQ(ImageBuffer(FWRect(0, 0, 3, 2), 32).GetRowBytes(), 12);
  EXPECT_EQ(ImageBuffer(FWRect(0, 0, 3, 2), 8).GetRowBytes(), 4);
  EXPECT_EQ(ImageBuffer(FWRect(0, 0, 20, 2), 1).GetRowBytes(), 4);
  ImageBuffer grey(FWRect(0, 0, 3, 2), 8);
  grey.Fill(FWColor::RGB(10, 20, 30, 200));
  // Filling an 8-bit image stores the colour's alpha, 200, and not its red, green or blue. Index 4
  // + 2 is column 2 of the second row.
  EXPECT_EQ(grey.GetPixels()[0], 200);
  EXPECT_EQ(grey.GetPixels()[4 + 2], 200);
  // The grey shown is 255 minus the index: 255 - 200 = 55, which is 0x37.
  EXPECT_EQ(grey.AsSource().At(0, 0), 0xFF373737u);  // index 200 shows grey 55

  ImageBuffer empty;
  EXPECT_FALSE(empty.HasPixels());
  EXPECT_FALSE(empty.IsOpaque());
  EXPECT_FALSE(empty.GetDrawContext()->GetImageBuffer());
  empty.Fill(kFWWhite);  // nothing to fill
  ImageBuffer none(FWRect(5, 5, 5, 9));
  EXPECT_FALSE(none.HasPixels());
}

// The largest image: its rows past 16384 lie beyond 2 GB.  It is either
// refused (no pixels, and drawing on it does nothing) or works to its last
// pixel.
TEST(ImageBuffer, TheLargestImageIsRefusedOrReachesItsLastRow) {
  ImageBuffer image(FWRect(0, 0, 32767, 32767));
  FWDrawContext* context = image.GetDrawContext();
  // Inside the wide clip, which ends at 30000.
  const FWRect square(29998, 29998, 30000, 30000);
  if (!image.HasPixels()) {
    EXPECT_EQ(image.GetPixels(), nullptr);
    context->PaintRectWithColor(&square, kFWBlack);
    return;
  }
  EXPECT_EQ(image.GetRowBytes(), 32767 * 4);
  // This row starts 32766 x 131068 = 4,294,574,088 bytes into the pixels, more than a signed
  // 32-bit offset can hold.
  image.Row32(32766)[32766] = 0xFF123456u;
  EXPECT_EQ(image.Raster().Get(32766, 32766), 0xFF123456u);
  EXPECT_EQ(image.AsSource().At(32766, 32766), 0xFF123456u);
  // Set beforehand, as the check below needs a known value just outside the square's top left
  // corner.
  image.Row32(29997)[29997] = 0;
  context->PaintRectWithColor(&square, FWColor::RGB(10, 20, 30));
  EXPECT_EQ(image.Row32(29999)[29999], 0xFF0A141Eu);
  EXPECT_EQ(image.Row32(29997)[29997], 0u);  // outside the square
}

// Spread rows are an odd number of 64-byte lines long, at least their
// pixels, and hold what packed rows hold: drawing, copies both ways and
// copies through a context give the same pixels.
TEST(ImageBuffer, SpreadRowsHoldWhatPackedRowsHold) {
  // Worked sizes: 1920 pixels are 7680 bytes or 120 lines, which is even and so becomes 121. 17
  // pixels are 68 bytes, 2 lines, and become 3. 128 pixels at depth 8 fill 2 lines and become 3.
  for (auto [width, depth, lines] : {std::tuple{1920, 32, 121}, {16, 32, 1}, {17, 32, 3}, {100, 32, 7}, {128, 8, 3}})
    EXPECT_EQ(ImageBuffer(FWRect(0, 0, width, 2), depth, 0, FWRowLayout::kSpread).GetRowBytes(), lines * 64)
        << width << " at depth " << depth;
  const FWRect at(0, 0, 1920, 40);
  ImageBuffer packed(at), spread(at, 32, 0, FWRowLayout::kSpread);
  std::vector<FWPoint> steps;
  // FWPoint takes the vertical coordinate first. It runs from -2 to 42 on an image 40 rows high,
  // so the line also leaves the image at the top and bottom and has to be clipped.
  for (int x = 1; x < 1920; ++x) steps.emplace_back(std::int16_t(x * 7 % 45 - 2), std::int16_t(x));
  for (ImageBuffer* image : {&packed, &spread}) {
    image->Fill(kFWWhite);
    FWDrawContext* c = image->GetDrawContext();
    c->SetForeColorRGB(200, 30, 60);
    c->MoveTo(0, 20);
    c->PolyLineTo(steps.data(), steps.size());
    c->MoveTo(1900, 0);
    c->LineTo(3, 39);
    const FWRect box(500, 5, 900, 30);
    c->PaintRectWithColor(&box, FWColor::RGB(1, 2, 3));
  }
  // Compares row by row and only the pixels' bytes, since the two layouts differ in row length and
  // the padding carries no picture.
  const auto same = [](const ImageBuffer& a, const ImageBuffer& b) {
    for (int y = 0; y < a.Height(); ++y)
      if (std::memcmp(a.Row(y), b.Row(y), std::size_t(a.Width()) * 4) != 0) return false;
    return true;
  };
  EXPECT_TRUE(same(packed, spread));
  ImageBuffer packedCopy(at), spreadCopy(at, 32, 0, FWRowLayout::kSpread), drawnCopy(at);
  ImageCopyPixels(&spread, &packedCopy);
  ImageCopyPixels(&packed, &spreadCopy);
  drawnCopy.GetDrawContext()->CopyBits(&spread, at, at);
  EXPECT_TRUE(same(packed, packedCopy));
  EXPECT_TRUE(same(packed, spreadCopy));
  EXPECT_TRUE(same(packed, drawnCopy));
}

TEST(ImageBuffer, MasksAreWhiteWhereTransparent) {
  ImageBuffer image(FWRect(10, 20, 14, 22));
  image.Fill(FWColor::RGB(1, 2, 3));
  image.BuildMask();
  EXPECT_EQ(image.GetMask(), nullptr);
  EXPECT_TRUE(image.IsOpaque());
  // Alpha 0 with a colour left in it: BuildMask must mark the pixel in the mask and also clear the
  // whole word to 0.
  image.Row32(1)[2] = 0x00ABCDEF;
  image.BuildMask();
  ASSERT_NE(image.GetMask(), nullptr);
  EXPECT_EQ(image.Row32(1)[2], 0u);
  const FWPixelSource mask = image.GetMask()->AsSource();
  EXPECT_EQ(mask.At(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(mask.At(1, 1), kFWBlack.Word());
  EXPECT_EQ(image.GetMask()->GetRect(), image.GetRect());

  // The mask is scaled to its new owner: from 4 x 2 to 8 x 4 the transparent pixel (2, 1) arrives
  // at (4, 2).
  ImageBuffer other(FWRect(0, 0, 8, 4));
  other.Fill(kFWWhite);
  other.CopyMaskFrom(&image);
  ASSERT_NE(other.GetMask(), nullptr);
  EXPECT_EQ(other.GetMask()->AsSource().At(4, 2), 0xFFFFFFFFu);
  EXPECT_EQ(other.GetMask()->AsSource().At(0, 0), kFWBlack.Word());
  ImageBuffer opaque(FWRect(0, 0, 2, 2));
  opaque.Fill(kFWWhite);
  // Copying from an image without a mask removes the one already there.
  other.CopyMaskFrom(&opaque);
  EXPECT_EQ(other.GetMask(), nullptr);
}

TEST(ImageBuffer, DrawingIntoAnImageUsesItsOwnCoordinates) {
  ImageBuffer image(FWRect(100, 50, 110, 60));
  image.Fill(kFWWhite);
  FWDrawContext* c = image.GetDrawContext();
  EXPECT_EQ(c->GetImageBuffer(), &image);
  EXPECT_EQ(c->GetPortRect(), image.GetRect());
  c->MoveTo(100, 50);
  // The line includes its end point: 100 to 103 colours columns 0 to 3 and leaves column 4 white.
  c->LineTo(103, 50);
  EXPECT_EQ(image.Row32(0)[0], kFWBlack.Word());
  EXPECT_EQ(image.Row32(0)[3], kFWBlack.Word());
  EXPECT_EQ(image.Row32(0)[4], kFWWhite.Word());
  c->PaintRectWithColor(nullptr, FWColor::RGB(0, 0, 9));
  EXPECT_EQ(image.Row32(9)[9], 0xFF000009u);
  const int before = c->GetPenPosition().h;
  c->DrawString("ab");
  EXPECT_GT(c->GetPenPosition().h, before);
}

TEST(ImageBuffer, BlendAndAddFollowTheSourceAlpha) {
  ImageBuffer src(FWRect(0, 0, 2, 1)), dst(FWRect(0, 0, 2, 1));
  src.Row32(0)[0] = FWColor::RGB(100, 100, 100, 128).Word();
  src.Row32(0)[1] = FWColor::RGB(200, 10, 0, 0).Word();
  dst.Fill(kFWBlack);
  ImageBlendRect(&src, &dst, FWRect(0, 0, 2, 1), FWRect(0, 0, 2, 1));
  // 100 x 128 / 255 is about 50, and the blended pixel ends with alpha 0. The second source pixel
  // has alpha 0, so its destination is left entirely alone.
  EXPECT_EQ(dst.Row32(0)[0], FWColor::RGB(50, 50, 50, 0).Word());
  EXPECT_EQ(dst.Row32(0)[1], kFWBlack.Word());
  dst.Row32(0)[0] = FWColor::RGB(100, 10, 0).Word();
  src.Row32(0)[0] = FWColor::RGB(200, 10, 0).Word();
  ImageAddRect(&src, &dst, FWRect(0, 0, 1, 1), FWRect(0, 0, 1, 1));
  // Channels saturate: 100 + 200 stops at 255, while 10 + 10 gives 20.
  EXPECT_EQ(dst.Row32(0)[0], FWColor::RGB(255, 20, 0, 0).Word());
}

TEST(ImageBuffer, RectangleCopiesAreClippedAlikeOnBothSides) {
  ImageBuffer src(FWRect(0, 0, 4, 4)), dst(FWRect(0, 0, 4, 4));
  // Each value is row x 4 + column, so a copied pixel tells where it came from: 0x0B is 11, row 2
  // and column 3.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.Row32(y)[x] = std::uint32_t(0xFF000000 | (y * 4 + x));
  src.Row32(2)[2] = 0;
  dst.Fill(kFWWhite);
  ImageCopyRectNonZero(&src, &dst, FWRect(1, 1, 4, 4), FWRect(-1, 2, 2, 5));
  EXPECT_EQ(dst.Row32(2)[0], 0xFF000006u);  // source (2, 1): one column cut on the left
  EXPECT_EQ(dst.Row32(3)[1], 0xFF00000Bu);       // source (3, 2)
  EXPECT_EQ(dst.Row32(3)[0], kFWWhite.Word());   // source (2, 2) is 0: skipped
  EXPECT_EQ(dst.Row32(1)[0], kFWWhite.Word());   // above the destination
  ImageCopyRectSkipping(&src, &dst, FWRect(0, 0, 2, 2), FWRect(0, 0, 3, 3), 5);  // sizes differ: nothing
  EXPECT_EQ(dst.Row32(0)[0], kFWWhite.Word());
}

TEST(ImageBuffer, QuarterTurnsAndMirrors) {
  ImageBuffer src(FWRect(1, 2, 4, 4));  // 3 wide, 2 high
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.Row32(y)[x] = std::uint32_t(10 * y + x);
  auto turned = ImageRotatedCopy(&src, 0);
  ASSERT_TRUE(turned);
  // The rectangle swaps its axes: left 1, top 2 become left 2, top 1, and the copy is 2 wide and 3
  // high.
  EXPECT_EQ(turned->GetRect(), FWRect(2, 1, 4, 4));
  EXPECT_EQ(turned->Row32(2)[0], 0u);   // (row 0, col 0) goes to row 2, col 0
  EXPECT_EQ(turned->Row32(0)[1], 12u);  // (row 1, col 2) goes to row 0, col 1
  ImageBuffer sameSize(FWRect(0, 0, 3, 2));
  sameSize.Fill(kFWWhite);
  // A turn of a 3 x 2 image needs a 2 x 3 destination; one of the source's own shape is left
  // untouched.
  ImageRotateInto(&src, &sameSize);
  EXPECT_EQ(sameSize.Row32(0)[0], kFWWhite.Word());
  ImageMirrorH(&src);
  EXPECT_EQ(src.Row32(0)[0], 2u);
  ImageMirrorV(&src);
  // The flips work in place and add up: the second row read 12, 11, 10 after the horizontal one
  // and is now on top.
  EXPECT_EQ(src.Row32(0)[0], 12u);
  ImageSetAlpha(&src, 7);
  EXPECT_EQ(src.Row32(0)[0], 0x0700000Cu);
}

}  // namespace
