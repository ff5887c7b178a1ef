// Every kind of frame the suite renders is the same file on one thread and
// on sixteen: plain, with ray-traced shadows (over a ground of enough facets
// for the BSP build's tasks), with mirror and glass, and with GI.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "gi_box_scene.h"
#include "gi_cgil_builder.h"
#include "glass_scene.h"
#include "job_record_fixture.h"
#include "lit_scene.h"

namespace {

struct FrameCase {
  const char* name;
  std::function<ControlJobFile(const std::string& folder)> job;
  const char* file;  // in the job folder
};

class FrameThreadsTest : public JobFolderTest, public ::testing::WithParamInterface<FrameCase> {
 protected:
  std::vector<std::uint8_t> RenderFile(std::int32_t threads) {
    EXPECT_EQ(RunJob(GetParam().job(job_).Bytes(), threads), 1);
    EXPECT_EQ(JobError(), "none");
    const std::string path = job_ + GetParam().file;
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    std::filesystem::remove(path);
    return bytes;
  }
};

TEST_P(FrameThreadsTest, OneThreadAndSixteenWriteTheSameFile) {
  const std::vector<std::uint8_t> one = RenderFile(1);
  ASSERT_GT(one.size(), 100u);
  for (int run = 0; run < 2; ++run) EXPECT_TRUE(RenderFile(16) == one) << "run " << run;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FrameThreadsTest,
    ::testing::Values(
        FrameCase{"Plain", [](const std::string& f) { return CubeJob(f, 320, 240, 1); }, "cube.png"},
        FrameCase{"RayTracedShadows",
                  [](const std::string& f) {
                    return lit_scene::ScaledJob(
                        f, {lit_scene::PointLight(-2, -3, 5, 12), lit_scene::PointLight(2, -3, 7, 12)}, 60, 320, 240);
                  },
                  "frame.png"},
        // The looks below change what the third pass, the background and
        // the file's rows are made of while the rows are written as they shade.
        FrameCase{"DitherBoxFilterOutputGammaAt24Bits",
                  [](const std::string& f) {
                    lit_scene::Look look;
                    look.output = 3 | (3u << 14) | (1u << 3);
                    look.flags = 3 | (1u << 18);
                    look.gammaOut = 2.2f;
                    return lit_scene::ScaledJob(f, {lit_scene::PointLight(-2, -3, 5, 12)}, 60, 320, 240, look);
                  },
                  "frame.png"},
        FrameCase{"ThresholdFilterAtEightSamplesAPixelEdge",
                  [](const std::string& f) {
                    lit_scene::Look look;
                    look.output = 3 | (4u << 14) | (3u << 3) | (3u << 8);
                    look.low = 10;
                    look.high = 60;
                    return lit_scene::ScaledJob(f, {lit_scene::PointLight(2, -3, 7, 12)}, 60, 320, 240, look);
                  },
                  "frame.png"},
        FrameCase{"GradientBackgroundWithoutAntialiasing",
                  [](const std::string& f) {
                    lit_scene::Look look;
                    look.output = 3 | (3u << 14) | 4;
                    look.flags = 3 | (1u << 7) | (1u << 13);
                    look.background.top = look.background.bottom = true;
                    look.background.topGradient = {1, {255, 20, 40, 200}, {255, 200, 220, 255}};
                    look.background.bottomGradient = {2, {255, 90, 60, 20}, {255, 10, 5, 0}};
                    return lit_scene::ScaledJob(f, {lit_scene::PointLight(-2, -3, 5, 12)}, 60, 320, 240, look);
                  },
                  "frame.png"},
        FrameCase{"MirrorAndGlass", [](const std::string& f) { return glass_scene::Job(f); }, "frame.png"},
        FrameCase{"GI",
                  [](const std::string& f) {
                    const CgilValues gi = BounceCgil(48, 0);
                    return glass_scene::ObjectJob(f, gi_box::Objects(), gi_box::Frame(gi_box::Lights(), &gi));
                  },
                  "frame.png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
