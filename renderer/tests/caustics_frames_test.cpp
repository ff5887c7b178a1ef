// Whole frames with caustics: a glass sphere over a floor under a parallel
// light and under a point light, and a mirror throwing a reflection caustic
// onto a wall, rendered through CameraMain from a written control file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "caustics_scene.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using lit_scene::kHeight;
using lit_scene::kWidth;
using namespace caustics_scene;

class CausticsFramesTest : public JobFolderTest {
 protected:
  std::vector<std::uint8_t> Render(const ControlJobFile& job, std::int32_t threads, std::string* error) {
    HostRecordSet32(kHRThreadCount, threads);
    WriteBytes(job_ + "job.ccn", job.Bytes());
    CameraMain(record_.data());
    *error = JobError();
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    if (*error == "none") {
      EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
      EXPECT_EQ(width, kWidth);
      EXPECT_EQ(height, kHeight);
    }
    return rgba;
  }
  // Renders at 16 threads twice and at one; all three agree, and the
  // picture matches the golden file.
  std::vector<std::uint8_t> RenderChecked(const ControlJobFile& job, const std::string& golden) {
    std::string error;
    const std::vector<std::uint8_t> a = Render(job, 16, &error);
    EXPECT_EQ(error, "none") << ErrorText();
    const std::vector<std::uint8_t> b = Render(job, 16, &error);
    EXPECT_EQ(error, "none");
    EXPECT_EQ(a, b);
    const std::vector<std::uint8_t> one = Render(job, 1, &error);
    EXPECT_EQ(error, "none");
    EXPECT_TRUE(MatchesGoldenRGBA(golden, a, kWidth, kHeight, 2));
    EXPECT_TRUE(MatchesGoldenRGBA(golden, one, kWidth, kHeight, 2));
    return a;
  }
  int Green(const std::vector<std::uint8_t>& rgba, int x, int y) const {
    return rgba[(std::size_t(y) * kWidth + x) * 4 + 1];
  }
};

TEST_F(CausticsFramesTest, AGlassSphereFocusesAParallelLightOntoTheFloor) {
  const ControlJobFile job = Job(job_, {Floor(), Sphere()}, CausticLight(3, 0, -3, 6, 7000, 0));
  const std::vector<std::uint8_t> rgba = RenderChecked(job, "caustics_sphere_parallel");
  ASSERT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4);
  // The caustic under the sphere's centre outshines the lit floor beside it.
  EXPECT_GT(Green(rgba, 80, 85), Green(rgba, 60, 85) + 15);
}

TEST_F(CausticsFramesTest, AGlassSphereFocusesAPointLightOntoTheFloor) {
  const ControlJobFile job = Job(job_, {Floor(), Sphere()}, CausticLight(2, 0, -3, 6, 20000, 3));
  const std::vector<std::uint8_t> rgba = RenderChecked(job, "caustics_sphere_point");
  ASSERT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_GT(Green(rgba, 80, 85), Green(rgba, 60, 85) + 15);
}

TEST_F(CausticsFramesTest, AMirrorThrowsAReflectionCausticOntoAWall) {
  const ControlJobFile job = Job(job_, {Wall(), MirrorQuad()}, CausticLight(3, 0, -3, 6, 7000, 0));
  const std::vector<std::uint8_t> rgba = RenderChecked(job, "caustics_mirror_wall");
  ASSERT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4);
  // The wall, unlit by the grazing light itself, shows the mirror's patch
  // (y 0 to 1 at depth 5.5 to 6.5) and is dark above it.
  EXPECT_GT(Green(rgba, 114, 68), Green(rgba, 114, 50) + 40);
}

TEST_F(CausticsFramesTest, ACreatorTooWideForItsGridIsAMemoryReportAndKeepsTheControlFile) {
  Model glass = Sphere();
  glass.points = {{-5e5f, 0.5f, -5e5f}, {5e5f, 0.5f, -5e5f}, {5e5f, 0.5f, 5e5f}, {-5e5f, 0.5f, 5e5f}};
  glass.faces = {{1, 2, 3, 4}};
  const ControlJobFile job = Job(job_, {Floor(), glass}, CausticLight(3, 0, -3, 6, 1e4f, 0));
  std::string error;
  Render(job, 4, &error);
  EXPECT_EQ(error, "RAYT 17");
  EXPECT_TRUE(Exists(job_ + "job.ccn"));
}

}  // namespace
