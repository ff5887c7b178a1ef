/*
 * Turns a press on one of the strip's buttons into its command: LayoutToolStrip_Click picks a
 * handler by button number, and handlers that need a choice show a pop-up and act on the item
 * returned. The pop-ups go through LayoutPopup_ShowCommand, which calls the one installed chooser
 * and normalises its answer, so a scripted chooser drives the same code as the resource menus.
 * Handlers store a mode in the view's state or call a service, then post element changes so that
 * the rows catch up. Services are fetched at the time of use and may be null; the step that needs
 * one is then skipped.
 */
#include "animator/views/timeline/layout_tool_strip.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "animator/channels/channel_filter_dialog_services.h"
#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/layout_dialog_services.h"
#include "animator/dialogs/value_sheet_services.h"
#include "animator/handoff/render_range_services.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_hide.h"
#include "animator/layout/layout_markers.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_resize.h"
#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_undo_step.h"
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

// The second argument falls back to item 1 when nothing is marked, while the mark itself is passed
// on unchanged as 0.
std::int32_t ResourceChooser(std::int32_t menuId, std::int32_t marked, FWPoint at, FWMenuPopupPrep* prep) {
  return FWPopUpMenuResource(menuId, marked > 0 ? marked : 1, marked, &at, prep);
}

// Never null: LayoutPopup_SetChooser puts ResourceChooser back when given null, so
// LayoutPopup_ShowCommand calls it without a check.
LayoutPopupChooser gChooser = ResourceChooser;

void PostModified() { Element_PostChange(39, nullptr, 0x7fffffff); }

// Order, filter and snap modes are stored in the view; a new one redraws the
// button.
void InvalidateButton(TWWindowLayoutView* view, std::int32_t button) {
  if (FWWindow* w = view->GetWindow()) {
    // The button's square is relative to the view's corner, while the window wants its own
    // coordinates, hence the offset by the view's frame.
    FWRect r = LayoutToolStrip_ButtonRect(button);
    r.Offset(view->GetFrame().left, view->GetFrame().top);
    w->InvalidateRect(&r);
  }
}

// Mode numbers and menu items are the same 1 to 9, so the current mode doubles as the marked item.
// Dismissing the pop-up or choosing the marked item again posts nothing.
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

// A new snap mode acts at once on the current time, which is snapped under the new mode. The time
// and whatever shows it are updated only if that moves it.
void ChooseSnapMode(TWWindowLayoutView* view, FWPoint at) {
  LayoutViewState& state = view->State();
  const std::int32_t choice = LayoutPopup_Show(529, state.snapMode, at);
  if (choice < 1 || choice > 3 || choice == state.snapMode) return;
  state.snapMode = std::int16_t(choice);
  InvalidateButton(view, 3);
  LayoutModel* model = view->Model();
  const std::int32_t slot = model ? LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar) : 0;
  // The snap takes the time covered by one pixel, the inverse of the scale: 50 pixels per unit of
  // time gives 0.02. Without a model, a time pane or a positive scale it gets 0 instead of a
  // division by zero.
  const double scale = model && slot >= 1 ? model->grid.panes[slot].scroller.scale : 0;
  const double now = gProjectTime.currentTime;
  const double snapped =
      Layout_SnapTime(now, scale > 0 ? 1 / scale : 0, state.snapMode, Layout_SceneKeySpanEmpty());
  // The mode is already stored and its button redrawn, so an unmoved time needs no time change
  // posted.
  if (snapped == now) return;
  gProjectTime.currentTime = snapped;
  // The clamp comes before the frame is synced, so the frame is taken from the time that is
  // finally kept.
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
  Element_PostChange(35, nullptr, 0xfffff);
  Element_PostChange(50, nullptr, 0x7ffff000);
  PostModified();
  Element_PostChange(50, nullptr, 0x7ffff000);
}

