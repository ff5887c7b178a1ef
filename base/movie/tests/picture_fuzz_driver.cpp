/*
 * Reads the same bytes once per alpha mode and checks each decoded picture against the frame that
 * FWPictureFrame finds separately.
 */
#include "base/movie/tests/picture_fuzz_driver.h"

#include <span>

#include "base/movie/mov_picture_reader.h"

namespace PictureFuzz {

bool ReadChecked(const std::uint8_t* data, std::size_t size) {
  for (FWPictureAlpha alpha : {FWPictureAlpha::kOpaque, FWPictureAlpha::kClear}) {
    FWDecodedImage image;
    // A refused picture, or one without pixels, is no failure; the other mode is still tried.
    if (!FWReadPicture(std::span(data, size), image, alpha) || !image.HasPixels()) continue;
    FWRect frame;
    if (!FWPictureFrame(std::span(data, size), frame) || !(frame == image.rect) || !FWDecodedImage::Fits(frame))
      return false;
    if (image.pixels.size() != std::size_t(image.Width()) * std::size_t(image.Height())) return false;
  }
  return true;
}

}  // namespace PictureFuzz
