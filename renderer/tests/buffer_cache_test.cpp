// The paged buffer cache: tile geometry, slots, the page pool under eviction
// and concurrent readers, and its sizing against the memory budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <atomic>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "cache_fixture.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/BufferCacheState.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"

namespace {

TEST(BitDepthTest, TileGeometryOfEveryDepthCode) {
  struct Row {
    std::int32_t code, pixelBytes;
    bool alpha, hdr;
    std::int32_t columns, rows, rowBytes;
  } rows[] = {
      {8, 1, true, false, 512, 128, 512},   {16, 2, false, false, 256, 128, 512}, {32, 4, true, false, 128, 128, 512},
      {33, 4, true, false, 128, 128, 512},  {34, 4, false, true, 128, 128, 512},  {48, 6, false, false, 128, 84, 768},
      {49, 6, false, true, 128, 84, 768},   {64, 8, true, false, 128, 64, 1024},  {65, 8, true, true, 128, 64, 1024},
      {24, 0, false, false, 128, 128, 128}, {0, 0, false, false, 128, 128, 128},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Depth2PixelSizeBytes(r.code), r.pixelBytes) << r.code;
    EXPECT_EQ(DepthHasAlpha(r.code), r.alpha) << r.code;
    EXPECT_EQ(BitDepthSupportHDRI(r.code), r.hdr) << r.code;
    EXPECT_EQ(Depth2PageColCount(r.code), r.columns) << r.code;
    EXPECT_EQ(Depth2PageRowCount(r.code), r.rows) << r.code;
    EXPECT_EQ(Depth2PageRowBytes(r.code), r.rowBytes) << r.code;
  }
  // Pixel (130, 90) of a depth-48 image 300 pixels wide.
  const std::int64_t tilesPerRow = TileColumns(300, 48);
  EXPECT_EQ(tilesPerRow, 3);
  EXPECT_EQ(130 / Depth2PageColCount(48) + (90 / Depth2PageRowCount(48)) * tilesPerRow, 4);
  EXPECT_EQ((90 % 84) * Depth2PageRowBytes(48) + (130 % 128) * Depth2PixelSizeBytes(48), 4620);
  EXPECT_EQ(TileRows(2000, 48), 24);
  EXPECT_EQ(TileColumns(0, 32), 0);
}

class BufferCacheTest : public CacheTest {
 protected:
  // An image of pages in its own slot, as an owner keeps it.
  struct Image {
    CacheSlot* slot = nullptr;
    CachePageEntry* pages = nullptr;
    std::int32_t count = 0;
  };

  Image NewImage(std::int32_t count) {
    Image image;
    image.slot = GetCacheSlot(count);
    image.pages = AllocatePageEntries(count);
    image.count = count;
    InitializeSlotPages(image.pages, image.slot->offset, count);
    images_.push_back(image);
    return image;
  }

  void TearDown() override {
    for (Image& image : images_) {
      for (std::int32_t i = 0; i < image.count; ++i)
        if (CachePage* page = image.pages[i].page.load()) FreeCachePage(page);
      ReleasePermBlock(image.pages);
      FreeCacheSlot(image.slot);
    }
    CacheTest::TearDown();
  }

  // Holds the pool at its minimum: nothing cached asks for more.
  void HoldPoolAtMinimum() {
    CalcCachePrefSize();
    ASSERT_EQ(GetCachePoolFigures().prefSize, GetCachePoolFigures().minSize);
  }

  std::vector<Image> images_;
};

TEST_F(BufferCacheTest, AFreedSlotIsReusedForTheSameLengthOnly) {
  StartJob();
  CacheSlot* four = GetCacheSlot(4);
  ASSERT_NE(four, nullptr);
  const std::int64_t offset = four->offset;
  const std::int64_t end = GetCachePoolFigures().fileEnd;
  EXPECT_EQ(end, offset + 4 * kCachePageSize);
  FreeCacheSlot(four);
  CacheSlot* again = GetCacheSlot(4);
  EXPECT_EQ(again->offset, offset);
  EXPECT_EQ(GetCachePoolFigures().fileEnd, end);
  CacheSlot* five = GetCacheSlot(5);
  EXPECT_EQ(five->offset, end);
  EXPECT_EQ(GetCachePoolFigures().fileEnd, end + 5 * kCachePageSize);
  EXPECT_EQ(static_cast<std::int64_t>(RendererTest::ReadBytes(PageFilePath()).size()), end + 5 * kCachePageSize);
  FreeCacheSlot(again);
  FreeCacheSlot(five);
}

