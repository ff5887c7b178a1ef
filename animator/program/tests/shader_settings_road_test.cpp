// A camera's shader map in the started program: its row in the camera
// dialog opened with a double click shows the shader's own settings with
// their preview; OK keys the animated value into its channel and stores the
// others, and one Undo takes both back.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/camera_dialog.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/plugin_host/custom_shader_data.h"
#include "animator/plugin_host/shader_dialog.h"
#include "animator/plugin_host/shader_preview.h"
#include "animator/program/element_editor_door.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "base/object_list.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/view_manager.h"

#ifdef TEST_SHADER_DIR
namespace {

namespace fs = std::filesystem;

// The user, once the shader's dialog is up: waits for the first picture,
// types 7.5 as "Blur", 5 as "Count" and -5 as "Steps", the shader sets its
// memory block "Data", OK.
class AnswerShaderSettings : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<ShaderDialog>(this);
    if (!dialog) return;
    hadPreview = dialog->Preview() != nullptr && dialog->Preview()->HasShadeEntry();
    const auto type = [&](std::int32_t item, const char* text) {
      FWSetEditTextString(dialog, item, FWDynamicString(text), nullptr);
      dialog->DoControl(dialog->ViewMngr().FindViewById(item));
    };
    type(4, "7.5");
    type(6, "5");
    type(7, "-5");
    // The shader's own control hands its memory block in through the callback.
    static const std::uint8_t bytes[3] = {9, 8, 7};
    CustomMemoryRecord memory{3, bytes, Atlas::MakeFourCC("MEMO")};
    callback = ShaderDialogCallback(static_cast<ShaderDialogTarget*>(dialog), Atlas::MakeFourCC("SETI"), 9, &memory);
    dialog->DoControl(dialog->ViewMngr().FindViewById(1));
  }
  bool hadPreview = false;
  std::int32_t callback = -1;
};

// The user types 9 as "Count" and cancels.
class CancelShaderSettings : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<ShaderDialog>(this);
    if (!dialog) return;
    FWSetEditTextString(dialog, 6, FWDynamicString("9"), nullptr);
    dialog->DoControl(dialog->ViewMngr().FindViewById(6));
    dialog->DoControl(dialog->ViewMngr().FindViewById(2));
  }
};

class ShaderSettingsRoad : public started_program::StartedProgram {};

double ChannelNow(Element* owner, std::int32_t id) {
  double v = -1;
  Channel* c = Channel_FindById(Element_GetChannels(owner), id);
  EXPECT_NE(c, nullptr);
  if (c) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

TEST_F(ShaderSettingsRoad, AShaderMapsRowOpensItsSettingsWhoseOKIsOneUndoStep) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  files_.next = (scratch_ / "scene.prj").string();
  Menu(1);
  for (const char* file : {"probe_dialog_64.so", "probe_dialog_64.rsc"})
    fs::copy_file(fs::path(TEST_SHADER_DIR) / file, scratch_ / file);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);

  // A texture shader map of the dialog shader, its "Blur" animated.
  MapRecord* map = MapRecordCreate(camera, 1, kProjectionShaderMap, 5, 3, nullptr);
  map->imageFile = Atlas::FS_Locator((scratch_ / "probe_dialog_64.so").c_str());
  ASSERT_TRUE(MapRecordLoadShaderValues(*map));
  Element_SetTextureMaps(camera, Atlas::ListAppend(Element_GetTextureMaps(camera), map));
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  ShaderValueSet& values = *map->params.shaderValues;
  ASSERT_EQ(values.values.size(), 6u);
  const std::int32_t blur = values.values[0].channel;
  ASSERT_NE(blur, 0);
  EXPECT_EQ(values.values[2].channel, 0);
  EXPECT_DOUBLE_EQ(ChannelNow(camera, blur), 4.0);

  // The camera's dialog by the program's own door; the map's row in its list
  // of other maps double-clicked.
  ASSERT_TRUE(Element_OpenEditor(camera, 0));
  DFWDialogCamera* dialog = CameraDialog();
  ASSERT_NE(dialog, nullptr);
  auto* list = dynamic_cast<ListBox*>(dialog->ViewMngr().FindViewById(1100));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->Items().Head(), nullptr);
  // Drawn as the screen shows it: the rows' texts take their places.
  {
    FWDrawContext context(list);
    list->Draw(&context);
  }
  FWPoint row;
  bool found = false;
  for (int h = list->GetFrame().left; h < list->GetFrame().right && !found; ++h) {
    FWPoint p;
    p.Set(h, list->RowTop(0) + list->RowHeight() / 2);
    std::int32_t slot = -1;
    FWRect cell;
    FWViewableNode* node = nullptr;
    if (list->HitTest(p, slot, cell, node) == FWOutlineView::kHitText && slot == 0) row = p, found = true;
  }
  ASSERT_TRUE(found);
  // Two presses in quick succession, well apart from any earlier one.
  const auto doubleClick = [&] {
    static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem()).AdvanceMs(5000);
    for (int click = 0; click < 2; ++click) {
      FWEvent press(kMouseDownEvent, dialog, 0);
      press.where = list->LocalToWindow(row);
      list->DoMouseDown(&press);
    }
  };
  AnswerShaderSettings answer;
  FWIdleTimer::StartOnce(&answer, 10);
  const std::int32_t depth = Undo_Depth();
  doubleClick();
  EXPECT_TRUE(answer.hadPreview) << "the dialog drew the shader's preview";
  EXPECT_TRUE(feedback_.alerts.empty());
  EXPECT_DOUBLE_EQ(ChannelNow(camera, blur), 7.5) << "keyed into its channel";
  EXPECT_EQ(values.values[2].value, 5u);
  EXPECT_EQ(std::int32_t(values.values[3].value), -5) << "a signed parameter keeps its sign";
  EXPECT_EQ(answer.callback, 0);
  const std::vector<std::uint8_t> data = ShaderCustomBytes(values.values[5].custom.get());
  ASSERT_GE(data.size(), 11u);
  EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 4), (std::vector<std::uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + 8, data.begin() + 11), (std::vector<std::uint8_t>{9, 8, 7}));
  EXPECT_EQ(Undo_Depth(), depth + 1);

  Undo_PerformStep();
  ShaderValueSet& restored = *reinterpret_cast<MapRecord*>(Element_GetTextureMaps(camera))->params.shaderValues;
  EXPECT_DOUBLE_EQ(ChannelNow(camera, blur), 4.0);
  EXPECT_EQ(restored.values[2].value, 3u);
  EXPECT_EQ(std::int32_t(restored.values[3].value), -2);

  // Cancel keeps nothing of what was typed, the preview's values included.
  const std::uint32_t shown = restored.values[2].preview;
  CancelShaderSettings cancel;
  FWIdleTimer::StartOnce(&cancel, 10);
  doubleClick();
  ShaderValueSet& kept = *reinterpret_cast<MapRecord*>(Element_GetTextureMaps(camera))->params.shaderValues;
  EXPECT_EQ(kept.values[2].value, 3u);
  EXPECT_EQ(kept.values[2].preview, shown);
  EXPECT_EQ(Undo_Depth(), depth);
}

}  // namespace
#endif
