// A frame whose sky block holds a background shader, rendered through the
// renderer entry: the sky lies behind the cubes, and with layered output it
// is a layer of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "layer_test_support.h"
#include "renderer/tests/shaders/layer_shader.h"
#include "renderer/tests/shaders/probe_shader.h"

namespace {

template <class T>
std::vector<std::uint8_t> Bytes(const T& value) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&value);
  return std::vector<std::uint8_t>(b, b + sizeof value);
}

class SkyJobTest : public JobFolderTest {
 protected:
  // Two cubes over a sky of one shader that gives its direction as colour
  // (none with `sky` false), then with `red` a shader giving red, with or
  // without layered output.
  std::int32_t Run(const std::string& name, bool sky, bool layers, bool red = false) {
    std::int64_t group = 0;
    ControlJobFile file = CubesPngJob(job_, name,
                                      {PathEntry(std::string(TEST_SHADER_DIR) + "/layer_test.so"),
                                       PathEntry(job_ + name + ".psd"), PathEntry(std::string(TEST_SHADER_DIR) + "/probe.so")},
                                      &group);
    RenderOptionsFields options;
    options.output = 3 | 4;
    options.flags = sky ? 1u << 6 : 0;
    AddAmbientScene(file.commands, options);
    if (sky) {
      ProbeParameters p;
      p.flags = kShaderColourResult;
      p.mode = kProbeDirection;
      file.commands.BE32(1).BE32(red ? 2 : 1).Text("SHAD").Append(ShaderBlock(5, Bytes(p)));
      if (red) {
        ProbeParameters r;
        r.flags = kShaderColourResult;
        r.colour[0] = 1;
        file.commands.Text("SHAD").Append(ShaderBlock(5, Bytes(r)));
      }
      file.commands.BE32(0);
    }
    if (layers) AddLayerRecord(file.commands, 3, 4, {{"Objects", {ShaderBlock(3, Bytes(LayerShaderParameters{}))}}});
    AddTwoCubes(file.commands, group, layers ? GroupLayerRecord(0, {0}) : std::vector<std::uint8_t>{});
    file.commands.Text("QUIT");
    return RunJob(file.Bytes());
  }
  static std::size_t At(int x, int y) { return std::size_t(y * 64 + x) * 4; }
};

TEST_F(SkyJobTest, ABackgroundShaderRendersBehindTheObjects) {
  ASSERT_EQ(Run("plain", false, false), 1);
  ASSERT_EQ(Run("sky", true, false), 1);
  EXPECT_EQ(JobError(), "none");
  const std::vector<std::uint8_t> plain = JobPng("plain"), sky = JobPng("sky");
  ASSERT_EQ(plain.size(), 64u * 48 * 4);
  ASSERT_EQ(sky.size(), plain.size());
  // A cube's face is as it was; the empty corner at the right top shows
  // the sky's direction (x to the right, z ahead), not the black background.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sky[At(13, 24) + k], plain[At(13, 24) + k]) << k;
  EXPECT_EQ(plain[At(62, 1)], 0);
  EXPECT_GT(sky[At(62, 1)], 40);
  EXPECT_GT(sky[At(62, 1) + 2], 100);
  EXPECT_EQ(sky[At(62, 1) + 3], 255);
}

TEST_F(SkyJobTest, WithLayersTheSkyIsABackgroundLayer) {
  ASSERT_EQ(Run("sky", true, false), 1);
  ASSERT_EQ(Run("layers", true, true, true), 1);
  EXPECT_EQ(JobError(), "none");
  const std::vector<std::uint8_t> sky = JobPng("sky");
  ASSERT_EQ(sky.size(), 64u * 48 * 4);
  const std::string s = PsdSummary(job_ + "layers.psd", "62,1");
  EXPECT_NE(s.find("group Background"), std::string::npos) << s;
  EXPECT_NE(s.find("  layer Background 1 normal"), std::string::npos) << s;
  EXPECT_NE(s.find("  layer Background 2 normal"), std::string::npos) << s;
  EXPECT_EQ(s.find("Background 3"), std::string::npos) << s;  // a layer per component
  EXPECT_NE(s.find(" 62 1 (255, 0, 0, 255)"), std::string::npos) << s;  // the red component's layer
  EXPECT_NE(s.find("group Objects"), std::string::npos) << s;
  // The direction's layer holds that sky as the frame shows it alone.
  const std::size_t p = At(62, 1);
  const std::string pixel = "62 1 (" + std::to_string(sky[p]) + ", " + std::to_string(sky[p + 1]) +
                            ", " + std::to_string(sky[p + 2]) + ", 255)";
  EXPECT_NE(s.find(pixel), std::string::npos) << pixel << "\n" << s;
}

}  // namespace
