// The icon cache: icon before picture, unknown ids, repeated ids, drawing
// past the cache, and the release of every image.
#include "framework/icon_cache.h"

#include <gtest/gtest.h>

#include "base/fourcc.h"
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

}  // namespace
