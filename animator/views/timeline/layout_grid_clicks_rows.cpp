// Presses on the names pane that follow the mouse: dragging elements to
// link or reorder them, with the insertion arrow, and the band over the
// rows; both scroll the rows while the mouse is beyond the pane.
#include <algorithm>
#include <memory>

#include "animator/elements/pick_tool_click_services.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_hits.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/linking.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_records.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/timeline/layout_grid_clicks.h"
#include "animator/views/timeline/layout_window.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/ticks.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

// Beyond a pane's edge by this much the rows do not scroll yet.
constexpr std::int32_t kScrollSlack = 5;

std::int32_t RowStep(LayoutModel* model, std::int32_t slot, std::int32_t row) {
  LayoutRow* r = LayoutGrid_Row(&model->grid, slot, row);
  const std::int32_t height = r ? r->rect.Height() : model->grid.rowHeight;
  // Neighbouring rows share their border line.
  return std::max(height - 1, 1);
}

// The element of an element row (not a channel row), or null.
Element* ElementOfRow(LayoutModel* model, std::int32_t row) {
  LayoutCell* head = LayoutModel_RowHead(model, row);
  return head && head->value == 0 ? head->object : nullptr;
}

// The row's top in window coordinates, from the top row down.
std::int32_t RowTop(LayoutModel* model, std::int32_t slot, std::int32_t row) {
  const LayoutPane& pane = model->grid.panes[slot];
  const std::int32_t top = std::max(model->grid.topRow, 1);
  return row >= top ? pane.rect.top + LayoutRows_HeightBetween(model, slot, top, row)
                    : pane.rect.top - LayoutRows_HeightBetween(model, slot, row, top);
}

void RedrawGrid(FWWindow* window, FWDrawContext* context) {
  auto* layout = dynamic_cast<TWWindowLayout*>(window);
  if (layout && layout->View() && context) layout->View()->DrawGrid(context);
}

std::unique_ptr<FWDrawContext> OverlayContext(FWWindow* window) {
  return window ? std::make_unique<FWDrawContext>(window) : nullptr;
}

// Draws (and, drawn again, erases) the marker in XOR.
void DrawMarker(FWDrawContext* context, const FWRect& pane, const LayoutDropMarker& marker) {
  if (!context || marker.kind == 0) return;
  FWPenModeSaver saver(context);
  context->SetPenMode(1);
  const FWColor colour = context->SetForeColorRGB(0, 0, 0);
  LayoutDrag_DrawMarker(*context, pane, marker);
  context->SetForeColor(colour);
}

}  // namespace

std::int32_t LayoutRows_HeightBetween(LayoutModel* model, std::int32_t slot, std::int32_t from, std::int32_t to) {
  if (!model || to <= from) return 0;
  std::int32_t sum = 0;
  for (std::int32_t r = std::max(from, 1); r < to; ++r) sum += RowStep(model, slot, r);
  return sum;
}

std::int32_t LayoutRows_ScrollDelay(std::int32_t beyond) {
  const std::int32_t delay = 60 - (beyond - kScrollSlack);
  return delay < 0 ? 1 : delay;
}

LayoutRowScroller::LayoutRowScroller() : deadline_(FWTickCount()) {}

std::int32_t LayoutRowScroller::Poll(LayoutModel* model, const FWRect& pane, FWPoint mouse) {
  if (!model) return 0;
  std::int32_t direction = 0, beyond = 0;
  if (mouse.v < pane.top - kScrollSlack) direction = -1, beyond = pane.top - mouse.v;
  else if (mouse.v > pane.bottom + kScrollSlack) direction = 1, beyond = mouse.v - pane.bottom;
  if (direction == 0) return 0;
  const std::uint32_t now = FWTickCount();
  if (std::int32_t(now - deadline_) < 0) return 0;
  deadline_ = now + std::uint32_t(LayoutRows_ScrollDelay(beyond));
  LayoutGrid& grid = model->grid;
  const std::int32_t top = std::clamp(grid.topRow + direction, 1, std::max(grid.rowCount, 1));
  if (top == grid.topRow) return 0;
  const std::int32_t moved = top - grid.topRow;
  grid.topRow = top;
  LayoutGrid_UpdateScrollers(&grid);
  LayoutEdit_Refresh(model);
  for (std::int32_t slot = 1; slot <= grid.paneCount; ++slot) LayoutModel_MarkRows(model, slot, 1, grid.rowCount);
  return moved;
}

FWRect LayoutRows_BandRect(FWPoint a, FWPoint b, const FWRect& pane) {
  FWRect r(std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v));
  r.top = std::int16_t(std::max<int>(r.top, pane.top - 1));
  r.bottom = std::int16_t(std::min<int>(r.bottom, pane.bottom + 1));
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

