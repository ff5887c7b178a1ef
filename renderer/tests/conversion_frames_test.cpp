// Whole frames through the z-buffer and one-bit conversions, written in the
// suite's own image format: a one-bit cube, and the depths and eye
// distances of a cube's front face.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/fourcc.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "own_image_reader.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bridge/HostRecord.h"

namespace {

constexpr std::int32_t kWidth = 96, kHeight = 72;

class ConversionFramesTest : public JobFolderTest {
 protected:
  // One frame of the cube placed by `place` into "cube.img"; the frame read back.
  OwnImageFrame Render(const RenderOptionsFields& options, const Matrix4Values& place) {
    const std::int64_t group = WriteCubeFact(job_);
    ControlJobFile file;
    file.table = {PathEntry(job_, true), PathEntry(job_ + "cube.img"), PathEntry(job_ + "cube.fact")};
    file.frameData.assign(128, 0);
    AddInit(file.commands, 1, 0, 1);
    file.commands.Text("MAIN").BE32(1);
    AddAmbientScene(file.commands, options);
    file.commands.BE32(1).BE32(0).BE32(static_cast<std::uint32_t>(group)).BE32(2).BE32(0);
    AddObjectRecords(file.commands, place, {-1, -1, -1, 1, 1, 1}, 0x400000);
    file.commands.Text("QUIT");
    WriteBytes(job_ + "job.ccn", file.Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    EXPECT_EQ(JobError(), "none");
    const OwnImageFile f = ReadOwnImageFile(job_ + "cube.img");
    EXPECT_EQ(f.frames.size(), 1u);
    return f.frames.empty() ? OwnImageFrame{} : f.frames[0];
  }

  static RenderOptionsFields Options(std::uint32_t mode, std::uint32_t output) {
    RenderOptionsFields o;
    o.mode = mode;
    o.output = output;
    o.width = kWidth;
    o.height = kHeight;
    return o;
  }

};

// The cube turned 30 degrees about y and 20 about x, 6 in front of the eye.
Matrix4Values TurnedCube() {
  const double a = 30 * 3.14159265358979 / 180, b = 20 * 3.14159265358979 / 180;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  // Row vectors: x about y, then about x.
  return {ca, sa * sb, -sa * cb, 0, 0, cb, sb, 0, sa, -ca * sb, ca * cb, 0, 0, 0, 6, 1};
}

TEST_F(ConversionFramesTest, AOneBitCubeMatchesItsGoldenBits) {
  // Device 0, error carry with outlines.
  const OwnImageFrame f = Render(Options(0, 3), TurnedCube());
  ASSERT_TRUE(f.whole);
  EXPECT_EQ(f.bits, 1);
  const std::int32_t rowBytes = (kWidth + 7) / 8;
  ASSERT_EQ(f.values.size(), std::size_t(rowBytes) * kHeight);
  // The bits as a picture: set bits black, clear ones white.
  std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
  std::size_t set = 0;
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const bool bit = (f.values[std::size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
      set += bit;
      const std::uint8_t v = bit ? 0 : 255;
      std::uint8_t* p = &rgba[4 * (std::size_t(y) * kWidth + x)];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  EXPECT_TRUE(MatchesGoldenRGBA("mono_cube", rgba, kWidth, kHeight, 0));
  // A black background draws in white ink: mostly black, with the cube's
  // outline and its carried greys in white.
  EXPECT_GT(set, rgba.size() / 4 / 2);
  EXPECT_LT(set, rgba.size() / 4);
}

TEST_F(ConversionFramesTest, DepthAndDistanceFramesWriteTheFrontFacesDepths) {
  Matrix4Values place = kIdentityValues;
  place[14] = 6;  // the front face at depth 5
  struct Case {
    const char* name;
    std::int32_t low, high;
    bool distance;
  } cases[] = {{"depth", 100, 50, false}, {"distance", 255, 200, true}};
  for (const Case& c : cases) {
    RenderOptionsFields o = Options(4, 3 | 4);
    o.low = c.low;
    o.high = c.high;
    const OwnImageFrame f = Render(o, place);
    ASSERT_TRUE(f.whole) << c.name;
    EXPECT_EQ(f.bits, 32) << c.name;
    ASSERT_EQ(f.values.size(), std::size_t(kWidth) * kHeight) << c.name;
    // Pixels of the front face (it covers 20 pixels either side of the centre).
    for (std::int32_t y : {kHeight / 2 - 15, kHeight / 2, kHeight / 2 + 12})
      for (std::int32_t x : {kWidth / 2 - 15, kWidth / 2, kWidth / 2 + 18}) {
        const float v = std::bit_cast<float>(f.values[std::size_t(y) * kWidth + x]);
        const double sx = (x - kWidth / 2) / 100.0, sy = (y - kHeight / 2) / 100.0;
        const double expected = c.distance ? 5 * std::sqrt(1 + sx * sx + sy * sy) : 5;
        EXPECT_NEAR(v, expected, 1e-5 * expected) << c.name << " at " << x << ", " << y;
      }
    // The background lies at infinity.
    EXPECT_EQ(std::bit_cast<float>(f.values[0]), std::numeric_limits<float>::infinity()) << c.name;
  }
}

}  // namespace
