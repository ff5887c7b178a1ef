// Named blocks, link names and the QuickTime request helpers that need no host.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "base/files/process_info.h"
#include "renderer/bridge/BridgeSemaphore.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/process/QuickTimeHost.h"
#include "renderer_fixture.h"

namespace {

using SharedMemoryTest = RendererTest;

// Shared memory names are system-wide, so the process id keeps two test runs at the same time from
// opening each other's blocks. An empty tail gives a folder path ending in '/', as
// SetHomePathSharedMem gets it below.
std::string Unique(const std::string& tail) { return "/tmp/rz" + std::to_string(getpid()) + "/" + tail; }

// Portable object names hold no slash after the first, so the others become underscores, while
// case is kept. The limit is NAME_MAX - 4 because glibc puts "sem." before a semaphore's name. The
// two deep paths differ just in their first folder, so cutting a name to its tail would let them
// collide.
TEST_F(SharedMemoryTest, NamesAreValidObjectNames) {
  EXPECT_EQ(ConvertName("/opt/Render/Mem64"), "/_opt_Render_Mem64");
  EXPECT_NE(ConvertName("/opt/render/Mem64"), ConvertName("/opt/Render/Mem64"));
  const std::string deep = "/" + std::string(400, 'a') + "/x/Mem64";
  const std::string other = "/" + std::string(400, 'b') + "/x/Mem64";
  EXPECT_LE(ConvertName(deep.c_str()).size(), static_cast<std::size_t>(NAME_MAX - 4));
  EXPECT_NE(ConvertName(deep.c_str()), ConvertName(other.c_str()));
  EXPECT_EQ(ConvertName(deep.c_str()).find('/', 1), std::string::npos);
  EXPECT_EQ(SemaphoreName("Client4711 (812)"), "/Client4711 (812)");
}

TEST_F(SharedMemoryTest, BlocksAreFoundMappedAndDropped) {
  EXPECT_EQ(MapSharedFile(Unique("missing").c_str(), 4096, nullptr), nullptr);
  EXPECT_EQ(SharedMemSlotsInUse(), 0);
  std::vector<std::string> names;
  // Makes one object more than the table has slots, so that the refusal further down comes from
  // the full table and not from a missing block.
  for (int i = 0; i < kMappingSlots + 1; ++i) {
    names.push_back(Unique("b" + std::to_string(i)));
    int fd = shm_open(ConvertName(names.back().c_str()).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);
  }
  std::vector<void*> views;
  for (int i = 0; i < kMappingSlots; ++i) {
    int slot = 0;
    views.push_back(MapSharedFile(names[i].c_str(), 4096, &slot));
    ASSERT_NE(views.back(), nullptr);
    EXPECT_EQ(slot, i);
  }
  int slot = 0;
  EXPECT_EQ(MapSharedFile(names[1].c_str(), 4096, &slot), views[1]);  // found again
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(MapSharedFile(names.back().c_str(), 4096, nullptr), nullptr);  // a 65th
  EXPECT_EQ(AllocateTempSharedMem(100), nullptr);
  int unmapped = 0;
  UnmapSharedMem(&unmapped);  // no slot holds it
  EXPECT_EQ(SharedMemSlotsInUse(), kMappingSlots);
  for (void* v : views) UnmapSharedMem(v);
  EXPECT_EQ(SharedMemSlotsInUse(), 0);
  // Unmapping leaves the names in the system, where they would outlast the test, so each is
  // unlinked, the never mapped last one too.
  for (const std::string& n : names) EXPECT_TRUE(UnlinkSharedMem(n.c_str()));
}

TEST_F(SharedMemoryTest, AViewNeverReachesPastItsBlock) {
  // A block the other process made smaller than asked for is refused, not
  // mapped to fault on its first access beyond the end.
  const std::string small = Unique("small");
  int fd = shm_open(ConvertName(small.c_str()).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 100), 0);
  close(fd);
  EXPECT_EQ(MapSharedFile(small.c_str(), 65536, nullptr), nullptr);
  EXPECT_EQ(SharedMemSlotsInUse(), 0);
  void* view = MapSharedFile(small.c_str(), 100, nullptr);
  ASSERT_NE(view, nullptr);
  // Found again, a view smaller than the new request is not handed out.
  EXPECT_EQ(MapSharedFile(small.c_str(), 65536, nullptr), nullptr);
  UnmapSharedMem(view);
  EXPECT_TRUE(UnlinkSharedMem(small.c_str()));

