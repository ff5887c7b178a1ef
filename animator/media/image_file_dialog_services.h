#pragma once
// The program's image-file open dialog, as code outside the small dialogs
// reaches it: it starts in the last image folder and answers the chosen
// image source.  Installed at start-up; until then every run counts as
// cancelled.
#include "animator/media/vid_file_locator.h"
#include "base/service_slot.h"

class ImageFileDialogServices {
 public:
  virtual ~ImageFileDialogServices() = default;
  // True when the user chose a file; the source is then set to it.
  virtual bool AskForImageFile(VideoImage::Vid_FileLocator& source) = 0;
};
using ImageFileDialog = ServiceSlot<ImageFileDialogServices>;
