/*
 * Greys and runs the items of menu 136. RenderMenu_Install registers one function that sets an
 * item's enabled state and one that carries out a chosen item. Both work from the same small
 * tests: an open project, a shown camera window, a world view in front, a ready region tool.
 * Nothing is remembered between calls, so the project, scene, windows and dialog services are
 * looked up afresh. A dialog service can be absent, which is why its pointer is tested before a
 * dialog is opened through it.
 */
#include "animator/views/render_menu.h"

#include "animator/files/project_state.h"
#include "animator/handoff/gi_dialogs.h"
#include "animator/handoff/preview_dialog_services.h"
#include "animator/handoff/radiosity_dialog_services.h"
#include "animator/handoff/render_dialog.h"
#include "animator/handoff/scene_render_commands.h"
#include "animator/materials/environment_dialog_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/app_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/palette_action_services.h"
#include "animator/shell/preferences_commands.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/shockwave_dialog_services.h"
#include "animator/views/snapshot_popup.h"
#include "animator/views/tw_window_view.h"
#include "framework/application.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kMenuRender = 136;
constexpr std::int16_t kItemRenderSettings = 1;
constexpr std::int16_t kItemGlobalIllumination = 2;
constexpr std::int16_t kItemEnvironment = 3;
constexpr std::int16_t kItemDraftOutput = 5;
constexpr std::int16_t kItemFinalOutput = 6;
constexpr std::int16_t kItemRenderRegion = 8;
constexpr std::int16_t kItemRender = 10;
constexpr std::int16_t kItemSnapshot = 11;
constexpr std::int16_t kItemSnapshotToWindow = 12;
constexpr std::int16_t kItemAreaSnapshot = 13;
constexpr std::int16_t kItemAreaSnapshotAtOutputSize = 14;
constexpr std::int16_t kItemPreviewOptions = 16;
constexpr std::int16_t kItemPreview = 17;
constexpr std::int16_t kItemMotionBlurOptions = 19;
constexpr std::int16_t kItemMotionBlurPreview = 20;
constexpr std::int16_t kItemRadiosity = 22;
constexpr std::int16_t kItemSolveRadiosity = 23;
// Dispatched by its command number, not its place.
constexpr std::int16_t kItemShockWaveExport = 2001;
// Also the last of the kinds 1 to 4 that FrontWorldView accepts, so a camera window in front can
// play the previews too.
constexpr std::int32_t kCameraWindowKind = 4;

// Keeps the low 16 bits of the command, where the item number sits. With 136 in the high half,
// command 8912906 gives item 10.
std::int16_t ItemOf(const FWUserOp* item) { return std::int16_t(item->command & 0xFFFF); }

bool ProjectOpen() { return Project_State().open; }

// Null when the scene holds no world element, which greys the global illumination and environment
// items.
Element* World() { return Element_FirstOfKind(kKindWorld); }

// The window can exist and be hidden, so finding it is not enough: the snapshot items need it on
// screen.
bool CameraWindowShown() {
  TWWindowView* view = FindTWWindowViewByKind(kCameraWindowKind);
  return view && view->IsShown();
}

// Reads the whole default spec, changes only the bits of the mask and stores it back, so the other
// output settings survive. Flags of 0x80000001 become 0x836F9F79 when on and 0x80000000 when off.
void SetQualityBits(bool on) {
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  if (on)
    spec.outputFlags |= kRenderQualityBits;
  else
    spec.outputFlags &= ~kRenderQualityBits;
  SetDefaultImageOutputSpec(spec);
  // Comes after the store, since a refresh before it could only find the old bits.
  RenderDialogRefresh();
}

void Render() {
  // The job name is tested when the item is chosen, not when the menu is updated, so Render can be
  // enabled and still start nothing.
  if (RenderJobNameReady()) RenderSceneMenuCommand();
}

// The world view in front (window kinds 1 to 4), or none.
TWWindowView* FrontWorldView() {
  // The cast gives null both for no window and for a front window of another type, and the test
  // below covers both before GetKind is called. A world view lying behind another window does not
  // count.
  auto* view = dynamic_cast<TWWindowView*>(FWFindWindowByLayer(0));
  return view && view->GetKind() >= 1 && view->GetKind() <= 4 ? view : nullptr;
}

// The region is dragged only while the view camera's output renders one.
bool RegionToolReady() {
  // The palette pointer is tested before it is used, so a true answer also promises that the
  // palette services are installed; the region command relies on that.
  PaletteActionServices* palette = PaletteActions::Get();
  return ViewElementHasRenderRegion() && palette && palette->ToolsPaletteCanRun(kPaletteButtonRegion);
}

