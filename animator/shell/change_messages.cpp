/*
 * Takes change messages off the queue one at a time and turns each into calls on the services for
 * views, path window, plug-ins, palettes, layout and dialogs. Many reactions do part of the work
 * at once and post further messages for the rest, so one change spreads through several rounds of
 * the queue. A new current time has the longest reaction, which can also be run directly, without
 * a message. Services come from slots that may be empty, so each is tested before use and its part
 * is skipped when absent.
 */
#include "animator/shell/change_messages.h"

#include <cstdint>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/path_window_services.h"
#include "animator/files/project_state.h"
#include "animator/plugin_host/plugin_update_services.h"
#include "animator/scene/camera_view_sync_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/shell/edit_commands.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_time_services.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/views_services.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/layout_notice_services.h"
#include "animator/shell/light_display_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/scene_bounds_services.h"
#include "animator/shell/tool_palette_services.h"
#include "animator/shell/view_change_services.h"

namespace {

constexpr std::int32_t kCameraViewKind = 4;
constexpr std::uint32_t kMaskViews = 0x7fffff00u;
constexpr std::uint32_t kMaskScene = 0x7ffff000u;
// The model plug-ins' change kind of a new frame or time mode.
constexpr std::int32_t kPlugInTimeChange = 3;

// A message's object field holds either an element or a small number stored in the pointer itself,
// so a number must never be dereferenced. Null and 0 are the same value, which the redraw messages
// read as all views.
std::intptr_t Number(ChangeObject object) { return reinterpret_cast<std::intptr_t>(object); }

void Post(std::int32_t code, std::intptr_t object, std::uint32_t mask) {
  Element_PostChange(code, ChangeNumber(object), mask);
}

Element* ViewElement() {
  ViewsServices* views = Views::Get();
  return views ? views->GetViewElement() : nullptr;
}

bool ViewElementIs(std::int32_t kind) {
  const Element* e = ViewElement();
  return e && e->kind == kind;
}

// Kind 0 addresses all views, any other kind one sort of view: a posted kCameraViewKind arrives
// here as 4 and becomes View_Redraw(4, full). Without `full`, the all-views case invalidates only
// the overlay.
void RedrawViews(std::intptr_t kind, bool full) {
  ViewChangeServices* views = ViewChanges::Get();
  if (!views) return;
  if (kind == 0) {
    views->Views_UpdateAll();
    if (full)
      views->Views_InvalidateAllFull();
    else
      views->Views_InvalidateAllOverlay();
  } else {
    views->View_Redraw(std::int32_t(kind), full);
  }
}

void Lights() {
  LightDisplayServices* lights = LightDisplays::Get();
  if (!lights) return;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    if (e->kind == kKindLight)
      lights->Light_UpdateDisplay(e);
    else if (e->kind == kKindLightingStage)
      lights->LightingStage_UpdateDisplay(e);
  }
}

// Every model plug-in group that depends on the time gets its 'SETM' due.
void MarkTimeChangeForPlugIns() {
  GroupsServices* groups = Groups::Get();
  if (!groups) return;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (e->kind == kKindGroup) groups->MarkPlugInChannelChanged(e, kPlugInTimeChange);
}

// played: the frame the preview plays, whose plug-in pass is a time record.
void CurrentTimeChanged(ChangeObject object, const ChannelTiming* played = nullptr) {
  const std::int32_t mode = gProjectTime.timeMode;
  SceneTimeServices* scene = SceneTime::Get();
  // Only a message without an object resets the timing of all channels to the project's time mode;
  // one that carries an object leaves the channel timing alone.
  if (object == nullptr) Element_SetChannelTimingAll(mode);
  if (scene) {
    scene->Element_PrepareChannelsAll();
    scene->Element_EvaluateAllPaths();
    scene->Group_UpdateAttachmentsAll(mode, true);
  }
  // From here on the work does not depend on the scene time service alone: deformers, elements and
  // constraints are brought up to date even when that slot is empty.
  Element_RefreshDeformersAll(mode, true);
  if (scene) scene->Group_UpdateFromMasterAll();
  Element_UpdateAll();
  // The channels are read at the new time when asked; the active flags the
  // views and the preview draw by are set here.
  ChannelTiming now;
  ChannelTiming_Init(&now, std::int16_t(mode), 0, gProjectTime.currentFrame, gProjectTime.currentTime,
                     Time_FrameDuration());
  // A played frame replaces `now` here and in the plug-in pass; the steps above take their mode
  // from gProjectTime either way.
  Scene_UpdateActiveAtTime(played ? played : &now);
  MarkTimeChangeForPlugIns();
  PlugInUpdateServices* plugIns = PlugInUpdates::Get();
  if (plugIns) {
    if (played)
      plugIns->PlugInBeginTimeRecordPass(played);
    else
      plugIns->PlugInBeginTimePass();
  }
  // Constraints run after the plug-in pass is opened and before PlugInDeliverTimePass, so keep
  // these three steps in this order.
  Constraints_EvaluateAll();
  if (plugIns) plugIns->PlugInDeliverTimePass();
  Post(kChangeSceneBounds, 0, kMaskScene);
  Post(kChangeCameraProjection, kCameraViewKind, kMaskScene);
  Post(kChangeRedrawViews, 0, kMaskViews);
  // With a light as the view element, the camera view's projection must be worked out again too;
  // that reaction posts the display mode and redraw messages in turn.
  if (ViewElementIs(kKindLight)) Post(kChangeCameraViewParameters, 0, kMaskScene);
  Post(kChangeShowInEditor, 0, 0x7ffff0ffu);
}

