// Layered output through the renderer entry: a frame whose 'layr' record
// names a list with the test layer shader, and two cubes that are members
// of that list.
#include <gtest/gtest.h>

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
#include "renderer/Source/HostRecord.h"
#include "renderer/Source/Layers/LayerSets.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Util_Libs/TVector.h"
#include "renderer/tests/shaders/layer_shader.h"

namespace {

namespace fs = std::filesystem;

struct LayerJob {
  bool layers = true;
  std::uint32_t layrFlags = 3;
  std::uint32_t output = 3 | 4;  // true colour, no antialiasing
  LayerShaderParameters shader;
};

class LayerJobTest : public JobFolderTest {
 protected:
  // The job's PNG and PSD are named after `name`.
  std::int32_t Run(const LayerJob& j, const std::string& name, std::int32_t threads) {
    const std::int64_t group = WriteCubeFact(job_);
    ControlJobFile file;
    file.table = {PathEntry(job_, true), PathEntry(job_ + name + ".png"), PathEntry(job_ + "cube.fact"),
                  PathEntry(std::string(TEST_SHADER_DIR) + "/layer_test.so"), PathEntry(job_ + name + ".psd")};
    file.flags = 1u << 18;  // PNG files
    file.frameData.assign(128, 0);
    AddInit(file.commands, 1, 0, 1);
    file.commands.Text("MAIN").BE32(1);
    RenderOptionsFields options;
    options.output = j.output;
    options.flags = 0;
    AddAmbientScene(file.commands, options);
    if (j.layers) {
      ByteWriter shader;
      for (int k = 0; k < 16; ++k) shader.F32(k % 5 == 0 ? 1.0f : 0.0f);
      shader.F32(1).F32(0).BE32(0).BE32(3).BE32(static_cast<std::uint32_t>(sizeof j.shader));
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&j.shader);
      for (std::size_t i = 0; i < sizeof j.shader; ++i) shader.U8(bytes[i]);
      file.commands.Text("layr").BE32(j.layrFlags).BE32(4).BE32(1);
      file.commands.U8(7).Text("Objects").BE32(1);
      file.commands.Text("SHAD").BE32(static_cast<std::uint32_t>(shader.Bytes().size())).Append(shader.Bytes());
    }
    file.commands.BE32(2);
    for (double x : {-1.5, 1.5}) {
      file.commands.BE32(0).BE32(static_cast<std::uint32_t>(group)).BE32(2).BE32(0);
      Matrix4Values place = kIdentityValues;
      place[12] = x;
      place[14] = 8;
      ByteWriter member;
      if (j.layers) member.Text("layr").BE32(0).BE32(1).BE32(0);
      AddObjectRecords(file.commands, place, {-1, -1, -1, 1, 1, 1}, 0x400000, member.Bytes());
    }
    file.commands.Text("QUIT");
    WriteBytes(job_ + "job.ccn", file.Bytes());
    Atlas::StoreLE32(record_.data() + kHRThreadCount, static_cast<std::uint32_t>(threads));
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    return CameraMain(record_.data());
  }
  std::string Summary(const std::string& name, const std::string& points) {
    return PsdSummary(job_ + name + ".psd", points);
  }
  bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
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

// Refuses the first growth of a layer's piece list while a band is stored.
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

}  // namespace
