#include "animator/palettes/tools_palette_commands.h"

#include <vector>

#include "animator/deformers/morph_dialog_services.h"
#include "animator/dialogs/modify_axis_dialog.h"
#include "animator/dialogs/option_dialogs.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/materials/group_source_services.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/palettes/light_pick_services.h"
#include "animator/palettes/modifier_key_state.h"
#include "animator/palettes/tools_palette.h"
#include "animator/rigging/constraint_dialog_services.h"
#include "animator/scene/camera_region.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/linking.h"
#include "animator/scene/selection.h"
#include "animator/scene/views_services.h"
#include "animator/shell/tool_modes.h"
#include "base/ticks.h"
#include "framework/platform_utilities.h"

namespace {

bool gGridVisible = true;
bool gGridSnap = false;

bool ControlHeld() { return (GetModifierKeyState() & ModifierBit::kControl) != 0; }

void PostModeChanges() {
  Element_PostChange(9, nullptr, 0x7ffff000);
  Element_PostChange(2, nullptr, 0x7fffff00);
  Element_PostChange(14, ChangeNumber(5), 0x7fffff00);
}

void ShowAndPost() {
  ToolsPaletteShowMode(true);
  PostModeChanges();
}

// The one-use rule of buttons 1-5: a single click is for one drag, a double
// click keeps the tool.
void OneUse() {
  TWPaletteTools* palette = GetToolsPalette();
  const bool twice = palette && palette->doubleClick;
  App_ToolState().oneShot = twice ? 0 : 1;
  if (palette) palette->doubleClick = false;
}

// Pressed while the command runs, released after the mouse is let go.
template <typename Command>
void Pressed(std::int32_t button, Command command) {
  ToolsPaletteSetButton(button, kButtonPressed);
  while (FWIsMouseButtonDown()) FWDelayTicks(1);
  command();
  ToolsPaletteSetButton(button, kButtonReleased);
}

std::vector<Element*> Selected() {
  std::vector<Element*> out;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (n->element) out.push_back(n->element);
  return out;
}

template <typename Test>
Element* FirstSelected(Test test) {
  for (Element* e : Selected())
    if (test(*e)) return e;
  return nullptr;
}

bool SelectionHasKind(std::uint16_t kind) {
  return FirstSelected([kind](const Element& e) { return e.kind == kind; }) != nullptr;
}

// Move world and move local: Control asks for the drag angle instead (with
// the angle constraint), else the move handle takes its axes.
void MoveMode(bool worldAxes) {
  ToolState& tool = App_ToolState();
  if (ControlHeld()) {
    if (tool.dragConstraint == 3) AskForDragAngle(tool.manipulatorOption);
    return;
  }
  const bool wasTool = App_LeaveCurrentTool(kToolNone);
  Translator::Instance()->worldAligned = worldAxes;
  if (wasTool) {
    tool.current = kToolNone;
    tool.previous = kToolNone;
  } else {
    ToolsPaletteShowMode(false);
    tool.manipulatorMode = 0;
  }
  ShowAndPost();
}

// The other setters; `once` stops when the mode is already the one asked
// for and no tool was current.
void SetMode(std::int16_t mode, bool once) {
  ToolState& tool = App_ToolState();
  if (App_LeaveCurrentTool(kToolNone)) {
    tool.current = tool.previous;
    tool.manipulatorMode = mode;
  } else {
    if (once && tool.manipulatorMode == mode) return;
    ToolsPaletteShowMode(false);
    tool.manipulatorMode = mode;
  }
  ShowAndPost();
}

void StartViewTool(std::int16_t kind) {
  ToolState& tool = App_ToolState();
  if (!App_LeaveCurrentTool(kind)) return;
  // The manipulation mode stays: leaving the tool by a key returns to it.
  tool.previous = tool.current;
  tool.current = kind;
  ToolsPaletteSelect(true);
}

template <typename Qualifies>
void StartPickTool(std::int16_t kind, Qualifies qualifies) {
  if (!qualifies()) return;
  if (App_LeaveCurrentTool(kind)) App_SetToolMode(kind);
}

void SetDisplayOptions(bool on) {
  for (Element* e : Selected()) {
    int options = 0;
    switch (e->kind) {
      case kKindCamera: case kKindLight: options = 2; break;
      case kKindGroup: case kKindEffector: case kKindSmoke: case kKindIKHandle: case kKindLightingStage:
      case kKindForce: options = 1; break;
      default: break;
    }
    for (int option = 1; option <= options; ++option) {
      if (Element_HasDisplayOption(e, option) == on) continue;
      Element_SetDisplayOption(e, option, on);
      Element_PostChange(9, nullptr, 0x7ffff000);
      Element_PostChange(1, nullptr, 0x7fffff00);
    }
  }
}

}  // namespace

