// Every kind of frame the suite renders is the same file on one thread and
// on sixteen: plain, with ray-traced shadows (over a ground of enough facets
// for the BSP build's tasks), with mirror and glass, and with GI.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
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
#include "base/byte_order.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/bridge/HostRecord.h"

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

// Every band's facets painted by threads that joined the band, one facet a
// take, as only the last bands' are in an ordinary frame: a joining thread
// starts the band with its corner caches reset, so nothing of the band it
// left reaches the pixels.
TEST_P(FrameThreadsTest, ThreadsJoiningEveryBandWriteTheSameFileAsOneThreadAlone) {
  const std::vector<std::uint8_t> one = RenderFile(1);
  ASSERT_GT(one.size(), 100u);
  // One thread joining goes from band to band in the same order every run;
  // on sixteen, which thread carries what varies from run to run.
  SetEveryBandFacetJoined(true);
  EXPECT_TRUE(RenderFile(1) == one) << "one thread";
  for (int run = 0; run < 2; ++run) EXPECT_TRUE(RenderFile(16) == one) << "run " << run;
  SetEveryBandFacetJoined(false);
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

// A frame whose rows are written while it shades, stopped part way: by the
// user's cancel a while after its file was opened, and by a write refused
// once the file holds the writer's first buffer of 256 KB.  It ends as such
// a frame on one thread does: a cancel ends the job without an error, a
// refused write is the file error; the file that was there is kept and no
// partial file is left.
class StoppedFrameTest : public JobFolderTest {
 protected:
  // Dither keeps the file large: the writer's buffer is written out twice
  // over before the frame ends.
  static ControlJobFile Job(const std::string& folder) {
    lit_scene::Look look;
    look.output |= 1u << 8;  // two samples a pixel edge
    look.flags = 3 | (1u << 18);
    look.gammaOut = 2.2f;
    return lit_scene::ScaledJob(folder, {lit_scene::PointLight(-2, -3, 5, 12)}, 60, 2880, 2160, look);
  }
  // The job folder's files; the hidden ones are files being written.
  static std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string gFolder;
  static std::int32_t gCallsOpen;
  // Cancels at the 500th host turn with the frame's file open.
  static void CancelAWhileAfterTheFileOpens() {
    const std::vector<std::string> names = Files(gFolder);
    if (!names.empty() && names[0][0] == '.' && ++gCallsOpen == 500) HostRecordSet32(kHRAbortRequest, 1);
  }
};
std::string StoppedFrameTest::gFolder;
std::int32_t StoppedFrameTest::gCallsOpen = 0;

TEST_F(StoppedFrameTest, ACancelOrARefusedWriteWhileTheRowsAreWrittenKeepsTheOldFile) {
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, 1ull << 30);  // the frame in one slab
  constexpr std::int32_t kThreads = 16;
  ASSERT_EQ(RunJob(Job(job_).Bytes(), kThreads), 1);
  ASSERT_GT(ReadBytes(job_ + "frame.png").size(), 2u * 262144u);
  const std::vector<std::uint8_t> old = {1, 2, 3};
  const std::vector<std::string> files = {"frame.png", "job.ccn", "scene.fact"};

  WriteBytes(job_ + "frame.png", old);
  gFolder = job_;
  gCallsOpen = 0;
  HostRecordSet32(kHRProgressTick, 1);
  SetHostCallbacks(CancelAWhileAfterTheFileOpens, nullptr);
  EXPECT_EQ(RunJob(Job(job_).Bytes(), kThreads), 1);
  SetHostCallbacks(nullptr, nullptr);
  HostRecordSet32(kHRProgressTick, 0);
  HostRecordSet32(kHRAbortRequest, 0);
  EXPECT_GE(gCallsOpen, 500);
  EXPECT_EQ(JobError(), "none");
  EXPECT_EQ(ReadBytes(job_ + "frame.png"), old);
  EXPECT_EQ(Files(job_), files);

  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 262144 + 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  RunJob(Job(job_).Bytes(), kThreads);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(JobError(), "ANIO 16");
  EXPECT_EQ(ReadBytes(job_ + "frame.png"), old);
  EXPECT_EQ(Files(job_), files);
}

}  // namespace