TEST_F(BufferCacheTest, TheMinimumPoolIsFivePagesPerThreadAndAtLeast128) {
  for (auto [threads, pages] : {std::pair{4, 128}, {25, 128}, {26, 130}, {32, 160}}) {
    StartJob(0, threads);
    const CachePoolFigures f = GetCachePoolFigures();
    EXPECT_EQ(f.minSize, f.pageCharge * pages) << threads;
    EXPECT_EQ(f.pageCount, pages) << threads;
  }
  EXPECT_EQ(GetCachePoolFigures().pageCharge, static_cast<std::int64_t>(GetAllocationSize(kCachePageBlockSize)));
}

TEST_F(BufferCacheTest, APageRequestOnAnEmptyPoolFailsInsteadOfHanging) {
  StartJob();
  FinishCachePages();
  InitCachePages();  // no frame has sized the pool: nothing may be allocated
  Image image = NewImage(1);
  EXPECT_EQ(AccessCachePage(&image.pages[0]), nullptr);
  EXPECT_EQ(ErrorId(), "CACB 2");
  EXPECT_EQ(image.pages[0].page.load(), nullptr);
  EXPECT_EQ(image.pages[0].lock.load(), 0u);
}

TEST_F(BufferCacheTest, AnImageLargerThanThePoolReadsBackFromEightThreads) {
  StartJob();
  HoldPoolAtMinimum();
  constexpr std::int32_t kWidth = 2000, kHeight = 2000, kDepth = 48, kPx = 6;
  const std::int32_t tilesPerRow = static_cast<std::int32_t>(TileColumns(kWidth, kDepth));
  const std::int32_t tileRows = static_cast<std::int32_t>(TileRows(kHeight, kDepth));
  ASSERT_EQ(tilesPerRow * tileRows, 384);
  std::vector<std::uint8_t> source(std::size_t(kWidth) * kHeight * kPx);
  std::mt19937 random(7);
  for (std::uint8_t& b : source) b = static_cast<std::uint8_t>(random());
  Image image = NewImage(384);
  WriteCachePages(image.pages, tilesPerRow, source.data(), kWidth * kPx, kHeight, kDepth);
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(GetCachePoolFigures().pageCount, 128);

  std::atomic<int> mismatches{0}, missing{0};
  auto reader = [&](unsigned seed) {
    std::vector<int> order(384);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (int pass = 0; pass < 2; ++pass)
      for (int p : order) {
        CachePageEntry* e = &image.pages[p];
        AcquirePageRead(e);
        CachePage* page = e->page.load(std::memory_order_acquire);
        if (page) {
          TouchCachePage(e);
        } else {
          LoadCachePage(e);
          page = e->page.load(std::memory_order_acquire);
        }
        if (!page) {
          ++missing;
        } else {
          const int tx = p % tilesPerRow, ty = p / tilesPerRow;
          const int x0 = tx * 128, y0 = ty * 84;
          const int w = std::min(128, kWidth - x0), h = std::min(84, kHeight - y0);
          for (int r = 0; r < h; ++r)
            if (std::memcmp(page->Data() + r * 768, &source[(std::size_t(y0 + r) * kWidth + x0) * kPx], w * kPx) != 0)
              ++mismatches;
        }
        ReleasePageRead(e);
      }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 8; ++t) threads.emplace_back(reader, t + 1);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(missing.load(), 0);
  EXPECT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(GetCachePoolFigures().pageCount, 128);
}

TEST_F(BufferCacheTest, ASecondMissOfTheSamePageFindsItLoaded) {
  StartJob();
  Image image = NewImage(1);
  AccessCachePage(&image.pages[0])[0] = 42;
  // Evict it: its data go to the file.
  AcquireCacheLock();
  CachePage* victim = ScanPage();
  ASSERT_EQ(victim, image.pages[0].page.load());
  EvictCachePage(victim);
  UnlinkPage(gCache.resident, victim);
  PushPage(gCache.freePages, victim);
  ReleaseCacheLock();
  ASSERT_EQ(image.pages[0].page.load(), nullptr);
  const std::int32_t residentBefore = GetCachePoolFigures().residentPages;

  // Two readers both found no page; both ask for it.
  AcquirePageRead(&image.pages[0]);
  AcquirePageRead(&image.pages[0]);
  LoadCachePage(&image.pages[0]);
  CachePage* first = image.pages[0].page.load();
  LoadCachePage(&image.pages[0]);
  EXPECT_EQ(image.pages[0].page.load(), first);
  EXPECT_EQ(first->Data()[0], 42);
  EXPECT_EQ(GetCachePoolFigures().residentPages, residentBefore + 1);
  ReleasePageRead(&image.pages[0]);
  ReleasePageRead(&image.pages[0]);
  EXPECT_EQ(PageReadHolds(&image.pages[0]), 0);
  EXPECT_EQ(image.pages[0].lock.load(), 0u);
}

