// The shader settings dialog on the layer test shader's own resource file
// (its parameters "Width" REAL 0.5 in 0..10, "Inked" BOOL on, "Steps" SINT 4
// in 1..16, and its layout 21000), answered with keys as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "animator/plugin_host/shader_dialog.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/plugin_host/shader_preview.h"
#include "base/files/resource_file.h"
#include "base/ticks.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_support.h"
#include "framework/controls/edit_text.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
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

// A set that is not of the shader's layout (none yet, or one of another
// version of the shader) is edited as the shader's defaults: the values
// typed are kept and the shader's entries get a block of its own layout.
TEST_F(ShaderDialogTest, ASetOfAnotherLayoutIsEditedFromTheDefaults) {
  ShaderParameterSet other = defaults_;
  other.header2 += 1;
  other.entries[2].whole[0] = 9;
  for (ShaderParameterSet set : {ShaderParameterSet{}, other}) {
    Text("7.5");
    Key(FWKey::kReturn);
    ASSERT_TRUE(Edit(set));
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.header2, defaults_.header2);
    EXPECT_FLOAT_EQ(FirstFloat(set.entries[0]), 7.5f);
    EXPECT_EQ(FirstWord(set.entries[2]), 4) << "the default, not the other layout's value";
  }
}

// A library without a resource file beside it has no dialog.
TEST_F(ShaderDialogTest, ALibraryWithoutResourcesShowsNothing) {
  ShaderParameterSet set = defaults_;
  EXPECT_FALSE(ShaderDialogs::Get()->EditShaderParameters(
      Atlas::FS_Locator((std::string(TEST_SHADER_DIR) + "/probe_64.so").c_str()), set));
  EXPECT_EQ(set, defaults_);
}

// The dialog probe (its template "Blur" REAL 4 in 1..16, "Lines" BOOL on,
// "Count" UINT 3 in 1..12, "Steps" SINT -2 in -8..8 never range-checked,
// "Tint" CRGB, "Data" CUST; its layout with the preview area, item 3, at
// 12, 12, 56, 56) on the headless screen, driven as its controls and idle
// time drive it.
class ShaderDialogPreview : public HostApiTest {
 protected:
  void SetUp() override {
    HostApiTest::SetUp();
    FWInitStandardColors();
    ASSERT_TRUE(ReadShaderParamTemplate(Library("probe_dialog"), &edited_));
    values_ = std::make_unique<ShaderDataDialogInterface>(Library("probe_dialog"), &edited_);
    ASSERT_TRUE(values_->HasTemplate());
    preview_ = std::make_unique<ShaderDataPreviewInterface>(Library("probe_dialog"), &edited_);
    dialog_ = Open("probe_dialog", *values_, preview_.get());
    ASSERT_NE(dialog_, nullptr);
    ASSERT_NE(dialog_->Preview(), nullptr);
  }
  void TearDown() override {
    if (dialog_) dialog_->Release();
    FWFlushDeferredDeletes();
    HostApiTest::TearDown();
  }
  static Atlas::FS_Locator Library(const std::string& name) {
    return Atlas::FS_Locator((std::string(TEST_SHADER_DIR) + "/" + name + "_64.so").c_str());
  }
  // Built on the shader's own resource file, current while it is made.
  static ShaderDialog* Open(const std::string& name, ShaderDialogInterface& values,
                            const ShadePreviewInterface* preview) {
    ResourceFileScope scope(Atlas::FS_Locator((std::string(TEST_SHADER_DIR) + "/" + name + "_64.rsc").c_str()));
    if (scope.ReferenceNumber() == 0) return nullptr;
    auto* dialog = new ShaderDialog(kShaderDialogLayout, values, preview);
    if (dialog->Built()) return dialog;
    dialog->Release();
    return nullptr;
  }
  FWView* View(std::int32_t id) { return dialog_->ViewMngr().FindViewById(id); }
  // What typing a key into a field does: its text changes and it notifies.
  void Type(std::int32_t item, const char* text) {
    FWSetEditTextString(dialog_, item, FWDynamicString(text), nullptr);
    dialog_->DoControl(View(item));
  }
  // Idle passes until the picture is complete.
  void Finish() {
    for (int pass = 0; pass < 100 && !dialog_->Preview()->IsDone(); ++pass) dialog_->DoIdle();
    ASSERT_TRUE(dialog_->Preview()->IsDone());
  }
  void AdvanceTo(std::uint32_t tick) {
    while (std::int32_t(FWTickCount() - tick) < 0) ws->AdvanceMs(1);
  }
  // The word of the block the shader got at its last (re)start.
  std::uint32_t BlockWord(int offset) {
    const std::uint8_t* b = dialog_->Preview()->Engine()->ParameterBlock();
    return std::uint32_t(b[offset]) << 24 | std::uint32_t(b[offset + 1]) << 16 | std::uint32_t(b[offset + 2]) << 8 |
           b[offset + 3];
  }
  // Presses the preview area: the pointer at the pixel of the picture, the
  // button released at once.
  void PressAt(int column, int row, ShaderDialog* dialog = nullptr) {
    if (!dialog) dialog = dialog_;
    FWPoint p;
    p.Set(14 + column, 14 + row);
    dialog->LocalToGlobal(p);
    ws->ScriptPointer({{{p.h, p.v}, true}, {{p.h, p.v}, false}});
    dialog->DoControl(dialog->ViewMngr().FindViewById(kShaderPreviewItem));
    ws->EndPointerScript();
  }

