#include "animator/views/timeline/layout_tool_strip.h"

#include "animator/channels/channel_filter_dialog_services.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_resize.h"
#include "animator/layout/layout_ruler.h"
#include "animator/palettes/tools_palette_command_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/labels.h"
#include "animator/scene/project_time_ops.h"
#include "animator/scene/selection.h"
#include "animator/views/timeline/layout_window.h"
#include "base/fw_string.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace {

constexpr std::int16_t kToolHelpList = 25605;
constexpr std::uint32_t kRowsMask = 0x4fffff0;

std::int32_t ResourceChooser(std::int32_t menuId, std::int32_t marked, FWPoint at, FWMenuPopupPrep* prep) {
  const std::int32_t choice = FWPopUpMenuResource(menuId, marked > 0 ? marked : 1, marked, &at, prep);
  return choice & 0xffff;
}

LayoutPopupChooser gChooser = ResourceChooser;

void PostModified() { Element_PostChange(39, nullptr, 0x7fffffff); }

// Order, filter and snap modes are stored in the view; a new one redraws the
// button.
void InvalidateButton(TWWindowLayoutView* view, std::int32_t button) {
  if (FWWindow* w = view->GetWindow()) {
    FWRect r = LayoutToolStrip_ButtonRect(button);
    r.Offset(view->GetFrame().left, view->GetFrame().top);
    w->InvalidateRect(&r);
  }
}

void ChooseOrderMode(TWWindowLayoutView* view, FWPoint at) {
  LayoutViewState& state = view->State();
  const std::int32_t choice = LayoutPopup_Show(523, state.orderMode, at);
  if (choice <= 0 || choice > 9 || choice == state.orderMode) return;
  state.orderMode = std::int16_t(choice);
  InvalidateButton(view, 1);
  Element_PostChange(25, nullptr, kRowsMask);
  Element_PostChange(19, nullptr, kRowsMask);
  Element_PostChange(26, ChangeNumber(2), kRowsMask);
  PostModified();
}

void ChooseSnapMode(TWWindowLayoutView* view, FWPoint at) {
  LayoutViewState& state = view->State();
  const std::int32_t choice = LayoutPopup_Show(529, state.snapMode, at);
  if (choice < 1 || choice > 3 || choice == state.snapMode) return;
  state.snapMode = std::int16_t(choice);
  InvalidateButton(view, 3);
  LayoutModel* model = view->Model();
  const std::int32_t slot = model ? LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar) : 0;
  const double scale = model && slot >= 1 ? model->grid.panes[slot].scroller.scale : 0;
  const double now = gProjectTime.currentTime;
  const double snapped =
      Layout_SnapTime(now, scale > 0 ? 1 / scale : 0, state.snapMode, Layout_SceneKeySpanEmpty());
  if (snapped == now) return;
  gProjectTime.currentTime = snapped;
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  Element_PostChange(35, nullptr, 0xfffff);
  Element_PostChange(50, nullptr, 0x7ffff000);
  PostModified();
  Element_PostChange(50, nullptr, 0x7ffff000);
}

void ChooseDisplayMode(TWWindowLayoutView* view, FWPoint at) {
  LayoutViewState& state = view->State();
  const std::int32_t choice = LayoutPopup_Show(525, state.displayMode, at);
  if (choice <= 0) return;
  std::int16_t mode = std::int16_t(choice);
  if (choice == 2) {
    LayoutChannelFilter copy = state.filter;
    ChannelFilterDialogServices* dialog = ChannelFilterDialog::Get();
    if (!dialog || !dialog->ChannelFilterDialog_Run(copy)) return;
    state.filter = copy;
  } else if (mode == state.displayMode) {
    return;
  }
  state.displayMode = mode;
  Layout_SetDisplayMode(true);
  Element_PostChange(19, nullptr, kRowsMask);
  for (intptr_t object : {1, 2, 3}) Element_PostChange(26, ChangeNumber(object), kRowsMask);
  PostModified();
}

