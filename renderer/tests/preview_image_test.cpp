// The thumbnail written straight into a preview image that a host in the
// same process registered, and the failures around the frame writers'
// thumbnail path.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/PNG/ImageFileOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer_fixture.h"

namespace {

// Rows follow each other without padding: kRowBytes is 240 * 4 = 960, so the image takes 172,800
// bytes before the guard.
constexpr int kW = 240, kH = 180, kRowBytes = kW * 4;

class PreviewImageTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    ResetControlJob();
    gRenderScene = RenderScene{};
    // 0xAB differs from every byte these tests expect to be drawn, so an untouched byte can be
    // recognised. The kGuard extra bytes lie past the length given to SetHostPreviewImage below,
    // and a write beyond the image shows up there.
    image_.assign(kRowBytes * kH + kGuard, 0xAB);
    SetArea(0, 0, kW, kH);
    HostRecordSet32(kHRPreviewBase, 1);
    HostRecordSet32(kHRPreviewRowBytes, kRowBytes);
    SetHostPreviewImage(image_.data(), kRowBytes * kH);
    SetStatusPhase(1);
  }
  void TearDown() override {
    // The registered pointer refers to image_, which dies with the fixture, so it is withdrawn
    // before anything else is torn down.
    SetHostPreviewImage(nullptr, 0);
    RendererTest::TearDown();
  }
  static void SetArea(int l, int t, int r, int b) {
    const int v[4] = {l, t, r, b};
    // The rectangle is four consecutive 32-bit fields in the order left, top, right, bottom.
    // Dirty() reads its fields with the same stride.
    for (int i = 0; i < 4; ++i) HostRecordSet32(kHRPreviewRect + 4 * i, v[i]);
  }
  static std::array<int, 4> Dirty() {
    std::array<int, 4> d;
    for (int i = 0; i < 4; ++i) d[i] = HostRecordGet32(kHRPreviewDirty + 4 * i);
    return d;
  }
  static void ResetDirty() {
    for (int i = 0; i < 4; ++i) HostRecordSet32(kHRPreviewDirty + 4 * i, 0);
  }
  void Frame(int w, int h) {
    gRenderScene.options.width = w;
    gRenderScene.options.height = h;
  }
  std::array<unsigned char, 4> Pixel(int x, int y) const {
    // Bytes come back in memory order, which is blue, green, red, alpha: the A, R, G, B pixel 80
    // 10 20 30 is expected as 30 20 10 80.
    const unsigned char* p = image_.data() + y * kRowBytes + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  bool GuardIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (image_[kRowBytes * kH + i] != 0xAB) return false;
    return true;
  }

  static constexpr int kGuard = 4096;
  std::vector<unsigned char> image_;
};

using Bytes = std::array<unsigned char, 4>;
// The background has alpha 0 and the border alpha 0xFF, so a comparison of all four bytes also
// tells the two apart by their last byte.
const Bytes kWhite = {0xFF, 0xFF, 0xFF, 0x00};
const Bytes kBlack = {0x00, 0x00, 0x00, 0xFF};

TEST_F(PreviewImageTest, SetupFramesThePictureAndBandsFillIt) {
  Frame(640, 480);
  SetStatusPhase(4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // With 6 pixels kept free on each side, 228 x 168 remain. A 640 x 480 frame is bound by the
      // height: 168 * 640 / 480 = 224 columns, so the picture is 224 x 168 at (8, 6) and the black
      // border lies one pixel outside it.
      const bool frame = x >= 7 && x <= 232 && y >= 5 && y <= 174;
      ASSERT_EQ(Pixel(x, y), frame ? kBlack : kWhite) << x << "," << y;
    }
  EXPECT_EQ(Dirty(), (std::array<int, 4>{0, 0, kW, kH}));
  ResetDirty();
  // Pixels A, R, G, B = 80 10 20 30, written in 64-row bands.
  std::vector<unsigned char> row(640 * 4);
  for (int i = 0; i < 640; ++i) std::memcpy(&row[4 * i], "\x80\x10\x20\x30", 4);
  std::vector<const unsigned char*> rows(64, row.data());
  // The last band is short: 480 is seven bands of 64 and one of 32, from 448 to 480. The pointer
  // array has just 64 entries, so its entry 0 stands for row `top` and not for row 0 of the frame.
  for (int top = 0; top < 480; top += 64) SendPreviewRows(rows.data(), top, std::min(top + 64, 480));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool picture = x >= 8 && x <= 231 && y >= 6 && y <= 173;
      const bool frame = x >= 7 && x <= 232 && y >= 5 && y <= 174;
      const Bytes want = picture ? Bytes{0x30, 0x20, 0x10, 0x80} : frame ? kBlack : kWhite;
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
  // Right and bottom are exclusive: the last picture column is 231 and the last row 173. The
  // border is not redrawn by the bands, so it stays out of the rectangle.
  EXPECT_EQ(Dirty(), (std::array<int, 4>{8, 6, 232, 174}));
  EXPECT_TRUE(GuardIntact());
}

