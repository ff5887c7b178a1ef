// The effect output of a project rendered through the renderer process: the
// control file carries the effect settings block behind its header, and the
// renderer hands exactly that block to the effect receiver beside it (the
// test receiver, which writes down what it is given), then the frame's
// fields, then the end.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/effect_settings.h"
#include "animator/handoff/render_driver.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/project_time_ops.h"
#include "base/byte_order.h"
#include "plugins/abi/effect_output.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

class EffectOutputRender : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    kept_effects_ = GetEffectSettings();
    ::setenv("EFX_RECEIVER_LOG", Log().c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("EFX_RECEIVER_LOG");
    GetEffectSettings() = kept_effects_;
    RenderedSceneTest::TearDown();
  }
  void AdjustOutput(ImageOutputSpec& output) override { output.formatCode = kOutputEffect1; }
  std::string Log() const { return (folder_ / "receiver.log").string(); }
  static std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(Log());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  EffectSettings kept_effects_;
};

// 25 frames a second, type 4 with L (1, 5) and P (2), into out/effect.efx.
TEST_F(EffectOutputRender, TheRendererHandsTheProjectsEffectBlockToTheReceiver) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "effects.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  Time_SetFrameRatePreset(4);
  MapsOff();
  ASSERT_NE(ImportTriangle("triangle.fact"), nullptr);
  AimCameraAtOrigin();
  EffectSettings& effects = GetEffectSettings();
  effects.SetEnabled(true);
  effects.SetEffectType(4);
  effects.SetLineLOn(true);
  effects.SetLineLFirst(1);
  effects.SetLineLSecond(5);
  effects.SetLinePOn(true);
  effects.SetLinePValue(2);
  const fs::path efx = folder_ / "out" / "effect.efx";
  EffectSettingsSetLocation(Atlas::FS_Locator(efx.c_str()));

  PlaceRenderer(REZARO_PATH);
  fs::create_directories(Renderer() / "TW Shaders");
  fs::copy_file(EFX_RECEIVER_PATH, Renderer() / "TW Shaders" / "EffectOutput.so");
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(RenderToRenderer(camera, Atlas::FS_Locator(Control().c_str()), 0)) << LastAlert();

  // The header's effect bit, the block's big-endian length and the block.
  const std::string control = ControlBytes();
  ASSERT_GT(control.size(), 60u + 632u);
  const auto* header = reinterpret_cast<const std::uint8_t*>(control.data());
  ASSERT_EQ((Atlas::LoadBE32(header + 4) >> 21) & 1u, 1u);
  ASSERT_EQ(Atlas::LoadBE32(header + 56), 632u);
  const std::vector<std::uint8_t> block(header + 60, header + 60 + 632);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[kEfxPath])), efx.string());

  const std::string hostLog = RunHost();
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << hostLog;
  EXPECT_NE(hostLog.find("error 0  0"), std::string::npos) << hostLog;

  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 3u) << hostLog;
  EXPECT_EQ(lines.front(), "start 632");
  // The PAL frame size and type 4 (the low four bits of the flags) as the
  // block gives them, from the frame written to the job's output.
  const std::string field = "field 0 0 720x576 flags ";
  ASSERT_EQ(lines[1].rfind(field, 0), 0u) << lines[1];
  EXPECT_EQ(std::stoul(lines[1].substr(field.size())) & 15u, 4u) << lines[1];
  const std::string frame = lines[1].substr(lines[1].rfind(' ') + 1);
  EXPECT_EQ(fs::path(frame).parent_path(), folder_ / "out") << lines[1];
  EXPECT_TRUE(fs::exists(frame)) << lines[1];
  EXPECT_EQ(lines.back(), "done");
  EXPECT_EQ(Bytes(Log() + ".settings"), block) << "the block as the program wrote it";
}

}  // namespace
