#pragma once
// The information about an image display's source: size, frames, pixel
// aspect, depths, file size and format, in a small modal dialog.
#include "animator/dialogs/modal_ask.h"
#include "animator/media/vid_file_locator.h"
#include "base/fw_string.h"

class TWDisplayInfo : public DFWModalBase {
 public:
  TWDisplayInfo();
  // A float source shows "dynamic (minimum - maximum)" as its depth; an
  // unreadable one "n/a" in every field.
  void Fill(VideoImage::Vid_FileLocator& source, const float* minimum = nullptr, const float* maximum = nullptr);
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  const FWString& FormatDescription() const { return format_; }

 private:
  FWDynamicString format_;
};

// 1 / aspect as a decimal; 0 for no aspect.
void PixelAspectText(double aspect, FWString& out);

void ShowImageInfo(const VideoImage::Vid_FileLocator& source);
void ShowDynamicImageInfo(const VideoImage::Vid_FileLocator& source, float minimum, float maximum);