LayoutDropMarker LayoutDrag_MarkerFor(LayoutModel* model, std::int32_t slot, Element* dragged, std::int32_t row,
                                      bool shift) {
  LayoutDropMarker m;
  Element* target = model ? ElementOfRow(model, row) : nullptr;
  if (!target || target == dragged) return m;
  m.row = row;
  const std::int32_t top = RowTop(model, slot, row);
  if (Element_GetParent(target) == Element_GetParent(dragged)) {
    m.kind = kDropBetween;
    m.v = shift ? top + RowStep(model, slot, row) : top;
  } else {
    m.kind = kDropOnto;
    m.v = top + RowStep(model, slot, row);
  }
  return m;
}

void LayoutDrag_DrawMarker(FWDrawContext& context, const FWRect& pane, const LayoutDropMarker& marker) {
  // Between rows the line spans the pane; onto a row it starts one indent
  // in, where a child's name would stand.
  const int left = pane.left + (marker.kind == kDropOnto ? 16 : 2);
  context.MoveTo(left, marker.v);
  context.LineTo(pane.right - 2, marker.v);
  // The arrow head at the left end.
  for (int d = 1; d <= 3; ++d) {
    context.MoveTo(left + d, marker.v - d);
    context.LineTo(left + d, marker.v + d);
  }
}

namespace {

// Hands the element to the picking tool in force; true when the tool took
// the click.
bool HandToPickTool(Element* element) {
  const std::int16_t tool = App_ToolState().current;
  switch (tool) {
    case 60:
    case 180:
    case 200: return true;  // these tools take the click and do nothing
    case 80:
    case 90:
    case 100:
    case 160:
    case 190:
    case 240:
    case 250:
    case 260:
    case 280: {
      PickToolClickServices* tools = PickToolClicks::Get();
      if (tools && tools->PickTool_TakeElement(tool, element)) {
        Element_PostChange(9, nullptr, 0x7ffff000);
        Element_PostChange(2, nullptr, 0x7fffff00);
      }
      return true;
    }
    default: return false;
  }
}

// Every selected element but the target, in selection order.
std::vector<Element*> PickedFor(Element* target) {
  std::vector<Element*> picked;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (n->element && n->element != target &&
        std::find(picked.begin(), picked.end(), n->element) == picked.end())
      picked.push_back(n->element);
  return picked;
}

void Drop(LayoutModel* model, const LayoutDropMarker& marker, bool shift) {
  Element* target = ElementOfRow(model, marker.row);
  std::vector<Element*> picked = PickedFor(target);
  if (!target || picked.empty()) return;
  if (marker.kind == kDropOnto) {
    Element_LinkElementsTo(target, picked);
  } else {
    // Before the target (after the row above), or after it with Shift.
    Element* after = shift ? target : static_cast<Element*>(target->previous);
    {
      LayoutUndoStep step;
      Undo_RecordElementOrder();
      for (Element* e : picked) {
        if (e == after) continue;
        ElementList_MoveAfter(e, after);
        after = e;
      }
    }
    HierarchyOrder_Invalidate();
    Element_PostChange(25, nullptr, 0x4fffff0);
    Element_PostChange(19, nullptr, 0x4fffff0);
  }
  for (intptr_t object : {1, 2, 3}) Element_PostChange(26, ChangeNumber(object), 0x4fffff0);
}

// The name cell of the element's row in the names pane, for its edit.
void BeginNameEdit(LayoutModel* model, FWDrawContext* context, Element* element) {
  const std::int32_t slot = LayoutGrid_PaneIndexOf(&model->grid, kPaneNames);
  const std::int32_t row = LayoutModel_FindChannelRow(model, element, 0, 1);
  LayoutRow* r = LayoutGrid_Row(&model->grid, slot, row);
  for (std::int32_t n = 1; r && n <= r->CellCount(); ++n)
    if (r->cells[std::size_t(n - 1)].Type() == kCellElementName) {
      LayoutEdit_Begin(model, context, slot, row, n, -1);
      return;
    }
}

}  // namespace

