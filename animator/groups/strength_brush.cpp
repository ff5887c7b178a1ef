#include "animator/groups/strength_brush.h"

#include "framework/draw_context.h"

void ReblendBrush::Draw(FWDrawContext* pen, const FWRect& portRect) {
  if (previous_) previous_->Draw(pen, portRect);
  if (!pen) return;
  FWForeColorSaver colour(pen);
  pen->SetForeColorRGB(255, 0, 0);
  pen->FrameOval(FWRect(point_.h - radius_, point_.v - radius_, point_.h + radius_, point_.v + radius_));
}