void ToolsPaletteMoveWorld() { MoveMode(true); }
void ToolsPaletteMoveLocal() { MoveMode(false); }
void ToolsPaletteMoveX() { SetMode(10, false); }
void ToolsPaletteMoveY() { SetMode(11, false); }
void ToolsPaletteMoveZ() { SetMode(12, false); }
void ToolsPaletteRotate() { SetMode(1, false); }
void ToolsPaletteRotateX() { SetMode(13, true); }
void ToolsPaletteRotateY() { SetMode(14, true); }
void ToolsPaletteRotateZ() { SetMode(15, true); }
void ToolsPaletteScale() { SetMode(2, true); }

void ToolsPaletteRestoreTool() {
  ToolState& tool = App_ToolState();
  tool.oneShot = 0;
  if (tool.current == kToolNone) return;
  const std::int16_t previous = tool.previous;
  App_LeaveCurrentTool(previous);
  tool.current = previous;
  tool.previous = kToolNone;
  App_ShowCurrentToolButton();
  ShowAndPost();
}

void ToolsPaletteCancelDrag() {
  ToolState& tool = App_ToolState();
  tool.oneShot = 0;
  if (tool.current == kToolNone) return;
  App_LeaveCurrentTool(kToolNone);
  tool.current = tool.previous = kToolNone;
  App_ShowCurrentToolButton();
  ShowAndPost();
}

void ToolsPaletteZoomTool() { StartViewTool(kToolPalette110); }
void ToolsPalettePanTool() { StartViewTool(kToolPalette150); }
void ToolsPaletteRegionTool() {
  if (ToolsPaletteRegionAvailable()) StartViewTool(kToolPalette230);
}

// The region is dragged in the camera window, over the view camera's output.
bool ToolsPaletteRegionAvailable() {
  ViewsServices* views = Views::Get();
  return views && Camera_RegionEnabled(views->GetViewElement());
}

void ToolsPaletteLinkTool() {
  StartPickTool(kToolPickFull, [] { return FirstSelected([](const Element& e) { return Element_IsFull(&e); }); });
}

void ToolsPaletteMaterialPickTool() {
  StartPickTool(kToolPickGroups, [] { return SelectionHasKind(kKindGroup); });
}

void ToolsPaletteLightPickTool() {
  StartPickTool(kToolPickLights, [] { return SelectionHasKind(kKindLight) || SelectionHasKind(kKindLightingStage); });
}

void ToolsPaletteRelink() {
  for (Element* e : Selection_CollectFullElements()) Element_RelinkKeepingPose(e, true);
  Link_PostNotifications(true);
}

void ToolsPaletteUnlink() { Selection_UnlinkCommand((GetModifierKeyState() & ModifierBit::kContext) != 0); }

void ToolsPaletteLightPickClear() {
  if (LightPickServices* lights = LightPicks::Get()) lights->LightsClearPickedLight();
}

void ToolsPaletteGroupSelfSource() {
  if (GroupSourceServices* sources = GroupSources::Get(); sources && SelectionHasKind(kKindGroup))
    sources->GroupSelfSourceCommand();
}

void ToolsPaletteToggleGrid() {
  gGridVisible = !gGridVisible;
  ToolsPaletteSetButton(6, gGridVisible ? kButtonReleased : kButtonPressed);
  Element_PostChange(1, nullptr, 0x7fffff00);
}

