// 'EXRT' and 'EXRM' on the host: OpenEXR pixels packed into the renderer
// process's block, and a window larger than the block refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <OpenEXR/ImfCRgbaFile.h>

#include "base/byte_order.h"
#include "map_reader_fixture.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/services/quicktime/QTMovieIO2.h"
#include "renderer_fixture.h"

namespace {

// Plays both ends of the bridge in one process: a test makes the shared block, builds a command
// record and hands it to HostQuickTime, then reads the results through its own mapping of that
// block.
class QuickTimeExrTest : public RendererTest {
 protected:
  // A null block_ means no mapping is left to undo. The name is unlinked regardless, since a
  // shared memory object outlives its mappings.
  void TearDown() override {
    if (block_) munmap(block_, size_);
    shm_unlink(Name().c_str());
    RendererTest::TearDown();
  }
  std::string Name() const { return ConvertName((Home() + "Temp64").c_str()); }
  // The block as the renderer process makes it, filled with 0xEE.
  unsigned char* MakeBlock(std::size_t size) {
    const int fd = shm_open(Name().c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, off_t(size)), 0);
    block_ = static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    size_ = size;
    // A new object reads as zeros, so the fill tells untouched bytes from zeros that were written.
    std::memset(block_, 0xEE, size);
    return block_;
  }
  std::vector<unsigned char> Record(std::uint32_t code, const std::string& path, std::int32_t w, std::int32_t h,
                                    std::int32_t rowBytes) {
    std::vector<unsigned char> r(kBridgeCommandRecordSize, 0);
    Atlas::StoreLE32(r.data(), code);
    // For 3 x 2 this stores 0, 0, 2, 3, 3, 2 from offset 264, which puts the width at 280 and the
    // height at 284.
    const std::int32_t rect[6] = {0, 0, h, w, w, h};
    for (int i = 0; i < 6; ++i) Atlas::StoreLE32(&r[264 + 4 * i], static_cast<std::uint32_t>(rect[i]));
    Atlas::StoreLE32(&r[292], static_cast<std::uint32_t>(rowBytes));
    // The info command's path begins at 292, over the row bytes just stored; the load command
    // keeps both. The copy includes the terminating zero, and the path must fit the rest of the
    // record.
    std::memcpy(&r[code == kQTExrInfo ? 292 : 320], path.c_str(), path.size() + 1);
    return r;
  }
  unsigned char* block_ = nullptr;
  std::size_t size_ = 0;
};

TEST_F(QuickTimeExrTest, PixelsArePackedWhateverTheRowBytes) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha);
    const std::string exr = Home() + (alpha ? "rgba.exr" : "rgb.exr");
    ASSERT_TRUE(WriteEXR(exr, 3, 2, 0, 0, alpha));
    std::vector<unsigned char> info = Record(kQTExrInfo, exr, 0, 0, 0);
    EXPECT_EQ(HostQuickTime(info.data()), 1) << ErrorText();
    // The width went in as 0, so a 3 here was written by the host.
    EXPECT_EQ(Atlas::LoadLE32(&info[280]), 3u);
    EXPECT_EQ(Atlas::LoadLE32(&info[288]), alpha ? 65u : 49u);
    // Rows of 64 bytes announced; the pixels come packed from offset 0.
    MakeBlock(64 * 2);
    std::vector<unsigned char> load = Record(kQTLoadExr, exr, 3, 2, 64);
    EXPECT_EQ(HostQuickTime(load.data()), 1) << ErrorText();
    const std::size_t pixel = alpha ? 8 : 6;
    const std::vector<ImfRgba> pattern = EXRPattern(3, 2);
    const auto* last = reinterpret_cast<const unsigned char*>(&pattern[5]);
    // Pixel 5 is the last of the 3 x 2 picture. Packed, it starts at byte 30 without alpha or 40
    // with it; with 64-byte rows it would start at 76 or 80.
    EXPECT_EQ(std::vector<unsigned char>(block_ + 5 * pixel, block_ + 6 * pixel),
              std::vector<unsigned char>(last, last + pixel));
    EXPECT_EQ(block_[6 * pixel], 0xEE);  // nothing after the packed pixels
    munmap(block_, size_);
    // Keeps TearDown from unmapping the same block again.
    block_ = nullptr;
    shm_unlink(Name().c_str());
  }
}

TEST_F(QuickTimeExrTest, AWindowLargerThanTheBlockIsRefused) {
  const std::string exr = Home() + "big.exr";
  ASSERT_TRUE(WriteEXR(exr, 8, 8, 0, 0, true));
  // The 8 x 8 picture needs only 512 bytes at 8 per pixel, so the refusal must come from the
  // record's claim, 2 rows of 16 bytes, and not from the size of this mapping.
  MakeBlock(4096);
  // The record claims a 2 x 2 picture: its block cannot take the file's 8 x 8.
  std::vector<unsigned char> load = Record(kQTLoadExr, exr, 2, 2, 16);
  EXPECT_EQ(HostQuickTime(load.data()), 0);
  EXPECT_EQ(ErrorId(), "QTUT 135");
  EXPECT_EQ(block_[0], 0xEE);
}

}  // namespace