void PreviewOptions(PreviewDialogServices* dialogs) {
  const PreviewDialogAnswer answer = dialogs->DFWModalPreview();
  // Cancelling has an answer of its own for settings that changed all the same, and it writes the
  // preferences just as confirming does. Other answers write nothing.
  if (answer == kPreviewDialogCancelledChanged || answer == kPreviewDialogConfirmed) Prefs_WriteAndReport();
}

}  // namespace

// ProjectOpen comes first in each condition, so with no project the services, windows and scene
// are not asked at all. An item number without a case keeps the state it had.
void RenderMenu_Update(FWUserOp* item) {
  if (!item) return;
  switch (ItemOf(item)) {
    case kItemRenderSettings: App_EnableMenuItem(item, ProjectOpen() && RenderDialog()); break;
    case kItemGlobalIllumination: App_EnableMenuItem(item, ProjectOpen() && GlobalIlluminationDialog() && World()); break;
    case kItemDraftOutput:
    case kItemFinalOutput:
    case kItemRender: App_EnableMenuItem(item, ProjectOpen()); break;
    case kItemSnapshot:
    case kItemSnapshotToWindow:
    case kItemAreaSnapshot:
    case kItemAreaSnapshotAtOutputSize: App_EnableMenuItem(item, ProjectOpen() && CameraWindowShown()); break;
    case kItemEnvironment: App_EnableMenuItem(item, ProjectOpen() && EnvironmentDialogs::Get() && World()); break;
    case kItemRenderRegion: App_EnableMenuItem(item, ProjectOpen() && RegionToolReady()); break;
    case kItemPreviewOptions:
    case kItemMotionBlurOptions: App_EnableMenuItem(item, ProjectOpen() && PreviewDialogs::Get()); break;
    case kItemPreview:
    case kItemMotionBlurPreview: App_EnableMenuItem(item, ProjectOpen() && FrontWorldView()); break;
    case kItemRadiosity:
    case kItemSolveRadiosity: App_EnableMenuItem(item, ProjectOpen() && RadiosityDialogs::Get()); break;
    case kItemShockWaveExport: App_EnableMenuItem(item, ProjectOpen() && ShockWaveDialogs::Get()); break;
    default: break;
  }
}

// The menu number is ignored, as this function is registered for menu 136 alone.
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
      // The two items differ only in the second argument: item 11 passes 0 and item 12 passes 1.
      if (CameraWindowShown()) RenderSnapshot(kCameraWindowKind, item == kItemSnapshot ? 0 : 1, nullptr);
      break;
    case kItemAreaSnapshot:
    case kItemAreaSnapshotAtOutputSize:
      // The numbering here starts one higher than for the plain snapshots: item 13 passes 1 and
      // item 14 passes 2.
      if (CameraWindowShown()) SnapshotSetOptions(kCameraWindowKind, item == kItemAreaSnapshot ? 1 : 2);
      break;
    case kItemEnvironment:
      if (EnvironmentDialogServices* dialogs = EnvironmentDialogs::Get(); dialogs && World())
        dialogs->OpenEnvironmentDialog(World());
      break;
    case kItemRenderRegion:
      // Get needs no null test here because RegionToolReady has just found the palette. Dropping
      // that check would leave the pointer unguarded.
      if (RegionToolReady()) PaletteActions::Get()->ToolsPaletteClick(kPaletteButtonRegion);
      break;
    case kItemPreviewOptions:
      if (PreviewDialogServices* dialogs = PreviewDialogs::Get()) PreviewOptions(dialogs);
      break;
    case kItemMotionBlurOptions:
      if (PreviewDialogServices* dialogs = PreviewDialogs::Get()) dialogs->DFWModalPreblur();
      break;
    case kItemPreview:
      // The Control key is read as the command runs, so it must be down at that moment to change
      // how the preview plays.
      if (TWWindowView* view = FrontWorldView()) view->PlayPreview(FWIsKeyDown(FWKey::kControl) != 0);
      break;
    case kItemMotionBlurPreview:
      if (TWWindowView* view = FrontWorldView()) view->ShowMotionBlurFrame();
      break;
    case kItemRadiosity:
      if (RadiosityDialogServices* dialogs = RadiosityDialogs::Get()) dialogs->RadiosityDialogUpdate();
      break;
    case kItemSolveRadiosity:
      if (RadiosityDialogs::Get()) RadiosityRenderMenuCommand();
    case kItemShockWaveExport:
      if (ShockWaveDialogServices* dialog = ShockWaveDialogs::Get()) dialog->ShockWaveDialog_Show();
      break;
    default: break;
  }
}

void RenderMenu_Install() { App_SetMenuRules(kMenuRender, RenderMenu_Update, RenderMenu_Command); }
