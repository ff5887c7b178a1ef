// The tracker's frames: each float frame shows its own pixels and range,
// 8-bit frames are read once and filtered by the channel view, and a frame
// that cannot be read keeps the one held.
#include "animator/palettes/tracker_frames.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "animator/media/vid_input.h"
#include "animator/palettes/hd_range_image.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr int kW = 4, kH = 3;

// Frame f's float pixel at (x, y): grows with both, so every frame has its
// own range.
float FloatValue(int f, int x, int y) { return 0.1f * float(f * f) * float(1 + x + y * kW); }

class FloatSequence : public VideoImage::Vid_Input {
 public:
  bool IsDynamic() const override { return true; }
  std::int32_t FrameCount() const override { return 2; }
  void Bounds(FWRect& out) const override { out = FWRect(0, 0, kW, kH); }
  void ReadFrameFloat(std::int32_t frame, VideoImage::Vid_RBuffer& buffer) override {
    ++reads;
    for (int y = 0; y < kH; ++y) {
      float* p = reinterpret_cast<float*>(reinterpret_cast<char*>(buffer.Pixels()) + y * buffer.RowStep());
      for (int x = 0; x < kW; ++x, p += 4) p[0] = 1, p[1] = p[2] = p[3] = FloatValue(frame, x, y);
    }
  }
  int reads = 0;
};

// 8-bit frames of one colour per frame (0xAARRGGBB); frame `broken` throws.
class ByteSequence : public VideoImage::Vid_Input {
 public:
  explicit ByteSequence(int* reads, int broken = 0) : reads_(reads), broken_(broken) {}
  bool IsDynamic() const override { return false; }
  std::int32_t FrameCount() const override { return 3; }
  void Bounds(FWRect& out) const override { out = FWRect(0, 0, kW, kH); }
  void GetBackgroundColor(float bgra[4]) const override {
    bgra[0] = 0.25f, bgra[1] = 0.5f, bgra[2] = 0.75f, bgra[3] = 1;
  }
  void ReadFrame(std::int32_t frame, ImageBuffer& image) override {
    if (frame == broken_) throw std::runtime_error("unreadable");
    ++*reads_;
    const std::uint32_t colour = frame == 1 ? 0xFF102030u : 0xFF405060u;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) image.Row32(y)[x] = colour;
  }

 private:
  int* reads_;
  int broken_;
};

// Frame f tone-mapped with its own range and typical value, made here
// independently of the loader.
std::unique_ptr<ImageBuffer> ExpectedFloatFrame(int f) {
  HDRangeImageScalar own(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float v = FloatValue(f, x, y);
      own.SetPixel(x, y, v, v, v, 1);
    }
  float low = 0, high = 0;
  const float centre = own.AverageLuminance(&low, &high);
  auto out = std::make_unique<ImageBuffer>(FWRect(0, 0, kW, kH), 32);
  own.ToneMapWindow(*out, centre, 2 * (centre - low));
  return out;
}

void ExpectSamePixels(const ImageBuffer& a, const ImageBuffer& b, const char* what) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(a.Row32(y)[x], b.Row32(y)[x]) << what << " at " << x << "," << y;
}

TEST(TrackerFrames, EachFloatFrameShowsItsOwnPixelsAndRange) {
  auto input = std::make_unique<FloatSequence>();
  FloatSequence* seq = input.get();
  TrackerFrames frames(std::move(input));
  ASSERT_TRUE(frames.IsDynamic());
  const TrackerChannelView view;

  ASSERT_TRUE(frames.Load(1, view));
  ExpectSamePixels(frames.Shown(), *ExpectedFloatFrame(1), "frame 1");
  ASSERT_TRUE(frames.Load(2, view));
  EXPECT_EQ(seq->reads, 2) << "frame 2 read its own range data";
  EXPECT_FLOAT_EQ(frames.RangeHigh(), FloatValue(2, kW - 1, kH - 1));
  EXPECT_FLOAT_EQ(frames.RangeLow(), FloatValue(2, 0, 0));
  float r = 0, g = 0, b = 0, a = 0;
  frames.Range()->GetPixel(kW - 1, kH - 1, &r, &g, &b, &a);
  EXPECT_FLOAT_EQ(g, FloatValue(2, kW - 1, kH - 1));
  ExpectSamePixels(frames.Shown(), *ExpectedFloatFrame(2), "frame 2");

  // Back to frame 1 reads and shows frame 1 again.
  ASSERT_TRUE(frames.Load(1, view));
  ExpectSamePixels(frames.Shown(), *ExpectedFloatFrame(1), "frame 1 again");
}

