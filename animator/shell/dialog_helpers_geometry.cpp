// Lists, positions, popup menus, target rings, focus frames and radio-set
// alignment of dialog controls.
#include "animator/shell/dialog_helpers.h"

#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/radio_button_set.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/resource_popup_menus.h"
#include "framework/view.h"
#include "framework/window.h"

namespace {

// Frames the view's frame and two more rectangles a unit apart: round it
// (step 1, the target ring) or inside it (step -1, the focus frame).  Into
// the given context, which draws the view already, else into a new one on
// the window placed and clipped as the view's own drawing is.
void DrawRings(FWWindow* window, FWView* view, const FWColor& color, int step, FWDrawContext* given) {
  auto rings = [&](FWDrawContext& context) {
    FWColorSaver saved(&context);
    context.SetForeColor(color);
    FWRect ring = view->GetFrame();
    for (int i = 0; i < 3; ++i) {
      context.FrameRect(ring);
      ring.Inflate(step);
    }
  };
  if (given) return rings(*given);
  FWDrawContext context(window);
  const FWRect clip = view->GetClipRect();
  context.SetClipRect(&clip);
  view->FocusDrawing();
  rings(context);
  view->UnfocusDrawing();
}

bool ShownWithId(FWView* view, std::int32_t id) {
  return view && view->GetItemId() == id && view->IsVisible() && view->IsShown();
}

// Wipes the old id's rings in standard colour 0 and draws the new id's in
// black (0: none); answers the new id.
template <class Draw>
std::int32_t MoveRings(FWWindow* window, std::int32_t newId, std::int32_t oldId, Draw draw) {
  if (oldId != 0) {
    const FWColor background = FWGetStandardColor(0);
    draw(FWFindControl<FWView>(window, oldId), oldId, &background);
  }
  if (newId != 0) draw(FWFindControl<FWView>(window, newId), newId, nullptr);
  return newId;
}

}  // namespace

bool Dialog_HasListSelection(FWWindow* window, std::int32_t id) {
  auto* list = FWFindControl<ListBox>(window, id);
  return list && list->HasSelection();
}

std::int32_t Dialog_GetListRow(FWWindow* window, std::int32_t id) {
  auto* list = FWFindControl<ListBox>(window, id);
  return list ? list->GetFirstSelectedIndex() + 1 : 0;
}

void Dialog_GetControlOrigin(FWWindow* window, std::int32_t id, FWPoint& origin) {
  FWPoint corner;
  if (FWView* control = FWFindControl<FWView>(window, id)) {
    const FWRect frame = control->GetFrame();
    corner = FWPoint(frame.top, frame.left);
  }
  window->LocalToGlobal(corner);
  origin = corner;
}

std::int32_t Dialog_PopUpMenuAtControl(FWWindow* window, std::int32_t id, std::int16_t menuId) {
  if (!FWFindControl<FWView>(window, id)) return 0;
  FWPoint at;
  Dialog_GetControlOrigin(window, id, at);
  return FWPopUpMenuResourceAt(menuId, 0, 0, &at);
}

void Dialog_DrawTargetRingIfMatch(FWWindow* window, FWView* view, std::int32_t id, const FWColor* color) {
  if (ShownWithId(view, id)) DrawRings(window, view, color ? *color : kFWBlack, 1, nullptr);
}

std::int32_t Dialog_MoveTargetRing(FWWindow* window, std::int32_t newId, std::int32_t oldId) {
  return MoveRings(window, newId, oldId, [window](FWView* view, std::int32_t id, const FWColor* color) {
    Dialog_DrawTargetRingIfMatch(window, view, id, color);
  });
}

void Dialog_DrawFocusFrame(FWWindow* window, FWView* view, std::int32_t litId, const FWColor* color,
                           FWDrawContext* context) {
  if (ShownWithId(view, litId)) DrawRings(window, view, color ? *color : kFWBlack, -1, context);
}

std::int32_t Dialog_MoveFocusFrame(FWWindow* window, std::int32_t newId, std::int32_t oldId) {
  return MoveRings(window, newId, oldId, [window](FWView* view, std::int32_t id, const FWColor* color) {
    Dialog_DrawFocusFrame(window, view, id, color, nullptr);
  });
}

void Dialog_AlignRadioSet(FWWindow* window, std::int32_t setId, std::int32_t firstRowId, std::int32_t secondRowId) {
  auto* set = FWFindControl<RadioButtonSet>(window, setId);
  FWView* first = FWFindControl<FWView>(window, firstRowId);
  FWView* second = FWFindControl<FWView>(window, secondRowId);
  if (set && first && second) set->AlignToRows(first->GetFrame(), second->GetFrame());
}