void RenderRange() {
  ProjectState& project = Project_State();
  // The state bit lets the range be adjusted once. It is set only after the test below succeeds,
  // so a message that comes too early leaves the next one free to try again.
  if (project.stateBits & kStateRangeAdjusted) return;
  SceneTimeServices* scene = SceneTime::Get();
  // Two animated elements are enough without keys, and one keyed element is enough alone; a single
  // animated element with no keys is not.
  if (!scene || !(scene->Element_CountAnimated() > 1 || scene->Element_CountKeyed() > 0)) return;
  project.stateBits |= kStateRangeAdjusted;
  scene->Render_UseFrameRange();
}

void React(const ChangeMessage& m) {
  const std::intptr_t number = Number(m.object);
  ViewChangeServices* views = ViewChanges::Get();
  CameraViewSyncServices* sync = CameraViewSync::Get();
  PathWindowServices* path = PathWindows::Get();
  PlugInUpdateServices* plugIns = PlugInUpdates::Get();
  SceneTimeServices* scene = SceneTime::Get();
  switch (m.code) {
    case kChangeRedrawViews: RedrawViews(number, true); break;
    case kChangeRedrawViewsRetained: RedrawViews(number, false); break;
    case kChangeCameraRecord:
      if (m.object && sync) sync->View_ElementChanged(m.object);
      // Asked after View_ElementChanged has run. The redraw is made directly here, not posted.
      if (m.object && sync && sync->ViewCamera_HoldsRecord(m.object)) RedrawViews(kCameraViewKind, true);
      break;
    case kChangePathWindowFirst:
      if (path) path->PathWindow_RedrawPaths();
      break;
    case kChangePathWindow:
      if (path) path->PathWindow_Refresh();
      break;
    case kChangeLights:
      Lights();
      if (views) views->Views_InvalidateAllFull();
      break;
    case kChangeCameraProjection:
      // Kind 0 does not mean all views here, unlike in the redraw messages: anything but the
      // camera view is ignored.
      if (number != kCameraViewKind) break;
      if (sync) sync->View_SyncToViewElement(kCameraViewKind);
      Post(kChangeRedrawViews, kCameraViewKind, kMaskViews);
      break;
    case kChangeCameraViewParameters:
      if (sync) sync->View_UpdateProjection(kCameraViewKind);
      Post(kChangeCameraDisplayMode, 0, kMaskViews);
      Post(kChangeRedrawViews, kCameraViewKind, kMaskViews);
      break;
    case kChangeSceneBounds:
      if (SceneBoundsServices* bounds = SceneBounds::Get()) bounds->Scene_UpdateBounds(false);
      break;
    case kChangeCameraDisplayMode:
      // Only whether an object is present counts; the posts in this code send 0 and so pass false.
      if (sync) sync->View_SetFromViewElement(kCameraViewKind, m.object != nullptr);
      Post(kChangeRedrawViews, kCameraViewKind, 0x7ffff000u);
      break;
    case kChangeCurrentTime: CurrentTimeChanged(m.object); break;
    case kChangeElementChannels: {
      Element* element = const_cast<Element*>(static_cast<const Element*>(m.object));
      // The one-element counterpart of a time change: channels first, then constraints, then the
      // views that follow the element. A null element skips all three, yet bounds and redraw are
      // still posted.
      if (scene && element) scene->Element_EvaluateAtCurrentTime(element);
      if (element) Constraints_EvaluateForObject(element);
      if (element && sync) sync->View_ElementChanged(element);
      Post(kChangeSceneBounds, 0, kMaskScene);
      Post(kChangeRedrawViews, 0, kMaskViews);
      break;
    }
    case kChangeUndoStepClosed:
      // Closing an undo step counts as a change to the project; the palette and the menu items
      // follow through the posted kChangeProject.
      ++Project_State().changeCount;
      Post(kChangeProject, 0, 0x7fffffffu);
      break;
    case kChangeProjectTiming:
      if (path) path->Timing_RebuildCurve();
      break;
    case kChangeAnimationAppeared: RenderRange(); break;
    case kChangeProject:
      if (ToolPaletteServices* palettes = ToolPalettes::Get(); palettes && palettes->ToolsPaletteVisible())
        palettes->ToolsPaletteSetMode();
      App_UpdateAllMenuItems();
      break;
    case kChangeDeformation:
      if (DeformersServices* d = Deformers::Get(); d && m.object)
        d->Element_RefreshDeformedGeometry(const_cast<Element*>(static_cast<const Element*>(m.object)));
      Post(kChangeRedrawViews, 0, kMaskViews);
      break;
    case kChangeGeometry: {
      Element* element = const_cast<Element*>(static_cast<const Element*>(m.object));
      if (element) {
        // Bones are reloaded before the deformed element is updated from them.
        if (scene) scene->Element_ReloadBones(element, false);
        if (DeformersServices* d = Deformers::Get()) d->UpdateDeformedElement(element);
        if (GroupsServices* g = Groups::Get()) g->MarkPlugInChannelChanged(element, 1);
      }
      Post(kChangeRedrawViews, 0, kMaskViews);
      break;
    }
    case kChangeHierarchy:
      if (scene) scene->Hierarchy_MarkStale();
      break;
    case kChangeWindowLayout:
      if (views) views->Windows_UpdateTitles(std::int32_t(number));
      break;
    case kChangeRebuildMenu: App_RebuildDynamicMenu(std::int32_t(number)); break;
    case kChangeUndo: UndoSceneStep(); break;
    case kChangePendingChannels:
      if (plugIns) plugIns->PlugInDeliverAll();
      break;
    case kChangeTimingPalette:
      // Only the palette is refreshed at once; layout, path window and dialogs follow through the
      // posts below.
      if (ToolPaletteServices* palettes = ToolPalettes::Get()) palettes->TimingPalette_Invalidate(false);
      Post(kChangeLayoutSelection, 3, 0x4fffff0u);
      Post(kChangeLayoutPart, 3, 0x4fffff0u);
      Post(kChangePathWindow, 0, kMaskViews);
      Post(kChangeRebuildDialogs, 0, kMaskViews);
      break;
    case kChangePathWindowSecond:
      if (path) path->PathWindow_RedrawCurves();
      break;
    case kChangePlugInEvents:
      if (plugIns) plugIns->PlugInDeliverQueued();
      break;
    case kChangePlugInNotices:
      if (plugIns) plugIns->PlugInDeliverSelection();
      break;
    default:
      // The range tests rely on the numeric order of the codes: a new code placed between these
      // bounds goes to the dialogs unless it gets its own case above.
      if (m.code >= kChangeOpenEditor && m.code <= kChangeDialogPage) {
        DialogNotice_Dispatch(m.code, m.object);
        if (m.code == kChangeRefreshEditors && path) {
          path->PathWindow_RefreshState();
          path->PathWindow_Invalidate();
        }
      } else if (m.code >= kChangeLayoutRows && m.code <= kChangeLayoutSelectionPart3 && m.code != kChangeNothing22) {
        if (LayoutNoticeServices* layout = LayoutNotices::Get()) layout->Layout_ChangeNotice(m.code, m.object);
        if (m.code == kChangeLayoutSelectionPart3) {
          if (path) path->PathWindow_Refresh();
          if (ToolPaletteServices* palettes = ToolPalettes::Get()) palettes->TimingPalette_Invalidate(true);
        }
      }
      // Other codes (22, 35, 38 and those outside the table) are consumed.
      break;
  }
}

}  // namespace

bool App_ProcessChangeMessage() {
  ChangeMessage message;
  // The message is off the queue before its reaction runs, so whatever the reaction posts is left
  // for a later call.
  if (!ChangeQueue_TakeNext(&message)) return false;
  React(message);
  return true;
}

void App_ProcessAllChangeMessages() {
  // Also drains what the reactions post, so it ends only if no chain of messages leads back to
  // itself. For example, kChangeCameraViewParameters posts kChangeCameraDisplayMode, which posts
  // kChangeRedrawViews, whose case posts nothing more.
  while (App_ProcessChangeMessage()) {
  }
}

// Runs at once, ahead of anything queued, but the bounds and redraws it causes are only posted and
// wait until the queue is processed.
void App_UpdateSceneToCurrentTime() { CurrentTimeChanged(nullptr); }

// The frame is used only during the call, so the caller may pass a temporary; the null object
// means all channel timings are reset, as above.
void App_UpdateSceneToPlayedFrame(const ChannelTiming& frame) { CurrentTimeChanged(nullptr, &frame); }