void LayoutDrag_Element(LayoutModel* model, FWEvent* event, Element* element, std::int16_t orderMode, bool handle) {
  if (!model || !element || !event) return;
  if (HandToPickTool(element)) return;
  {
    ChangeHoldScope hold;
    Element_PostChange(2, nullptr, 0x7fffff00);
    Element_PostChange(16, element, 0x7ffff0ff);
    Selection_Toggle(element, event->IsShiftDown());
    LayoutModel_MarkRows(model, kPaneNames, 1, model->grid.rowCount);
  }
  // Only the list and hierarchy orders drag, and only from the link handle
  // or the name after it.
  if (!handle || !(orderMode == 1 || orderMode == 2 || orderMode == 9)) return;
  const std::int32_t slot = LayoutGrid_PaneIndexOf(&model->grid, kPaneNames);
  const FWRect pane = model->grid.panes[slot].rect;
  FWWindow* window = event->window;
  std::unique_ptr<FWDrawContext> context = OverlayContext(window);
  LayoutRowScroller scroller;
  LayoutDropMarker marker;
  bool moved = false;
  FWPoint last = event->where;
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = TimeDrag_ReadMouse(window);
    moved = moved || !(mouse == event->where);
    last = mouse;
    if (scroller.Poll(model, pane, mouse)) {
      DrawMarker(context.get(), pane, marker);
      marker = LayoutDropMarker{};
      RedrawGrid(window, context.get());
    }
    LayoutDropMarker now;
    if (mouse.h >= pane.left && mouse.h < pane.right)
      now = LayoutDrag_MarkerFor(model, slot, element, LayoutGrid_RowAt(model, mouse, slot, nullptr),
                                 event->IsShiftDown());
    if (!(now == marker)) {
      DrawMarker(context.get(), pane, marker);
      DrawMarker(context.get(), pane, now);
      marker = now;
    }
    WaitOneTick();
  }
  DrawMarker(context.get(), pane, marker);
  if (marker.kind != 0) {
    Drop(model, marker, event->IsShiftDown());
    return;
  }
  // Released where it was pressed: the name is edited in place.
  if (!moved && LayoutGrid_RowAt(model, last, slot, nullptr) == LayoutModel_FindChannelRow(model, element, 0, 1))
    BeginNameEdit(model, context.get(), element);
}

void LayoutRows_RubberBand(LayoutModel* model, FWEvent* event, std::int32_t slot) {
  if (!model || !event || slot < 1 || slot > model->grid.paneCount) return;
  const LayoutPane& pane = model->grid.panes[slot];
  const FWRect paneRect = pane.rect;
  FWWindow* window = event->window;
  ChangeHoldScope hold;
  // With Shift the selection stays; it is re-added on every change of the
  // band, so a band that shrinks drops only what it alone added.
  std::vector<Element*> kept;
  if (event->IsShiftDown()) {
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
      if (n->element) kept.push_back(n->element);
  } else {
    Selection_DeselectAll();
  }
  // The press in rows from the top of the first row, so it moves with the
  // rows when they scroll.
  const std::int32_t start =
      event->where.v - paneRect.top + LayoutRows_HeightBetween(model, slot, 1, std::max(model->grid.topRow, 1));
  std::unique_ptr<FWDrawContext> context = OverlayContext(window);
  LayoutRowScroller scroller;
  FWRect band;
  bool drawn = false;
  auto frame = [&] {
    if (!context || !drawn) return;
    FWPenModeSaver saver(context.get());
    context->SetPenMode(1);
    const FWColor colour = context->SetForeColorRGB(0, 0, 0);
    context->FrameRect(band);
    context->SetForeColor(colour);
  };
  auto update = [&](FWPoint mouse) {
    const std::int32_t origin = LayoutRows_HeightBetween(model, slot, 1, std::max(model->grid.topRow, 1));
    const FWPoint from(std::int16_t(start - origin + paneRect.top), event->where.h);
    const FWRect now = LayoutRows_BandRect(from, mouse, paneRect);
    // The same band in rows from the top of the first row: rows scrolled
    // out of the pane stay in it.
    const std::int32_t at = std::clamp<std::int32_t>(mouse.v, paneRect.top - 1, paneRect.bottom + 1) - paneRect.top + origin;
    const std::int32_t low = std::min(start, at), high = std::max(start, at);
    frame();
    band = now;
    drawn = true;
    frame();
    Selection_DeselectAll();
    for (Element* e : kept) Selection_Add(e);
    const std::int32_t left = paneRect.left + (pane.style == 1 ? pane.offsets[1] : 0);
    std::int32_t y = 0;
    for (std::int32_t r = 1; r <= model->grid.rowCount; ++r) {
      const std::int32_t step = RowStep(model, slot, r);
      const std::int32_t top = y;
      y += step;
      if (top > high || top + step <= low) continue;
      LayoutRow* row = LayoutGrid_Row(&model->grid, slot, r);
      for (std::int32_t n = 1; row && n <= row->CellCount(); ++n) {
        const LayoutCell& cell = row->cells[std::size_t(n - 1)];
        if (cell.Type() != kCellElementName || !cell.object) continue;
        if (left + cell.rect.left > now.right || left + cell.rect.right <= now.left) continue;
        if (!Element_IsSelected(cell.object)) Selection_Add(cell.object);
      }
    }
  };
  FWPoint last = event->where;
  update(last);
  while (FWIsMouseButtonDown()) {
    const FWPoint mouse = TimeDrag_ReadMouse(window);
    const bool scrolled = scroller.Poll(model, paneRect, mouse) != 0;
    if (scrolled) {
      frame();
      drawn = false;
      RedrawGrid(window, context.get());
    }
    if (scrolled || !(mouse == last)) update(mouse);
    last = mouse;
    WaitOneTick();
  }
  frame();
  LayoutModel_MarkRows(model, slot, 1, model->grid.rowCount);
  Element_PostChange(2, nullptr, 0x7fffff00);
  for (intptr_t object : {1, 2, 3}) Element_PostChange(26, ChangeNumber(object), 0x4fffff0);
}