TEST_F(PreviewImageTest, OneSizeTwiceClearsOnce) {
  Frame(1280, 720);
  SetStatusPhase(4);
  // A mark inside the picture area. Announcing the same size again must leave it, while a second
  // clearing would overwrite it.
  image_[100 * kRowBytes + 100 * 4] = 0x55;
  SetStatusPhase(4);
  EXPECT_EQ(image_[100 * kRowBytes + 100 * 4], 0x55);
  // 228 x 128 at (6, 26): its black border runs over columns 5 to 234, rows 25 to 154.
  EXPECT_EQ(Pixel(6, 24), kWhite);
  EXPECT_EQ(Pixel(5, 25), kBlack);
  EXPECT_EQ(Pixel(234, 154), kBlack);
  EXPECT_EQ(Pixel(235, 154), kWhite);
  EXPECT_EQ(Pixel(6, 155), kWhite);
}

TEST_F(PreviewImageTest, AnAreaOf12PixelsOrLessShowsNoThumbnail) {
  Frame(640, 480);
  // Both sides have to exceed 12 pixels: the second area fails by its height alone, the third by
  // its width alone.
  for (const auto& area : {std::array<int, 4>{0, 0, 12, 12}, std::array<int, 4>{0, 0, 240, 12},
                           std::array<int, 4>{0, 0, 5, 180}}) {
    SetStatusPhase(1);
    SetArea(area[0], area[1], area[2], area[3]);
    SetStatusPhase(4);
    std::vector<unsigned char> row(640 * 4, 0x11);
    std::vector<const unsigned char*> rows(480, row.data());
    SendPreviewRows(rows.data(), 0, 480);
    for (std::size_t i = 0; i < image_.size(); ++i) ASSERT_EQ(image_[i], 0xAB) << i;
    EXPECT_EQ(Dirty(), (std::array<int, 4>{0, 0, 0, 0}));
  }
}

TEST_F(PreviewImageTest, AnAreaLargerThanTheImageIsClippedToIt) {
  // Only ten rows are registered while the area still asks for 180, so row 9 is the last that may
  // change.
  SetHostPreviewImage(image_.data(), kRowBytes * 10);
  Frame(640, 480);
  SetStatusPhase(4);
  EXPECT_EQ(Pixel(0, 9), kWhite);
  EXPECT_EQ(Pixel(0, 10), (Bytes{0xAB, 0xAB, 0xAB, 0xAB}));
  EXPECT_TRUE(GuardIntact());
}

TEST_F(PreviewImageTest, APngBandWithoutAnOpenFileFailsTheJob) {
  Frame(4, 4);
  std::vector<unsigned char> row(16, 0);
  // All four row pointers share one 16-byte buffer, enough for four pixels of 4 bytes.
  std::vector<unsigned char*> rows(4, row.data());
  LRect band{};
  band.top = 0;
  band.bottom = 4;
  band.right = 4;
  EXPECT_FALSE(WritePng(rows.data(), &band, true, false));
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(ErrorId(), "PNG  -1");
  EXPECT_EQ(ErrorText(), "File write error");
}

TEST_F(PreviewImageTest, TheHostsTurnKeepsAnAbortAnErrorSet) {
  // An error reported before the host's turn stays: only the host's own
  // request may set the abort flag there, never clear it.
  static int calls = 0;
  // Being static, the counter can be used by the lambda without a capture. It is set to zero here
  // as well so that a repeated run in one process counts afresh.
  calls = 0;
  SetHostCallbacks([] { ++calls; }, nullptr);
  UEInternalError(Atlas::MakeFourCC("TEST"), 1, 0, nullptr);
  ASSERT_TRUE(UEAborted());
  // With the host's request cleared, the abort flag seen after the call can come only from the
  // error.
  HostRecordSet32(kHRAbortRequest, 0);
  HostProgressCall();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(UEAborted());
  SetHostCallbacks(nullptr, nullptr);
}

}  // namespace
