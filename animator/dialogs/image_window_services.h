#pragma once
// The image display window, as the dialogs that show an image reach it: a
// double click on a preview opens the image file in it.  Until it is
// installed nothing opens.
#include "animator/media/vid_file_locator.h"
#include "base/service_slot.h"

class ImageWindowServices {
 public:
  virtual ~ImageWindowServices() = default;
  virtual void OpenImageWindow(const VideoImage::Vid_FileLocator& file) = 0;
};
using ImageWindows = ServiceSlot<ImageWindowServices>;
