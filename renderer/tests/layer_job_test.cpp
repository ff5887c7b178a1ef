// Layered output through the renderer entry: a frame whose 'layr' record
// names a list with the test layer shader, and two cubes that are members
// of that list.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "layer_test_support.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/Layers/LayerSets.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/memory/TVector.h"
#include "renderer/tests/shaders/layer_shader.h"

namespace {

namespace fs = std::filesystem;

struct LayerJob {
  bool layers = true;
  std::uint32_t layrFlags = 3;
  std::uint32_t output = 3 | 4;  // true colour, no antialiasing
  std::uint32_t renderFlags = 0;
  LayerShaderParameters shader;
};

class LayerJobTest : public JobFolderTest {
 protected:
  // The job's PNG and PSD are named after `name`.
  std::int32_t Run(const LayerJob& j, const std::string& name, std::int32_t threads) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&j.shader);
    const std::vector<std::uint8_t> parameters(bytes, bytes + sizeof j.shader);
    const ControlJobFile file = LayerCubesJob(job_, name, std::string(TEST_SHADER_DIR) + "/layer_test.so",
                                              j.layers ? &parameters : nullptr, j.layrFlags, j.output,
                                              j.renderFlags);
    return RunFile(file, threads);
  }
  std::int32_t RunFile(const ControlJobFile& file, std::int32_t threads) {
    WriteBytes(job_ + "job.ccn", file.Bytes());
    Atlas::StoreLE32(record_.data() + kHRThreadCount, static_cast<std::uint32_t>(threads));
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    return CameraMain(record_.data());
  }
  std::string Summary(const std::string& name, const std::string& points) {
    return PsdSummary(job_ + name + ".psd", points);
  }
  bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }
};

TEST_F(LayerJobTest, AFrameWithALayerShaderWritesItsLayersBesideAnUnchangedImage) {
  ASSERT_EQ(Run(LayerJob{}, "layers", 1), 1);
  EXPECT_EQ(JobError(), "none");
  LayerJob plain;
  plain.layers = false;
  ASSERT_EQ(Run(plain, "plain", 1), 1);
  EXPECT_EQ(ReadBytes(job_ + "layers.png"), ReadBytes(job_ + "plain.png"));
  EXPECT_FALSE(fs::exists(job_ + "plain.psd"));
  ASSERT_TRUE(fs::exists(job_ + "layers.psd"));
  EXPECT_FALSE(fs::exists(Home() + "Layers.temp"));
  // The left cube's front face at (13, 24); nothing drawn at (32, 2).
  const std::string s = Summary("layers", "13,24 32,2");
  EXPECT_TRUE(Has(s, "canvas 64 48")) << s;
  EXPECT_TRUE(Has(s, "group Objects")) << s;
  EXPECT_TRUE(Has(s, "  layer Colour normal")) << s;
  EXPECT_TRUE(Has(s, "  layer Processed normal")) << s;
  EXPECT_TRUE(Has(s, "pixel Colour 13 24 (200, 40, 10, 255) mask 255")) << s;
  EXPECT_TRUE(Has(s, "pixel Colour 32 2 (0, 0, 0, 255) mask 0")) << s;
  EXPECT_TRUE(Has(s, "pixel Processed 13 24 (0, 255, 0, 255)")) << s;
  // The slab entry's copy of the colour layer, inverted after the pass.
  EXPECT_TRUE(Has(s, "pixel Slab 13 24 (55, 215, 245, 255)")) << s;
  // A bit layer per member group, top down: the right cube's, then the left one's.
  const auto right = s.find("pixel Mask # 13 24 (0, 0, 0, 0)"), left = s.find("pixel Mask # 13 24 (255, 255, 255, 255)");
  EXPECT_NE(right, std::string::npos) << s;
  EXPECT_NE(left, std::string::npos) << s;
  EXPECT_LT(right, left) << s;
  int status = 0;
  const std::string identify = Shell("identify " + job_ + "layers.psd", &status);
  EXPECT_EQ(status, 0) << identify;
}

TEST_F(LayerJobTest, OneThreadAndEightGiveTheSameLayers) {
  LayerJob j;
  j.output = 3 | (4u << 14);  // antialiased
  ASSERT_EQ(Run(j, "one", 1), 1);
  EXPECT_EQ(JobError(), "none");
  ASSERT_EQ(Run(j, "eight", 8), 1);
  EXPECT_EQ(JobError(), "none");
  const std::vector<std::uint8_t> one = ReadBytes(job_ + "one.psd");
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one, ReadBytes(job_ + "eight.psd"));
  const std::string s = Summary("one", "13,24");
  EXPECT_TRUE(Has(s, "pixel Colour 13 24 (200, 40, 10, 255) mask 255")) << s;
}

TEST_F(LayerJobTest, ShadersThatFailStopTheFrameWithoutAPsd) {
  struct Case {
    const char* name;
    std::int32_t initResult, procResult;
  } cases[] = {{"set-up entry", 7, 0}, {"post-processing entry", 0, 7}};
  for (const Case& c : cases) {
    // An earlier PSD of that name stays as it was.
    const std::string psd = job_ + "failed.psd";
    WriteBytes(psd, {1, 2, 3});
    LayerJob j;
    j.shader.initResult = c.initResult;
    j.shader.procResult = c.procResult;
    Run(j, "failed", 1);
    EXPECT_EQ(JobError(), "LAYR 22") << c.name;
    EXPECT_EQ(ReadBytes(psd), (std::vector<std::uint8_t>{1, 2, 3})) << c.name;
    EXPECT_FALSE(fs::exists(Home() + "Layers.temp")) << c.name;
  }
}