// Touches leave the pages in the order they were last used, also when one
// page is touched again while it is still the most recent (many readers of
// one page) and again after another page was used in between.
TEST_F(BufferCacheTest, TouchesOrderPagesByTheirLastUse) {
  StartJob();
  Image image = NewImage(3);
  for (int i = 0; i < 3; ++i) ASSERT_NE(AccessCachePage(&image.pages[i]), nullptr);
  auto stamp = [&](int i) { return image.pages[i].stamp.load(); };
  for (int i : {2, 0, 0, 0, 1, 0}) TouchCachePage(&image.pages[i]);
  EXPECT_LT(stamp(2), stamp(1));
  EXPECT_LT(stamp(1), stamp(0)) << "the page used last is the newest";
  const std::uint64_t newest = stamp(0);
  TouchCachePage(&image.pages[0]);
  EXPECT_EQ(stamp(0), newest) << "the newest page stays the newest without a fresh stamp";
  TouchCachePage(&image.pages[2]);
  EXPECT_GT(stamp(2), stamp(0));
}

TEST_F(BufferCacheTest, APageWithReadersIsNeverEvicted) {
  StartJob();
  HoldPoolAtMinimum();
  Image held = NewImage(1);
  AccessCachePage(&held.pages[0])[7] = 99;
  AcquirePageRead(&held.pages[0]);  // the oldest page, in use
  CachePage* page = held.pages[0].page.load();
  Image others = NewImage(300);
  for (int i = 0; i < 300; ++i) ASSERT_NE(AccessCachePage(&others.pages[i]), nullptr);
  EXPECT_EQ(held.pages[0].page.load(), page);
  EXPECT_EQ(page->Data()[7], 99);
  EXPECT_EQ(page->owner, &held.pages[0]);
  ReleasePageRead(&held.pages[0]);
  // Idle again, it goes like any other old page.
  for (int i = 0; i < 300; ++i) AccessCachePage(&others.pages[i]);
  EXPECT_EQ(held.pages[0].page.load(), nullptr);
}

// A thread lists its first holds in its own record and counts the rest in
// the lock word; either kind keeps the page from eviction, on the holding
// thread and on others, until it is released.
TEST_F(BufferCacheTest, HoldsListedOrCountedKeepTheirPagesFromEviction) {
  StartJob();
  HoldPoolAtMinimum();
  constexpr int kHeld = 12;  // past the eight a thread lists
  Image held = NewImage(kHeld);
  for (int i = 0; i < kHeld; ++i) AccessCachePage(&held.pages[i])[3] = std::uint8_t(i + 1);
  auto holdAll = [&] {
    for (int i = 0; i < kHeld; ++i) AcquirePageRead(&held.pages[i]);
  };
  auto releaseAll = [&] {
    for (int i = kHeld - 1; i >= 0; --i) ReleasePageRead(&held.pages[i]);
  };
  // Three hundred other pages through a pool of 128: every page not held goes.
  Image others = NewImage(300);
  auto evictAllElse = [&] {
    for (int i = 0; i < 300; ++i) ASSERT_NE(AccessCachePage(&others.pages[i]), nullptr);
  };
  for (bool otherThread : {false, true}) {
    SCOPED_TRACE(otherThread ? "held by another thread" : "held by this thread");
    std::atomic<int> stage{0};
    std::thread holder;
    if (otherThread) {
      holder = std::thread([&] {
        holdAll();
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        releaseAll();
      });
      while (stage.load() != 1) std::this_thread::yield();
    } else {
      holdAll();
    }
    for (int i = 0; i < kHeld; ++i) {
      EXPECT_EQ(PageReadHolds(&held.pages[i]), 1) << i;
      EXPECT_EQ(held.pages[i].lock.load(), i < 8 ? 0u : kLockReader) << i << ": listed first, then counted";
    }
    evictAllElse();
    for (int i = 0; i < kHeld; ++i) {
      CachePage* page = held.pages[i].page.load();
      ASSERT_NE(page, nullptr) << i;
      EXPECT_EQ(page->Data()[3], i + 1) << i;
    }
    if (otherThread) {
      stage = 2;
      holder.join();
    } else {
      releaseAll();
    }
    for (int i = 0; i < kHeld; ++i) EXPECT_EQ(PageReadHolds(&held.pages[i]), 0) << i;
    evictAllElse();
    evictAllElse();
    for (int i = 0; i < kHeld; ++i) EXPECT_EQ(held.pages[i].page.load(), nullptr) << i << ": idle pages go";
    for (int i = 0; i < kHeld; ++i) ASSERT_NE(AccessCachePage(&held.pages[i]), nullptr);
  }
}