  ShaderParameterSet edited_;
  std::unique_ptr<ShaderDataDialogInterface> values_;
  std::unique_ptr<ShaderDataPreviewInterface> preview_;
  ShaderDialog* dialog_ = nullptr;
};

constexpr int kRealWord = 8, kSwitchWord = 12;

// A number restarts the preview once the typing has paused for 30 ticks; a
// switch restarts it at the next idle.  Each restart hands the shader the
// values shown.
TEST_F(ShaderDialogPreview, ANumberRestartsThePictureThirtyTicksAfterTheLastKeyAndASwitchAtTheNextIdle) {
  Finish();
  EXPECT_EQ(BlockWord(kRealWord), 0x40800000u) << "4, the template's";
  Type(4, "5");
  ASSERT_TRUE(dialog_->RestartPending());
  const std::uint32_t first = dialog_->RestartDeadline();
  EXPECT_EQ(first, FWTickCount() + kShaderNumberRestartDelay);
  AdvanceTo(first - 10);
  Type(4, "6");
  const std::uint32_t second = dialog_->RestartDeadline();
  EXPECT_EQ(second, first + 20) << "the next key moves the restart on";
  AdvanceTo(first);
  dialog_->DoIdle();
  EXPECT_TRUE(dialog_->RestartPending());
  EXPECT_TRUE(dialog_->Preview()->IsDone()) << "nothing renders while a restart waits";
  AdvanceTo(second - 1);
  dialog_->DoIdle();
  EXPECT_TRUE(dialog_->RestartPending());
  AdvanceTo(second);
  dialog_->DoIdle();
  EXPECT_FALSE(dialog_->RestartPending());
  EXPECT_FALSE(dialog_->Preview()->IsDone()) << "restarted and drawing";
  EXPECT_EQ(BlockWord(kRealWord), 0x40C00000u) << "6";

  Finish();
  EXPECT_EQ(BlockWord(kSwitchWord) >> 31, 1u);
  FWSetCheckBoxValue(dialog_, 5, false, nullptr);
  dialog_->DoControl(View(5));
  EXPECT_EQ(dialog_->RestartDeadline(), FWTickCount());
  dialog_->DoIdle();
  EXPECT_FALSE(dialog_->Preview()->IsDone());
  EXPECT_EQ(BlockWord(kSwitchWord) >> 31, 0u);
}

// The area: light lines left and top, dark ones bottom and right, a black
// frame inside, and the picture inside that.
TEST_F(ShaderDialogPreview, ThePreviewAreaIsFramedAroundThePicture) {
  Finish();
  ImageBuffer canvas(FWRect(0, 0, 300, 190), 32);
  canvas.Allocate();
  canvas.Fill(FWColor::RGB(255, 255, 255));
  dialog_->DrawUserView(canvas.GetDrawContext(), View(kShaderPreviewItem));
  const auto rgb = [](std::uint32_t w) { return w & 0xFFFFFFu; };
  const auto at = [&](int h, int v) { return rgb(canvas.Row32(v)[h]); };
  EXPECT_EQ(at(12, 30), rgb(FWGetStandardColor(2).Word()));
  EXPECT_EQ(at(30, 12), rgb(FWGetStandardColor(2).Word()));
  EXPECT_EQ(at(55, 30), rgb(FWGetStandardColor(1).Word()));
  EXPECT_EQ(at(30, 55), rgb(FWGetStandardColor(1).Word()));
  EXPECT_EQ(at(13, 30), 0u);
  EXPECT_EQ(at(54, 54), 0u);
  const ImageBuffer& picture = dialog_->Preview()->Image();
  ASSERT_EQ(picture.Width(), 40);
  for (int v = 0; v < 40; v += 13)
    for (int h = 0; h < 40; h += 13) EXPECT_EQ(at(14 + h, 14 + v), rgb(picture.Row32(v)[h])) << h << ", " << v;
}

// Pressing the area moves the light to the pixel under the mouse and the
// picture starts again; a press on the pixel the light is at changes nothing.
TEST_F(ShaderDialogPreview, APressMovesTheLightAndRestartsOnlyWhenItMoves) {
  dialog_->Preview()->RenderAll();
  PressAt(30, 6);
  EXPECT_FALSE(dialog_->Preview()->IsDone());
  dialog_->Preview()->RenderAll();
  PressAt(30, 6);
  EXPECT_TRUE(dialog_->Preview()->IsDone()) << "the light is there already";
  PressAt(31, 6);
  EXPECT_FALSE(dialog_->Preview()->IsDone());
}

