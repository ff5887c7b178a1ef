#pragma once
// What one drawing operation holds while it draws: the target's pixels (an
// image selected for the operation), and the area it changed, handed to the
// window system to show when the operation ends.
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

class FWDrawContext::Device {
 public:
  explicit Device(FWDrawContext& context) : context_(context) {
    if (context_.image_) context_.state_->SelectBuffer(context_.image_);
    raster = context_.state_->Raster();
  }
  ~Device() {
    context_.state_->Present(dirty_);
    if (context_.image_) context_.state_->DeselectBuffer();
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  void Touch(const FWPixelRect& r) {
    const FWPixelRect& c = raster.Clip();
    const FWPixelRect in{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                         std::min(r.bottom, c.bottom)};
    if (!in.IsEmpty()) dirty_ = FWUnionRect(dirty_, in);
  }

  FWRaster raster;

 private:
  FWDrawContext& context_;
  FWPixelRect dirty_;
};