// Threads that end give their hold records back: a render that starts
// threads again and again keeps as many records as ran at once.
TEST_F(BufferCacheTest, ThreadsThatEndGiveTheirHoldRecordsBack) {
  StartJob();
  Image image = NewImage(1);
  ASSERT_NE(AccessCachePage(&image.pages[0]), nullptr);
  auto readOnce = [&] {
    AcquirePageRead(&image.pages[0]);
    ReleasePageRead(&image.pages[0]);
  };
  readOnce();
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(readOnce);
    for (std::thread& t : threads) t.join();
  }
  const std::int32_t records = ThreadHoldRecords();
  for (int round = 0; round < 20; ++round) std::thread(readOnce).join();
  EXPECT_EQ(ThreadHoldRecords(), records);
  EXPECT_EQ(PageReadHolds(&image.pages[0]), 0);
}

TEST_F(BufferCacheTest, RecordsOfEndedThreadsAreFreedAndHoldsGoOnAfterwards) {
  StartJob();
  Image image = NewImage(1);
  ASSERT_NE(AccessCachePage(&image.pages[0]), nullptr);
  AcquirePageRead(&image.pages[0]);  // this thread keeps its record and its hold
  // Threads still alive from earlier work in the process (the render pool)
  // keep theirs too: what counts is the records of the threads that end here.
  FreeIdleThreadHoldRecords();
  const std::int32_t live = ThreadHoldRecords();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      AcquirePageRead(&image.pages[0]);
      ReleasePageRead(&image.pages[0]);
    });
  for (std::thread& t : threads) t.join();
  ASSERT_GE(ThreadHoldRecords(), live + 1);

  FreeIdleThreadHoldRecords();
  EXPECT_EQ(ThreadHoldRecords(), live);
  EXPECT_EQ(PageReadHolds(&image.pages[0]), 1);
  std::thread([&] {
    AcquirePageRead(&image.pages[0]);
    EXPECT_EQ(PageReadHolds(&image.pages[0]), 2);
    ReleasePageRead(&image.pages[0]);
  }).join();
  ReleasePageRead(&image.pages[0]);
  EXPECT_EQ(PageReadHolds(&image.pages[0]), 0);
  EXPECT_EQ(ThreadHoldRecords(), live + 1);
}

TEST_F(BufferCacheTest, TheMemoryCallbackGivesPagesBackOnlyWhenAllowed) {
  StartJob();
  Image image = NewImage(200);
  for (int i = 0; i < 200; ++i) AccessCachePage(&image.pages[i]);
  const CachePoolFigures grown = GetCachePoolFigures();
  ASSERT_GT(grown.pageCount, 128);
  EXPECT_EQ(CacheRobberSize(), (grown.pageCount - 128) * grown.pageCharge);

  LockCachePages(true);
  EXPECT_EQ(ReleaseCacheMemory(1), 0u);
  // The frame-record buffer goes even while the pages are fenced off.
  gJob.frameData = static_cast<unsigned char*>(AllocateMemoryBlock(1000));
  EXPECT_EQ(ReleaseCacheMemory(1), 1000u);
  EXPECT_EQ(gJob.frameData, nullptr);
  EXPECT_EQ(GetCachePoolFigures().pageCount, grown.pageCount);
  LockCachePages(false);

  // A dirty page is written back before its memory goes.
  EXPECT_EQ(ReleaseCacheMemory(1), static_cast<std::uint64_t>(grown.pageCharge));
  EXPECT_EQ(GetCachePoolFigures().pageCount, grown.pageCount - 1);
  CalcCachePrefSize();  // nothing cached: down to the minimum
  EXPECT_EQ(GetCachePoolFigures().pageCount, 128);
  EXPECT_EQ(ReleaseCacheMemory(1), 0u);
  EXPECT_EQ(CacheRobberSize(), 0);
}

TEST_F(BufferCacheTest, TheCallbackDoesNotWaitForALockHolderThatWaitsForTheBudget) {
  StartJob();
  Image image = NewImage(200);
  for (int i = 0; i < 200; ++i) AccessCachePage(&image.pages[i]);
  // Another thread holds the cache lock and is itself allocating from the
  // budget that the caller of the callback holds.
  AcquireCacheLock();
  gCache.budgetBusy.store(true);
  std::atomic<bool> done{false};
  std::uint64_t released = 1;
  std::thread callback([&] {
    released = ReleaseCacheMemory(1);
    done = true;
  });
  for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const bool returned = done;
  gCache.budgetBusy.store(false);
  ReleaseCacheLock();
  callback.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(released, 0u);
}

TEST_F(BufferCacheTest, AnAbortedJobDropsDirtyPagesUnwritten) {
  StartJob();
  Image image = NewImage(1);
  AccessCachePage(&image.pages[0])[0] = 5;
  EXPECT_EQ(GetCachePoolFigures().dirtyPages, 1);
  UESetAborted(true);
  FinishCachePages();
  EXPECT_EQ(GetCachePoolFigures().dirtyPages, 0);
  EXPECT_EQ(RendererTest::ReadBytes(PageFilePath())[image.slot->offset], 0);
}

}  // namespace
