// The Shockwave 3D export dialog on the headless screen: every control
// stores into the program's record as one undo step, the ranged fields ask
// through the out-of-range alert, the defaults button, the patterns' cut,
// and the Render menu's item that shows it.
#include "animator/interchange/shockwave/shockwave_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/dialogs/tests/undo_scene_fixture.h"
#include "animator/files/project_state.h"
#include "animator/files/shockwave_settings.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/views/render_menu.h"
#include "animator/views/shockwave_dialog_services.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/radio_button_set.h"
#include "framework/window_system.h"

namespace {

// Each test drives a control through the fixture's helpers, which set the control and then let the
// dialog handle the change, and compares gShockWaveSettings, the shown controls and the undo
// depth. The record and the dialog are global, so SetUp resets the record before it creates the
// dialog, and TearDown destroys the dialog and resets the record again. The update at the end of
// SetUp comes before any test reads a control. Controls are addressed by their numeric ids
// throughout.
class ShockWaveDialogTest : public UndoSceneTest {
 protected:
  void SetUp() override {
    UndoSceneTest::SetUp();
    ShockWaveSettingsReset();
    ws_ = screen_.Start();
    ShockWaveDialogCreate();
    ASSERT_NE(ShockWaveDialog(), nullptr);
    ShockWaveDialogUpdate();
  }
  void TearDown() override {
    ShockWaveDialogDestroy();
    // Leaves no dialog services installed for the next test, whichever test ran.
    ShockWaveDialogs::Install(nullptr);
    screen_.Stop();
    ShockWaveSettingsReset();
    UndoSceneTest::TearDown();
  }
  static DFWDialogShockWave* Dialog() { return ShockWaveDialog(); }
  static FWView* View(std::int32_t id) { return Dialog()->ViewMngr().FindViewById(id); }
  static void Type(std::int32_t field, const char* text) { TypeInto(Dialog(), field, text); }
  static void Click(std::int32_t box, bool on) { ClickBox(Dialog(), box, on); }
  // Setting the value is only half of a click: DoControl then hands the set to the dialog, which
  // stores the choice.
  static void Choose(std::int32_t set, std::int32_t index) {
    FWSetRadioButtonSetValue(Dialog(), set, index, nullptr);
    Dialog()->DoControl(View(set));
  }
  static void Slide(std::int32_t slider, float value) {
    Dialog_SetSliderValue(Dialog(), slider, value, false);
    Dialog()->DoControl(View(slider));
  }
  static std::string Text(std::int32_t field) {
    FWDynamicString text;
    FWGetEditTextString(Dialog(), field, text);
    return text.CString();
  }
  // Each key is released before the next goes down, so a list is a sequence of strokes and not a
  // chord.
  void Keys(std::initializer_list<std::uint16_t> keys) {
    ws_->SetFocus(0);
    for (std::uint16_t k : keys) {
      ws_->InjectKeyDown(k);
      ws_->InjectKeyUp(k);
    }
  }
  HeadlessDialogScreen screen_;
  // Belongs to screen_, which hands it out at Start; nothing here deletes it.
  FWHeadlessWindowSystem* ws_ = nullptr;
};

TEST_F(ShockWaveDialogTest, SlidersAndQualityFieldsStoreThousandthsAsOneUndoStepEach) {
  const std::int32_t depth = Undo_Depth();
  Slide(13, 0.5f);
  EXPECT_EQ(gShockWaveSettings.textureQuality, 500);
  EXPECT_FLOAT_EQ(float(FWGetEditTextFloat(Dialog(), 14)), 0.5f);
  // 0.1234 is 123.4 thousandths and is stored as 123. The slider's tolerance accepts both 0.12 and
  // 0.123.
  Type(14, "0.1234");
  EXPECT_EQ(gShockWaveSettings.textureQuality, 123);
  EXPECT_NEAR(Dialog_GetSliderValue(Dialog(), 13), 0.12, 0.006);
  Type(16, "0.25");
  EXPECT_EQ(gShockWaveSettings.quality1, 250);
  EXPECT_EQ(gShockWaveSettings.quality2, 1000) << "each slider has its own field";
  EXPECT_EQ(Undo_Depth(), depth + 3);
  // 0.12 as a float is a hair below it: still 120.  The same value again
  // makes no step.
  Slide(13, 0.12f);
  // In double arithmetic 0.12f times 1000 is about 119.999997, so cutting off the fraction there
  // would give 119.
  EXPECT_EQ(gShockWaveSettings.textureQuality, 120);
  Type(16, "0.25");
  EXPECT_EQ(Undo_Depth(), depth + 4);
  // The steps come back newest first: 120 returns to 123, then quality1 goes from 250 to 1000 with
  // the texture quality untouched, then 123 returns to 500. The first slide stays in force.
  Undo_PerformStep();
  EXPECT_EQ(gShockWaveSettings.textureQuality, 123);
  Undo_PerformStep();
  EXPECT_EQ(gShockWaveSettings.quality1, 1000);
  EXPECT_EQ(gShockWaveSettings.textureQuality, 123);
  Undo_PerformStep();
  EXPECT_EQ(gShockWaveSettings.textureQuality, 500);
}

TEST_F(ShockWaveDialogTest, BoxesAndRadioSetsStoreTheirFieldsAndShowTheirFields) {
  const struct {
    std::int32_t box;
    bool ShockWaveSettings::*field;
  } boxes[] = {{18, &ShockWaveSettings::exportActiveCamera}, {19, &ShockWaveSettings::exportLights},
               {20, &ShockWaveSettings::exportTextures},     {21, &ShockWaveSettings::exportAnimation},
               {22, &ShockWaveSettings::exportAttachedGroups}, {35, &ShockWaveSettings::useCustomNames},
               {36, &ShockWaveSettings::writeNameList}};
  for (const auto& b : boxes) {
    // The starting value is read from the record, so the check holds whichever way a default is
    // set.
    const bool was = gShockWaveSettings.*b.field;
    EXPECT_EQ(FWGetCheckBoxValue(Dialog(), b.box), was) << b.box;
    Click(b.box, !was);
    EXPECT_EQ(gShockWaveSettings.*b.field, !was) << b.box;
  }
  // Field 9 is hidden until set 8 is at 1. Field 25 is shown at choice 4 of set 24, and hidden at
  // the starting choice and at 2.
  EXPECT_FALSE(Dialog_IsControlShown(Dialog(), 9));
  Choose(8, 1);
  EXPECT_EQ(gShockWaveSettings.normalsMode, 1);
  EXPECT_TRUE(Dialog_IsControlShown(Dialog(), 9));
  EXPECT_FALSE(Dialog_IsControlShown(Dialog(), 25));
  Choose(24, 4);
  EXPECT_EQ(gShockWaveSettings.textureSizeChoice, 4);
  EXPECT_TRUE(Dialog_IsControlShown(Dialog(), 25));
  Choose(24, 2);
  EXPECT_FALSE(Dialog_IsControlShown(Dialog(), 25));
}

TEST_F(ShockWaveDialogTest, OutOfRangeEntriesAskThroughTheAlertWithTheFieldsRange) {
  // Brings fields 9 and 25 on show before anything is typed into them.
  Choose(8, 1);
  Choose(24, 4);
  DialogClicker clicker;
  const struct {
    std::int32_t field;
    const char* typed;
    int label;
    const char* high;
  } cases[] = {{9, "200", 18, "179"}, {25, "1", 26, "32768"}, {12, "1.5", 58, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const ShockWaveSettings before = gShockWaveSettings;
    const std::int32_t depth = Undo_Depth();
    std::string message;
    // Arranged before the typing, because the alert opens and has to be closed while Type is still
    // running. Escape dismisses it, and the checks below show that the entry is then dropped
    // without an undo step.
    clicker.LookNext(
        [&](FWWindow* alert) {
          // If another kind of window comes up, the message stays empty and the searches below
          // fail.
          if (auto* a = dynamic_cast<FWStandardAlert*>(alert)) message = a->GetMessage().CString();
        },
        [&] { Keys({FWKey::kEscape}); });
    Type(c.field, c.typed);
    FWDynamicString label;
    GetIndStringToFWString(label, 25105, c.label);
    // An empty label would be found in any message, so the search below would prove nothing.
    ASSERT_GT(label.Length(), 0u);
    EXPECT_NE(message.find(label.CString()), std::string::npos) << message;
    EXPECT_NE(message.find(c.high), std::string::npos) << message;
    EXPECT_TRUE(gShockWaveSettings == before);
    EXPECT_EQ(Undo_Depth(), depth);
  }
  // Within the ranges the values are stored.
  Type(9, "30");
  Type(25, "700");
  EXPECT_EQ(gShockWaveSettings.creaseAngle, 30);
  EXPECT_EQ(gShockWaveSettings.customTextureSize, 700);
  Type(9, "-5");
  EXPECT_EQ(gShockWaveSettings.creaseAngle, 0) << "a negative entry becomes 0";
}

TEST_F(ShockWaveDialogTest, PatternsAreCutAtThirtyOneBytesOnACharacterBoundary) {
  const std::string ascii30(30, 'p');
  const struct {
    std::int32_t field;
    int pattern;
    std::string typed, stored;
  } cases[] = {
      {27, kShockWaveNodePattern, std::string(40, 'n'), std::string(31, 'n')},
      {34, kShockWaveBonePattern, ascii30 + "\xC3\xA9", ascii30},  // e-acute would end at byte 32
      {28, kShockWaveViewPattern, std::string(31, 'v'), std::string(31, 'v')},
      {33, kShockWaveMaterialPattern, "", ""},  // nothing is validated
  };
  for (const auto& c : cases) {
    Type(c.field, c.typed.c_str());
    EXPECT_EQ(std::string(gShockWaveSettings.patterns[c.pattern].CString()), c.stored) << c.field;
    // The field is rewritten too, so it shows what was stored and not what was typed.
    EXPECT_EQ(Text(c.field), c.stored) << c.field;
  }
}

TEST_F(ShockWaveDialogTest, DefaultsBringBackPatternsBoxesAndQualitiesAndShowThem) {
  Type(31, "S");
  Type(29, "L*");
  Click(35, false);
  Click(36, false);
  Slide(11, 0.2f);
  Type(14, "0.9");
  Slide(15, 0.0f);
  const std::int32_t depth = Undo_Depth();
  // Seven controls were changed above, but the button restores them all as a single undo step.
  Dialog()->DoControl(View(4));
  EXPECT_TRUE(gShockWaveSettings == ShockWaveDefaults());
  EXPECT_EQ(Text(31), "*_shader");
  EXPECT_EQ(Text(29), "*_light");
  EXPECT_TRUE(FWGetCheckBoxValue(Dialog(), 35));
  EXPECT_TRUE(FWGetCheckBoxValue(Dialog(), 36));
  EXPECT_FLOAT_EQ(Dialog_GetSliderValue(Dialog(), 11), 1.0f);
  EXPECT_FLOAT_EQ(float(FWGetEditTextFloat(Dialog(), 14)), 0.1f);
  EXPECT_FLOAT_EQ(float(FWGetEditTextFloat(Dialog(), 16)), 1.0f);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // One undo brings back the whole edited record, here seen in a pattern and in the quality that
  // slider 15 set to 0.
  Undo_PerformStep();
  EXPECT_STREQ(gShockWaveSettings.patterns[kShockWaveShaderPattern].CString(), "S");
  EXPECT_EQ(gShockWaveSettings.quality1, 0);
  // Defaults over defaults change nothing.
  ShockWaveSettingsReset();
  const std::int32_t again = Undo_Depth();
  Dialog()->DoControl(View(4));
  EXPECT_EQ(Undo_Depth(), again);
}

TEST_F(ShockWaveDialogTest, TheRecordOutlivesClosingAndTheRenderMenuShowsItAgain) {
  Click(36, false);
  // Closing only hides the dialog; the same object is used again below.
  Dialog()->CanClose();
  EXPECT_FALSE(Dialog()->IsVisible());
  // Sets the box without DoControl, so the record still holds false. The box can only read false
  // below if showing the dialog reloads its controls from the record.
  FWSetCheckBoxValue(Dialog(), 36, true, nullptr);
  // This flag is global and is put back at the end; the checks in between are EXPECTs, which do
  // not leave the test early.
  Project_State().open = true;
  ShockWaveDialog_Install();
  RenderMenu_Command(136, 2001);
  EXPECT_TRUE(Dialog()->IsVisible());
  EXPECT_FALSE(FWGetCheckBoxValue(Dialog(), 36));
  // The document reset: the defaults, and the dialog hidden.
  ShockWaveDocumentReset();
  EXPECT_TRUE(gShockWaveSettings.writeNameList);
  EXPECT_FALSE(Dialog()->IsVisible());
  Project_State().open = false;
}

}  // namespace