  SetHomePathSharedMem(Unique("").c_str());
  void* temp = AllocateTempSharedMem(100);
  ASSERT_NE(temp, nullptr);
  // While the first temporary block is held, a request for 1,048,576 bytes is refused rather than
  // given a view too small for it.
  EXPECT_EQ(AllocateTempSharedMem(1 << 20), nullptr);
  ReleaseTempSharedMem(temp);
  EXPECT_EQ(SharedMemSlotsInUse(), 0);
}

TEST_F(SharedMemoryTest, TheTemporaryBlockIsRoundedAndRemovedOnRelease) {
  SetHomePathSharedMem(Unique("").c_str());
  void* page = AllocateTempSharedMem(1);
  ASSERT_NE(page, nullptr);
  // One byte was asked for, yet a whole page can be mapped and not a byte more. Finding the block
  // by name takes no further slot, so the one release below is enough.
  EXPECT_NE(MapSharedFile(TempSharedMemName().c_str(), sysconf(_SC_PAGESIZE), nullptr), nullptr);
  EXPECT_EQ(MapSharedFile(TempSharedMemName().c_str(), sysconf(_SC_PAGESIZE) + 1, nullptr), nullptr);
  ReleaseTempSharedMem(page);
  void* view = AllocateTempSharedMem(640 * 4 * 480);
  ASSERT_NE(view, nullptr);
  // Linux shows shared memory objects as files in /dev/shm, so access() tells whether the name
  // still exists.
  const std::string object = "/dev/shm" + ConvertName(TempSharedMemName().c_str());
  EXPECT_EQ(access(object.c_str(), F_OK), 0);
  // 640 x 4 x 480 is 1,228,800 bytes; writing the last one shows that the object backs the whole
  // view.
  static_cast<unsigned char*>(view)[1228800 - 1] = 1;
  ReleaseTempSharedMem(view);
  EXPECT_NE(access(object.c_str(), F_OK), 0);
  EXPECT_EQ(SharedMemSlotsInUse(), 0);
}

TEST_F(SharedMemoryTest, ProcessesAreCheckedByTheirExecutable) {
  std::string folder;
  ASSERT_TRUE(GetAppPath(&folder));
  EXPECT_EQ(folder.back(), '/');
  const std::int32_t self = GetCurrentProcessID();
  EXPECT_TRUE(CheckProcessRunning(self, nullptr));
  // readlink adds no terminating zero; the zeroed buffer and the size less one supply it.
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_TRUE(CheckProcessRunning(self, exe));
  EXPECT_FALSE(CheckProcessRunning(self, (folder + "Radeda").c_str()));
  EXPECT_FALSE(CheckProcessRunning(-1, nullptr));
  EXPECT_NE(FindRunningAppByName(exe), 0);
}

TEST_F(SharedMemoryTest, SecondPathsAndAlpha) {
  // Both places fit a first path with its terminating zero, rounded up to a multiple of four: 10 +
  // 1 gives 12, 12 + 1 gives 16.
  EXPECT_EQ(SecondPathPlace("0123456789"), 12u);
  EXPECT_EQ(SecondPathPlace("0123456789AB"), 16u);
  // Two pixels with alpha in byte 0, which becomes the largest of the three colour bytes: 200 from
  // 10, 200, 30, and 3 from 1, 2, 3, replacing the old 9.
  unsigned char pixels[8] = {0, 10, 200, 30, 9, 1, 2, 3};
  QTRect rect{0, 0, 1, 2, 2, 1};
  CalcBufferAlpha(pixels, 8, &rect, nullptr, nullptr);
  EXPECT_EQ(pixels[0], 200);
  EXPECT_EQ(pixels[4], 3);
}

}  // namespace

