// A shader reading the model it shades, rendered through the renderer entry:
// the vertex it reads is in camera space whether the frame ray traces or
// not, and the picture does not depend on the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "job_record_fixture.h"
#include "vertex_probe_job.h"

namespace {

class VertexProbeJobTest : public JobFolderTest {
 protected:
  std::vector<std::uint8_t> Render(const std::string& name, bool rayTraced, std::int32_t threads,
                                   const ProbeParameters& p = VertexProbeParameters()) {
    const ControlJobFile file = VertexProbeJob(job_, name, std::string(TEST_SHADER_DIR) + "/probe.so", rayTraced, p);
    EXPECT_EQ(RunJob(file.Bytes(), threads), 1) << name;
    EXPECT_EQ(JobError(), "none") << name;
    return JobPng(name);
  }
  static std::size_t At(int x, int y) { return std::size_t(y * 160 + x) * 4; }
  // The grey a corner at camera-space point p is shaded.
  static int Grey(double x, double y, double z) {
    return static_cast<int>(std::lround(255 * std::sqrt(x * x + y * y + z * z) / kVertexProbeWhite));
  }
};

TEST_F(VertexProbeJobTest, TheSameGreyWithRayTracingOnAndOff) {
  const std::vector<std::uint8_t> scanline = Render("scanline", false, 2), traced = Render("traced", true, 2);
  ASSERT_EQ(scanline.size(), 160u * 120 * 4);
  ASSERT_EQ(traced.size(), scanline.size());
  int shaded = 0;
  for (std::size_t i = 0; i < scanline.size(); i += 4) {
    for (int k = 0; k < 3; ++k)
      ASSERT_LE(std::abs(scanline[i + k] - traced[i + k]), 1) << "pixel " << i / 4 << " channel " << k;
    shaded += scanline[i] > 0;
  }
  EXPECT_GT(shaded, 500) << "the cubes fill part of the frame";
  // The front faces of the cubes (at x = -1.5 and 1.5, 8 ahead) are grey,
  // not red (the callback refused) nor white (screen coordinates read as a
  // position): each the grey of one of its corners, 7 units ahead.
  for (const int x : {80 - 19, 80 + 19}) {
    const std::uint8_t* p = &scanline[At(x, 60)];
    EXPECT_EQ(p[0], p[1]) << x;
    EXPECT_EQ(p[0], p[2]) << x;
    const int side = x < 80 ? -1 : 1;
    const int nearer = Grey(1.5 * side - side, 1, 7), farther = Grey(1.5 * side + side, 1, 7);
    EXPECT_TRUE(std::abs(p[0] - nearer) <= 1 || std::abs(p[0] - farther) <= 1) << x << ": " << int(p[0]);
  }
}

// Sixteen threads render what one renders, scanline and ray traced.
TEST_F(VertexProbeJobTest, SixteenThreadsGiveThePictureOfOne) {
  for (const bool rayTraced : {false, true}) {
    const std::vector<std::uint8_t> one = Render("one", rayTraced, 1), sixteen = Render("sixteen", rayTraced, 16);
    ASSERT_EQ(one.size(), 160u * 120 * 4);
    EXPECT_TRUE(one == sixteen) << (rayTraced ? "ray traced" : "scanline");
  }
}

// Vertex numbers the group does not have: the callback refuses them and
// the shader shows red; the frame renders on.
TEST_F(VertexProbeJobTest, AVertexNumberOutOfRangeIsRefused) {
  for (const std::uint32_t number : {9u, 0xFFFFFFFFu}) {
    ProbeParameters p = VertexProbeParameters();
    p.vertexNumber = number;
    const std::vector<std::uint8_t> picture = Render("outside", false, 2, p);
    ASSERT_EQ(picture.size(), 160u * 120 * 4);
    const std::uint8_t* front = &picture[At(80 + 19, 60)];
    EXPECT_GT(front[0], 0) << number;
    EXPECT_EQ(front[1], 0) << number;
    EXPECT_EQ(front[2], 0) << number;
  }
}

// A lens of zero size, parallel or not: every point lands on the optical
// axis, no sample is covered and no shader is called; the frame renders
// black without an error, scanline and ray traced.
TEST_F(VertexProbeJobTest, AZeroSizeLensRendersAnEmptyFrame) {
  for (const bool rayTraced : {false, true}) {
    for (const double distance : {0.0, 1.0}) {
      SCOPED_TRACE(std::string(rayTraced ? "ray traced" : "scanline") + (distance > 0 ? ", perspective" : ", parallel"));
      CameraFields camera;
      camera.distance = camera.distance2 = distance;
      camera.scale = camera.scale2 = 0;
      const ControlJobFile file = VertexProbeJob(job_, "zero", std::string(TEST_SHADER_DIR) + "/probe.so", rayTraced,
                                                 VertexProbeParameters(), camera);
      ASSERT_EQ(RunJob(file.Bytes(), 2), 1);
      EXPECT_EQ(JobError(), "none");
      const std::vector<std::uint8_t> picture = JobPng("zero");
      ASSERT_EQ(picture.size(), 160u * 120 * 4);
      for (std::size_t i = 0; i < picture.size(); i += 4)
        ASSERT_EQ(picture[i] | picture[i + 1] | picture[i + 2], 0) << "pixel " << i / 4;
    }
  }
}

}  // namespace
