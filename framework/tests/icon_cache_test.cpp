// The icon cache: icon before picture, unknown ids, repeated ids, drawing
// past the cache, and the release of every image.
#include "framework/icon_cache.h"

#include <gtest/gtest.h>

#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/tests/resource_test_files.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/tests/controls_test_support.h"

namespace {

class IconCacheTest : public ControlsTest {
 protected:
  void TearDown() override {
    FreeIconCache();
    ControlsTest::TearDown();
  }
};

TEST_F(IconCacheTest, IconsBeforePicturesAndUnknownIdsGiveNothing) {
  ASSERT_TRUE(AddCachedIcon(4790));
  ASSERT_TRUE(AddCachedIcon(4791));
  ASSERT_TRUE(AddCachedIcon(4799));  // neither resource: an entry without an image
  EXPECT_EQ(CachedIconCount(), 3);
  FWRect bounds;
  GetCachedIconBounds(4790, bounds);
  EXPECT_EQ(bounds.Width(), 12);  // the colour icon, not the 24-wide picture
  ASSERT_NE(FindCachedIcon(4790), nullptr);
  EXPECT_EQ(FindCachedIcon(4790)->GetKind(), Atlas::MakeFourCC("cicn"));
  ASSERT_NE(FindCachedIcon(4791), nullptr);
  EXPECT_EQ(FindCachedIcon(4791)->GetKind(), Atlas::MakeFourCC("PICT"));
  GetCachedIconBounds(4791, bounds);
  EXPECT_EQ(bounds.Width(), 24);
  for (std::int32_t id : {4799, 12345}) {
    EXPECT_EQ(FindCachedIcon(id), nullptr);
    bounds = FWRect(1, 2, 3, 4);
    GetCachedIconBounds(id, bounds);
    EXPECT_EQ(bounds, FWRect());
  }
  // Added again: a second entry, the shared image used twice.
  ASSERT_TRUE(AddCachedIcon(4790));
  EXPECT_EQ(CachedIconCount(), 4);
  EXPECT_EQ(DiskImage::UserCount(4790, Atlas::MakeFourCC("cicn")), 2u);
  FreeIconCache();
  EXPECT_EQ(CachedIconCount(), 0);
  EXPECT_EQ(DiskImage::UserCount(4790, Atlas::MakeFourCC("cicn")), 0u);
  EXPECT_EQ(DiskImage::UserCount(4791, Atlas::MakeFourCC("PICT")), 0u);
  EXPECT_EQ(FindCachedIcon(4790), nullptr);
}

TEST_F(IconCacheTest, DrawingAnIconLeavesTheCacheAlone) {
  ASSERT_TRUE(AddCachedIcon(4791));
  const std::size_t registered = DiskImage::RegisteredCount();
  FWDrawContext context(control);
  ASSERT_EQ(InkCount(), 0);
  DrawColorIcon(4790, context, FWRect(20, 20, 32, 32));
  const int ink = InkCount();
  EXPECT_GT(ink, 0);
  EXPECT_EQ(CachedIconCount(), 1);
  EXPECT_EQ(FindCachedIcon(4790), nullptr);
  EXPECT_EQ(DiskImage::RegisteredCount(), registered);
  // A picture is no colour icon: nothing is drawn.
  DrawColorIcon(4791, context, FWRect(60, 60, 84, 72));
  EXPECT_EQ(InkCount(), ink);
}

// Icons and pictures cut at every length, with bounds of 60000 x 60000, and
// under the other's type, from a resource file of their own: each is cached (as no image or an
// image no larger than its bytes can hold), drawn, and freed.
TEST_F(IconCacheTest, CutAndLyingIconsAreCachedWithoutAReadPastThem) {
  const Atlas::FourCC cicn = Atlas::MakeFourCC("cicn"), pict = Atlas::MakeFourCC("PICT");
  auto bytesOf = [](Atlas::FourCC type, std::int16_t id) {
    Handle h = GetResource(type, id);
    EXPECT_NE(h, nullptr);
    std::vector<std::uint8_t> bytes(h->data, h->data + h->size);
    ReleaseResource(h);
    return bytes;
  };
  const std::vector<std::uint8_t> icon = bytesOf(cicn, 4790), picture = bytesOf(pict, 4791);
  std::vector<Atlas::ResourceBlock> blocks;
  std::int16_t id = 20000;
  std::vector<std::int16_t> ids;
  for (const auto& [type, whole] : {std::pair{cicn, icon}, std::pair{pict, picture}}) {
    for (std::size_t keep = 1; keep < whole.size(); ++keep, ++id) {  // the file holds no empty resource
      blocks.push_back({type, id, 0, std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(keep))});
      ids.push_back(id);
    }
    // The bounds words of the pixel map (icon) or the picture frame, made 60000.
    std::vector<std::uint8_t> lying = whole;
    const std::size_t bounds = type == cicn ? 6 : 2;
    for (std::size_t k : {bounds + 4, bounds + 6}) lying[k] = 0xEA, lying[k + 1] = 0x60;
    blocks.push_back({type, id, 0, lying});
    ids.push_back(id++);
  }
  // Each kind's bytes under the other's type.
  blocks.push_back({cicn, id, 0, picture});
  ids.push_back(id++);
  blocks.push_back({pict, id, 0, icon});
  ids.push_back(id++);
  const auto path = resource_test::WriteScratchFile("cut_icons.rsrc", Atlas::BuildResourceFile("cut", blocks));
  const int file = OpenResourceFileByName(path.string());
  ASSERT_NE(file, 0);
  FWDrawContext context(control);
  for (std::int16_t k : ids) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(AddCachedIcon(k));
    FWRect bounds;
    GetCachedIconBounds(k, bounds);
    EXPECT_LE(std::int64_t(bounds.Width()) * bounds.Height(), 4096);
    if (DiskImage* image = FindCachedIcon(k)) context.DrawImage(image, FWRect(0, 0, 12, 12));
    DrawColorIcon(k, context, FWRect(20, 20, 32, 32));
  }
  FreeIconCache();
  EXPECT_EQ(CachedIconCount(), 0);
  CloseResourceFile(file);
  std::filesystem::remove(path);
}

}  // namespace
