// The image-buffer functions of the host API.
#include "front_end/program/image_buffer_api.h"

#include <gtest/gtest.h>

#include "base/fourcc.h"
#include "plugins/api/host_handles.h"

TEST(ImageBufferApiTest, BuffersByHandle) {
  const TW_HostRect empty{5, 5, 5, 20};
  EXPECT_EQ(TW_MakeImageBuffer(&empty), 0u);
  EXPECT_EQ(TW_MakeImageBuffer(nullptr), 0u);
  const TW_HostRect rect{2, 3, 12, 8};
  const std::uint32_t buffer = TW_MakeImageBuffer(&rect);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(TW_GetBufferRowBytes(buffer), 40);
  EXPECT_NE(TW_GetBufferBaseAddress(buffer), nullptr);
  TW_HostRect bounds{};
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
  TW_DestroyImageBuffer(0);
  // Coordinates the framework's 16-bit rectangle cannot hold give no buffer.
  const TW_HostRect huge{0, 0, 70000, 10};
  EXPECT_EQ(TW_MakeImageBuffer(&huge), 0u);
}

TEST(ImageBufferApiTest, LoadingIsNotOffered) {
  std::int32_t error = 7;
  EXPECT_EQ(TW_LoadImageBuffer(nullptr, 0, &error), 0u);
  EXPECT_EQ(error, -2);
  EXPECT_EQ(TW_LoadImageBuffer(nullptr, 0, nullptr), 0u);
}

TEST(ImageBufferApiTest, HandlesOfAnotherKindForgedOrFreedFindNothing) {
  int other = 0;
  const std::uint32_t foreign = HostHandleAdd(Atlas::MakeFourCC("XXXX"), &other);
  ASSERT_NE(foreign, 0u);
  // Another kind's handle is no buffer, and destroying it leaves it alone.
  EXPECT_EQ(TW_GetBufferRowBytes(foreign), 0);
  EXPECT_EQ(TW_GetBufferBaseAddress(foreign), nullptr);
  TW_DestroyImageBuffer(foreign);
  EXPECT_EQ(HostHandleGet(Atlas::MakeFourCC("XXXX"), foreign), &other);
  const TW_HostRect rect{0, 0, 4, 4};
  const std::uint32_t buffer = TW_MakeImageBuffer(&rect);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(HostHandleGet(Atlas::MakeFourCC("XXXX"), buffer), nullptr);
  for (const std::uint32_t forged : {buffer + 1, buffer + 1000, 0xFFFFFFFFu})
    EXPECT_EQ(TW_GetBufferBaseAddress(forged), nullptr) << forged;
  // A freed handle is not given to the next buffer at once.
  TW_DestroyImageBuffer(buffer);
  const std::uint32_t next = TW_MakeImageBuffer(&rect);
  EXPECT_NE(next, buffer);
  EXPECT_EQ(TW_GetBufferRowBytes(buffer), 0);
  EXPECT_EQ(TW_GetBufferRowBytes(next), 16);
  TW_DestroyImageBuffer(next);
  EXPECT_EQ(HostHandleRemove(Atlas::MakeFourCC("XXXX"), foreign), &other);
}
