// Glow: a glow source written by the own-format writer, blurred and added
// onto a base image, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "output_fixture.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/GlowFrames.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/UFileInternal.h"

namespace {

std::uint8_t Byte(std::uint32_t word, int k) { return PixelBytes(word)[std::size_t(k)]; }

// Runs a glow through real files: Write makes an input, Glow blurs and adds it and reads the
// result back. Both change the shared frame settings through SetFrame, so a test that writes
// frames itself sets them again.
class GlowFramesTest : public FrameOutputTest {
 protected:
  std::string Write(const std::string& name, const Picture& picture) {
    const std::string path = Scratch() + name;
    SetFrame(picture.width, picture.height, 32);
    EXPECT_TRUE(WriteFrame(path, picture));
    return path;
  }
  // Glows the source onto the base (empty: none) into a 32-bit own frame.
  Picture Glow(const std::string& source, const std::string& base, float radius, float intensity) {
    // A frame of 1 x 1 shows that the output takes its size from the images: the 9 x 5 source
    // below still gives 45 pixels.
    SetFrame(1, 1, 32);
    // A new name per run keeps results apart, since writing to a path twice can add a second
    // frame. The count is raised first, so runs_ still names the latest output after the call.
    const std::string out = Scratch() + "glow" + std::to_string(++runs_) + ".img";
    UFFileRec* glow = UFMakeRecord(source.c_str());
    UFFileRec* under = base.empty() ? nullptr : UFMakeRecord(base.c_str());
    UFFileRec* destination = UFMakeRecord(out.c_str());
    GaussianBlurFrames(under, glow, destination, radius, intensity);
    UFReleaseFile(glow);
    UFReleaseFile(under);
    UFReleaseFile(destination);
    if (UEAborted()) return {};
    const OwnImageFile file = ReadOwnImageFile(out);
    if (file.frames.size() != 1) return {};
    Picture p(file.frames[0].Width(), file.frames[0].Height());
    p.pixels = file.frames[0].values;
    return p;
  }
  int runs_ = 0;
};

TEST_F(GlowFramesTest, KernelFallsToOneTwoFiftyFifthAtItsRadius) {
  // The curve is 255 in the middle and 1 at its ends. With the ends two steps out, one step gives
  // 255 / 255^(1/4) = 63.8, cut to 63.
  struct Case {
    float radius;
    std::int32_t limit;
    std::vector<int> kernel;
  } cases[] = {
      {0, 100, {1, 63, 255, 63, 1}},
      {-1, 100, {1, 63, 255, 63, 1}},
      // A radius that is not finite counts as 0.
      {std::numeric_limits<float>::quiet_NaN(), 100, {1, 63, 255, 63, 1}},
      {std::numeric_limits<float>::infinity(), 100, {1, 63, 255, 63, 1}},
      // A huge radius is cut to the image's extent: a flat kernel.
      {1e30f, 3, {255, 255, 255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    std::int32_t len = 0;
    // len is the reach to one side, so the kernel has 2 * len + 1 entries with the peak at index
    // len; the caller releases it.
    unsigned char* kernel = GaussianCurve(c.radius, c.limit, &len);
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(std::vector<int>(kernel, kernel + 2 * len + 1), c.kernel) << c.radius;
    ReleaseMemoryBlock(kernel);
  }
  std::int32_t len = 0;
  unsigned char* kernel = GaussianCurve(4, 100, &len);
  ASSERT_EQ(len, 5);
  EXPECT_EQ(kernel[0], 1);
  EXPECT_EQ(kernel[5], 255);
  ReleaseMemoryBlock(kernel);
}

// Near an edge part of the kernel falls outside the image. Dividing by the full kernel weight
// there would darken the border, so a uniform source must come out uniform.
TEST_F(GlowFramesTest, UniformGlowKeepsItsLevelToTheEdges) {
  const std::uint8_t c = 100;
  const std::string source = Write("source.img", Picture(9, 5, PixelWord(255, c, c, c)));
  // Onto nothing: alpha is the brightest channel.
  const Picture alone = Glow(source, "", 1, 1);
  ASSERT_EQ(alone.pixels.size(), 45u) << ErrorId();
  // The brightest channel, 100, becomes the alpha, and the colours are scaled by 255 / 100 up to
  // 255.
  for (std::uint32_t p : alone.pixels) EXPECT_EQ(p, PixelWord(c, 255, 255, 255));
  // Onto an opaque base of the same grey: twice the grey, saturating.
  const std::string base = Write("base.img", Picture(9, 5, PixelWord(255, c, c, c)));
  const Picture doubled = Glow(source, base, 3, 1);
  ASSERT_EQ(doubled.pixels.size(), 45u);
  for (std::uint32_t p : doubled.pixels) EXPECT_EQ(p, PixelWord(255, 200, 200, 200));
  const std::string bright = Write("bright.img", Picture(9, 5, PixelWord(255, 200, 200, 200)));
  // 200 + 200 stops at 255. The loop's reference to pixels keeps the whole returned picture alive.
  for (std::uint32_t p : Glow(bright, bright, 0, 1).pixels) EXPECT_EQ(p, PixelWord(255, 255, 255, 255));
  // Coloured glow onto nothing: alpha the brightest channel, colours scaled up.
  const std::string coloured = Write("coloured.img", Picture(4, 4, PixelWord(255, 40, 20, 10)));
  // Alpha is 40; the other channels become 20 * 255 / 40 = 127.5 and 10 * 255 / 40 = 63.75, both
  // cut down.
  for (std::uint32_t p : Glow(coloured, "", 0, 1).pixels) EXPECT_EQ(p, PixelWord(40, 255, 127, 63));
}

TEST_F(GlowFramesTest, IntensityScalesEachPass) {
  const std::string source = Write("source.img", Picture(6, 6, PixelWord(255, 20, 20, 20)));
  const std::string black = Write("black.img", Picture(6, 6, PixelWord(255, 0, 0, 0)));
  struct Case {
    float intensity;
    std::uint8_t level;
  } cases[] = {{1, 20}, {4, 80}, {16, 255}, {0.25f, 5}};
  // The factor counts once for the whole blur, not once per direction: 20 * 4 is 80, and 20 * 16 =
  // 320 stops at 255. The opaque black base makes the colour channels show the glow's level
  // directly.
  for (const Case& c : cases) {
    const Picture p = Glow(source, black, 2, c.intensity);
    ASSERT_EQ(p.pixels.size(), 36u) << c.intensity << " " << ErrorId();
    // The divisor's rounding and the dither may add one.
    for (std::uint32_t v : p.pixels) {
      EXPECT_EQ(Byte(v, 0), 255);
      for (int k = 1; k < 4; ++k) EXPECT_NEAR(Byte(v, k), c.level, 1) << c.intensity;
    }
  }
}

TEST_F(GlowFramesTest, IntensityThatAddsNothingLeavesTheBase) {
  Picture pattern(5, 3);
  // Red differs in every pixel, 0 to 140, so a shifted or swapped pixel would show.
  for (std::int32_t i = 0; i < 15; ++i) pattern.pixels[std::size_t(i)] = PixelWord(255, std::uint8_t(i * 10), 7, 9);
  const std::string source = Write("source.img", Picture(5, 3, PixelWord(255, 200, 200, 200)));
  const std::string base = Write("base.img", pattern);
  // 0 or below, or not finite, would divide by zero or convert an infinity;
  // a huge intensity leaves less than one unit per pixel.
  for (float intensity : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 1e12f}) {
    const Picture p = Glow(source, base, 1, intensity);
    EXPECT_EQ(p.pixels, pattern.pixels) << intensity << " " << ErrorId();
  }
}

TEST_F(GlowFramesTest, OneBrightPixelSpreadsIntoASymmetricSpot) {
  Picture dot(11, 11, 0);
  dot.At(5, 5) = PixelWord(255, 255, 255, 255);
  dot.At(0, 0) = PixelWord(0, 255, 255, 255);  // transparent: adds nothing
  const Picture p = Glow(Write("dot.img", dot), "", 2, 1);
  ASSERT_EQ(p.pixels.size(), 121u) << ErrorId();
  Picture spot = p;
  // Without a base the alpha is the glow's brightest channel, so byte 0 serves as the level.
  auto level = [&](std::int32_t x, std::int32_t y) { return int(Byte(spot.At(x, y), 0)); };
  EXPECT_GT(level(5, 5), level(4, 5));
  EXPECT_GT(level(4, 5), level(3, 5));
  EXPECT_GT(level(4, 4), 0);
  EXPECT_EQ(level(0, 0), 0);
  EXPECT_EQ(level(5, 0), 0);
  // Left-right and up-down mirroring check each direction's kernel; swapping x and y checks that
  // both directions blur alike.
  for (std::int32_t y = 0; y < 11; ++y)
    for (std::int32_t x = 0; x < 11; ++x) {
      // The dither may move a level by one.
      EXPECT_NEAR(level(x, y), level(10 - x, y), 1) << x << "," << y;
      EXPECT_NEAR(level(x, y), level(x, 10 - y), 1) << x << "," << y;
      EXPECT_NEAR(level(x, y), level(y, x), 1) << x << "," << y;
    }
}

TEST_F(GlowFramesTest, InputsOfOtherThanOneFrameAreRefused) {
  const std::string one = Write("one.img", Picture(3, 3, PixelWord(255, 9, 9, 9)));
  SetFrame(3, 3, 32);
  const std::string two = Scratch() + "two.img";
  ASSERT_TRUE(WriteFrame(two, Picture(3, 3)));
  // The second call to the same path adds a frame, giving a file of two.
  ASSERT_TRUE(WriteFrame(two, Picture(3, 3)));
  const std::string wide = Write("wide.img", Picture(4, 3));
  struct Case {
    std::string source, base;
    const char* id;
  } cases[] = {{two, one, "MBLR 27"}, {one, two, "MBLR 28"}, {one, wide, "MBLR 5"}};
  for (const Case& c : cases) {
    // Clears the previous case's error, so the id read below belongs to this one.
    UEInitialize();
    EXPECT_TRUE(Glow(c.source, c.base, 1, 1).pixels.empty());
    EXPECT_EQ(ErrorId(), c.id);
    EXPECT_FALSE(Exists(Scratch() + "glow" + std::to_string(runs_) + ".img"));
  }
}

TEST_F(GlowFramesTest, AFailedGlowLeavesTheEarlierOutput) {
  const std::string source = Write("source.img", Picture(8, 6, PixelWord(255, 50, 50, 50)));
  const std::string base = Write("base.img", Picture(8, 6, PixelWord(255, 10, 10, 10)));
  const std::vector<std::uint8_t> whole = ReadBytes(base);
  // The base loses its last 20 bytes, so its start is whole and the lack shows only further in.
  WriteBytes(Scratch() + "cut.img", std::vector<std::uint8_t>(whole.begin(), whole.end() - 20));
  const std::string out = Scratch() + "kept.img";
  WriteBytes(out, {1, 2, 3});
  NewJob();  // the earlier file is not this job's own
  UFFileRec* glow = UFMakeRecord(source.c_str());
  UFFileRec* under = UFMakeRecord((Scratch() + "cut.img").c_str());
  UFFileRec* destination = UFMakeRecord(out.c_str());
  SetFrame(1, 1, 32);
  // Glow would choose a fresh output name, so the call is made directly on the existing file.
  GaussianBlurFrames(under, glow, destination, 1, 1);
  UFReleaseFile(glow);
  UFReleaseFile(under);
  UFReleaseFile(destination);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(ReadBytes(out), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
