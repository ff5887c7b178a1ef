#include "front_end/program/image_buffer_api.h"

#include <exception>
#include <limits>

#include "base/fourcc.h"
#include "base/fw_rect.h"
#include "framework/draw/image_buffer.h"
#include "plugins/api/host_handles.h"

namespace {

constexpr Atlas::FourCC kImageBufferKind = Atlas::MakeFourCC("IBUF");

ImageBuffer* Buffer(std::uint32_t handle) {
  return static_cast<ImageBuffer*>(HostHandleGet(kImageBufferKind, handle));
}

bool FitsShort(std::int32_t v) {
  return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

extern "C" {

std::uint32_t TW_MakeImageBuffer(const TW_HostRect* rect) {
  if (!rect) return 0;
  // The framework's rectangle holds 16-bit numbers.
  if (!FitsShort(rect->left) || !FitsShort(rect->top) || !FitsShort(rect->right) || !FitsShort(rect->bottom))
    return 0;
  const FWRect r(rect->left, rect->top, rect->right, rect->bottom);
  if (r.Width() <= 0 || r.Height() <= 0) return 0;
  try {
    auto* buffer = new ImageBuffer(r, 32);
    if (!buffer->HasPixels()) {
      delete buffer;
      return 0;
    }
    const std::uint32_t handle = HostHandleAdd(kImageBufferKind, buffer);
    if (handle == 0) delete buffer;
    return handle;
  } catch (const std::exception&) {
    return 0;
  }
}

void TW_DestroyImageBuffer(std::uint32_t buffer) {
  delete static_cast<ImageBuffer*>(HostHandleRemove(kImageBufferKind, buffer));
}

std::int32_t TW_GetBufferRowBytes(std::uint32_t buffer) {
  const ImageBuffer* b = Buffer(buffer);
  return b ? static_cast<std::int32_t>(b->GetRowBytes()) : 0;
}

void* TW_GetBufferBaseAddress(std::uint32_t buffer) {
  const ImageBuffer* b = Buffer(buffer);
  return b ? b->GetPixels() : nullptr;
}

void TW_GetBufferBounds(std::uint32_t buffer, TW_HostRect* out) {
  const ImageBuffer* b = Buffer(buffer);
  if (!b || !out) return;
  const FWRect& r = b->GetRect();
  *out = {r.left, r.top, r.right, r.bottom};
}

std::uint32_t TW_LoadImageBuffer(const void*, std::int32_t, std::int32_t* error) {
  if (error) *error = -2;
  return 0;
}

}  // extern "C"