// Choice 2 leads to the filter dialog even when mode 2 is already current, so the filter can be
// edited again. The other choices stop when the mode would not change.
void ChooseDisplayMode(TWWindowLayoutView* view, FWPoint at) {
  LayoutViewState& state = view->State();
  const std::int32_t choice = LayoutPopup_Show(525, state.displayMode, at);
  if (choice <= 0) return;
  std::int16_t mode = std::int16_t(choice);
  if (choice == 2) {
    // The dialog works on a copy: a cancel, or no dialog at all, leaves both the filter and the
    // mode as they were.
    LayoutChannelFilter copy = state.filter;
    ChannelFilterDialogServices* dialog = ChannelFilterDialog::Get();
    if (!dialog || !dialog->ChannelFilterDialog_Run(copy)) return;
    state.filter = copy;
  } else if (mode == state.displayMode) {
    return;
  }
  state.displayMode = mode;
  // This call is not given the mode number, so the state must already hold the new mode.
  Layout_SetDisplayMode(true);
  Element_PostChange(19, nullptr, kRowsMask);
  for (intptr_t object : {1, 2, 3}) Element_PostChange(26, ChangeNumber(object), kRowsMask);
  PostModified();
}

void MarkerMenu(TWWindowLayoutView* view, FWPoint at) {
  if (!Layout_MarkerMenu(at)) return;
  // The time pane's ruler shows the markers, so its header is marked for drawing as well as the
  // rows.
  if (LayoutModel* model = view->Model()) Layout_MarkHeader(LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar));
  Element_PostChange(19, nullptr, 0xfffff);
  Element_PostChange(13, ChangeNumber(421), 0x7ffff0ff);
  Element_PostChange(34, ChangeNumber(3), kRowsMask);
}

// Items 3 to 22 stand for labels 0 to 19, so item 5 applies label 2. The offset of 3 must match
// the one LabelPopupModify::Prepare uses to write the names.
void LabelMenu(FWPoint at) {
  LabelPopupModify prep;
  const std::int32_t choice = LayoutPopup_Show(541, 0, at, &prep);
  if (choice == 1) {
    if (LayoutDialogServices* dialogs = LayoutDialogs::Get()) dialogs->AskForLabelNames();
  } else if (choice >= 3 && choice <= 22) {
    LayoutLabels_ApplyToSelection(choice - 3);
  }
}

void PostRowsOfAllPanes() {
  for (intptr_t object : {1, 2, 3}) Element_PostChange(26, ChangeNumber(object), kRowsMask);
}

// The element kinds of the kind sub-menus' items 1 to 12.
constexpr std::int32_t kKindItems[12] = {1, 4, 5, 6, 8, 13, 16, 3, 21, 22, 10, 30};

// This needs the whole command, not the bare item, because sub-menus 231 and 232 number their
// items from 1 just as menu 527 does. Item 4 of menu 231 arrives as (231 << 16) | 4 and hides kind
// 6, the fourth entry of kKindItems; item 4 of menu 232 shows that kind again.
void RowsMenu(FWPoint at) {
  const std::int32_t choice = LayoutPopup_ShowCommand(527, 0, at);
  const std::int32_t menu = choice >> 16, item = choice & 0xffff;
  if ((menu == 231 || menu == 232) && item >= 1 && item <= 12) {
    // The layout flag leaves an element's rows out of the grid.
    if (menu == 231) Layout_HideKind(kKindItems[item - 1]);
    else Layout_ShowKind(kKindItems[item - 1]);
    return;
  }
  // A dismissed pop-up gives command 0, whose menu is 0, so it ends here too.
  if (menu != 527) return;
  switch (item) {
    // The item number is passed on as it is, so renumbering the menu would change what
    // Layout_OpenAll is asked to do.
    case 1: case 2: case 4: case 5: case 7: case 8: case 10: case 11:
      Layout_OpenAll(item);
      Element_PostChange(19, nullptr, kRowsMask);
      PostRowsOfAllPanes();
      return;
    case 13: Selection_ToggleOptionBit15(); return;
    case 15: Layout_HideElements(true); return;
    case 16: Layout_HideElements(false); return;
    case 19: Layout_ShowElements(true); return;
    case 20: Layout_ShowElements(false); return;
    default: return;
  }
}

