/*
 * Each id found is acquired once, listed, and released in the destructor.
 */
#include "framework/draw/held_icons.h"

#include "base/fourcc.h"
#include "framework/draw/disk_image.h"

HeldIcons::~HeldIcons() {
  for (auto& [id, image] : images_) DiskImage::Release(image);
}

ImageBuffer* HeldIcons::Get(std::int32_t id) {
  if (id <= 0) return nullptr;
  for (auto& [held, image] : images_)
    if (held == id) return image;
  DiskImage* image = DiskImage::Acquire(id, Atlas::MakeFourCC("cicn"));
  // A failed acquire is not listed, so the next Get tries again.
  if (image) images_.push_back({id, image});
  return image;
}
