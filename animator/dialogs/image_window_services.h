#pragma once
// The image display window, as the dialogs that show an image reach it: a
// double click on a preview opens the image file in it.  Until it is
// installed nothing opens.
#include <cstdint>

#include "animator/media/vid_file_locator.h"
#include "base/service_slot.h"

class ImageWindowServices {
 public:
  virtual ~ImageWindowServices() = default;
  // False when no window opened.
  virtual bool OpenImageWindow(const VideoImage::Vid_FileLocator& file) = 0;
  // Moves the front window, when it is an image display, that many pixels
  // right and down (a cascade of windows opened one after the other).
  virtual void OffsetFrontImageWindow(std::int32_t /*by*/) {}
};
using ImageWindows = ServiceSlot<ImageWindowServices>;
