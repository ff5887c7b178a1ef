/*
 * Outlines a view with three nested frames, the last two outside its bounds; a view without a
 * window is skipped.
 */
#include "framework/controls/drop_frame.h"

#include "framework/draw_context.h"
#include "framework/view.h"

void FWToggleDropFrame(FWView* view) {
  if (!view || !view->GetWindow()) return;
  FWDrawContext context(view);
  FWPenModeSaver pen(&context);
  context.SetForeColor(kFWBlack);
  context.SetPenMode(1);
  FWRect r = view->GetFrame();
  for (int i = 0; i < 3; ++i, r.Inflate(1)) context.FrameRect(r);
}
