#pragma once
// How the camera dialog's film-format entries change the camera's own
// format: the frame aspect of a film preset (height over width), a typed
// width or height kept to that aspect and to the 360-degree layout's
// multiples, a new film preset, and a resolution preset.
#include <cstdint>

struct CameraFilmFormat;

// Preset 0 (custom) its film sizes, 1 exactly 0.75, n >= 2 'Cine' n.
double CameraPresetAspect(const CameraFilmFormat& format, std::int16_t preset);

struct CameraFilmSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};
// A typed width (already not below 0): in the 360-degree layout a multiple
// of 96 with the height kept; otherwise the height follows the aspect, and
// a height that would pass 32766 brings the width down with it.
CameraFilmSize CameraFilmWidthEntered(const CameraFilmFormat& format, bool panorama, std::int32_t width);
// A typed height: kept in 1..32766, a multiple of 4 in the 360-degree layout.
std::int32_t CameraFilmHeightEntered(bool panorama, std::int32_t height);
// The height a new film preset gives the present width.
std::int32_t CameraFilmHeightForPreset(const CameraFilmFormat& format, std::int16_t preset, bool panorama);
// A resolution preset chosen: false (nothing changed) when it cannot be
// read.  Preset 8 stands for the screen.
bool CameraApplyResolutionPreset(CameraFilmFormat* format, std::int32_t preset, bool panoramaMovie,
                                 std::int32_t screenWidth, std::int32_t screenHeight);
