// The frame a 3-D window shows while one of its elements is dragged.
#include "animator/display/drawing/draw_interrupt.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_mouse_tracking.h"
#include "animator/views/window_draw_interrupts.h"
#include "framework/application.h"

void TWWindowView::RedrawDuringDrag(bool moved) {
  if (moved) shadeRec_->Invalidate();
  Engine3D::TriD_Engine* engine = shadeRec_->GetEngine();
  const bool open = FWHasApp() && FWGetApp()->GetCurrentDocument() != nullptr;
  if (!engine || !IsVisible() || !open || shadeRec_->IsUpToDate(*viewSet_, nullptr)) {
    if (!moved) WaitOneTick();
    return;
  }
  // The window's own interrupt stops at the held button; this frame is drawn
  // whole, and the next step starts over.
  DisplayDrawInterrupt whole(kViewInterruptInterval);
  ShadeRecInterruptScope scope(*shadeRec_, &whole);
  SetImageLayers();
  // Uninterrupted, a stored step ends the frame; the bound guards a step
  // that never reports it finished.
  if (engine->HasBackingStore())
    for (int step = 0; step < 4 && shadeRec_->DrawStepStored(*viewSet_, nullptr, GetKind(), viewOptions_); ++step) {
    }
  else
    shadeRec_->DrawComplete(*viewSet_, nullptr, GetKind(), viewOptions_);
}
