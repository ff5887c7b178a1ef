// The controls gallery drawn headless at scale 1: every control class,
// enabled and disabled, compared with a reviewed picture everywhere except
// inside the boxes of drawn strings (fonts differ between machines); drawn
// into an off-screen image it gives the same pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/draw/image_buffer.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/gallery/gallery_builder.h"
#include "framework/tests/golden_image.h"

namespace {

constexpr std::uint32_t kTextMark = 0xFFFF00FF;

// The pixels of a w x h area with every pixel inside a text box marked.
std::vector<std::uint32_t> WithoutText(const std::uint8_t* pixels, std::ptrdiff_t rowBytes, int w, int h,
                                       const std::vector<FWPixelRect>& boxes) {
  std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[std::size_t(y * w + x)] = reinterpret_cast<const std::uint32_t*>(pixels + y * rowBytes)[x];
  for (const FWPixelRect& b : boxes)
    for (int y = std::max(b.top, 0); y < std::min(b.bottom, h); ++y)
      for (int x = std::max(b.left, 0); x < std::min(b.right, w); ++x) out[std::size_t(y * w + x)] = kTextMark;
  return out;
}

class Gallery : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    FWSetWindowFitting(false);
    ASSERT_TRUE(BuildGallery(control));
    control->ViewMngr().ShowTree();
    // The name field has the focus, its text selected.
    control->ViewMngr().SetFocusView(control->ViewMngr().FindViewById(kGalleryNameId));
    // The latched button's page shows.
    FWDrawContext::SetTextBoxRecorder(&boxes);
  }
  void TearDown() override {
    FWDrawContext::SetTextBoxRecorder(nullptr);
    FWSetWindowFitting(true);
    ControlsTest::TearDown();
  }
  std::vector<FWPixelRect> boxes;
};

TEST_F(Gallery, TheGalleryMatchesItsPictureOutsideTheTextAndAnImageGetsTheSamePixels) {
  constexpr int w = 640, h = 480;
  {
    FWDrawContext context(control);
    control->ViewMngr().Draw(&context);
  }
  const FWSurface s = Surface();
  if (const char* peek = std::getenv("GALLERY_PEEK")) {
    std::string error;
    ws->WriteSurfacePng(control->GetNativeWindow(), peek, error);
  }
  ASSERT_GE(s.width, w);
  ASSERT_GE(s.height, h);
  const std::vector<FWPixelRect> windowBoxes = boxes;
  EXPECT_FALSE(windowBoxes.empty());

  ImageBuffer image(FWRect(0, 0, w, h));
  ASSERT_TRUE(image.HasPixels());
  image.Fill(kFWWhite);
  boxes.clear();
  control->ViewMngr().DrawTree(image.GetDrawContext(), control->ViewMngr().GetViewTree());
  std::vector<FWPixelRect> all = windowBoxes;
  all.insert(all.end(), boxes.begin(), boxes.end());

  const std::vector<std::uint32_t> drawn = WithoutText(s.pixels, s.rowBytes, w, h, windowBoxes);
  EXPECT_TRUE(MatchesGolden("controls_gallery", reinterpret_cast<const std::uint8_t*>(drawn.data()), w, h, w * 4));

  // Window and image alike, outside the text of either.
  const std::vector<std::uint32_t> onWindow = WithoutText(s.pixels, s.rowBytes, w, h, all);
  const std::vector<std::uint32_t> onImage = WithoutText(image.GetPixels(), image.GetRowBytes(), w, h, all);
  int differing = 0;
  for (std::size_t i = 0; i < onWindow.size(); ++i)
    differing += (onWindow[i] | 0xFF000000u) != (onImage[i] | 0xFF000000u);
  EXPECT_EQ(differing, 0);
}

}  // namespace
