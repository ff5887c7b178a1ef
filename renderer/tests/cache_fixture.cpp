#include "cache_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/MapImages.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"

void CacheTest::SetUp() {
  RendererTest::SetUp();
  ResetControlJob();
  UFGetCacheFile(nullptr, &gCachePageFile);
  ASSERT_NE(gCachePageFile, nullptr);
  InitCachePages();
  SetMemoryCallback(ReleaseCacheMemory);
}

void CacheTest::TearDown() {
  EndJob();
  for (TextureMapRec* map : maps_) {
    FinishMap(map);
    delete map;
  }
  UFReleaseFile(gCachePageFile);
  gCachePageFile = nullptr;
  SetMemoryCallback(nullptr);
  RendererTest::TearDown();
}

void CacheTest::StartJob(std::int32_t key, std::int32_t threads) {
  EndJob();
  UEInitialize();
  gJob.header.cacheKey = key;
  HostRecordSet32(kHRThreadCount, threads);
  InitCachePages();
  InitCacheFile();
  AllocateCacheMemory();
  jobRunning_ = true;
}

void CacheTest::EndJob() {
  if (!jobRunning_) return;
  jobRunning_ = false;
  PurgeCacheTextures();
  FinishCachePages();
  FinishCacheFile();
  ConvertMapFinish();
}

TextureMapRec* CacheTest::NewMap(const std::string& path, const std::string& alphaPath, std::uint32_t projection,
                                 std::uint32_t faces, std::uint32_t frameIndex, std::int32_t width,
                                 std::int32_t height) {
  auto* map = new TextureMapRec{};
  map->flags = kMapActive;
  map->projection = projection;
  map->scaleU = map->scaleV = 1;
  MapBuffer& b = map->buffer;
  b.faceCount = faces;
  b.frameIndex = frameIndex;
  SetLRect(&b.imageRect, 0, 0, width, height);
  b.useRect = b.imageRect;
  UFGetPathFile(path.c_str(), &b.file);
  if (!alphaPath.empty()) UFGetPathFile(alphaPath.c_str(), &b.alphaFile);
  maps_.push_back(map);
  return map;
}

bool CacheTest::LoadMap(TextureMapRec* map) {
  AddCacheTexture(map, &map->buffer);
  return AllocateMap(map, nullptr, nullptr);
}

TextureMapRec* CacheTest::GridMap(const std::string& name, const OwnFrame& frame, std::uint32_t projection) {
  WriteBytes(Home() + name, OwnImageBytes({frame}));
  TextureMapRec* map = NewMap(Home() + name, "", projection);
  EXPECT_TRUE(LoadMap(map));
  EXPECT_FALSE(UEAborted()) << ErrorId();
  MapBuffer& b = map->buffer;
  b.repeatU = b.repeatV = 0;
  b.blurSamples = 5;
  b.blurScale = 0.2f, b.blurScale2 = 0.04f, b.blurReach = 37.5f;
  return map;
}

std::vector<std::uint8_t> CacheTest::PixelAt(const MapBuffer& buffer, std::int32_t face, std::int32_t x,
                                             std::int32_t y) {
  const auto depth = static_cast<std::int32_t>(buffer.depth);
  const std::int32_t px = Depth2PixelSizeBytes(depth);
  const std::int32_t cols = Depth2PageColCount(depth), rows = Depth2PageRowCount(depth);
  CachePageEntry* e = &buffer.pages[face][(y / rows) * std::int64_t(buffer.pageColumns) + x / cols];
  AcquirePageRead(e);
  CachePage* page = e->page.load();
  if (page) {
    TouchCachePage(e);
  } else {
    LoadCachePage(e);
    page = e->page.load();
  }
  std::vector<std::uint8_t> bytes;
  if (page) {
    const unsigned char* p = page->Data() + (y % rows) * Depth2PageRowBytes(depth) + (x % cols) * px;
    bytes.assign(p, p + px);
  }
  ReleasePageRead(e);
  return bytes;
}
