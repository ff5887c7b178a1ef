/*
 * Checks a rectangle against the size caps before making pixels, in 64 bits: 8192 by 8192 passes
 * both side caps, but its 2^26 pixels are refused.
 */
#include "base/movie/mov_decoded_image.h"

bool FWDecodedImage::Fits(const FWRect& r) {
  const std::int64_t w = r.Width(), h = r.Height();
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

bool FWDecodedImage::Allocate(const FWRect& r) {
  rect = r;
  pixels.clear();
  if (!Fits(r)) return false;
  pixels.assign(std::size_t(r.Width()) * std::size_t(r.Height()), 0);
  return true;
}
