#include "framework/controls/control_images.h"

#include <initializer_list>

#include "framework/draw/disk_image.h"
#include "framework/view_manager.h"

DiskImage* FWFallbackPicture() { return FWGetSharedImage(kFWFallbackPictureId, Atlas::MakeFourCC("argb")); }

DiskImage* FWCheckMarkPicture() { return FWGetSharedImage(5008, Atlas::MakeFourCC("argb")); }

DiskImage* FWAcquirePicture(std::int32_t id, std::initializer_list<Atlas::FourCC> kinds) {
  for (Atlas::FourCC kind : kinds)
    if (DiskImage* picture = DiskImage::Acquire(id, kind)) return picture;
  return FWFallbackPicture();
}

void FWReleasePicture(DiskImage*& picture) {
  if (picture && picture != FWFallbackPicture()) DiskImage::Release(picture);
  picture = nullptr;
}

FWRowIcon::~FWRowIcon() { DiskImage::Release(image_); }

ImageBuffer* FWRowIcon::Get(std::int32_t id) {
  if (!image_) image_ = DiskImage::Acquire(id, Atlas::MakeFourCC("argb"));
  return image_;
}
