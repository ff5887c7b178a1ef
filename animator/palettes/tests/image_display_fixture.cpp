#include "animator/palettes/tests/image_display_fixture.h"

#include <unistd.h>

#include <algorithm>

#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/media/vid_write_png.h"
#include "animator/palettes/tw_display.h"
#include "animator/scene/change_queue.h"
#include "framework/application.h"
#include "framework/draw/image_buffer.h"

void ImageDisplayTest::SetUp() {
  ShellTest::SetUp();
  new FWApp;
  VideoImage::Vid_RegisterEngines();
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = std::filesystem::temp_directory_path() /
           ("image-display-" + std::to_string(::getpid()) + "-" + test->name());
  std::filesystem::create_directories(folder);
  ChangeQueue_Clear();
}

void ImageDisplayTest::TearDown() {
  DisplayWindowsFree();
  ChangeQueue_Clear();
  VideoImage::Vid_CacheDisposeAll();
  VideoImage::Vid_DisposeInventories();
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  ShellTest::TearDown();
}

Atlas::FS_Locator ImageDisplayTest::Png(const std::string& name, int w, int h, std::uint32_t pixel) {
  ImageBuffer image(FWRect(0, 0, w, h), 32);
  image.Allocate();
  for (int y = 0; y < h; ++y) std::fill_n(image.Row32(y), w, pixel);
  Atlas::FS_Locator file = In(name);
  EXPECT_TRUE(VideoImage::WritePNG(image, file, nullptr));
  return file;
}
