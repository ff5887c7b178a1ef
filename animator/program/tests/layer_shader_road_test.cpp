// The road of a layer shader's parameters in the started program: the
// render dialog's set, its add-shader button, a double click on the
// shader's row, the shader's own dialog from its resource file, and Undo.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "animator/files/project_state.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/render_dialog.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/undo_ring.h"
#include "framework/controls/list_box.h"
#include "animator/plugin_host/shader_dialog.h"
#include "framework/controls/edit_text.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/view_manager.h"

#ifdef TEST_SHADER_DIR
namespace {

namespace fs = std::filesystem;

float Width(const LayerShader& shader) {
  return static_cast<float>(shader.parameters.entries.at(0).real[0]);
}

class AnswerShaderDialog : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<ShaderDialog>(this);
    if (!dialog) return;
    FWSetEditTextString(dialog, 4, FWDynamicString("7.5"), nullptr);
    dialog->DoControl(dialog->ViewMngr().FindViewById(4));
    dialog->DoControl(dialog->ViewMngr().FindViewById(1));
  }
};

class LayerShaderRoad : public started_program::StartedProgram {};

TEST_F(LayerShaderRoad, AShadersParametersAreEditedInItsOwnDialogAndUndone) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  files_.next = (scratch_ / "scene.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  for (const char* file : {"layer_test_64.so", "layer_test_64.rsc"})
    fs::copy_file(fs::path(TEST_SHADER_DIR) / file, scratch_ / file);

  RenderDialogShow();
  DFWDialogRender* dialog = RenderDialog();
  ASSERT_NE(dialog, nullptr);
  const auto click = [&](std::int32_t id) { dialog->DoControl(dialog->ViewMngr().FindViewById(id)); };
  const auto selectFirstRow = [&](ListBox* list, std::int32_t id) {
    ASSERT_NE(list->Items().Head(), nullptr);
    list->Items().Head()->item->SetSelected(true);
    click(id);
  };
  selectFirstRow(dialog->SetList(), 1091);
  files_.next = (scratch_ / "layer_test_64.so").string();
  click(93);
  LayerSetList& sets = ProjectLayerSets();
  ASSERT_EQ(sets.sets.at(0).shaders.size(), 1u);
  ASSERT_EQ(sets.sets[0].shaders[0].parameters.entries.size(), 3u) << "the template read from its resource file";
  EXPECT_FLOAT_EQ(Width(sets.sets[0].shaders[0]), 0.5f);
  selectFirstRow(dialog->ShaderList(), 1096);

  // The user, once the shader's dialog is up: 7.5 typed as the width, OK.
  AnswerShaderDialog answer;
  FWIdleTimer::StartOnce(&answer, 10);
  const std::int32_t depth = Undo_Depth();
  dialog->EditCurrentShaderParameters();  // what the row's double click does
  EXPECT_FLOAT_EQ(Width(sets.sets[0].shaders[0]), 7.5f);
  EXPECT_EQ(Undo_Depth(), depth + 1);

  Undo_PerformStep();
  ASSERT_EQ(sets.sets.at(0).shaders.size(), 1u) << "the shader added stays";
  EXPECT_FLOAT_EQ(Width(sets.sets[0].shaders[0]), 0.5f);
}

}  // namespace
#endif
