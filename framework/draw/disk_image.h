#pragma once
// Pictures and icons of the resource file as off-screen images.  Images are
// shared: Acquire hands out the one image of an (id, kind) pair and counts
// its users; Release deletes it when the last one lets go.
#include <cstdint>

#include "base/env_exception.h"
#include "base/fourcc.h"
#include "framework/draw/image_buffer.h"

// The resource of a disk image is missing.
class DiskImageAllocateFailureX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "DiskImageAllocateFailureX"; }
};

class DiskImage : public ImageBuffer {
 public:
  // Null for id 0 (except kind 'TWPV') and when the resource is missing; a
  // resource that cannot be decoded gives an image without pixels.
  static DiskImage* Acquire(std::int32_t id, Atlas::FourCC kind);
  // Null is allowed; an image that is not the registered one is left alone.
  static void Release(DiskImage* image);
  // Images currently registered (for tests and leak checks).
  static std::size_t RegisteredCount();
  // The users of a registered image; 0 when it is not registered.
  static std::uint32_t UserCount(std::int32_t id, Atlas::FourCC kind);

  // Decodes the resource at once: 32-bit pixels, with a mask when some are
  // transparent.  Throws DiskImageAllocateFailureX when the resource is
  // missing, FWOpenFailedException for id 0 of a kind other than 'TWPV'.
  // Images made this way are their owner's to delete.
  DiskImage(std::int32_t id, Atlas::FourCC kind);
  ~DiskImage() override;

  std::int32_t GetId() const { return id_; }
  Atlas::FourCC GetKind() const { return kind_; }

 private:
  std::int32_t id_;
  Atlas::FourCC kind_;
};
