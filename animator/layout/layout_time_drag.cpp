/*
 * Supports mouse drags along the time axis. TimeBar_PlaceCell finds a time-bar cell's rectangle
 * and time scale, and a TimeDragSession holds what a drag has switched on: the drag buffer, an
 * undo step, the running state, scrubbing and a vertical line. All but the buffer have a flag, so
 * a drag starts only what it needs and Finish ends just that.
 */
#include "animator/layout/layout_time_drag.h"

#include "animator/layout/layout_model.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/time_drag_services.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

bool TimeBar_PlaceCell(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                       TimeBarCellPlace& out) {
  if (!model) return false;
  LayoutPane* pane = model->grid.Pane(slot);
  LayoutRow* r = LayoutGrid_Row(&model->grid, slot, row);
  LayoutCell* c = LayoutGrid_Cell(&model->grid, slot, row, cell);
  // out is written only after this test, so on failure it keeps the caller's values.
  if (!pane || !r || !c || c->Type() != kCellTimeBar) return false;
  out.cell = c;
  out.rect = c->rect;
  // The cell's rectangle is relative to its row; words[1] is the row's horizontal offset and
  // words[0] its vertical one.
  out.rect.Offset(r->words[1], r->words[0]);
  out.view.firstTime = pane->scroller.first;
  out.view.scale = pane->scroller.scale;
  out.middle = out.rect.top + out.rect.Height() / 2;
  return true;
}

FWPoint TimeDrag_ReadMouse(FWWindow* window) {
  FWPoint p;
  if (window) window->GetMouse(p);
  else FWGetGlobalMouse(p);
  return p;
}

TimeDragSession::TimeDragSession(LayoutModel* model, FWDrawContext* context, std::int32_t slot, bool withBody)
    : model_(model), context_(context), slot_(slot) {
  LayoutDragBuffer_Begin(buffer_, model, slot, withBody);
}

// A drag left by an early return still closes its undo step and clears the running state.
TimeDragSession::~TimeDragSession() { Finish(); }

bool TimeDragSession::ButtonDown() { return FWIsMouseButtonDown(); }

void TimeDragSession::BeginStep() {
  // Repeated calls share one undo step, so one Undo_EndStep in Finish balances it.
  if (step_) return;
  Undo_BeginStep();
  step_ = true;
}

void TimeDragSession::SetDragging() {
  Drag_SetRunning(true);
  dragging_ = true;
}

void TimeDragSession::BeginScrub() {
  if (TimeDragServices* views = TimeDragViews::Get()) {
    views->ScrubBegin();
    // Set only when ScrubBegin was really called, so Step, Idle and Finish do nothing without it.
    scrubbing_ = true;
  }
}

void TimeDragSession::DrawLine(std::int32_t x) {
  if (!context_ || !model_) return;
  LayoutPane* pane = model_->grid.Pane(slot_);
  if (!pane) return;
  FWPenModeSaver pen(context_);
  FWColorSaver colours(context_);
  context_->SetPenMode(1);
  context_->SetForeColor(FWColor::RGB(0, 0, 0));
  context_->MoveTo(x, pane->rect.top - model_->grid.headerHeight);
  context_->LineTo(x, pane->rect.bottom);
}

void TimeDragSession::ShowLine(std::int32_t x) {
  // Drawing at the old x again removes the line, so lineX_ must match what is on screen. Moving
  // from 120 to 130 draws at 120, then at 130.
  if (line_) DrawLine(lineX_);
  DrawLine(x);
  lineX_ = x;
  line_ = true;
}

void TimeDragSession::MoveLine(std::int32_t x) { ShowLine(x); }

void TimeDragSession::Redraw() {
  // The buffer's copy covers the old line: draw it again after.
  LayoutDragBuffer_Draw(buffer_, context_);
  if (line_) DrawLine(lineX_);
}

void TimeDragSession::Step() {
  if (TimeDragServices* views = TimeDragViews::Get(); views && scrubbing_) views->ScrubStep();
}

void TimeDragSession::Idle() {
  // The flag stays set, so a later Step can go on scrubbing.
  if (TimeDragServices* views = TimeDragViews::Get(); views && scrubbing_) views->ScrubFinish();
}

// Each flag is cleared before its closing call, so calling this by hand and again from the
// destructor ends nothing twice. Only the buffer's end runs each time.
void TimeDragSession::Finish() {
  if (scrubbing_) {
    scrubbing_ = false;
    if (TimeDragServices* views = TimeDragViews::Get()) views->ScrubEnd();
  }
  if (line_) {
    line_ = false;
    DrawLine(lineX_);
  }
  if (step_) {
    step_ = false;
    Undo_EndStep();
  }
  if (dragging_) {
    dragging_ = false;
    Drag_SetRunning(false);
  }
  LayoutDragBuffer_End(buffer_);
}