// OK: a number whose parameter's id has bit 31 set is taken as typed, out
// of its range and without the range alert; an unsigned field never holds a
// negative number.
TEST_F(ShaderDialogPreview, OKTakesAnUncheckedNumberAsTypedAndAnUnsignedOneNeverNegative) {
  Type(6, "-5");
  EXPECT_EQ(edited_.entries[2].whole[0], 0);
  Type(6, "3");
  Type(7, "-20");
  // An alert, were one shown, would be declined.
  ws->InjectKeyDown(FWKey::kEscape);
  ws->InjectKeyUp(FWKey::kEscape);
  EXPECT_EQ(dialog_->GetOKResult(View(1)), 1);
  Pump();
  EXPECT_EQ(edited_.entries[3].whole[0], -20);
  EXPECT_EQ(edited_.entries[2].whole[0], 3);
}

// The shader's dialog callback reaches the dialog: a parameter's item is a
// change, any other item names nothing.
TEST_F(ShaderDialogPreview, TheDialogCallbackReachesParameterItemsOnly) {
  void* self = static_cast<ShaderDialogTarget*>(dialog_);
  EXPECT_EQ(ShaderDialogCallback(self, Atlas::MakeFourCC("SETI"), 4, nullptr), 0);
  EXPECT_TRUE(dialog_->RestartPending());
  for (std::int32_t item : {3, 10, -1}) EXPECT_EQ(ShaderDialogCallback(self, Atlas::MakeFourCC("SETI"), item, nullptr), -102) << item;
}

// A library that does not bind (no information or no finish entry) gets no
// call of any entry: the preview stays the grey field, finished, and the
// dialog still edits and keeps its values.
TEST_F(ShaderDialogPreview, ALibraryThatFailsToBindGetsNoCallAndTheDialogStillEdits) {
  const host_api_test::fs::path log = dir_ / "calls.log";
  ASSERT_EQ(::setenv("SHADER_TEST_LOG", log.c_str(), 1), 0);
  for (const char* name : {"no_information", "no_finish"}) {
    SCOPED_TRACE(name);
    const ShaderDataPreviewInterface preview(Library(name), &edited_);
    ShaderDialog* dialog = Open("probe_dialog", *values_, &preview);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->Preview(), nullptr);
    EXPECT_TRUE(dialog->Preview()->IsDone());
    FWSetEditTextString(dialog, 4, FWDynamicString("5"), nullptr);
    dialog->DoControl(dialog->ViewMngr().FindViewById(4));
    AdvanceTo(dialog->RestartDeadline());
    for (int pass = 0; pass < 3; ++pass) dialog->DoIdle();
    PressAt(3, 3, dialog);
    EXPECT_TRUE(dialog->Preview()->IsDone());
    EXPECT_EQ(dialog->GetOKResult(dialog->ViewMngr().FindViewById(1)), 1);
    EXPECT_DOUBLE_EQ(edited_.entries[0].real[0], 5.0);
    dialog->Release();
  }
  ::unsetenv("SHADER_TEST_LOG");
  std::ifstream lines(log);
  std::string line;
  int loads = 0;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(line == "load" || line == "unload") << line;
    loads += line == "load";
  }
  EXPECT_GT(loads, 0) << "the libraries were loaded and looked at";
}

// Closing the dialog while its picture is still being drawn finishes the
// shader's instance once.
TEST_F(ShaderDialogPreview, ClosingWhileThePictureRunsFinishesTheShaderOnce) {
  const std::string log = ::testing::TempDir() + "closing-" + std::to_string(::getpid()) + ".log";
  std::remove(log.c_str());
  ASSERT_EQ(::setenv("SHADER_TEST_LOG", log.c_str(), 1), 0);
  const ShaderDataPreviewInterface preview(Library("probe_dialog"), &edited_);
  ShaderDialog* dialog = Open("probe_dialog", *values_, &preview);
  ASSERT_NE(dialog, nullptr);
  dialog->Preview()->Engine()->SetTimeSlice(0);
  dialog->DoIdle();
  ASSERT_FALSE(dialog->Preview()->IsDone()) << "still drawing";
  dialog->Release();
  FWFlushDeferredDeletes();
  ::unsetenv("SHADER_TEST_LOG");
  std::ifstream lines(log);
  std::vector<std::string> calls;
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  std::remove(log.c_str());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "TWShaderFinish"), 1);
}

// A layout without item 3 has no preview.
TEST_F(ShaderDialogPreview, ALayoutWithoutItemThreeHasNoPreview) {
  ShaderParameterSet set;
  ASSERT_TRUE(ReadShaderParamTemplate(Library("layer_test"), &set));
  ShaderDataDialogInterface values(Library("layer_test"), &set);
  ASSERT_TRUE(values.HasTemplate());
  const ShaderDataPreviewInterface preview(Library("layer_test"), &set);
  ShaderDialog* dialog = Open("layer_test", values, &preview);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Preview(), nullptr);
  dialog->DoIdle();
  EXPECT_TRUE(dialog->ItemChanged(4));
  dialog->Release();
}

}  // namespace
#endif
