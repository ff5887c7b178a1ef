#pragma once
// The camera fields that undo records by field code, with their widths:
// 22 cameraFlags (4), 24 stereoOn (1), 25 stereoOutput (2), 26
// stereoConvergence (2), 27 dofOn (1), 28 dofFocusMode (2), 29 jitterAmount
// (8), 30 ownShutter (1), 31 ownFilmFormat (1), 32 renderOptionBits (4), 33
// renderBackgroundMaps (1).
#include <cstdint>
#include <vector>

struct Element;

enum CameraField : std::int32_t {
  kCameraFieldFlags = 22,
  kCameraFieldStereoOn = 24,
  kCameraFieldStereoOutput = 25,
  kCameraFieldStereoConvergence = 26,
  kCameraFieldDofOn = 27,
  kCameraFieldDofFocusMode = 28,
  kCameraFieldJitterAmount = 29,
  kCameraFieldOwnShutter = 30,
  kCameraFieldOwnFilmFormat = 31,
  kCameraFieldRenderOptions = 32,
  kCameraFieldBackgroundMaps = 33,
};

// Records the field's present bytes in the open undo step.
void CameraRecordField(Element* camera, std::int32_t field);
// Puts recorded bytes back; false for a code or width that is not one of
// the camera's.
bool CameraRestoreField(Element* camera, std::int32_t field, const std::vector<std::uint8_t>& bytes);
