/*
 * Checks that a picture whose header claims a refused size is turned down before memory is asked
 * for on the strength of that claim. The size rule is tested first, then the allocation limit
 * itself, since the later tests rely on it. Small files with huge or empty sizes are then passed
 * to the input, engine, cache, file information, loading and matte calls, and finally to a
 * sequence. Each of these checks how the call fails, what it leaves in its outputs and the largest
 * request made meanwhile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

#include "animator/media/tests/allocation_limit.h"
#include "animator/media/tests/media_fixture.h"
#include "animator/media/vid_cache.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_load_image.h"
#include "animator/media/vid_merge_matte.h"
#include "framework/draw/image_buffer.h"

namespace {

using namespace VideoImage;

constexpr std::size_t kLimit = 64u << 20;

struct HostileSize {
  std::uint32_t width, height;
};
// Covers an empty side each way, a side over 32767 with a small area (40000 x 10, and 32768 x 1
// just past the edge), and sides that pass while the area does not: 20000 * 20000 is 400 million,
// above 2^28.
const HostileSize kHostile[] = {{0, 10}, {40000, 10}, {20000, 20000}, {10, 0}, {32768, 1}};

TEST(ImageLimits, TheRule) {
  EXPECT_TRUE(Vid_ImageSizeAllowed(1, 1));
  EXPECT_TRUE(Vid_ImageSizeAllowed(32767, 8192));  // 2^28 - 8192 pixels
  EXPECT_TRUE(Vid_ImageSizeAllowed(16384, 16384));  // exactly 2^28
  EXPECT_FALSE(Vid_ImageSizeAllowed(16385, 16384));
  EXPECT_FALSE(Vid_ImageSizeAllowed(32768, 1));
  EXPECT_FALSE(Vid_ImageSizeAllowed(0, 5));
  EXPECT_FALSE(Vid_ImageSizeAllowed(5, -1));
  // The product would be 2^80, beyond 64 bits, so the sides must be refused before they are
  // multiplied.
  EXPECT_FALSE(Vid_ImageSizeAllowed(std::int64_t(1) << 40, std::int64_t(1) << 40));
  EXPECT_THROW(Vid_CheckImageSize(FWRect(0, 0, 20000, 20000)), Vid_ParsingX);
}

TEST(ImageLimits, TheTestLimitRefusesLargeRequests) {
  AllocationLimitScope limit(kLimit);
  EXPECT_THROW(static_cast<void>(std::make_unique<std::uint8_t[]>(kLimit + 1)), std::bad_alloc);
  // A refused request is recorded too, so a bad_alloc caught inside a library still shows in
  // Largest.
  EXPECT_EQ(limit.Largest(), kLimit + 1);
}

class HostileSizeTest : public MediaTest {};

TEST_F(HostileSizeTest, ReadersRefuseSizesBeforeMakingBuffers) {
  for (const HostileSize& size : kHostile) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const std::string name = "big" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".twd";
    // The header alone: the pixels are never needed.
    const Atlas::FS_Locator file = Tiny(name, TinyFormat::kTWDI, size.width, size.height, {});
    AllocationLimitScope limit(kLimit);

    EXPECT_THROW(Vid_Input input(file), Vid_ParsingX);
    // Creating the engine succeeds for these files; CacheImage is the call that refuses, with or
    // without a cache to reuse.
    std::unique_ptr<Vid_Engine> engine(Vid_InventoryCreateEngine(0, file, kVid_Read));
    ASSERT_NE(engine, nullptr);
    EXPECT_THROW(engine->CacheImage(nullptr, 1), Vid_ParsingX);
    Vid_CacheImage reuse;
    EXPECT_THROW(engine->CacheImage(&reuse, 1), Vid_ParsingX);

    // Odd starting values show that a failed query leaves the caller's rectangle untouched.
    FWRect bounds(1, 2, 3, 4);
    EXPECT_FALSE(Vid_GetLocatorInfo(file, &bounds, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(bounds, FWRect(1, 2, 3, 4));
    Vid_FileLocator source(file);
    EXPECT_FALSE(Vid_GetFileInfo(source, &bounds, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(Vid_CacheAcquire(source, nullptr, 1, 1, true, true), nullptr);

    std::unique_ptr<ImageBuffer> image;
    EXPECT_FALSE(Vid_LoadImageBuffer(file, 1, FWRect(0, 0, 16, 16), nullptr, image));
    // Failure still hands back an image of the requested 16 x 16, because the crop itself is an
    // allowed size.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetRect(), FWRect(0, 0, 16, 16));
    // A crop of the size the file claims is refused before any image is made.
    EXPECT_FALSE(Vid_LoadImageBuffer(file, 1, FWRect(0, 0, int(size.width), int(size.height)), nullptr, image));
    // The image left by the call before must be dropped, not kept as a stale result.
    EXPECT_EQ(image, nullptr);

    const Atlas::FS_Locator small = Solid("small.twd", TinyFormat::kTWDI, 2, 2, 0);
    EXPECT_THROW(Vid_MergeMatte(small, file, folder.Locator("merged.twd")), Vid_ParsingX);
    EXPECT_FALSE(folder.Exists("merged.twd"));

    EXPECT_LT(limit.Largest(), kLimit);
  }
}

TEST_F(HostileSizeTest, ASequenceFrameOfRefusedSizeIsNotRead) {
  std::filesystem::create_directories(folder.Path("seq"));
  Solid("seq/f1.tga", TinyFormat::kMOOV, 2, 2, 7);
  TinyFormat::Write(folder.Path("seq/f2.tga"), TinyFormat::kMOOV, 20000, 20000, {});
  Vid_FileLocator source(folder.Locator("seq/f1.tga"), true);
  std::unique_ptr<Vid_Input> reader = source.OpenInput();
  ASSERT_NE(reader, nullptr);
  AllocationLimitScope limit(kLimit);
  ImageBuffer image(FWRect(0, 0, 2, 2), 32);
  // A marker pixel: it must survive the refused frame 2, and frame 1 must then replace it, which
  // shows the reader still works after the throw.
  image.Row32(0)[0] = 0xDEADBEEFu;
  EXPECT_THROW(reader->ReadFrame(2, image), Vid_ParsingX);
  EXPECT_EQ(image.Row32(0)[0], 0xDEADBEEFu);
  reader->ReadFrame(1, image);
  EXPECT_EQ(image.Row32(0)[0], 7u);
  EXPECT_LT(limit.Largest(), kLimit);
}

}  // namespace
