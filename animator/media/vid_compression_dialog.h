#pragma once
// The platform's compression-settings dialog, shown by the movie
// compressor's settings request.  Declared here; the program's dialogs
// install it.
#include "base/service_slot.h"

class ImageBuffer;

namespace VideoImage {

class Vid_CompressorQTV;

class Vid_CompressionDialog {
 public:
  virtual ~Vid_CompressionDialog() = default;
  // Shows the image settings (stillImage) or the sequence settings over the
  // test image, starting from `settings`, which it changes to what the user
  // chose.  Raises Vid_QuickTimeCancelX when the user cancels and
  // Vid_QuickTimeX when the dialog fails.
  virtual void Run(bool stillImage, const ImageBuffer& testImage, Vid_CompressorQTV& settings) = 0;
};

using Vid_CompressionDialogSlot = ServiceSlot<Vid_CompressionDialog>;

}  // namespace VideoImage
