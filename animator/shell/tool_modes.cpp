#include "animator/shell/tool_modes.h"

#include "animator/rigging/constraint_list_services.h"
#include "animator/scene/bone_chain_tool.h"
#include "animator/shell/tool_palette_services.h"
#include "animator/shell/tool_pick_services.h"

namespace {

ToolState gTool;

struct KindEntry {
  std::int16_t kind;
  std::int16_t textItem;  // 0: none
};

constexpr KindEntry kKindTexts[] = {
    {80, 4},   {90, 5},   {100, 6},  {120, 8},  {130, 9},  {140, 9},  {160, 10}, {170, 11}, {180, 7},
    {190, 14}, {210, 12}, {220, 13}, {240, 16}, {250, 16}, {260, 17}, {270, 18}, {280, 19}, {290, 20},
};

std::int16_t TextItem(std::int16_t kind) {
  for (const KindEntry& e : kKindTexts)
    if (e.kind == kind) return e.textItem;
  return 0;
}

void SetButton(std::int32_t button, bool pressed) {
  if (ToolPaletteServices* p = ToolPalettes::Get()) p->ToolsPaletteSetButton(button, pressed);
}

void PaletteSelect(bool pressed) {
  if (ToolPaletteServices* p = ToolPalettes::Get()) p->ToolsPaletteSelect(pressed);
}

void ResetDrag() {
  if (ToolPickServices* picks = ToolPicks::Get()) {
    picks->DragState_Reset();
    picks->DragState_Restore();
  }
}

// A chain being built ends whenever the tool mode changes.
void ResetToolMode() {
  ResetDrag();
  BoneChainReset();
  JointChainReset();
}

// The pick list a kind fills and the button it presses.
bool PickKind(std::int16_t kind, PickToolList* list, std::int32_t* button) {
  switch (kind) {
    case kToolPickFull: *list = kPickToolListFull; *button = 19; return true;
    case kToolPickGroups: *list = kPickToolListGroups; *button = 21; return true;
    case kToolPickLights: *list = kPickToolListLights; *button = 21; return true;
    default: return false;
  }
}

void RestorePrevious() {
  gTool.current = gTool.previous;
  gTool.oneShot = 0;
  PaletteSelect(true);
}

}  // namespace

ToolState& App_ToolState() { return gTool; }

void App_ResetToolState() {
  gTool = ToolState{};
  ResetToolMode();
}

std::int32_t App_ToolButton(std::int16_t kind) {
  switch (kind) {
    case kToolPickFull: return 19;
    case kToolPickGroups: return 21;
    case kToolPickLights: return 23;
    case kToolPalette110: return 4;
    case kToolPalette150: return 5;
    case kToolPalette230: return 15;
    default: return 0;
  }
}

void App_SetToolMode(std::int16_t kind) {
  gTool.previous = gTool.current;
  gTool.current = kind;
  ResetToolMode();
  ToolPaletteServices* palettes = ToolPalettes::Get();
  if (const std::int16_t item = TextItem(kind); item != 0 && palettes)
    palettes->MessagePaletteShow(kToolInstructionList, item);
  PickToolList list;
  std::int32_t button;
  if (PickKind(kind, &list, &button)) {
    SetButton(button, true);
    if (ToolPickServices* picks = ToolPicks::Get()) picks->PickToolList_Fill(list);
  }
}

void App_CancelToolMode(bool restorePrevious) {
  if (ToolPaletteServices* p = ToolPalettes::Get()) p->MessagePaletteHide();
  PickToolList list;
  std::int32_t button;
  if (PickKind(gTool.current, &list, &button)) {
    SetButton(button, false);
    if (ToolPickServices* picks = ToolPicks::Get()) picks->PickToolList_Clear(list);
  }
  ResetToolMode();
  if (restorePrevious) {
    gTool.current = gTool.previous;
    PaletteSelect(true);
  }
}

bool App_LeaveCurrentTool(std::int16_t newKind) {
  if (newKind == gTool.current) return false;
  switch (gTool.current) {
    case 0: PaletteSelect(false); break;
    case 60: case 120: case 130: case 140: case 160: case 170: case 190: case 210: case 220: case 260:
    case 270: case 280: case 290:
      App_CancelToolMode(false);
      break;
    case 80: case 90: case 100: case 180: case 200: case 240: case 250: App_CancelToolMode(true); break;
    case 110: SetButton(4, false); break;
    case 150: SetButton(5, false); break;
    case 230: SetButton(15, false); break;
    default: break;
  }
  return true;
}

void App_ToggleToolMode(std::int16_t kind) {
  if (gTool.current == kind) {
    App_CancelToolMode(true);
    App_ShowCurrentToolButton();
  } else if (App_LeaveCurrentTool(kind)) {
    App_SetToolMode(kind);
  }
}

void App_EndTemporaryTool() {
  if (gTool.oneShot != 1) return;
  switch (gTool.current) {
    case 0:
      App_CancelToolMode(false);
      PaletteSelect(false);
      gTool.oneShot = 0;
      PaletteSelect(true);
      break;
    case 210:
      if (ToolPickServices* picks = ToolPicks::Get()) picks->DragState_Restore();
      App_CancelToolMode(false);
      RestorePrevious();
      break;
    case 220:
      if (ToolPickServices* picks = ToolPicks::Get()) picks->DragState_Reset();
      App_CancelToolMode(false);
      RestorePrevious();
      break;
    case 60: case 120: case 130: case 140: case 160: case 170: case 270: case 280: case 290:
      App_CancelToolMode(false);
      RestorePrevious();
      break;
    case 110: case 150:
      App_CancelToolMode(false);
      SetButton(gTool.current == 110 ? 4 : 5, false);
      RestorePrevious();
      break;
    case 190:
      App_CancelToolMode(false);
      gTool.current = gTool.previous;
      gTool.oneShot = 0;
      if (ConstraintListServices* c = ConstraintLists::Get()) c->ConstraintListReset();
      break;
    case 260:
      App_CancelToolMode(false);
      gTool.current = gTool.previous;
      gTool.oneShot = 0;
      if (ToolPickServices* picks = ToolPicks::Get()) picks->CameraDialog_ClearPendingPick();
      break;
    default: break;
  }
}

void App_ShowCurrentToolButton() {
  switch (gTool.current) {
    case 0: PaletteSelect(true); break;
    case 80: SetButton(19, true); break;
    case 90: case 100: SetButton(21, true); break;
    case 110: SetButton(4, true); break;
    case 150: SetButton(5, true); break;
    default: break;
  }
}
