// The image-buffer functions of the host API.
#include "front_end/program/image_buffer_api.h"

#include <gtest/gtest.h>

#include "base/fourcc.h"
#include "animator/plugin_host/api/api_support.h"

TEST(ImageBufferApiTest, BuffersByHandle) {
  const TW_Rect empty{5, 5, 5, 20};
  EXPECT_EQ(TW_MakeImageBuffer(&empty), nullptr);
  EXPECT_EQ(TW_MakeImageBuffer(nullptr), nullptr);
  const TW_Rect rect{2, 3, 12, 8};
  const TW_ImageBuffer buffer = TW_MakeImageBuffer(&rect);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(TW_GetBufferRowBytes(buffer), 40);
  EXPECT_NE(TW_GetBufferBaseAddress(buffer), nullptr);
  TW_Rect bounds{};
  TW_GetBufferBounds(buffer, &bounds);
  EXPECT_EQ(bounds.left, 2);
  EXPECT_EQ(bounds.top, 3);
  EXPECT_EQ(bounds.right, 12);
  EXPECT_EQ(bounds.bottom, 8);
  TW_GetBufferBounds(buffer, nullptr);
  TW_DestroyImageBuffer(buffer);
  // The handle is gone with its buffer; a null handle is ignored.
  EXPECT_EQ(TW_GetBufferRowBytes(buffer), 0);
  EXPECT_EQ(TW_GetBufferBaseAddress(buffer), nullptr);
  TW_DestroyImageBuffer(buffer);
  TW_DestroyImageBuffer(nullptr);
  // Coordinates the framework's 16-bit rectangle cannot hold give no buffer.
  const TW_Rect huge{0, 0, 70000, 10};
  EXPECT_EQ(TW_MakeImageBuffer(&huge), nullptr);
}

TEST(ImageBufferApiTest, LoadingIsNotOffered) {
  std::int32_t error = 7;
  EXPECT_EQ(TW_LoadImageBuffer(nullptr, 0, &error), nullptr);
  EXPECT_EQ(error, -2);
  EXPECT_EQ(TW_LoadImageBuffer(nullptr, 0, nullptr), nullptr);
}

TEST(ImageBufferApiTest, HandlesOfAnotherKindForgedOrFreedFindNothing) {
  int other = 0;
  const std::uint32_t foreign = HostHandleAdd(Atlas::MakeFourCC("XXXX"), &other);
  ASSERT_NE(foreign, 0u);
  // Another kind's handle is no buffer, and destroying it leaves it alone.
  const auto asBuffer = [](std::uint32_t id) { return HostApi::ToHandle<TW_ImageBuffer>(id); };
  EXPECT_EQ(TW_GetBufferRowBytes(asBuffer(foreign)), 0);
  EXPECT_EQ(TW_GetBufferBaseAddress(asBuffer(foreign)), nullptr);
  TW_DestroyImageBuffer(asBuffer(foreign));
  EXPECT_EQ(HostHandleGet(Atlas::MakeFourCC("XXXX"), foreign), &other);
  const TW_Rect rect{0, 0, 4, 4};
  const TW_ImageBuffer buffer = TW_MakeImageBuffer(&rect);
  ASSERT_NE(buffer, nullptr);
  const std::uint32_t id = HostApi::Id(buffer);
  EXPECT_EQ(HostHandleGet(Atlas::MakeFourCC("XXXX"), id), nullptr);
  for (const std::uint32_t forged : {id + 1, id + 1000, 0xFFFFFFFFu})
    EXPECT_EQ(TW_GetBufferBaseAddress(asBuffer(forged)), nullptr) << forged;
  // A value wider than an id is no handle.
  EXPECT_EQ(TW_GetBufferBaseAddress(reinterpret_cast<TW_ImageBuffer>(std::uintptr_t(id) | (1ull << 40))), nullptr);
  // A freed handle is not given to the next buffer at once.
  TW_DestroyImageBuffer(buffer);
  const TW_ImageBuffer next = TW_MakeImageBuffer(&rect);
  EXPECT_NE(next, buffer);
  EXPECT_EQ(TW_GetBufferRowBytes(buffer), 0);
  EXPECT_EQ(TW_GetBufferRowBytes(next), 16);
  TW_DestroyImageBuffer(next);
  EXPECT_EQ(HostHandleRemove(Atlas::MakeFourCC("XXXX"), foreign), &other);
}
