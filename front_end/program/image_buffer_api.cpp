/*
 * Gives plug-ins offscreen images through handles instead of ImageBuffer pointers. Creation checks
 * the rectangle, makes the buffer and enters it in the handle table; the other calls look the
 * handle up again and fall back to zero, null or no action when there is no buffer.
 */
#include "front_end/program/image_buffer_api.h"

#include <exception>
#include <limits>

#include "animator/plugin_host/api/api_support.h"
#include "base/fw_rect.h"
#include "framework/draw/image_buffer.h"

namespace {

using HostApi::kImageBufferKind;

ImageBuffer* Buffer(TW_ImageBuffer handle) { return HostApi::Object<ImageBuffer>(kImageBufferKind, handle); }

bool FitsShort(std::int32_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// Owned by its handle: a buffer a plug-in leaves goes at the job's end.
void DeleteBuffer(void* buffer) { delete static_cast<ImageBuffer*>(buffer); }

}  // namespace

extern "C" {

TW_ImageBuffer TW_MakeImageBuffer(const TW_Rect* rect) {
  if (!rect) return nullptr;
  // The framework's rectangle holds 16-bit numbers.
  if (!FitsShort(rect->left) || !FitsShort(rect->top) || !FitsShort(rect->right) || !FitsShort(rect->bottom))
    return nullptr;
  const FWRect r(rect->left, rect->top, rect->right, rect->bottom);
  // An empty or inverted rectangle is refused before anything is allocated.
  if (r.Width() <= 0 || r.Height() <= 0) return nullptr;
  try {
    auto* buffer = new ImageBuffer(r, 32);
    if (!buffer->HasPixels()) {
      delete buffer;
      return nullptr;
    }
    const std::uint32_t handle = HostHandleAdd(kImageBufferKind, buffer, DeleteBuffer);
    // Handle 0 means that the table did not take the buffer, so it is still ours to delete.
    if (handle == 0) delete buffer;
    return HostApi::ToHandle<TW_ImageBuffer>(handle);
  } catch (const std::exception&) {
    // The caller comes in through a C interface, so a failed allocation is told as null, not as an
    // exception.
    return nullptr;
  }
}

void TW_DestroyImageBuffer(TW_ImageBuffer buffer) {
  // The entry leaves the table before the buffer is deleted, and deleting null does nothing.
  delete static_cast<ImageBuffer*>(HostHandleRemove(kImageBufferKind, HostApi::Id(buffer)));
}

std::int32_t TW_GetBufferRowBytes(TW_ImageBuffer buffer) {
  const ImageBuffer* b = Buffer(buffer);
  return b ? static_cast<std::int32_t>(b->GetRowBytes()) : 0;
}

void* TW_GetBufferBaseAddress(TW_ImageBuffer buffer) {
  const ImageBuffer* b = Buffer(buffer);
  return b ? b->GetPixels() : nullptr;
}

void TW_GetBufferBounds(TW_ImageBuffer buffer, TW_Rect* out) {
  const ImageBuffer* b = Buffer(buffer);
  // Without a buffer the caller's rectangle keeps its old contents.
  if (!b || !out) return;
  const FWRect& r = b->GetRect();
  *out = {r.left, r.top, r.right, r.bottom};
}

TW_ImageBuffer TW_LoadImageBuffer(TW_FileRef*, std::int32_t, std::int32_t* error) {
  if (error) *error = -2;
  return nullptr;
}

}  // extern "C"
