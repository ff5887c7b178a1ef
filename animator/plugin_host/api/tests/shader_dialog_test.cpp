// The shader settings dialog on the layer test shader's own resource file
// (its parameters "Width" REAL 0.5 in 0..10, "Inked" BOOL on, "Steps" SINT 4
// in 1..16, and its layout 21000), answered with keys as a user would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "animator/plugin_host/shader_dialog.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "framework/window_system.h"

#ifdef TEST_SHADER_DIR
namespace {

using host_api_test::HostApiTest;

float FirstFloat(const ShaderParameter& p) { return float(p.real[0]); }

std::int32_t FirstWord(const ShaderParameter& p) { return p.whole[0]; }

class ShaderDialogTest : public HostApiTest {
 protected:
  void SetUp() override {
    HostApiTest::SetUp();
    ShaderDialogs_Install();
    ASSERT_TRUE(ReadShaderParamTemplate(Shader(), &defaults_));
  }
  void TearDown() override {
    ShaderDialogs::Install(nullptr);
    HostApiTest::TearDown();
  }
  static Atlas::FS_Locator Shader() { return Atlas::FS_Locator((std::string(TEST_SHADER_DIR) + "/layer_test_64.so").c_str()); }
  // Keys for the dialog or alert in front when they are read; its first
  // field has the focus with its text selected.
  void Key(std::uint16_t vk) {
    ws->SetFocus(0);
    ws->InjectKeyDown(vk);
    ws->InjectKeyUp(vk);
  }
  void Text(const std::string& text) {
    ws->SetFocus(0);
    ws->InjectText(text);
  }
  bool Edit(ShaderParameterSet& set) { return ShaderDialogs::Get()->EditShaderParameters(Shader(), set); }
  ShaderParameterSet defaults_;
};

TEST_F(ShaderDialogTest, TheTemplateGivesTheShadersParametersWithTheirDefaults) {
  ASSERT_EQ(defaults_.entries.size(), 3u);
  EXPECT_EQ(defaults_.entries[0].Name(), "Width");
  EXPECT_FLOAT_EQ(FirstFloat(defaults_.entries[0]), 0.5f);
  EXPECT_EQ(defaults_.entries[1].whole[0], 1);
  EXPECT_EQ(FirstWord(defaults_.entries[2]), 4);
}

// OK takes the typed values; Cancel, and a value outside its range whose
// correction the user declines, leave the parameters as they were.
TEST_F(ShaderDialogTest, OKTakesTheTypedValuesAndCancelOrADeclinedRangeLeavesThem) {
  ShaderParameterSet set = defaults_;
  Text("7.5");
  Key(FWKey::kEscape);
  EXPECT_FALSE(Edit(set));
  EXPECT_EQ(set, defaults_);

  Text("12");
  Key(FWKey::kReturn);  // the range alert: 12 lies outside 0 to 10
  Key(FWKey::kEscape);  // declined: the dialog stays
  Key(FWKey::kEscape);  // and is cancelled
  EXPECT_FALSE(Edit(set));
  EXPECT_EQ(set, defaults_) << FirstFloat(set.entries[0]);

  Text("7.5");
  Key(FWKey::kReturn);
  ASSERT_TRUE(Edit(set));
  EXPECT_FLOAT_EQ(FirstFloat(set.entries[0]), 7.5f);
  EXPECT_EQ(set.entries[1].whole[0], 1) << "the switch as it was";
  EXPECT_EQ(FirstWord(set.entries[2]), 4);
  EXPECT_FLOAT_EQ(FirstFloat(defaults_.entries[0]), 0.5f);
}

// A library without a resource file beside it has no dialog.
TEST_F(ShaderDialogTest, ALibraryWithoutResourcesShowsNothing) {
  ShaderParameterSet set = defaults_;
  EXPECT_FALSE(ShaderDialogs::Get()->EditShaderParameters(
      Atlas::FS_Locator((std::string(TEST_SHADER_DIR) + "/probe_64.so").c_str()), set));
  EXPECT_EQ(set, defaults_);
}

}  // namespace
#endif
