/*
 * Applies one size rule as a test, as an exception and as a guard before an image is allocated.
 */
#include "animator/media/vid_image_limits.h"

#include <cstring>

#include "animator/media/vid_exceptions.h"

namespace VideoImage {

bool Vid_ImageSizeAllowed(std::int64_t width, std::int64_t height) {
  // The side limits are tested first, which keeps the product far inside 64 bits. 16384 x 16384 is
  // exactly the pixel limit and passes; 32767 x 32767 fails.
  return width >= 1 && height >= 1 && width <= kVid_MaxImageSide && height <= kVid_MaxImageSide &&
         width * height <= kVid_MaxFramePixels;
}

void Vid_CheckImageSize(std::int64_t width, std::int64_t height) {
  if (!Vid_ImageSizeAllowed(width, height)) throw Vid_ParsingX();
}

void Vid_CheckImageSize(const FWRect& bounds) { Vid_CheckImageSize(bounds.Width(), bounds.Height()); }

std::unique_ptr<ImageBuffer> Vid_NewImage(const FWRect& rect) {
  Vid_CheckImageSize(rect);
  auto image = std::make_unique<ImageBuffer>(rect, 32);
  if (!image->HasPixels()) return nullptr;
  std::memset(image->GetPixels(), 0, std::size_t(image->GetRowBytes()) * std::size_t(image->Height()));
  return image;
}

}  // namespace VideoImage
