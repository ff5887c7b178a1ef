#pragma once
// The image-buffer functions of the host API that the front end defines
// itself: offscreen 32-bit images on the framework's ImageBuffer, known to
// plug-ins by 32-bit handles.  Loading an image from a file is not offered.
#include <cstdint>

extern "C" {
// Host-API rectangle: left, top, right, bottom.
struct TW_HostRect {
  std::int32_t left, top, right, bottom;
};

std::uint32_t TW_MakeImageBuffer(const TW_HostRect* rect);
void TW_DestroyImageBuffer(std::uint32_t buffer);
std::int32_t TW_GetBufferRowBytes(std::uint32_t buffer);
void* TW_GetBufferBaseAddress(std::uint32_t buffer);
void TW_GetBufferBounds(std::uint32_t buffer, TW_HostRect* out);
std::uint32_t TW_LoadImageBuffer(const void* file, std::int32_t unused, std::int32_t* error);
}
