#pragma once
// The strength brush's outline over a shaded view: a red circle of the
// brush radius around the pointer, drawn after whatever overlay the view
// already had.
#include <cstdint>

#include "animator/views/front_layer_proc.h"
#include "base/fw_rect.h"

class ReblendBrush : public FrontLayerProc {
 public:
  // The previous overlay is not owned and draws first; null for none.
  explicit ReblendBrush(FrontLayerProc* previous) : previous_(previous) {}
  void Draw(FWDrawContext* pen, const FWRect& portRect) override;
  void SetPoint(FWPoint p) { point_ = p; }
  void SetRadius(std::int32_t r) { radius_ = r < 1 ? 1 : r; }
  FrontLayerProc* Previous() const { return previous_; }

 private:
  FWPoint point_;
  FrontLayerProc* previous_;
  std::int32_t radius_ = 1;
};