TEST_F(LayerJobTest, InFrameMotionBlurGivesTheFrameAMotionBlurLayer) {
  LayerJob j;
  j.output = 3;                // antialiased, as the motion buffer needs
  j.renderFlags = 1u << 20;    // in-frame motion blur
  ASSERT_EQ(Run(j, "blurred", 1), 1);
  EXPECT_EQ(JobError(), "none");
  ASSERT_EQ(JobPng("blurred").size(), 64u * 48 * 4);
  const std::string s = Summary("blurred", "13,24");
  EXPECT_TRUE(Has(s, "group Blur")) << s;
  EXPECT_TRUE(Has(s, "  layer Motion Blur normal")) << s;
  EXPECT_TRUE(Has(s, "group Objects")) << s;
  // Nothing moves: the layer holds no streak over the still cube's face,
  // which the frame shows as it is.
  EXPECT_TRUE(Has(s, "pixel Motion Blur 13 24 (0, 0, 0, 0)")) << s;
  EXPECT_TRUE(Has(s, "pixel Colour 13 24 (200, 40, 10, 255)")) << s;
  EXPECT_FALSE(fs::exists(Home() + "Layers.temp"));

  // Without layers no PSD is written.
  j.layers = false;
  ASSERT_EQ(Run(j, "still", 1), 1);
  EXPECT_FALSE(fs::exists(job_ + "still.psd"));
}

TEST_F(LayerJobTest, TheHandOffsGlowSequenceWritesThePngAndOnePsdWithGlows) {
  // As the hand-off writes it: the base image with the frame's layer sets
  // ('layr' mode 2), the glow layer's image, then 'GLOW' with the end of the
  // sequence ('layr' mode 1) and the deletion of both images.
  const std::int64_t group = WriteCubeFact(job_);
  ControlJobFile file;
  file.table = {PathEntry(job_, true),
                PathEntry(job_ + "glow.png"),
                PathEntry(job_ + "cube.fact"),
                PathEntry(std::string(TEST_SHADER_DIR) + "/layer_test.so"),
                PathEntry(job_ + "glow.psd"),
                PathEntry(job_ + "base.tmp"),
                PathEntry(job_ + "layer.tmp")};
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, 1, 0, 1);
  RenderOptionsFields options;
  options.flags = 0;
  const LayerShaderParameters shader;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&shader);
  file.commands.Text("BTMP").BE32(5);
  AddAmbientScene(file.commands, options);
  AddLayerRecord(file.commands, 2, 4, {{"Objects", {ShaderBlock(3, {bytes, bytes + sizeof shader})}}});
  AddTwoCubes(file.commands, group, GroupLayerRecord(0, {0}));
  file.commands.Text("GTMP").BE32(1).BE32(6);
  AddAmbientScene(file.commands, options);
  AddTwoCubes(file.commands, group, {});
  file.commands.Text("GLOW").BE32(5).BE32(6).BE32(1).F32(0).F32(1);
  AddLayerRecord(file.commands, 1, 4);
  file.commands.Text("DELT").BE32(6).Text("DELT").BE32(5).Text("QUIT");
  ASSERT_EQ(RunFile(file, 2), 1);
  EXPECT_EQ(JobError(), "none");

  // No object lies on glow layer 1, so its image is black and adds
  // nothing: the output is the base image as a plain frame renders it.
  ASSERT_EQ(Run(LayerJob{}, "plain", 1), 1);
  const std::vector<std::uint8_t> glow = JobPng("glow"), plain = JobPng("plain");
  ASSERT_EQ(glow.size(), 64u * 48 * 4);
  EXPECT_EQ(glow, plain);
  const std::string s = Summary("glow", "13,24");
  EXPECT_TRUE(Has(s, "group Objects")) << s;
  EXPECT_TRUE(Has(s, "group Glows")) << s;
  EXPECT_TRUE(Has(s, "  layer Colour normal")) << s;
  EXPECT_FALSE(fs::exists(Home() + "Layers.temp"));
  EXPECT_FALSE(fs::exists(job_ + "base.tmp"));
  EXPECT_FALSE(fs::exists(job_ + "layer.tmp"));
}

// Refuses the first growth of a layer's chunk list while a band is stored.
void* RefuseBandPieces(std::uint64_t size) {
  if (theLM.pageTable && size == 16 * sizeof(CChunkImage)) return nullptr;
  return AllocateMemoryBlock(size);
}

TEST_F(LayerJobTest, AShortageInTheBandOutputFailsTheFrameAndKeepsTheEarlierPsd) {
  const std::string psd = job_ + "short.psd";
  WriteBytes(psd, {1, 2, 3});
  const TVectorHooks saved = TVectorAllocator();
  TVectorAllocator() = {RefuseBandPieces, ReleaseMemoryBlock};
  Run(LayerJob{}, "short", 1);
  TVectorAllocator() = saved;
  EXPECT_EQ(JobError(), "LAYR 1");
  EXPECT_EQ(ReadBytes(psd), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(Home() + "Layers.temp"));
}

TEST_F(LayerJobTest, AFullDiskFailsTheFrameAndKeepsTheEarlierPsd) {
  // The job's files are written first; then a file may hold 4,000 bytes.
  LayerJob j;
  ASSERT_EQ(Run(j, "full", 1), 1);
  const std::vector<std::uint8_t> whole = ReadBytes(job_ + "full.psd");
  // The image fits the limit; the layers do not.
  ASSERT_GT(whole.size(), 6000u);
  ASSERT_LT(fs::file_size(job_ + "full.png"), 4000u);
  const std::string psd = job_ + "full.psd";
  WriteBytes(psd, {1, 2, 3});
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 4000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  Run(j, "full", 1);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_NE(JobError(), "none");
  EXPECT_EQ(ReadBytes(psd), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(Home() + "Layers.temp"));
}

}  // namespace
