// Shared pictures of a plug-in's resource file, and cursors.
#include <memory>

#include "animator/plugin_host/api/resource_files.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/draw/disk_image.h"
#include "framework/platform_utilities.h"

using namespace HostApi;

namespace {

struct DiskImageCell {
  DiskImage* image = nullptr;  // one counted use of the shared picture
};

struct CursorCell {
  FWCursorHandle cursor = 0;
};

void ReleaseDiskImage(void* object) {
  auto* cell = static_cast<DiskImageCell*>(object);
  const std::int32_t id = cell->image->GetId();
  const Atlas::FourCC kind = cell->image->GetKind();
  const ImageBuffer* picture = cell->image;
  DiskImage::Release(cell->image);
  // The last use went: no list may show the picture any more.
  if (DiskImage::UserCount(id, kind) == 0) TW_ForgetImageInDialogs(picture);
  delete cell;
}

void DestroyCursorCell(void* object) {
  auto* cell = static_cast<CursorCell*>(object);
  FWDestroyIcon(cell->cursor);
  delete cell;
}

}  // namespace

extern "C" {

TW_DiskImageRef TW_MakeDiskImage(TW_ResourceFileRef file, std::uint32_t kind, std::int32_t id) {
  return Guarded<TW_DiskImageRef>(nullptr, [&]() -> TW_DiskImageRef {
    const int reference = ReferenceOf(file);
    if (reference == 0) return nullptr;
    auto cell = std::make_unique<DiskImageCell>();
    {
      CurrentResourceScope current(reference);
      cell->image = DiskImage::Acquire(id, kind);
    }
    if (!cell->image) return nullptr;
    const std::uint32_t handle = HostHandleAdd(kDiskImageKind, cell.get(), ReleaseDiskImage);
    if (handle == 0) {
      DiskImage::Release(cell->image);
      return nullptr;
    }
    cell.release();
    return ToHandle<TW_DiskImageRef>(handle);
  });
}

// The shared picture, lent: it goes with its disk-image handle, and freeing
// it as an image buffer does nothing.
TW_ImageBuffer TW_GetDiskImageBuffer(TW_DiskImageRef image) {
  return Guarded<TW_ImageBuffer>(nullptr, [&]() -> TW_ImageBuffer {
    auto* cell = Object<DiskImageCell>(kDiskImageKind, image);
    if (!cell) return nullptr;
    ImageBuffer* picture = cell->image;
    return ToHandle<TW_ImageBuffer>(HostHandleLend(kImageBufferKind, picture, Id(image)));
  });
}

void TW_DestroyDiskImage(TW_DiskImageRef image) {
  Guarded([&] { HostHandleDestroy(Id(image), &kDiskImageKind, 1); });
}

TW_Cursor TW_MakeCursor(std::int32_t id) {
  return Guarded<TW_Cursor>(nullptr, [&]() -> TW_Cursor {
    auto cell = std::make_unique<CursorCell>();
    cell->cursor = FWLoadColorCursor(id);
    if (cell->cursor == 0) return nullptr;
    const std::uint32_t handle = HostHandleAdd(kCursorKind, cell.get(), DestroyCursorCell);
    if (handle == 0) {
      FWDestroyIcon(cell->cursor);
      return nullptr;
    }
    cell.release();
    return ToHandle<TW_Cursor>(handle);
  });
}

void TW_DestroyCursor(TW_Cursor cursor) {
  Guarded([&] { HostHandleDestroy(Id(cursor), &kCursorKind, 1); });
}

void TW_SetCursor(TW_Cursor cursor) {
  Guarded([&] {
    if (auto* cell = Object<CursorCell>(kCursorKind, cursor))
      FWSetCursorHandle(cell->cursor);
    else
      FWSetCursor(0);  // the arrow
  });
}

// No QuickTime here: there is no graphics world to make.
std::int32_t TW_ImageBufferToGWorld(TW_ImageBuffer buffer, void** world) {
  return Object<ImageBuffer>(kImageBufferKind, buffer) && world ? -2 : -1;
}

}  // extern "C"
