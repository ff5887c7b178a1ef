/*
 * Writes a small resource file of encoded images to disk, opens it, and checks how DiskImage looks
 * up, decodes, shares and masks what is in it. The fixture writes and opens the file before a test
 * and closes and deletes it afterwards. Lookups go by id and four-character type, so the block
 * list in SetUp decides what a test can find. Images from Acquire are counted and go back through
 * Release, while images constructed in a test belong to that test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/tests/resource_test_files.h"
#include "base/fw_exception.h"
#include "framework/draw/disk_image.h"
#include "framework/image_codec/disk_image_encoders.h"
#include "framework/image_codec/mac_palettes.h"

namespace {

using Atlas::MakeFourCC;

FWDecodedImage Solid(int width, int height, std::uint32_t color) {
  FWDecodedImage image;
  image.Allocate(FWRect(0, 0, width, height));
  std::fill(image.pixels.begin(), image.pixels.end(), color);
  return image;
}

class DiskImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FWDecodedImage holed = Solid(4, 3, 0xFF112233);
    // The one transparent pixel. TransparentPixelsGetAMask looks for it at the same place in the
    // mask.
    holed.At(1, 1) = 0;
    FWDecodedImage shape = Solid(32, 32, 0xFF000000);
    for (int y = 16; y < 32; ++y)
      for (int x = 0; x < 32; ++x) shape.At(x, y) = 0;  // the lower half is transparent
    // A colour taken from the palette itself survives the 8-bit encoding exactly, so the icon test
    // can compare with entry 30 again.
    const FWDecodedImage icon = Solid(32, 32, FWIconPalette256()[30]);
    // The ids carry the cases: 5 exists in two types, icl8 7 has an ICN# beside it and icl8 8 has
    // none, and TWPV has only id 3. PICT 9 and argb 10 are present but yield no pixels.
    const std::vector<Atlas::ResourceBlock> blocks{
        {MakeFourCC("argb"), 5, 0, FWEncodeRunLengthImage(holed)},
        {MakeFourCC("cicn"), 5, 0, FWEncodeDiskImage(MakeFourCC("cicn"), holed)},
        {MakeFourCC("icl8"), 7, 0, FWEncodeDiskImage(MakeFourCC("icl8"), icon)},
        {MakeFourCC("ICN#"), 7, 0, FWEncodeDiskImage(MakeFourCC("ICN#"), shape)},
        {MakeFourCC("icl8"), 8, 0, FWEncodeDiskImage(MakeFourCC("icl8"), icon)},
        {MakeFourCC("TWPV"), 3, 0, FWEncodePicture(Solid(2, 2, 0xFF0000FF))},
        {MakeFourCC("PICT"), 0, 0, FWEncodePicture(Solid(2, 2, 0xFF00FF00))},
        {MakeFourCC("PICT"), 9, 0, {0, 13, 0, 0, 0, 0, 0, 4, 0, 4, 0x11, 0x01, 0xFF}},
        {MakeFourCC("argb"), 10, 0, {0, 0, 0, 9, 0, 0, 0, 9, 0x7F}},
    };
    path_ = resource_test::WriteScratchFile("disk-images.rsrc", Atlas::BuildResourceFile("images.rsrc", blocks));
    file_ = OpenResourceFileByName(path_.string());
    ASSERT_NE(file_, 0);
  }
  void TearDown() override {
    CloseResourceFile(file_);
    std::filesystem::remove(path_);
  }

  std::filesystem::path path_;
  int file_ = 0;
};

TEST_F(DiskImageTest, ImagesAreSharedAndCounted) {
  // Counts are taken relative to this one, so images registered elsewhere in the process do not
  // matter.
  const std::size_t before = DiskImage::RegisteredCount();
  DiskImage* a = DiskImage::Acquire(5, MakeFourCC("cicn"));
  ASSERT_NE(a, nullptr);
  // The second Acquire returns the same object and adds a reference, so two Releases of a are
  // needed before the count falls from before + 2 to before + 1.
  EXPECT_EQ(DiskImage::Acquire(5, MakeFourCC("cicn")), a);
  DiskImage* b = DiskImage::Acquire(5, MakeFourCC("argb"));
  EXPECT_NE(b, a);
  EXPECT_EQ(DiskImage::RegisteredCount(), before + 2);
  DiskImage::Release(a);
  EXPECT_EQ(DiskImage::RegisteredCount(), before + 2);
  DiskImage::Release(a);
  EXPECT_EQ(DiskImage::RegisteredCount(), before + 1);
  DiskImage::Release(b);
  EXPECT_EQ(DiskImage::RegisteredCount(), before);
  DiskImage::Release(nullptr);
  // An image made directly is its owner's, and Release leaves it alone.
  DiskImage own(5, MakeFourCC("argb"));
  DiskImage::Release(&own);
  EXPECT_TRUE(own.HasPixels());
}

TEST_F(DiskImageTest, TransparentPixelsGetAMask) {
  DiskImage image(5, MakeFourCC("argb"));
  EXPECT_EQ(image.GetRect(), FWRect(0, 0, 4, 3));
  EXPECT_EQ(image.GetDepth(), 32);
  EXPECT_EQ(image.Row32(0)[0], 0xFF112233u);
  ASSERT_NE(image.GetMask(), nullptr);
  // The mask is set where the image is transparent, not where it is opaque.
  EXPECT_EQ(image.GetMask()->AsSource().At(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(image.GetId(), 5);
  EXPECT_EQ(image.GetKind(), MakeFourCC("argb"));
}

TEST_F(DiskImageTest, EightBitIconsTakeTheMaskOfTheirFamily) {
  DiskImage masked(7, MakeFourCC("icl8"));
  ASSERT_NE(masked.GetMask(), nullptr);
  EXPECT_EQ(masked.Row32(0)[0], FWIconPalette256()[30]);
  // Row 20 lies in the half that ICN# 7 leaves transparent, and the colour there is cleared to 0
  // as well.
  EXPECT_EQ(masked.Row32(20)[0], 0u);
  DiskImage plain(8, MakeFourCC("icl8"));
  EXPECT_EQ(plain.GetMask(), nullptr);
  EXPECT_TRUE(plain.IsOpaque());
}

TEST_F(DiskImageTest, MissingAndUnreadableResources) {
  EXPECT_EQ(DiskImage::Acquire(0, MakeFourCC("PICT")), nullptr);  // id 0 is never read
  // Acquire reports a failure as null, the constructor by throwing, with different exceptions for
  // id 0 and for an id that is not found.
  EXPECT_THROW(DiskImage(0, MakeFourCC("PICT")), FWOpenFailedException);
  EXPECT_EQ(DiskImage::Acquire(77, MakeFourCC("cicn")), nullptr);
  EXPECT_THROW(DiskImage(77, MakeFourCC("cicn")), DiskImageAllocateFailureX);
  // A resource that exists but cannot be decoded is not a failure here: the image comes back
  // without pixels and still has to be released.
  DiskImage* version1 = DiskImage::Acquire(9, MakeFourCC("PICT"));
  ASSERT_NE(version1, nullptr);
  EXPECT_FALSE(version1->HasPixels());
  DiskImage::Release(version1);
  DiskImage truncated(10, MakeFourCC("argb"));
  EXPECT_FALSE(truncated.HasPixels());
  // Drawing an image without pixels draws nothing.
  ImageBuffer target(FWRect(0, 0, 2, 2));
  target.Fill(kFWWhite);
  target.GetDrawContext()->DrawImage(&truncated, FWRect(0, 0, 2, 2));
  EXPECT_EQ(target.Row32(0)[0], kFWWhite.Word());
}

TEST_F(DiskImageTest, PreviewsFallBackToTheFirstPreviewResource) {
  // No TWPV has id 0, so this finds id 3. A PICT gets no such fallback, even though a PICT 0
  // exists.
  DiskImage* preview = DiskImage::Acquire(0, MakeFourCC("TWPV"));
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->Row32(0)[0], 0xFF0000FFu);
  DiskImage::Release(preview);
  DiskImage* named = DiskImage::Acquire(3, MakeFourCC("TWPV"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->Row32(1)[1], 0xFF0000FFu);
  DiskImage::Release(named);
}

}  // namespace
