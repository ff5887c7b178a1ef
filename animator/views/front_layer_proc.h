#pragma once
// The overlay procedure a shading record calls at the end of every drawing
// pass to draw 2-D overlays over the picture.  The base sets nothing up and
// draws nothing: the preview renderer and the rotoscope's re-blend derive.
#include "base/fw_rect.h"

class FWDrawContext;

class FrontLayerProc {
 public:
  virtual ~FrontLayerProc();
  // pen: a 2-D drawing adaptor on the engine; portRect: the port's rectangle.
  virtual void Draw(FWDrawContext* pen, const FWRect& portRect);
};
