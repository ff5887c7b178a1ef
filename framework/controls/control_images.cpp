/*
 * Fetches the shared pictures by id and manages the pictures that controls and row icons acquire
 * for themselves and must release.
 */
#include "framework/controls/control_images.h"

#include <initializer_list>

#include "framework/draw/disk_image.h"
#include "framework/view_manager.h"

DiskImage* FWFallbackPicture() { return FWGetSharedImage(kFWFallbackPictureId, Atlas::MakeFourCC("argb")); }

DiskImage* FWCheckMarkPicture() { return FWGetSharedImage(5008, Atlas::MakeFourCC("argb")); }

void FWControlPicture::Acquire(std::int32_t id, std::initializer_list<Atlas::FourCC> kinds) {
  // The old picture is released even when the search finds nothing; the first kind that yields one
  // ends it.
  Reset();
  for (Atlas::FourCC kind : kinds)
    if ((own_ = DiskImage::Acquire(id, kind))) return;
  fallback_ = true;
}

void FWControlPicture::TakeFallback() {
  Reset();
  fallback_ = true;
}

void FWControlPicture::Reset() {
  DiskImage::Release(own_);
  own_ = nullptr;
  fallback_ = false;
}

FWRowIcon::~FWRowIcon() { DiskImage::Release(image_); }

ImageBuffer* FWRowIcon::Get(std::int32_t id) {
  // Once an icon is held, later calls ignore the id; a failed acquisition is tried again next
  // time.
  if (!image_) image_ = DiskImage::Acquire(id, Atlas::MakeFourCC("argb"));
  return image_;
}
