// Frame blending: frames files written by the own-format writer, blended
// into one frame and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "base/byte_order.h"
#include "output_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FrameBlending.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/files/UFileInternal.h"

namespace {

class FrameBlendingTest : public FrameOutputTest {
 protected:
  // A frames file of uniform frames of the given pixels at `bits`.
  void WriteFrames(const std::string& path, std::int32_t bits, const std::vector<std::uint32_t>& fills,
                   std::int32_t width = 3, std::int32_t height = 2) {
    SetFrame(width, height, bits);
    for (std::uint32_t fill : fills) ASSERT_TRUE(WriteFrame(path, Picture(width, height, fill)));
  }
  // Blends the frames file into an own-format 32-bit frame; its pixels.
  std::vector<std::uint32_t> Blend(const std::string& path, std::int32_t ramp) {
    SetFrame(1, 1, 32);
    out_ = Scratch() + "blend" + std::to_string(++blends_) + ".img";
    const std::string& out = out_;
    UFFileRec* source = UFMakeRecord(path.c_str());
    UFFileRec* destination = UFMakeRecord(out.c_str());
    MotionBlurFrames(source, destination, ramp);
    UFReleaseFile(source);
    UFReleaseFile(destination);
    if (UEAborted()) return {};
    const OwnImageFile file = ReadOwnImageFile(out);
    if (file.frames.size() != 1) return {};
    return file.frames[0].values;
  }
  static std::uint32_t Grey(std::uint8_t v, std::uint8_t a = 255) { return PixelWord(a, v, v, v); }
  std::string Frames() { return Scratch() + "frames.img"; }
  std::string out_;  // the last blend's output
  int blends_ = 0;
};

TEST_F(FrameBlendingTest, WeightsRampUpAndDown) {
  struct Case {
    std::int32_t count, ramp;
    std::vector<std::int32_t> weights;
  } cases[] = {
      {5, 0, {1, 1, 1, 1, 1}}, {5, 2, {1, 2, 3, 2, 1}}, {5, 9, {1, 2, 3, 2, 1}},
      {6, 1, {1, 2, 2, 2, 2, 1}}, {1, 4, {1}},
      // A negative ramp counts as 0: weights of 0 or less would divide by 0.
      {5, -3, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> got;
    for (std::int32_t i = 0; i < c.count; ++i) got.push_back(BlendWeight(i, c.count, c.ramp));
    EXPECT_EQ(got, c.weights) << c.count << " frames, ramp " << c.ramp;
  }
}

TEST_F(FrameBlendingTest, GreyFramesBlendToTheirWeightedMean) {
  WriteFrames(Frames(), 24, {Grey(0), Grey(90), Grey(180), Grey(90), Grey(0)});
  struct Case {
    std::int32_t ramp;
    std::uint8_t grey;
  } cases[] = {{0, 72}, {2, 99}, {-3, 72}};
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> pixels = Blend(Frames(), c.ramp);
    ASSERT_EQ(pixels.size(), 6u) << ErrorId();
    for (std::uint32_t p : pixels) EXPECT_EQ(p, Grey(c.grey)) << "ramp " << c.ramp;
  }
  // The job's output format holds for the blend as for a rendered frame.
  gJob.header.pngFiles = true;
  SetFrame(1, 1, 32);
  UFFileRec* source = UFMakeRecord(Frames().c_str());
  UFFileRec* png = UFMakeRecord((Scratch() + "blend.png").c_str());
  MotionBlurFrames(source, png, 2);
  UFReleaseFile(source);
  UFReleaseFile(png);
  const Picture picture = ReadPng(Scratch() + "blend.png");
  ASSERT_EQ(picture.pixels.size(), 6u) << ErrorId();
  for (std::uint32_t p : picture.pixels) EXPECT_EQ(p, Grey(99));
}

TEST_F(FrameBlendingTest, DepthsConvertToPixels) {
  struct Case {
    std::int32_t bits;
    std::uint32_t fill, blended;
  } cases[] = {
      {32, PixelWord(128, 10, 20, 30), PixelWord(128, 10, 20, 30)},  // alpha kept at 32 bits
      {24, PixelWord(255, 10, 20, 30), PixelWord(255, 10, 20, 30)},
      {16, PixelWord(255, 255, 0, 132), PixelWord(255, 255, 0, 132)},  // 5 bits widened
      // The own format stores 255 - grey: the colour table turns it back.
      {8, Grey(64), Grey(64)},
  };
  for (const Case& c : cases) {
    const std::string path = Scratch() + "depth" + std::to_string(c.bits) + ".img";
    WriteFrames(path, c.bits, {c.fill, c.fill});
    const std::vector<std::uint32_t> pixels = Blend(path, 0);
    ASSERT_EQ(pixels.size(), 6u) << c.bits << " " << ErrorId();
    EXPECT_EQ(pixels[0], c.blended) << c.bits << " bits";
  }
  // One frame comes out as itself.
  Picture one(2, 1);
  one.At(0, 0) = PixelWord(0, 0, 0, 0);
  one.At(1, 0) = PixelWord(77, 1, 2, 3);
  SetFrame(2, 1, 32);
  ASSERT_TRUE(WriteFrame(Scratch() + "one.img", one));
  EXPECT_EQ(Blend(Scratch() + "one.img", 3), one.pixels);
}

TEST_F(FrameBlendingTest, TransparencyAtThirtyTwoBits) {
  Picture first(3, 1), second(3, 1);
  // Transparent in both; transparent first (takes the later colour with its
  // alpha scaled by d / e); transparent later (the old alpha scaled by c / e);
  first.At(0, 0) = 0;
  second.At(0, 0) = 0;
  first.At(1, 0) = 0;
  second.At(1, 0) = PixelWord(200, 40, 80, 120);
  first.At(2, 0) = PixelWord(200, 40, 80, 120);
  second.At(2, 0) = 0;
  SetFrame(3, 1, 32);
  ASSERT_TRUE(WriteFrame(Frames(), first));
  ASSERT_TRUE(WriteFrame(Frames(), second));
  const std::vector<std::uint32_t> pixels = Blend(Frames(), 0);
  ASSERT_EQ(pixels.size(), 3u) << ErrorId();
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_EQ(pixels[1], PixelWord(100, 40, 80, 120));
  EXPECT_EQ(pixels[2], PixelWord(100, 40, 80, 120));
  // Both partly transparent: alpha-weighted colours.
  Picture a(1, 1, PixelWord(100, 200, 0, 0)), b(1, 1, PixelWord(50, 0, 200, 0));
  SetFrame(1, 1, 32);
  ASSERT_TRUE(WriteFrame(Scratch() + "mix.img", a));
  ASSERT_TRUE(WriteFrame(Scratch() + "mix.img", b));
  const std::vector<std::uint32_t> mixed = Blend(Scratch() + "mix.img", 0);
  ASSERT_EQ(mixed.size(), 1u);
  // h = 50, m' = 100, o = 150: alpha 75, red 200 * 100 / 150, green 200 * 50 / 150.
  EXPECT_EQ(mixed[0], PixelWord(75, 133, 66, 0));
}

// The frames file's bytes with one value changed (a big-endian field of
// `width` bytes at `offset`).
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value,
                                  int width) {
  for (int k = 0; k < width; ++k) bytes[offset + std::size_t(k)] = std::uint8_t(value >> (8 * (width - 1 - k)));
  return bytes;
}

