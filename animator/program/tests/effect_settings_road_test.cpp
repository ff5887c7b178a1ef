// The effect settings in the started program: the render dialog from the
// Render menu, its effect output format, which brings up the effect
// settings dialog, Undo, and the project saved and opened again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "animator/files/project_state.h"
#include "animator/handoff/effect_dialog.h"
#include "animator/handoff/effect_settings.h"
#include "animator/handoff/render_dialog.h"
#include "animator/handoff/render_dialog_rules.h"
#include "animator/media/image_output_spec.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/render_menu.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int16_t kMenuRender = 136;
constexpr std::int16_t kItemRenderSettings = 1;
constexpr std::int32_t kFormatPopup = 8;

// Once the effect settings dialog is up: entry 10 of the type popup, the L
// part 1, 5, and OK.
class AnswerEffectDialog : public FWIdleTimer {
 public:
  void Fire() override {
    auto* d = started_program::ModalOrRetry<TWA_VelmoorFXDialogImp>(this);
    if (!d) return;
    ++shown;
    FWSetPopupValue(d, TWA_VelmoorFXDialogImp::kType, 10, nullptr);
    d->DoControl(d->ViewMngr().FindViewById(TWA_VelmoorFXDialogImp::kType));
    FWSetCheckBoxValue(d, TWA_VelmoorFXDialogImp::kLineL, true, nullptr);
    d->DoControl(d->ViewMngr().FindViewById(TWA_VelmoorFXDialogImp::kLineL));
    FWSetEditTextString(d, TWA_VelmoorFXDialogImp::kLineLFirst, FWDynamicString("1"), nullptr);
    FWSetEditTextString(d, TWA_VelmoorFXDialogImp::kLineLSecond, FWDynamicString("5"), nullptr);
    d->DoControl(d->ViewMngr().FindViewById(1));
  }
  int shown = 0;
};

class EffectSettingsRoad : public started_program::StartedProgram {
 protected:
  static std::int16_t Format() {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    return spec.formatCode;
  }
  // The render dialog's format popup set to the effect output.
  void ChooseEffectOutput() {
    DFWDialogRender* dialog = RenderDialog();
    ASSERT_NE(dialog, nullptr);
    FWIdleTimer::StartOnce(&answer_, 0);
    FWSetPopupValue(dialog, kFormatPopup, RenderEntryOfFormat(kOutputEffect1), nullptr);
    dialog->DoControl(dialog->ViewMngr().FindViewById(kFormatPopup));
  }
  AnswerEffectDialog answer_;
};

TEST_F(EffectSettingsRoad, TheEffectOutputAsksForTheSettingsWhichUndoAndTheProjectKeep) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = (scratch_ / "effects.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  RenderMenu_Command(kMenuRender, kItemRenderSettings);
  ASSERT_NE(RenderDialog(), nullptr);
  ASSERT_TRUE(RenderDialog()->IsVisible());

  ChooseEffectOutput();
  EXPECT_EQ(answer_.shown, 1);
  EXPECT_EQ(Format(), kOutputEffect1);
  EXPECT_TRUE(GetEffectSettings().IsEnabled());
  EXPECT_EQ(GetEffectSettings().EffectType(), 11);
  EXPECT_EQ(GetEffectSettings().LineLSecond(), 5);

  // The format goes first, then the settings the dialog stored.
  Undo_PerformStep();
  EXPECT_NE(Format(), kOutputEffect1);
  EXPECT_EQ(GetEffectSettings().EffectType(), 11);
  Undo_PerformStep();
  EXPECT_EQ(GetEffectSettings().EffectType(), 6);
  EXPECT_FALSE(GetEffectSettings().LineLOn());

  ChooseEffectOutput();
  EXPECT_EQ(answer_.shown, 2);
  Menu(9);  // Save
  Menu(5);  // Close
  ASSERT_FALSE(Project_State().open);
  EffectSettingsCreate();  // as a program started afresh has them
  EffectDialogShow();
  ASSERT_EQ(FWGetPopupValue(GetEffectDialog()->dialog, TWA_VelmoorFXDialogImp::kType), 6);
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  const EffectSettings& e = GetEffectSettings();
  EXPECT_EQ(e.EffectType(), 11);
  EXPECT_TRUE(e.LineLOn());
  EXPECT_EQ(e.LineLFirst(), 1);
  EXPECT_EQ(e.LineLSecond(), 5);
  EXPECT_EQ(FWGetPopupValue(GetEffectDialog()->dialog, TWA_VelmoorFXDialogImp::kType), 10)
      << "the dialog shows the opened project's settings";
  Menu(5);
}

}  // namespace
