#include "animator/views/render_menu.h"

#include "animator/files/project_state.h"
#include "animator/handoff/gi_dialogs.h"
#include "animator/handoff/render_dialog.h"
#include "animator/handoff/scene_render_commands.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/app_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/views/tw_window_view.h"
#include "framework/op_menu.h"

namespace {

constexpr std::int16_t kMenuRender = 136;
constexpr std::int16_t kItemRenderSettings = 1;
constexpr std::int16_t kItemGlobalIllumination = 2;
constexpr std::int16_t kItemDraftOutput = 5;
constexpr std::int16_t kItemFinalOutput = 6;
constexpr std::int16_t kItemRender = 10;
constexpr std::int16_t kItemSnapshot = 11;
constexpr std::int16_t kItemSnapshotToWindow = 12;
constexpr std::int32_t kCameraWindowKind = 4;

std::int16_t ItemOf(const FWUserOp* item) { return std::int16_t(item->command & 0xFFFF); }

bool ProjectOpen() { return Project_State().open; }

Element* World() { return Element_FirstOfKind(kKindWorld); }

bool CameraWindowShown() {
  TWWindowView* view = FindTWWindowViewByKind(kCameraWindowKind);
  return view && view->IsShown();
}

void SetQualityBits(bool on) {
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  if (on)
    spec.outputFlags |= kRenderQualityBits;
  else
    spec.outputFlags &= ~kRenderQualityBits;
  SetDefaultImageOutputSpec(spec);
  RenderDialogRefresh();
}

void Render() {
  if (RenderJobNameReady()) RenderSceneMenuCommand();
}

}  // namespace

void RenderMenu_Update(FWUserOp* item) {
  if (!item) return;
  switch (ItemOf(item)) {
    case kItemRenderSettings: App_EnableMenuItem(item, ProjectOpen() && RenderDialog()); break;
    case kItemGlobalIllumination: App_EnableMenuItem(item, ProjectOpen() && GlobalIlluminationDialog() && World()); break;
    case kItemDraftOutput:
    case kItemFinalOutput:
    case kItemRender: App_EnableMenuItem(item, ProjectOpen()); break;
    case kItemSnapshot:
    case kItemSnapshotToWindow: App_EnableMenuItem(item, ProjectOpen() && CameraWindowShown()); break;
    default: break;
  }
}

void RenderMenu_Command(std::int16_t, std::int16_t item) {
  // Asked again: a key equivalent can come without the menu's update, and
  // the project may have closed since.
  if (!ProjectOpen()) return;
  switch (item) {
    case kItemRenderSettings: RenderDialogShow(); break;
    case kItemGlobalIllumination: ShowGlobalIlluminationDialog(World()); break;
    case kItemDraftOutput: SetQualityBits(false); break;
    case kItemFinalOutput: SetQualityBits(true); break;
    case kItemRender: Render(); break;
    case kItemSnapshot:
    case kItemSnapshotToWindow:
      if (CameraWindowShown()) RenderSnapshot(kCameraWindowKind, item == kItemSnapshot ? 0 : 1, nullptr);
      break;
    default: break;
  }
}

void RenderMenu_Install() { App_SetMenuRules(kMenuRender, RenderMenu_Update, RenderMenu_Command); }