TEST_F(FrameBlendingTest, DamagedFramesFilesAreRefused) {
  WriteFrames(Frames(), 24, {Grey(10), Grey(20)});
  const std::vector<std::uint8_t> good = ReadBytes(Frames());
  const OwnImageFile parsed = ReadOwnImage(good);
  ASSERT_EQ(parsed.frames.size(), 2u);
  const std::size_t second = static_cast<std::size_t>(parsed.frames[1].offset);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* id;
  } cases[] = {
      {"version 4", Patched(good, 0, 4, 2), "MBLR 2"},
      {"no frames", Patched(good, 2, 0, 4), "MBLR 3"},
      {"a count past 2^31", Patched(good, 2, 0x80000002u, 4), "MBLR 3"},
      {"negative width", Patched(good, 6 + 10, 0xFFFF, 2), "MBLR 4"},
      {"no pixel data", Patched(good, 6 + 24, 0, 4), "MBLR 8"},
      {"one-bit frame", Patched(good, 6 + 12, 1, 1), "MBLR 24"},
      // A size the pixel data cannot hold is refused before anything is allocated.
      {"pixel data past the end", Patched(good, 6 + 24, 0x7FFFFFFF, 4), "MBLR 25"},
      {"huge size, little data", Patched(Patched(good, 6 + 8, 30000, 2), 6 + 10, 30000, 2), "MBLR 25"},
      {"16 bits with alpha", Patched(Patched(good, 6 + 12, 16, 1), 6 + 23, 8, 1), "MBLR 16"},
      // A later frame of another size or depth would drive the row readers
      // across the frame boundaries.
      {"later frame wider", Patched(good, second + 10, 4, 2), "MBLR 5"},
      {"later frame taller", Patched(good, second + 8, 3, 2), "MBLR 7"},
      {"later frame deeper", Patched(good, second + 23, 8, 1), "MBLR 9"},
      {"cut in the second frame", std::vector<std::uint8_t>(good.begin(), good.begin() + long(second) + 20), "BFIO"},
  };
  for (const Case& c : cases) {
    UEInitialize();
    WriteBytes(Scratch() + "bad.img", c.bytes);
    EXPECT_TRUE(Blend(Scratch() + "bad.img", 0).empty()) << c.name;
    EXPECT_EQ(ErrorId().substr(0, std::strlen(c.id)), c.id) << c.name;
    EXPECT_FALSE(Exists(out_)) << c.name;
  }
}

TEST_F(FrameBlendingTest, AnOutputThatCannotBeWrittenIsReported) {
  WriteFrames(Frames(), 24, {Grey(10), Grey(20)});
  // A folder that is a file: nothing can be created in it, whoever runs the test.
  WriteBytes(Scratch() + "plain", {1});
  UFFileRec* source = UFMakeRecord(Frames().c_str());
  UFFileRec* destination = UFMakeRecord((Scratch() + "plain/blend.img").c_str());
  SetFrame(1, 1, 32);
  MotionBlurFrames(source, destination, 0);
  UFReleaseFile(source);
  UFReleaseFile(destination);
  EXPECT_TRUE(UEAborted());
  EXPECT_NE(ErrorId(), "none");
  EXPECT_EQ(ReadBytes(Scratch() + "plain"), std::vector<std::uint8_t>{1});
}

}  // namespace