void ToolsPaletteToggleGridSnap() {
  gGridSnap = !gGridSnap;
  ToolsPaletteSetButton(7, gGridSnap ? kButtonReleased : kButtonPressed);
}

bool ToolsPaletteGridVisible() { return gGridVisible; }
bool ToolsPaletteGridSnap() { return gGridSnap; }

void ToolsPaletteResetGrid() {
  gGridVisible = true;
  gGridSnap = false;
}

void ToolsPaletteOpenMaterial() {
  Element* e = FirstSelected([](const Element& x) { return x.kind == kKindGroup || x.kind == kKindMaterial; });
  if (MaterialDialogServices* dialogs = MaterialDialogs::Get(); dialogs && e) dialogs->OpenMaterialDialogFor(e);
}

void ToolsPaletteOpenMorph() {
  Element* e = FirstSelected([](const Element& x) { return x.kind == kKindModelFile || x.kind == kKindGroup; });
  if (MorphDialogServices* dialogs = MorphDialogs::Get(); dialogs && e) dialogs->OpenMorphDialogFor(e);
}

void ToolsPaletteOpenModAxis() {
  if (SelectionHasKind(kKindGroup)) ModAxis_Open();
}

void ToolsPaletteOpenConstraint() {
  const std::vector<Element*> selected = Selected();
  if (ConstraintDialogServices* dialogs = ConstraintDialogs::Get(); dialogs && !selected.empty())
    dialogs->ConstraintDialogShow(selected.front());
}

void ToolsPaletteShowOptions() { SetDisplayOptions(true); }
void ToolsPaletteHideOptions() { SetDisplayOptions(false); }

bool ToolsPaletteCanRun(std::int32_t button) {
  switch (button) {
    // The deformation, link and skin dialogs are not in the program yet.
    case 9: case 11: case 13: return false;
    case 22: return GroupSources::Get() != nullptr;
    case 8: return MaterialDialogs::Get() != nullptr;
    case 10: return MorphDialogs::Get() != nullptr;
    case 14: return ConstraintDialogs::Get() != nullptr;
    case 15: return ToolsPaletteRegionAvailable();
    default: return button >= 1 && button <= 24;
  }
}

void ToolsPaletteClick(std::int32_t button) {
  switch (button) {
    case 1:
      ToolsPaletteMoveWorld();
      if (!ControlHeld()) OneUse();
      break;
    case 2: ToolsPaletteRotate(); OneUse(); break;
    case 3: ToolsPaletteScale(); OneUse(); break;
    case 4: ToolsPaletteZoomTool(); OneUse(); break;
    case 5: ToolsPalettePanTool(); OneUse(); break;
    case 6: ToolsPaletteToggleGrid(); break;
    case 7: ToolsPaletteToggleGridSnap(); break;
    case 8: Pressed(8, ToolsPaletteOpenMaterial); break;
    case 10: Pressed(10, ToolsPaletteOpenMorph); break;
    case 12: Pressed(12, ToolsPaletteOpenModAxis); break;
    case 14: Pressed(14, ToolsPaletteOpenConstraint); break;
    case 15: ToolsPaletteRegionTool(); break;
    case 16:
      App_CancelToolMode(true);
      Pressed(16, ToolsPaletteRelink);
      break;
    case 17: Pressed(17, ToolsPaletteShowOptions); break;
    case 18: Pressed(18, ToolsPaletteHideOptions); break;
    case 19: ToolsPaletteLinkTool(); break;
    case 20:
      App_CancelToolMode(true);
      Pressed(20, ToolsPaletteUnlink);
      break;
    case 21: ToolsPaletteMaterialPickTool(); break;
    case 22:
      App_CancelToolMode(true);
      Pressed(22, ToolsPaletteGroupSelfSource);
      break;
    case 23: ToolsPaletteLightPickTool(); break;
    case 24:
      App_CancelToolMode(true);
      Pressed(24, ToolsPaletteLightPickClear);
      break;
    default: break;
  }
}
