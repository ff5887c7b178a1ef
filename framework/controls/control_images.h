#pragma once
// Pictures the controls share: the fallback picture ('argb' 17) that stands
// in for pictures the resource file lacks, and the check mark ('argb' 5008),
// both among the images the view managers share.
#include <cstdint>
#include <initializer_list>

#include "base/fourcc.h"

class DiskImage;

DiskImage* FWFallbackPicture();
DiskImage* FWCheckMarkPicture();
// Picture ids 17 and the fallback picture are one.
inline constexpr std::int32_t kFWFallbackPictureId = 17;

// The picture of an id tried as each kind in turn; the fallback picture when
// none of them exists.
DiskImage* FWAcquirePicture(std::int32_t id, std::initializer_list<Atlas::FourCC> kinds);
// Lets go of a picture unless it is the shared fallback.
void FWReleasePicture(DiskImage*& picture);

class ImageBuffer;

// A row icon of the outline view ('argb'), acquired on first use and let go
// with its holder.
class FWRowIcon {
 public:
  FWRowIcon() = default;
  ~FWRowIcon();
  FWRowIcon(const FWRowIcon&) = delete;
  FWRowIcon& operator=(const FWRowIcon&) = delete;
  ImageBuffer* Get(std::int32_t id);

 private:
  DiskImage* image_ = nullptr;
};