void MarkerMenu(TWWindowLayoutView* view, FWPoint at) {
  if (!Layout_MarkerMenu(at)) return;
  if (LayoutModel* model = view->Model()) Layout_MarkHeader(LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar));
  Element_PostChange(19, nullptr, 0xfffff);
  Element_PostChange(13, ChangeNumber(421), 0x7ffff0ff);
  Element_PostChange(34, ChangeNumber(3), kRowsMask);
}

void LabelMenu(FWPoint at) {
  LabelPopupModify prep;
  const std::int32_t choice = LayoutPopup_Show(541, 0, at, &prep);
  if (choice >= 3 && choice <= 22) LayoutLabels_ApplyToSelection(choice - 3);
}

// The tools palette's commands repeated by buttons 13 to 26.
constexpr std::int32_t kPaletteCommands[14] = {8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 16, 23, 24};

}  // namespace

void LayoutPopup_SetChooser(LayoutPopupChooser chooser) { gChooser = chooser ? chooser : ResourceChooser; }

std::int32_t LayoutPopup_Show(std::int32_t menuId, std::int32_t marked, FWPoint at, FWMenuPopupPrep* prep) {
  return gChooser(menuId, marked, at, prep);
}

FWRect LayoutToolStrip_ButtonRect(std::int32_t button) {
  const int left = 16 * (button - 1) + (button >= 12 ? 8 : 0);
  return FWRect(left, 0, left + 16, 16);
}

std::int32_t LayoutToolStrip_ButtonAt(FWPoint point, FWRect* rect) {
  for (std::int32_t n = 1; n <= kLayoutToolButtons; ++n) {
    const FWRect r = LayoutToolStrip_ButtonRect(n);
    if (!r.Contains(point)) continue;
    if (rect) *rect = r;
    return n;
  }
  return 0;
}

bool LayoutToolStrip_GetHelp(TWWindowLayoutView* view, FWPoint point, FWString& text) {
  if (!view) return false;
  FWPoint local = point;
  local.Offset(-view->GetFrame().left, -view->GetFrame().top);
  if (const std::int32_t n = LayoutToolStrip_ButtonAt(local, nullptr)) {
    const std::int32_t item = n == 22 ? 23 : n == 23 ? 24 : n == 24 ? 22 : n;
    text.SetFromStringList(kToolHelpList, std::int16_t(item));
    return true;
  }
  LayoutModel* model = view->Model();
  if (!model || !view->GridArea().Contains(point)) return false;
  const std::int32_t slot = LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar);
  std::int32_t hit = 0, marker = -1;
  if (!Ruler_HitTest(model, slot, point, &hit, &marker) || hit != kRulerMarker) return false;
  const LayoutModuleState& module = Layout_ModuleState();
  if (marker < 0 || std::size_t(marker) >= module.markers.size()) return false;
  text = module.markers[std::size_t(marker)].name.c_str();
  return true;
}

void LayoutToolStrip_Click(TWWindowLayoutView* view, std::int32_t button, FWPoint popupPoint) {
  if (!view) return;
  switch (button) {
    case 1: ChooseOrderMode(view, popupPoint); return;
    case 2: MarkerMenu(view, popupPoint); return;
    case 3: ChooseSnapMode(view, popupPoint); return;
    case 4: ChooseDisplayMode(view, popupPoint); return;
    case 11: LabelMenu(popupPoint); return;
    case 12:
      if (ToolsPaletteCommandServices* palette = ToolsPaletteCommands::Get()) palette->SelectionRefreshKind8();
      return;
    default:
      if (button >= 13 && button <= 26)
        if (ToolsPaletteCommandServices* palette = ToolsPaletteCommands::Get())
          palette->ToolsPaletteClick(kPaletteCommands[button - 13]);
      return;
  }
}

void LayoutLabels_ApplyToSelection(std::int32_t label) {
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (n->element) Element_SetLabel(n->element, label);
  Element_PostChange(25, nullptr, kRowsMask);
  Element_PostChange(26, ChangeNumber(2), kRowsMask);
}

void LabelPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  for (std::int32_t label = 1; label < kLabelCount; ++label) {
    FWUserOp* item = menu->GetItem(label + 2);  // position label + 3, counted from 1
    if (!item) continue;
    FWDynamicString name;
    Label_GetName(label, name);
    item->SetText(name);
  }
}
