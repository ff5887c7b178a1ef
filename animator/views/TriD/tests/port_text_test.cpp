// Engine ports, 2-D drawing through them, text and image copies of the
// z-buffer engine.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/media/image_scale_copy.h"
#include "animator/media/vid_resample.h"
#include "framework/draw_context.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window.h"
#include "zdepth_test_support.h"

namespace {

using namespace trid_test;

struct ContentWindow : FWWindow {
  explicit ContentWindow(const FWRect& client) : FWWindow(0) { SetClientRect(client); }
};

TEST(EnginePorts, WindowPortFollowsItsView) {
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
  {
    ContentWindow window(FWRect(0, 0, 400, 300));
    auto port = std::make_unique<TriD_WindowPort>(&window);
    const FWRect content = window.GetContentRect();
    EXPECT_EQ(port->GetBounds(), content);
    EXPECT_EQ(port->GetWindow(), &window);
    EXPECT_EQ(port->GetEngine(), nullptr);
    {
      TriD_ZDepth engine(port.get());
      EXPECT_EQ(port->GetEngine(), &engine);
      port->SetFrame(FWRect(10, 20, 110, 70));
      EXPECT_EQ(port->GetBounds(), FWRect(10, 20, 110, 70));
      EXPECT_EQ(port->GetFrame(), FWRect(10, 20, 110, 70));
      // The engine keeps the size it was made with.
      EXPECT_EQ(engine.GetFrameImage()->Width(), content.Width());
      // A frame presented to a window that has no native window yet.
      engine.BeginSceneClear();
      engine.EndScene();
    }
    EXPECT_EQ(port->GetEngine(), nullptr);
    // Deleting through the engine-port base deletes the whole view.
    TriD_EnginePort* base = port.release();
    delete base;
  }
  FWSetWindowSystem(nullptr);
}

// The owner may let the window or the port go before the engine: the
// engine then draws nowhere, and goes without touching either.
TEST(EnginePorts, EngineOutlivesItsPortOrWindow) {
  {
    ImageBuffer image(FWRect(0, 0, 30, 20), 32);
    auto port = std::make_unique<TriD_OffscreenPort>(&image);
    auto engine = std::make_unique<TriD_ZDepth>(port.get());
    port.reset();
    EXPECT_EQ(engine->GetPort(), nullptr);
    engine->BeginSceneClear();
    engine->EndScene();
    engine->RedisplayFrame();
  }
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
  {
    auto window = std::make_unique<ContentWindow>(FWRect(0, 0, 100, 80));
    auto port = std::make_unique<TriD_WindowPort>(window.get());
    auto engine = std::make_unique<TriD_ZDepth>(port.get());
    window.reset();
    engine->BeginSceneClear();
    engine->EndScene();
    EXPECT_EQ(engine->NewDrawContext(port.get()), nullptr);
    EXPECT_EQ(GetPortDrawContext(port.get()), nullptr);
    port.reset();
    EXPECT_EQ(engine->GetPort(), nullptr);
  }
  FWSetWindowSystem(nullptr);
}

TEST(EnginePorts, OffscreenPortTakesTheImageBoundsAndDrawsOnIt) {
  ImageBuffer image(FWRect(0, 0, 30, 20), 32);
  image.Fill(kFWBlack);
  TriD_OffscreenPort port(&image);
  EXPECT_EQ(port.GetBounds(), FWRect(0, 0, 30, 20));
  EXPECT_EQ(GetPortDrawContext(&port), nullptr);  // no engine yet
  TriD_ZDepth engine(&port);
  std::unique_ptr<FWDrawContext> context(GetPortDrawContext(&port));
  ASSERT_TRUE(context);
  context->SetForeColor(kFWWhite);
  const FWRect r(2, 3, 6, 8);
  context->PaintRect(&r);
  EXPECT_EQ(image.Row32(4)[3] & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(ZDepthText, HorizontalAndVerticalStrings) {
  ZEngine z;
  const float ascent = z.engine.GetFontAscent();
  ASSERT_GT(ascent, 0.0f);
  const char* text = "Hello";
  const float width = z.engine.GetTextWidth(text, 5);
  ASSERT_GT(width, 5.0f);
  z.Begin();
  z.engine.SetColor({1, 0, 0, 1});
  z.engine.DrawText(text, 5, -60, 30, 0);  // baseline start at pixel (20, 30)
  z.engine.SetColor({0, 1, 0, 1});
  z.engine.DrawTextVertical(text, 5, 20, -40, 0);  // at pixel (100, 100), reading upwards
  z.End();
  int red = 0, green = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const std::uint32_t p = z.At(x, y);
      if (p == 0xFF0000u) {
        ++red;
        EXPECT_TRUE(x >= 20 && x < 20 + width && y >= 30 - ascent && y < 30 + z.engine.GetFontDescent())
            << x << ", " << y;
      } else if (p == 0x00FF00u) {
        ++green;
        // Turned: one column per mask row from x - ascent, rows above y.
        EXPECT_TRUE(x >= 100 - ascent && x < 100 + z.engine.GetFontDescent() && y >= 100 - width && y < 100)
            << x << ", " << y;
      }
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(green, 10);
  EXPECT_NEAR(red, green, red / 4);

  // A position behind a perspective camera's near plane shows nothing.
  ZEngine behind;
  TriD_CameraRecord c = PixelCamera(160, 120);
  c.perspective = 1;
  c.SetFrustum(-1, 1, -1, 1, 0.5f, 50);
  behind.engine.SetCamera(c);
  behind.Begin();
  behind.engine.DrawText(text, 5, 0, 0, 20);
  behind.End();
  EXPECT_EQ(behind.CountLit(), 0);
}

TEST(ZDepthImages, ImageRecordKeepsItsFirstSize) {
  ZEngine z;
  ImageBuffer small(FWRect(0, 0, 4, 4), 32), large(FWRect(0, 0, 10, 10), 32);
  small.Fill(FWColor::RGB(0, 0, 200));
  large.Fill(FWColor::RGB(200, 0, 0));
  z.Begin();
  TriD_ImageRecord r;
  r.SetFromImage(0, &small);
  z.engine.DrawImageRecord(r);
  r.SetFromImage(0, &large);
  z.engine.DrawImageRecord(r);
  z.End();
  EXPECT_EQ(z.At(3, 3), 0xC80000u);
  EXPECT_EQ(z.At(5, 5), 0u);  // beyond the first record's size

  // An empty background source draws nothing.
  ZEngine b;
  TriD_ImageRecord empty;
  empty.SetFromImage(0, &large);
  empty.source = FWRect(3, 3, 3, 9);
  b.engine.SetBackgroundImage(empty);
  b.engine.SetBackgroundImageEnabled(true);
  b.Begin();
  b.End();
  EXPECT_EQ(b.CountLit(), 0);
}

TEST(ImageScaleCopy, ResamplesThroughTheImageResamplerAndFlips) {
  ImageBuffer image(FWRect(0, 0, 4, 2), 32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) image.Row32(y)[x] = 0xFF000000u | std::uint32_t(y * 4 + x) * 0x00102030u;
  // At its own size a copy, in a block with a wider row step; the padding is
  // left alone.
  std::uint32_t block[6 * 4] = {};
  ASSERT_TRUE(ImageScaleCopy(&image, block, 4, 2, 6 * 4, false));
  ASSERT_TRUE(ImageScaleCopy(&image, block + 12, 4, 2, 6 * 4, true));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(block[y * 6 + x], x < 4 ? image.Row32(y)[x] : 0u) << x << "," << y;
      EXPECT_EQ(block[12 + y * 6 + x], x < 4 ? image.Row32(1 - y)[x] : 0u) << x << "," << y << " flipped";
    }
  // Other sizes: what loaded frames get from the image resampler.
  struct Size {
    int width, height;
  };
  for (const Size s : {Size{8, 4}, Size{1, 1}, Size{3, 5}}) {
    for (bool flip : {false, true}) {
      SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " flip " << flip);
      std::vector<std::uint32_t> got(std::size_t(s.width * s.height)), expected(got.size());
      ASSERT_TRUE(ImageScaleCopy(&image, got.data(), s.width, s.height, s.width * 4, flip));
      ASSERT_TRUE(VideoImage::Vid_ResampleBlock(image.Row32(0), image.GetRowBytes(), 4, 2, expected.data(),
                                                s.width * 4, s.width, s.height, flip));
      EXPECT_EQ(got, expected);
    }
  }
  EXPECT_FALSE(ImageScaleCopy(&image, block, 0, 4, 8 * 4, false));
  EXPECT_FALSE(ImageScaleCopy(&image, block, 8, 4, 4, false));
  ImageBuffer empty;
  EXPECT_FALSE(ImageScaleCopy(&empty, block, 8, 4, 8 * 4, false));
}

}  // namespace