void CellSizeMenu(TWWindowLayoutView* view, FWPoint at) {
  LayoutModel* model = view->Model();
  LayoutDialogServices* dialogs = LayoutDialogs::Get();
  if (LayoutPopup_Show(528, 0, at) <= 0 || !model || !dialogs) return;
  // The dialog edits these two locals, so the grid's metrics stay untouched until the sizes have
  // passed the range check below.
  std::int32_t rowHeight = model->grid.rowHeight;
  std::int32_t cellWidth = model->grid.panes[3].sheetColumnWidth;
  if (!dialogs->DFWModalCellSize(rowHeight, cellWidth)) return;
  // A size the grid cannot draw leaves the grid as it was.
  if (rowHeight < 1 || cellWidth < 1 || rowHeight > kLayoutMaxCellSize || cellWidth > kLayoutMaxCellSize) return;
  Layout_SetMetrics(rowHeight, cellWidth);
  PostRowsOfAllPanes();
  PostModified();
}

// NaN and both infinities fail, and one such value rejects the whole set of options.
bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Menu 531: the values of the time pane's selected cells.
void RunValueCommand(LayoutPane* pane, std::int32_t item) {
  ValueSheetServices* sheets = ValueSheets::Get();
  LayoutDialogServices* dialogs = LayoutDialogs::Get();
  ValueSheetOptions& options = ValueSheet_Options();
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  // A number that is not finite would be written into every selected key.
  auto number = [&](std::int16_t prompt, double initial, double* value, std::string* text) {
    *value = initial;
    // The dialog takes a text to write into; callers with no use for one pass null and this string
    // absorbs it.
    std::string ignored;
    if (!dialogs) return std::int32_t(kSingleFloatCancelled);
    const std::int32_t answer = dialogs->DFWModalSingleFloat(prompt, -kUnbounded, kUnbounded, *value, text ? *text : ignored);
    // A number that is not finite becomes a cancel, so callers need to test only the kind of
    // answer. A text answer passes through whatever the value holds.
    return answer == kSingleFloatNumber && !std::isfinite(*value) ? std::int32_t(kSingleFloatCancelled) : answer;
  };
  double value = 0;
  switch (item) {
    case 1:
      if (sheets) sheets->ValueSheet_SetValues(pane, 1, 0);
      return;
    // The answer may be a number, set in mode 2, or a text, applied as an expression.
    case 2: {
      std::string text;
      const std::int32_t answer = number(16, 0, &value, &text);
      if (!sheets) return;
      if (answer == kSingleFloatNumber) sheets->ValueSheet_SetValues(pane, 2, value);
      else if (answer == kSingleFloatText) sheets->ValueSheet_ApplyExpression(pane, text);
      return;
    }
    case 4:
      if (sheets) sheets->ValueSheet_Transform(pane, 1, 0);
      return;
    // Both items share the prompt code: item 5 starts at 1 and transforms in mode 2, item 6 starts
    // at 0 and uses mode 3. A text answer does nothing here.
    case 5:
    case 6:
      if (number(item == 5 ? 17 : 18, item == 5 ? 1 : 0, &value, nullptr) == kSingleFloatNumber && sheets)
        sheets->ValueSheet_Transform(pane, item == 5 ? 2 : 3, value);
      return;
    // The dialog edits a copy, so a cancel or a non-finite amount keeps the remembered options. A
    // percentage is passed on as a fraction in mode 2, 25 as 0.25, while the remembered options
    // keep the 25 for the next dialog.
    case 7: {
      ValueSheetRandomOptions random = options.random;
      if (!dialogs || !dialogs->DFWModalRandom(19, random) || !std::isfinite(random.amount)) return;
      options.random = random;
      if (sheets)
        sheets->ValueSheet_Randomize(pane, random.percent ? 2 : 1, random.percent ? random.amount / 100 : random.amount,
                                     random.seed);
      return;
    }
    case 8: {
      ValueSheetJoltOptions jolt = options.jolt;
      if (!dialogs || !dialogs->DFWModalJolt(20, jolt) || !Finite({jolt.amplitude, jolt.cycles, jolt.decay})) return;
      options.jolt = jolt;
      // Fields not assigned here, such as the phase and the fade-in, keep the defaults of
      // ValueSheetOscillation. Jolts use modes 1 and 2, springs 3 and 4; the even one of each pair
      // takes the amplitude as a fraction.
      ValueSheetOscillation wave;
      wave.cycles = jolt.cycles;
      wave.amplitude = jolt.percent ? jolt.amplitude / 100 : jolt.amplitude;
      wave.decay = jolt.decay;
      wave.invert = jolt.invert;
      if (sheets) sheets->ValueSheet_Oscillate(pane, jolt.percent ? 2 : 1, wave);
      return;
    }
    case 9: {
      ValueSheetSpringOptions spring = options.spring;
      if (!dialogs || !dialogs->DFWModalSpring(21, spring) ||
          !Finite({spring.amplitude, spring.cycles, spring.phase, spring.fadeInExponent, spring.fadeInLength,
                   spring.fadeOutExponent, spring.fadeOutLength}))
        return;
      options.spring = spring;
      ValueSheetOscillation wave;
      wave.cycles = spring.cycles;
      wave.amplitude = spring.percent ? spring.amplitude / 100 : spring.amplitude;
      wave.phase = spring.phase;
      // The fade-out exponent travels in the decay field, the one a jolt fills with its decay.
      wave.decay = spring.fadeOutExponent;
      wave.fadeInExponent = spring.fadeInExponent;
      wave.fadeOutLength = spring.fadeOutLength;
      wave.fadeInLength = spring.fadeInLength;
      wave.invert = spring.invert;
      if (sheets) sheets->ValueSheet_Oscillate(pane, spring.percent ? 4 : 3, wave);
      return;
    }
    default: return;
  }
}

