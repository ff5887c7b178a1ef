#pragma once
// What every family of the host API shares: the kinds of handle and their
// conversion to and from the opaque types, the guard that keeps exceptions
// out of plug-in frames, the copy-out rule for texts, and the rectangle,
// point and colour conversions at the boundary.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "animator/plugin_host/api/host_handles.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"
#include "framework/draw/fw_color.h"
#include "plugins/abi/host_api.h"

namespace HostApi {

inline constexpr Atlas::FourCC kDirectoryKind = Atlas::MakeFourCC("DIRR");
inline constexpr Atlas::FourCC kFileKind = Atlas::MakeFourCC("FILE");
inline constexpr Atlas::FourCC kResourceFileKind = Atlas::MakeFourCC("RSRF");
inline constexpr Atlas::FourCC kStreamKind = Atlas::MakeFourCC("STRM");
inline constexpr Atlas::FourCC kContextKind = Atlas::MakeFourCC("CNTX");
inline constexpr Atlas::FourCC kDialogKind = Atlas::MakeFourCC("DLOG");
inline constexpr Atlas::FourCC kControlKind = Atlas::MakeFourCC("CTRL");
// Shared with the front end's own image-buffer functions.
inline constexpr Atlas::FourCC kImageBufferKind = Atlas::MakeFourCC("IBUF");
inline constexpr Atlas::FourCC kDiskImageKind = Atlas::MakeFourCC("DISK");
inline constexpr Atlas::FourCC kCursorKind = Atlas::MakeFourCC("CURS");
inline constexpr Atlas::FourCC kTimerKind = Atlas::MakeFourCC("TIMR");

// The id a plug-in's handle carries; a value wider than 32 bits is no id.
template <class H>
std::uint32_t Id(H handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  return value > std::numeric_limits<std::uint32_t>::max() ? 0 : std::uint32_t(value);
}
template <class H>
H ToHandle(std::uint32_t id) {
  return reinterpret_cast<H>(std::uintptr_t(id));
}
template <class T, class H>
T* Object(Atlas::FourCC kind, H handle) {
  return static_cast<T*>(HostHandleGet(kind, Id(handle)));
}

// Runs the body; any exception becomes the failure value.
template <class R, class F>
R Guarded(R failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}
template <class F>
void Guarded(F&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

// The copy-out rule: nothing for a length of 0 or less (or no buffer or
// length), "" for 1, else as much of the text as fits with its terminator;
// the length becomes the bytes written with the terminator.
inline void CopyOut(std::string_view text, char* buffer, std::int32_t* length) {
  if (!buffer || !length || *length <= 0) return;
  const std::size_t n = std::min<std::size_t>(std::size_t(*length) - 1, text.size());
  if (n > 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  *length = std::int32_t(n + 1);
}
// The size function's answer: room for the text and its terminator.
inline std::int32_t SizeOf(std::string_view text) {
  return text.size() >= std::size_t(std::numeric_limits<std::int32_t>::max()) ? std::numeric_limits<std::int32_t>::max()
                                                                              : std::int32_t(text.size() + 1);
}

// Fields beyond the framework's 16 bits are clamped, never wrapped: a
// wrapped right edge would flip the rectangle.
inline std::int16_t Clamp16(std::int32_t v) {
  return std::int16_t(std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(),
                                               std::numeric_limits<std::int16_t>::max()));
}
inline FWRect ToFW(const TW_Rect& r) { return FWRect(Clamp16(r.left), Clamp16(r.top), Clamp16(r.right), Clamp16(r.bottom)); }
inline TW_Rect FromFW(const FWRect& r) { return TW_Rect{r.left, r.top, r.right, r.bottom}; }
inline FWPoint ToFWPoint(std::int32_t h, std::int32_t v) { return FWPoint(Clamp16(v), Clamp16(h)); }

inline FWColor ToFW(const TW_Color& c) { return FWColor::RGB(c.red, c.green, c.blue, 255); }
inline TW_Color FromFW(const FWColor& c) { return TW_Color{c.blue, c.green, c.red}; }

// The one body of TW_CloseStream, TW_DestroyContext, TW_DestroyDialog and
// TW_DestroyImageBuffer: frees an owned stream, context, dialog or image
// buffer by whichever name; a borrowed or unknown handle is left alone.
void DestroyObject(std::uint32_t handle);

// A plug-in's text for the length of a call; null stays empty.
inline std::string_view Text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace HostApi
