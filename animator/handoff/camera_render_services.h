#pragma once
// What the render hand-off asks of cameras: stereo, render options and
// background maps, multi-pass jitter and depth of field, projected maps,
// the view geometry of stereo eyes, cube faces and tiles, and rotoscope
// images.  Each answers a neutral value for a null element.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
namespace Atlas {
struct Matrix4;
struct ObjectNode;
}  // namespace Atlas

class CameraRenderServices {
 public:
  virtual ~CameraRenderServices() = default;

  virtual bool CameraStereoOn(const Element* camera) = 0;
  virtual std::int32_t CameraStereoOutput(const Element* camera) = 0;  // 0 to 5
  // 0 and 1 converge the eyes by rotation, 2 parallel eyes.
  virtual std::int32_t CameraStereoConvergence(const Element* camera) = 0;
  virtual void CameraSetStereoConvergence(Element* camera, std::int32_t mode) = 0;
  virtual void CameraStereoSettings(const Element* camera, double time, double* separation, double* convergence) = 0;
  // Bit n of the camera's render options.
  virtual bool CameraRenderOption(const Element* camera, int n) = 0;
  virtual bool CameraRenderBackgroundMaps(const Element* camera) = 0;
  // The camera's maps of types 21 and 22.
  virtual std::int32_t CameraCountBackgroundMaps(const Element* camera) = 0;
  virtual std::int32_t CameraRenderOptionNumber(const Element* camera) = 0;
  virtual bool CameraOwnShutter(const Element* camera) = 0;
  // One of its maps is on and projects from the camera.
  virtual bool CameraHasRenderedMap(const Element* camera) = 0;
  virtual bool CameraProjectionReaches(const Element* camera, const Element* group) = 0;
  // While the camera renders jittered passes: the pass's film offset, the
  // jitter amount times the current entry of its jitter table.
  virtual bool CameraFilmOffset(const Element* camera, double* x, double* y) = 0;
  // Depth of field on while its passes are written: the lens offset of the
  // current sample applied to a view matrix.
  virtual bool CameraDofPassOn(const Element* camera) = 0;
  virtual void CameraDofLensMatrix(const Element* camera, double time, Atlas::Matrix4* view) = 0;
  virtual double CameraTargetDistance(const Element* camera, double time) = 0;
  // Multi-pass motion blur: the camera renders jittered sub-frames, the
  // current sub-frame, and room for one jitter entry per sub-frame (a count
  // of 0 frees it and ends the jitter).
  virtual bool CameraBlurOn(const Element* camera) = 0;
  virtual void CameraSetSubFrame(Element* camera, std::int32_t index) = 0;
  virtual void CameraAllocSubFrameRecords(Element* camera, std::int32_t count) = 0;

  // View geometry (camera_view_geometry.h).
  virtual void CameraStereoEyeMatrix(std::int32_t eye, std::int32_t mode, double separation, double convergence,
                                     Atlas::Matrix4* view) = 0;
  virtual void CameraCubeFaceMatrix(std::int32_t face, const double centre[3], Atlas::Matrix4* out) = 0;
  virtual void CameraCubeFaceRotate(std::int32_t face, Atlas::Matrix4* view) = 0;
  virtual void TiledViewMatrix(std::int32_t tile, double distance, Atlas::Matrix4* view, std::int32_t rows,
                               double tiltMin, double tiltMax, std::int32_t columns, double panMin,
                               double panMax) = 0;

  // Projector maps of cameras: the projector's film value and its image's
  // longer side in pixels (0: the output's).
  virtual double ProjectorFilmValue(const Element* camera, const Atlas::ObjectNode* map) = 0;
  virtual std::int32_t ProjectorSize(const Element* camera, const Atlas::ObjectNode* map) = 0;

  // Rotoscope images of the camera: how many, the frame count of entry i's
  // image source (0 without one), and storing an entry's frame count.
  virtual std::int32_t CameraRotoscopeCount(const Element* camera) = 0;
  virtual std::int32_t CameraRotoscopeSourceFrames(const Element* camera, std::int32_t i) = 0;
  virtual void CameraSetRotoscopeFrames(Element* camera, std::int32_t i, std::int32_t frames) = 0;
};

using CameraRender = ServiceSlot<CameraRenderServices>;