// Buttons 7 to 9: a range command of the time pane in one undo step, then
// the rows and the scene catch up.
void RangeMenu(TWWindowLayoutView* view, std::int32_t button, FWPoint at) {
  // The order is not numerical: button 7 shows menu 531, button 8 menu 533 and button 9 menu 532.
  // The index is valid only for buttons 7 to 9, the ones LayoutToolStrip_Click sends here.
  static const std::int32_t kMenus[3] = {531, 533, 532};
  const std::int32_t menu = kMenus[button - 7];
  const std::int32_t item = LayoutPopup_Show(menu, 0, at);
  LayoutModel* model = view->Model();
  if (item <= 0 || !model) return;
  // Menu 532's items 1-3 and 5-7 are the repeat modes 1 to 6.
  const std::int32_t repeatMode = item >= 1 && item <= 3 ? item : item >= 5 && item <= 7 ? item - 1 : 0;
  // Items without a command are dropped before the undo step is opened and before any refresh.
  if (menu == 533 && item != 1 && item != 2) return;
  if (menu == 532 && !repeatMode) return;
  LayoutPane* pane = &model->grid.panes[3];
  {
    // The enclosing block ends the step's lifetime before the refresh below. The dialogs of menu
    // 531 run while it is open.
    LayoutUndoStep step;
    if (menu == 531) {
      RunValueCommand(pane, item);
    } else if (ValueSheetServices* sheets = ValueSheets::Get()) {
      if (menu == 533) sheets->ValueSheet_Interpolate(pane, item);
      else sheets->ValueSheet_Repeat(pane, repeatMode);
    }
  }
  Layout_RefreshAll();
  Layout_MarkHeader(LayoutGrid_PaneIndexOf(&model->grid, kPaneTimeBar));
  Element_PostChange36(nullptr);
  if (menu == 532) Element_PostChange(1, nullptr, 0x7fffff00);
  PostModified();
}

// The item numbers are the range modes themselves, so the current mode is the marked item and the
// choice is passed on unchanged.
void RenderRangeMenu(FWPoint at) {
  const std::int32_t choice = LayoutPopup_Show(235, gProjectTime.rangeMode, at);
  if (choice <= 0) return;
  if (RenderRangeServices* ranges = RenderRanges::Get()) ranges->SetRenderRangeMode(choice);
}

