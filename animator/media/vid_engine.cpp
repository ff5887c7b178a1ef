/*
 * Gives every engine its default depth texts and its default way into an image cache: a frame is
 * decoded by the derived engine's own Open, ReadRows and Close, in that order, and the cache takes
 * the image only once all three succeeded.
 */
#include "animator/media/vid_engine.h"

#include "animator/media/vid_cache.h"
#include "animator/media/vid_image_limits.h"
#include "framework/draw/image_buffer.h"

namespace VideoImage {

void Vid_Engine::DescribeDepth(DepthDescription& out) const {
  out.total.SetNumber(Depth());
  out.colour.SetNumber(Depth() - AlphaDepth());
  out.alpha.SetNumber(AlphaDepth());
}

Vid_Cache* Vid_Engine::CacheImage(Vid_Cache* reuse, std::int32_t frame) {
  auto* target = dynamic_cast<Vid_CacheImage*>(reuse);
  if (reuse && !target) return nullptr;
  FWRect bounds;
  Bounds(bounds);
  // Stands outside the try block, so a refused size reaches the caller as an exception, while a
  // failed read below gives null.
  std::unique_ptr<ImageBuffer> image = Vid_NewImage(FWRect(0, 0, bounds.Width(), bounds.Height()));
  if (!image) return nullptr;
  try {
    Open(frame, image->Width());
    ReadRows(image->Row32(0), image->Height(), image->GetRowBytes());
    Close();
    if (!target) {
      auto created = std::make_unique<Vid_CacheImage>();
      created->SetImage(std::move(image));
      return created.release();
    }
    target->SetImage(std::move(image));
    return target;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace VideoImage
