// Whole frames lit through photons: the tests' lit scene under a point
// light whose 'PHMP' record stores its direct light (mode 3, flag 0x40).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/HostRecord.h"

namespace {

using lit_scene::kHeight;
using lit_scene::kWidth;

class PhotonFramesTest : public JobFolderTest {
 protected:
  std::vector<std::uint8_t> Render(std::int32_t flags, std::int32_t threads, std::string* error) {
    HostRecordSet32(kHRThreadCount, threads);
    const LightFields light = lit_scene::PhotonPointLight(flags);
    const ControlJobFile file = lit_scene::Job(job_, {light});
    WriteBytes(job_ + "job.ccn", file.Bytes());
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
};

TEST_F(PhotonFramesTest, APhotonLitFrameMatchesItsGoldenAndOneThreadAgreesWithSixteen) {
  std::string error;
  const std::vector<std::uint8_t> one = Render(0x4 | 0x40, 1, &error);
  ASSERT_EQ(error, "none") << ErrorText();
  const std::vector<std::uint8_t> sixteen = Render(0x4 | 0x40, 16, &error);
  ASSERT_EQ(error, "none");
  ASSERT_EQ(one.size(), sixteen.size());
  int worst = 0;
  for (std::size_t i = 0; i < one.size(); ++i) worst = std::max(worst, std::abs(int(one[i]) - int(sixteen[i])));
  EXPECT_LE(worst, 1);
  EXPECT_TRUE(MatchesGoldenRGBA("photon_point_light", sixteen, kWidth, kHeight, 2));
  // The ground beside the cube is lit by the photons, brighter near the light.
  auto at = [&](int x, int y) { return int(sixteen[(std::size_t(y) * kWidth + x) * 4 + 1]); };
  EXPECT_GT(at(40, 92), 20);
  EXPECT_GT(at(40, 92), at(5, 118));
}

TEST_F(PhotonFramesTest, ANamedPhotonMapFileWaitsForItsStageAndKeepsTheControlFile) {
  std::string error;
  Render(0x4 | 0x40 | 0x10, 4, &error);
  EXPECT_EQ(error, "CTRL 51");
  EXPECT_TRUE(Exists(job_ + "job.ccn"));
}

}  // namespace