// The tools palette's commands repeated by buttons 13 to 26.
constexpr std::int32_t kPaletteCommands[14] = {8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 16, 23, 24};

}  // namespace

void LayoutPopup_SetChooser(LayoutPopupChooser chooser) { gChooser = chooser ? chooser : ResourceChooser; }

// Dropping the menu id makes a sub-menu's item look like one of the menu's own: (231 << 16) | 4
// comes back as 4.
std::int32_t LayoutPopup_Show(std::int32_t menuId, std::int32_t marked, FWPoint at, FWMenuPopupPrep* prep) {
  return LayoutPopup_ShowCommand(menuId, marked, at, prep) & 0xffff;
}

// The answer is either 0 or carries a menu id in its high half. A bare 4 from menu 527 becomes
// (527 << 16) | 4, a command that already names its menu passes unchanged, and a negative answer
// becomes 0.
std::int32_t LayoutPopup_ShowCommand(std::int32_t menuId, std::int32_t marked, FWPoint at, FWMenuPopupPrep* prep) {
  std::int32_t choice = gChooser(menuId, marked, at, prep);
  // A bare item is one of the menu's own.
  if (choice > 0 && (choice >> 16) == 0) choice |= menuId << 16;
  return choice < 0 ? 0 : choice;
}

// Button 11 spans 160 to 176 and button 12, past the gap, 184 to 200; button 26 ends at 424. The
// number is not checked here.
FWRect LayoutToolStrip_ButtonRect(std::int32_t button) {
  const int left = 16 * (button - 1) + (button >= 12 ? 8 : 0);
  return FWRect(left, 0, left + 16, 16);
}

// The rectangle may be null and is written only on a hit.
std::int32_t LayoutToolStrip_ButtonAt(FWPoint point, FWRect* rect) {
  for (std::int32_t n = 1; n <= kLayoutToolButtons; ++n) {
    const FWRect r = LayoutToolStrip_ButtonRect(n);
    if (!r.Contains(point)) continue;
    if (rect) *rect = r;
    return n;
  }
  return 0;
}

// The point comes in the same coordinates as the view's frame: the buttons are tested relative to
// the view, the grid area and the ruler with the point as it is. The text is left alone when the
// answer is false.
bool LayoutToolStrip_GetHelp(TWWindowLayoutView* view, FWPoint point, FWString& text) {
  if (!view) return false;
  FWPoint local = point;
  local.Offset(-view->GetFrame().left, -view->GetFrame().top);
  if (const std::int32_t n = LayoutToolStrip_ButtonAt(local, nullptr)) {
    // The help list follows the buttons except for three: button 22 reads item 23, 23 reads 24 and
    // 24 reads 22.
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
  // The index from the hit test is checked against the marker list before it is used to read a
  // name.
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
    case 5: RowsMenu(popupPoint); return;
    case 6: CellSizeMenu(view, popupPoint); return;
    case 7: case 8: case 9: RangeMenu(view, button, popupPoint); return;
    case 10: RenderRangeMenu(popupPoint); return;
    case 11: LabelMenu(popupPoint); return;
    case 12:
      if (ToolsPaletteCommandServices* palette = ToolsPaletteCommands::Get()) palette->SelectionRefreshKind8();
      return;
    default:
      // Button 13 takes entry 0, command 8, and button 26 entry 13, command 24. Numbers outside
      // the strip run nothing.
      if (button >= 13 && button <= 26)
        if (ToolsPaletteCommandServices* palette = ToolsPaletteCommands::Get())
          palette->ToolsPaletteClick(kPaletteCommands[button - 13]);
      return;
  }
}

// Nodes without an element are skipped. The changes are posted once after the walk, not once for
// each element.
void LayoutLabels_ApplyToSelection(std::int32_t label) {
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (n->element) Element_SetLabel(n->element, label);
  Element_PostChange(25, nullptr, kRowsMask);
  Element_PostChange(26, ChangeNumber(2), kRowsMask);
}

// Starts at label 1, so the item of label 0 keeps its text from the resource. Label 1 is written
// to GetItem(3), the menu's item 4, which LabelMenu turns back into 1. A missing menu or item is
// passed over.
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
