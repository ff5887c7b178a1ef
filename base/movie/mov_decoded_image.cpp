#include "base/movie/mov_decoded_image.h"

bool FWDecodedImage::Allocate(const FWRect& r) {
  rect = r;
  pixels.clear();
  const std::int64_t w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) return false;
  pixels.assign(std::size_t(w * h), 0);
  return true;
}