TEST(TrackerFrames, ByteFramesAreReadOnceAndFilteredByTheChannelView) {
  int reads = 0;
  TrackerFrames frames(std::make_unique<ByteSequence>(&reads));
  TrackerChannelView colour;
  ASSERT_TRUE(frames.Load(1, colour));
  EXPECT_EQ(frames.Shown().Row32(0)[0], 0xFF102030u);
  EXPECT_FLOAT_EQ(frames.Background()[2], 0.75f);

  // A new channel view on the same frame filters the held pixels again.
  TrackerChannelView red;
  red.mode = kTrackerRed;
  red.grey = false;
  ASSERT_TRUE(frames.Load(1, red));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(frames.Shown().Row32(0)[0], 0xFF100000u) << "red alone, green gone";
  red.grey = true;
  frames.Rebuild(red);
  EXPECT_EQ(frames.Shown().Row32(kH - 1)[kW - 1], 0xFF101010u);

  ASSERT_TRUE(frames.Load(2, colour));
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(frames.LoadedFrame(), 2);
  EXPECT_EQ(frames.Shown().Row32(0)[0], 0xFF405060u);
}

TEST(TrackerFrames, AFrameThatCannotBeReadKeepsTheOneHeld) {
  int reads = 0;
  TrackerFrames frames(std::make_unique<ByteSequence>(&reads, 2));
  const TrackerChannelView view;
  ASSERT_TRUE(frames.Load(1, view));
  EXPECT_FALSE(frames.Load(2, view));
  EXPECT_EQ(frames.LoadedFrame(), 1);
  EXPECT_EQ(frames.Shown().Row32(0)[0], 0xFF102030u);
  // The next readable frame loads.
  EXPECT_TRUE(frames.Load(3, view));
  EXPECT_EQ(frames.LoadedFrame(), 3);
}

TEST(TrackerFrames, TheProbeSetsTheExposureFromThePixelsUpAndLeft) {
  TrackerFrames frames(std::make_unique<FloatSequence>());
  ASSERT_TRUE(frames.Load(1, TrackerChannelView{}));
  const auto lum = [&](int x, int y) { return frames.Range()->Luminance(x, y); };

  ASSERT_TRUE(frames.ProbeAt(2, 1, false));
  const float centre = (lum(1, 0) + lum(2, 0) + lum(1, 1) + lum(2, 1)) / 4;
  EXPECT_FLOAT_EQ(frames.ExposureCentre(), centre);
  EXPECT_FLOAT_EQ(frames.ExposureWidth(), 2 * (centre - frames.RangeLow()));
  // At the corner only the pixel itself lies in the image; the width kept.
  const float width = frames.ExposureWidth();
  ASSERT_TRUE(frames.ProbeAt(0, 0, true));
  EXPECT_FLOAT_EQ(frames.ExposureCentre(), lum(0, 0));
  EXPECT_FLOAT_EQ(frames.ExposureWidth(), width);
  EXPECT_FALSE(frames.ProbeAt(kW, 0, false));
  EXPECT_FALSE(frames.ProbeAt(0, -1, false));

  // The width stays within the range's span and never reaches 0.
  const float span = frames.RangeHigh() - frames.RangeLow();
  struct Case {
    float asked, expected;
  };
  for (Case c : {Case{span * 3, span}, Case{span / 2, span / 2}, Case{0, 0.0000000001f},
                 Case{-1, 0.0000000001f}}) {
    frames.SetExposure(0.5f, c.asked);
    EXPECT_FLOAT_EQ(frames.ExposureWidth(), c.expected) << "asked " << c.asked;
  }
  int reads = 0;
  TrackerFrames bytes(std::make_unique<ByteSequence>(&reads));
  EXPECT_FALSE(bytes.ProbeAt(0, 0, false)) << "byte frames have no exposure";
}

}  // namespace