TEST_F(SharedMemoryTest, RegisteredBlocksAreMappedOnceAndTheirNamesDeleted) {
  const std::string first = Unique("first"), second = Unique("second");
  ASSERT_TRUE(InitSharedMemFile(first.c_str(), 65536));
  EXPECT_TRUE(InitSharedMemFile(first.c_str(), 10));  // the slot stays as it is
  EXPECT_EQ(SharedMemSlotsInUse(), 1);
  // Neither a valid index nor the -1 of a failed look-up, so a slot that was never written would
  // show.
  int slot = -2;
  void* view = MapSharedFile(first.c_str(), 65536, &slot);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(MapSharedFile(first.c_str(), 65536, &slot), view);
  EXPECT_EQ(MapSharedFile(Unique("nobody").c_str(), 65536, &slot), nullptr);
  EXPECT_EQ(slot, -1);

  ASSERT_TRUE(InitSharedMemFile(second.c_str(), 4096));
  void* other = MapSharedFile(second.c_str(), 4096, &slot);
  EXPECT_EQ(slot, 1);
  // Dropping slot 0 closes the gap: the second block moves from slot 1 to 0 while its view keeps
  // its address. An index kept across an unmap is therefore stale and has to be looked up again.
  UnmapSharedMem(view);
  EXPECT_EQ(MapSharedFile(second.c_str(), 4096, &slot), other);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(DeleteSharedMemFile(1), -1);
  EXPECT_EQ(DeleteSharedMemFile(-1), -1);
  const std::string object = "/dev/shm" + ConvertName(second.c_str());
  EXPECT_EQ(access(object.c_str(), F_OK), 0);
  EXPECT_EQ(DeleteSharedMemFile(0), 0);
  EXPECT_NE(access(object.c_str(), F_OK), 0);
  static_cast<unsigned char*>(other)[4095] = 1;  // the view outlives the name
  UnmapSharedMem(other);
  EXPECT_TRUE(UnlinkSharedMem(first.c_str()));
  EXPECT_EQ(SharedMemSlotsInUse(), 0);
}

TEST_F(SharedMemoryTest, AStaleBlockIsReplacedAndAFullTableRefusesMore) {
  const std::string stale = Unique("stale");
  int fd = shm_open(ConvertName(stale.c_str()).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 100), 0);
  close(fd);
  ASSERT_TRUE(InitSharedMemFile(stale.c_str(), 65536));
  EXPECT_NE(MapSharedFile(stale.c_str(), 65536, nullptr), nullptr);  // sized anew, not the stale 100 bytes
  std::vector<std::string> names;
  // Starts at 1 because the stale block already holds a slot.
  for (int i = 1; i < kMappingSlots; ++i) {
    names.push_back(Unique("full" + std::to_string(i)));
    ASSERT_TRUE(InitSharedMemFile(names.back().c_str(), 4096));
  }
  EXPECT_FALSE(InitSharedMemFile(Unique("one-more").c_str(), 4096));
  EXPECT_NE(access(("/dev/shm" + ConvertName(Unique("one-more").c_str())).c_str(), F_OK), 0);
  // Goes from the highest index down, so that slots closing up after a removed one could not shift
  // an index still to be visited.
  for (int i = SharedMemSlotsInUse() - 1; i >= 0; --i) EXPECT_EQ(DeleteSharedMemFile(i), 0);
  names.push_back(stale);
  for (const std::string& n : names) UnmapSharedMem(MapSharedFile(n.c_str(), 4096, nullptr));
  EXPECT_EQ(SharedMemSlotsInUse(), 0);
}
