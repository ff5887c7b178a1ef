/*
 * Loads images from resources, decodes them to 32-bit pixels and shares them by counting users.
 * Acquire looks in the registry and constructs an image on a miss; Release counts down and erases
 * the record, which deletes the image. The constructor does the decoding and also works alone,
 * giving an image the registry does not hold.
 */
#include "framework/draw/disk_image.h"

#include <cstring>
#include <map>
#include <memory>
#include <span>

#include "base/files/resource_file.h"
#include "base/fw_exception.h"
#include "framework/image_codec/disk_image_decoders.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;

namespace {

struct Record {
  std::unique_ptr<DiskImage> image;
  std::uint32_t users = 0;
};

// Ordered by id (signed), then kind (unsigned); deletes what is left at exit.
std::map<std::pair<std::int32_t, FourCC>, Record>& Registry() {
  static std::map<std::pair<std::int32_t, FourCC>, Record> registry;
  return registry;
}

std::span<const std::uint8_t> DataOf(Handle h) { return {h->data, h->size}; }

// Releases a resource handle when it goes out of scope.
struct ResourceHolder {
  Handle handle;
  ~ResourceHolder() {
    if (handle) ReleaseResource(handle);
  }
};

}  // namespace

DiskImage::DiskImage(std::int32_t id, FourCC kind) : id_(id), kind_(kind) {
  const FourCC preview = MakeFourCC("TWPV");
  if (id == 0 && kind != preview) throw FWOpenFailedException();
  // The holder releases the handle on every way out, including an exception thrown while decoding.
  ResourceHolder resource{GetResource(kind, id)};
  // A 'TWPV' not found under its id gets a second try through GetResourceAllFiles; other kinds
  // fail at once.
  if (!resource.handle && kind == preview) resource.handle = GetResourceAllFiles(preview, 1);
  if (!resource.handle) throw DiskImageAllocateFailureX();

  FWDecodedImage decoded;
  FWDecodeDiskImage(kind, DataOf(resource.handle), decoded);
  if (const FourCC maskKind = FWIconFamilyMaskKind(kind); maskKind && decoded.HasPixels()) {
    ResourceHolder mask{GetResource(maskKind, id)};
    if (mask.handle) FWApplyIconFamilyMask(DataOf(mask.handle), decoded);
  }
  // Returning here still completes the object, so Acquire registers an image without pixels and
  // later callers share it instead of decoding again.
  if (!decoded.HasPixels()) return;
  SetRect(decoded.rect);
  if (!HasPixels()) return;
  for (int y = 0; y < Height(); ++y)
    std::memcpy(Row32(y), &decoded.pixels[std::size_t(y) * std::size_t(Width())], std::size_t(Width()) * 4);
  BuildMask();
}

DiskImage::~DiskImage() = default;

DiskImage* DiskImage::Acquire(std::int32_t id, FourCC kind) {
  if (id == 0 && kind != MakeFourCC("TWPV")) return nullptr;
  auto& registry = Registry();
  const auto key = std::make_pair(id, kind);
  if (auto it = registry.find(key); it != registry.end()) {
    ++it->second.users;
    return it->second.image.get();
  }
  std::unique_ptr<DiskImage> image;
  // A failure becomes null before anything is registered, so the next Acquire of the same pair
  // tries the resource again.
  try {
    image = std::make_unique<DiskImage>(id, kind);
  } catch (...) {
    return nullptr;
  }
  // The pointer is taken before the move, which leaves the local one null.
  DiskImage* result = image.get();
  registry[key] = Record{std::move(image), 1};
  return result;
}

void DiskImage::Release(DiskImage* image) {
  if (!image) return;
  auto& registry = Registry();
  auto it = registry.find(std::make_pair(image->id_, image->kind_));
  // An image constructed directly can have the same id and kind as a registered one; comparing
  // addresses keeps it from using up a user of the shared image.
  if (it == registry.end() || it->second.image.get() != image) return;
  if (--it->second.users == 0) registry.erase(it);
}

std::size_t DiskImage::RegisteredCount() { return Registry().size(); }

std::uint32_t DiskImage::UserCount(std::int32_t id, FourCC kind) {
  const auto it = Registry().find({id, kind});
  return it == Registry().end() ? 0 : it->second.users;
}
