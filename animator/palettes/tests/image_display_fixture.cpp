/*
 * Gives a test its program and picture folder, writes one-colour PNG files there and samples what
 * a window has painted. SetUp makes the folder that Png writes into, so it runs first. TearDown
 * frees the display windows before the image caches and inventories, then deletes the folder.
 */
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
#include "framework/draw_context.h"

void ImageDisplayTest::SetUp() {
  ShellTest::SetUp();
  new FWApp;
  VideoImage::Vid_RegisterEngines();
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Process id and test name together keep test processes that run side by side out of each
  // other's folder.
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
  // The error_code overload reports a failed removal instead of throwing, so ShellTest::TearDown
  // still runs.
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

std::uint32_t ImageDisplayTest::OnWindow(TWDisplay* d, FWPoint p) const {
  FWDrawContext c(d);
  const FWPixelRect at = c.DeviceRect(FWRect(p.h, p.v, p.h + 1, p.v + 1));
  const FWSurface s = ws->GetSurface(d->GetNativeWindow());
  // The marker has a non-zero top byte, which the mask below clears from a real pixel, so the two
  // can't be confused.
  if (!s.pixels || at.left < 0 || at.top < 0 || at.left >= s.width || at.top >= s.height) return 0x01020304u;
  return reinterpret_cast<const std::uint32_t*>(s.pixels + at.top * s.rowBytes)[at.left] & 0xFFFFFFu;
}

FWPixelPoint ImageDisplayTest::OnScreen(TWDisplay* d, FWPoint p) {
  d->LocalToGlobal(p);
  return FWPixelPoint{p.h, p.v};
}
