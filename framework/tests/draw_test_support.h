#pragma once
// A headless window to draw into, at a chosen interface scale, with its
// drawing origin switched off so that units start at the client's corner.
#include <cstdint>
#include <deque>

#include "base/fw_rect.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/tests/headless_fixture.h"
#include "framework/view_containers.h"

// A view whose content lies at an offset in its window (its container's
// content offset), for contexts made on a view.
class OffsetView : public TestView {
 public:
  explicit OffsetView(FWPoint origin) {
    container_.SetContentOffset(origin);
    container_.AddFirstChild(this);
  }
  ~OffsetView() override { Unlink(); }
  void Attach(FWWindow* window) {
    container_.SetWindow(window);
    SetWindow(window);
  }

 private:
  FWGroupControl container_;
};

class DrawingTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    FWInitStandardColors();
  }
  void TearDown() override {
    delete window;
    window = nullptr;
    ResetScreenScale();
    HeadlessTest::TearDown();
  }

  // A window of `width` x `height` pixels filled white.
  TestWindow* OpenWindow(int width, int height) {
    window = new TestWindow(&log, "w", {10, 10, 10 + width, 10 + height});
    window->SetOriginOff(true);
    FWSurface s = Surface();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) Pixel(x, y) = 0xFFFFFFFF;
    return window;
  }
  FWSurface Surface() const { return ws->GetSurface(window->GetNativeWindow()); }
  std::uint32_t& Pixel(int x, int y) const {
    FWSurface s = Surface();
    return reinterpret_cast<std::uint32_t*>(s.pixels + y * s.rowBytes)[x];
  }
  // Pixels that are not white.
  int InkCount() const {
    FWSurface s = Surface();
    int n = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) n += (Pixel(x, y) & 0x00FFFFFF) != 0x00FFFFFF;
    return n;
  }
  // The bounding box of the pixels that are not white.
  FWPixelRect InkBounds() const {
    FWSurface s = Surface();
    FWPixelRect r{s.width, s.height, -1, -1};
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if ((Pixel(x, y) & 0x00FFFFFF) != 0x00FFFFFF) {
          r.left = std::min(r.left, x), r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
  }

  // A rectangle that lives as long as the test, for calls that take a pointer.
  const FWRect* Box(int left, int top, int right, int bottom) { return &boxes.emplace_back(left, top, right, bottom); }

  TestWindow* window = nullptr;
  std::deque<FWRect> boxes;
};
