/*
 * Checks the memory accounting: how a request becomes a charge against the budget, when the purge
 * callback is asked to make room, and what resizing, releasing and purging do to the totals. Tests
 * that need a limit set a small budget with InitMemory, install a callback with SetMemoryCallback
 * and compare the figures of GetMemoryStats around a request. The callbacks and the tests share
 * globals, so a test resets the counter or flags it depends on before the request. The last test
 * adds a second thread to show who has to wait while a callback runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "renderer/Source/UMemory.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer_fixture.h"

namespace {

using MemoryTest = RendererTest;

// GetMemoryStats takes null for the figures a caller does not want. The charge counts rounded
// sizes plus headers, not the bytes asked for.
std::uint64_t Charged() {
  std::uint64_t charged = 0;
  GetMemoryStats(nullptr, &charged, nullptr, nullptr);
  return charged;
}

TEST_F(MemoryTest, ChargesRoundUpTo16AndAddTheHeader) {
  // 1 rounds up to 16 and the 32 header bytes make 48; 17 rounds up to 32 and makes 64.
  EXPECT_EQ(GetAllocationSize(1), 48u);
  EXPECT_EQ(GetAllocationSize(16), 48u);
  EXPECT_EQ(GetAllocationSize(17), 64u);
  void* b = AllocateMemoryBlock(17);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
  EXPECT_EQ(GetBlockSize(b), 17u);
  std::uint64_t budget, charged, requested, count;
  GetMemoryStats(&budget, &charged, &requested, &count);
  EXPECT_EQ(charged, 64u);
  EXPECT_EQ(requested, 17u);
  EXPECT_EQ(count, 1u);
  ReleaseMemoryBlock(b);
  EXPECT_EQ(Charged(), 0u);
  EXPECT_EQ(AllocateMemoryBlock(0), nullptr);
  ReleaseMemoryBlock(nullptr);
}

TEST_F(MemoryTest, RequestFitsOnlyWithinTheBudget) {
  InitMemory(1024);
  // The header comes off the budget: 1024 - 32 = 992. One byte more rounds up to 1008 and would be
  // charged 1040.
  EXPECT_EQ(MaxFreeSize(), 992u);
  EXPECT_EQ(AllocateMemoryBlock(993), nullptr);
  EXPECT_EQ(Charged(), 0u);
  void* b = AllocateMemoryBlock(992);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Charged(), 1024u);
  EXPECT_EQ(MaxFreeSize(), 0u);
  ReleaseMemoryBlock(b);
  EXPECT_EQ(GetTotalMemorySize(), 1024u);
}

int gPurgeCalls = 0;
std::uint64_t gLastPurgeRequest = 0;
// Frees nothing but answers 1, 1, 0, so a request that cannot fit asks three times and then fails.
// The counter must start at 0; left at 3 or more, the first answer would already be 0.
std::uint64_t PurgeNothingThreeTimes(std::uint64_t size) {
  gLastPurgeRequest = size;
  return ++gPurgeCalls < 3 ? 1 : 0;
}

TEST_F(MemoryTest, CallbackIsAskedAgainWhileItAnswersNonZero) {
  InitMemory(1024);
  gPurgeCalls = 0;
  SetMemoryCallback(PurgeNothingThreeTimes);
  EXPECT_EQ(AllocateTempBlock(2000), nullptr);
  EXPECT_EQ(gPurgeCalls, 3);
  // The callback is told the size asked for, not the 2032 bytes it would be charged.
  EXPECT_EQ(gLastPurgeRequest, 2000u);
  std::uint64_t charged, count;
  GetMemoryStats(nullptr, &charged, nullptr, &count);
  EXPECT_EQ(charged, 0u);
  EXPECT_EQ(count, 0u);
}

void* gCacheBlock = nullptr;
// Gives back the one cached block and answers 1, then 0 once it is gone. Clearing the pointer is
// what ends the asking and prevents a second release.
std::uint64_t ReleaseCache(std::uint64_t) {
  if (!gCacheBlock) return 0;
  ReleasePermBlock(gCacheBlock);  // from inside the callback: the owner takes no lock
  gCacheBlock = nullptr;
  return 1;
}

TEST_F(MemoryTest, PurgeCallbackFreesMemoryBeforeARequestFails) {
  InitMemory(4096);
  gCacheBlock = AllocatePermBlock(3000);
  ASSERT_NE(gCacheBlock, nullptr);
  SetMemoryCallback(ReleaseCache);
  // The cache is charged 3040 and this request 2032, together 5072 of 4096, so it fits only after
  // the callback has released the cache.
  void* b = AllocateMemoryBlock(2000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(gCacheBlock, nullptr);
  EXPECT_EQ(Charged(), GetAllocationSize(2000));
  // With nothing left to purge the request fails and nothing changes.
  EXPECT_EQ(AllocateMemoryBlock(3000), nullptr);
  EXPECT_EQ(Charged(), GetAllocationSize(2000));
  ReleaseMemoryBlock(b);
}

TEST_F(MemoryTest, OutOfBudgetStreamReportsTheSizeAndAborts) {
  InitMemory(200000);
  WriteBytes(Scratch() + "data", {1, 2, 3, 4});
  UFFileRec* file = nullptr;
  ASSERT_TRUE(UFGetPathFile((Scratch() + "data").c_str(), &file));
  gPurgeCalls = 0;
  SetMemoryCallback(PurgeNothingThreeTimes);
  EXPECT_FALSE(OpenInFile(file));
  EXPECT_EQ(gLastPurgeRequest, kInStreamBlockSize);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(ErrorId(), "BFIO 1");
  EXPECT_EQ(Error().kind, kUEMemory);
  EXPECT_NE(ErrorText().find("Allocation size: 262208"), std::string::npos);
  EXPECT_TRUE(FreeMemoryInfoUpdated());
  EXPECT_FALSE(file->isOpen);
  UFReleaseFile(file);
}

TEST_F(MemoryTest, GrowingWithinTheChargeNeedsNoRoom) {
  InitMemory(4096);
  void* b = AllocateMemoryBlock(100);
  std::memset(b, 7, 100);
  std::uint64_t charged = Charged();
  EXPECT_EQ(charged, 144u);
  gPurgeCalls = 0;
  SetMemoryCallback(PurgeNothingThreeTimes);
  // 100 and 110 both round up to 112, so the charge stays 144 and the callback has no reason to
  // run.
  b = ReallocateMemoryBlock(b, 110);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(gPurgeCalls, 0);
  std::uint64_t requested;
  GetMemoryStats(nullptr, &charged, &requested, nullptr);
  EXPECT_EQ(charged, 144u);
  EXPECT_EQ(requested, 110u);
  EXPECT_EQ(static_cast<unsigned char*>(b)[99], 7);
  // Growing past the budget fails and keeps the block.
  EXPECT_EQ(ReallocateMemoryBlock(b, 5000), nullptr);
  EXPECT_EQ(GetBlockSize(b), 110u);
  b = ReallocateMemoryBlock(b, 1000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Charged(), GetAllocationSize(1000));
  // Resizing to 0 releases the block and answers null, so null here is no failure; resizing null,
  // below, allocates.
  EXPECT_EQ(ReallocateMemoryBlock(b, 0), nullptr);
  EXPECT_EQ(Charged(), 0u);
  void* fresh = ReallocateTempBlock(nullptr, 10);
  EXPECT_EQ(GetBlockSize(fresh), 10u);
  ReleaseTempBlock(fresh);
}

TEST_F(MemoryTest, ResizingKeepsTheListLinked) {
  void* older = AllocateMemoryBlock(10);
  void* middle = AllocateMemoryBlock(10);
  void* newer = AllocateMemoryBlock(10);
  middle = ReallocateMemoryBlock(middle, 100000);  // moves
  ASSERT_NE(middle, nullptr);
  // Both neighbours go before the moved block. Their links must lead to its new address, or these
  // releases would write through the old one.
  ReleaseMemoryBlock(newer);
  ReleaseMemoryBlock(older);
  ReleaseMemoryBlock(middle);
  std::uint64_t count;
  GetMemoryStats(nullptr, nullptr, nullptr, &count);
  EXPECT_EQ(count, 0u);
}

TEST_F(MemoryTest, PurgeReleasesNewestFirstDownToTheBlock) {
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(AllocateMemoryBlock(32));
  // The newest block of all, but of the temporary kind: purging the general blocks must pass it
  // by.
  void* other = AllocateTempBlock(32);
  PurgeMemoryBlocks(blocks[2]);  // the third-newest
  std::uint64_t count;
  GetMemoryStats(nullptr, nullptr, nullptr, &count);
  EXPECT_EQ(count, 3u);  // two general blocks and the temporary one
  PurgeMemoryBlocks(nullptr);
  PurgeTempBlocks(nullptr);
  GetMemoryStats(nullptr, nullptr, nullptr, &count);
  EXPECT_EQ(count, 0u);
  (void)other;
}

TEST_F(MemoryTest, BudgetFiguresFromPhysicalMemory) {
  constexpr std::uint64_t kGiB = 1073741824;
  // Four fifths of 1 GiB is 858993459 after truncation. A reserve of 0 stands for 131072 bytes,
  // and where the reserve exceeds the share, as with 1000 bytes, the result is 1 and does not
  // wrap.
  EXPECT_EQ(UMFreeMemoryFor(kGiB, 0), 858993459u - 131072u);
  EXPECT_EQ(UMFreeMemoryFor(kGiB, 5000), 858993459u - 5000u);
  EXPECT_EQ(UMFreeMemoryFor(1000, 0), 1u);
  // What is held back fits the smaller of 1 GiB and a quarter: 1 of 16, 1 of 4, half of 2.
  EXPECT_EQ(UMPhysicalFigureFor(16 * kGiB), 15 * kGiB);
  EXPECT_EQ(UMPhysicalFigureFor(4 * kGiB), 3 * kGiB);
  EXPECT_EQ(UMPhysicalFigureFor(2 * kGiB), 3 * kGiB / 2);
  // The first call fixes the figure; later reserves are ignored.
  std::uint64_t first = UMFreeMemorySize(0);
  EXPECT_EQ(UMFreeMemorySize(1u << 30), first);
  EXPECT_EQ(first, UMFreeMemoryFor(UMPhysicalMemorySize(), 0));
  InitMemory(0);
  EXPECT_EQ(GetTotalMemorySize(), first);
  EXPECT_EQ(GetPhysicalMemorySize(), UMPhysicalFigureFor(UMPhysicalMemorySize()));
}

// While one thread runs the purge callback under the lock, another thread that
// is outside any parallel region must wait for the lock and not pass as owner.
std::atomic<bool> gOtherStarted{false};
std::atomic<bool> gOtherDone{false};
bool gOtherFinishedInsideCallback = false;
void* gOtherBlock = nullptr;
void* gRoomBlock = nullptr;
std::thread gOther;

std::uint64_t CallbackWithAnotherThread(std::uint64_t) {
  if (!gRoomBlock) return 0;
  gOther = std::thread([] {
    gOtherStarted = true;
    ReleaseMemoryBlock(gOtherBlock);
    gOtherDone = true;
  });
  while (!gOtherStarted) std::this_thread::yield();
  // The wait is bounded because the other thread is expected to be stuck on the lock until this
  // callback returns; waiting for it to finish would hang.
  for (int i = 0; i < 20000 && !gOtherDone; ++i) std::this_thread::yield();
  gOtherFinishedInsideCallback = gOtherDone;
  ReleaseMemoryBlock(gRoomBlock);
  gRoomBlock = nullptr;
  return 1;
}

TEST_F(MemoryTest, AnotherThreadWaitsWhileTheCallbackHoldsTheLock) {
  // A run before this one in the process left its flags set.
  gOtherStarted = gOtherDone = false;
  gOtherFinishedInsideCallback = false;
  InitMemory(1024);
  gOtherBlock = AllocateMemoryBlock(16);
  // 48 for the small block and 640 for this one leave 336 of 1024, so the next request of 600 has
  // to run the callback.
  gRoomBlock = AllocateMemoryBlock(600);
  SetMemoryCallback(CallbackWithAnotherThread);
  void* b = AllocateMemoryBlock(600);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(gOtherFinishedInsideCallback);
  // Joined before counting, since the other thread's release may come only after the allocation
  // has returned.
  gOther.join();
  std::uint64_t count;
  GetMemoryStats(nullptr, nullptr, nullptr, &count);
  EXPECT_EQ(count, 1u);
  ReleaseMemoryBlock(b);
}

}  // namespace
