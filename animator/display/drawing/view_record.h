#pragma once
// The view record: which way a view looks, which window area it covers,
// which part of the world it shows and at what scale, and the matrices
// derived from that.  Plain record, copied by value.  Its geometry
// operations live with the display (animator/display/primitives/
// view_geometry.cpp); the view windows own the records.
//
// View kinds: 1 looks along -y, 2 along -x, 3 along +z, 4 along +y (mirrored),
// 5 along +x (mirrored), 6 along -z (mirrored), 7 camera (perspective through
// the camera matrix), 9 oblique (x + z/2, y + z/2); 0, 8 and others fixed or
// camera axes with plane (x, y).
#include <cstdint>

#include "base/fw_rect.h"
#include "base/math/matrix4.h"

struct RegionBox;
namespace Engine3D {
class TriD_Engine;
struct TriD_CameraRecord;
}  // namespace Engine3D

struct ViewRecord {
  FWRect viewport;  // the port: the view's window area in pixels
  FWRect frame;     // the area inside the port that fitting aims at
  std::int32_t kind = 3;
  // The extent: the part of the view plane holding the scene.  boundsTop is
  // the plane y of its lower-left corner, boundsLeft the plane x.
  float boundsTop = 0, boundsLeft = 0, boundsHeight = 0, boundsWidth = 0;
  // Plane y at the port's bottom edge and plane x at its left edge; camera
  // views: the pixel position of the picture's centre.
  float originVertical = 0, originHorizontal = 0;
  float visibleHeight = 0, visibleWidth = 0;  // the world size the port shows
  float scale = 1.0f;                         // pixels per world unit; camera views: focal length in pixels
  float aspect = 1.0f;                        // pixel aspect: camera views divide horizontal distances by it
  float ratioHorizontal = 1.0f, ratioVertical = 1.0f;  // zoom ratios
  Atlas::Matrix4 viewMatrix;       // world to view: x right, y up, z along the view
  Atlas::Matrix4 cameraPlacement;  // world to camera; the axes of camera views
  // The centre offset: the picture's shift as fractions of the port height
  // and width.
  float shiftVertical = 0, shiftHorizontal = 0;

  // Settings.
  void Init();
  void SetKind(std::int32_t kind);
  void SetCameraTransform(const Atlas::Matrix4& matrix);
  void ResetCameraTransform();
  void SetScale(float s) { scale = s; }
  float GetScale() const { return scale; }
  void SetPixelAspect(float f) { aspect = f; }
  float GetPixelAspect() const { return aspect; }
  void SetVisibleSize(float width, float height) { visibleWidth = width, visibleHeight = height; }
  void GetVisibleSize(float* width, float* height) const { *width = visibleWidth, *height = visibleHeight; }
  void GetExtentSize(float* width, float* height) const { *width = boundsWidth, *height = boundsHeight; }
  void SetCenterOffset(float vertical, float horizontal) { shiftVertical = vertical, shiftHorizontal = horizontal; }
  void GetOrigin(float* x, float* y) const { *x = originHorizontal, *y = originVertical; }
  void GetTopLeft(float* x, float* y) const { *x = originHorizontal, *y = originVertical + visibleHeight; }
  void GetCenter(float* x, float* y) const {
    *x = originHorizontal + visibleWidth / 2, *y = originVertical + visibleHeight / 2;
  }
  Atlas::Matrix4 GetMatrix() const { return viewMatrix; }
  Atlas::Matrix4 GetInverseMatrix() const { return cameraPlacement; }
  void GetExtentOrigin(float* x, float* y);
  void SetZoomRatios(const FWRect& rect);
  void GetFitScale(const FWRect* rect, float* scale) const;

  // Window pixels (from the port's top-left) and the view plane.
  void WindowToPlane(double px, double py, double* a, double* b) const;
  void PlaneToWindow(double a, double b, double* px, double* py) const;
  // The shown coordinates of the point replaced; the hidden one kept.
  void WindowToPoint(double px, double py, double point[3]) const;
  void PointToWindow(double* px, double* py, const double point[3]) const;

  // Fitting, zooming and scrolling.  Boxes are minimum x, y, maximum x, y.
  void FitExtent(const float* box);
  void CenterExtent(const float* box);
  void ZoomAbout(double cx, double cy, double factor);
  void SetScaleAbout(double cx, double cy, double scale);
  void ZoomToRect(const FWRect& rect);
  void ScrollByPixels(const FWPoint& delta);
  void SetOrigin(float x, float y);
  void SetOriginAndScale(float x, float y, float s);
  void SetExtent(const float* box);
  void SetExtentFromRegion(const RegionBox& region);
  bool ClampToExtent();
  // Mode 0 keeps scale and origin, 1 keeps the visible centre and zooms with
  // the port, others only store.
  void SetRects(const FWRect& port, const FWRect& frame, std::int32_t mode);

  void RoundPoint(double point[3]) const;

  // Axes, matrix and engine.
  void GetAxes(float eye[3], float direction[3], float up[3]) const;
  void BuildViewMatrix(Atlas::Matrix4* matrix) const;
  void GetFrustumExtents(float* right, float* top, float* left, float* bottom) const;
  void ToEngineCamera(Engine3D::TriD_CameraRecord* camera) const;
  void SetEngineCameraForRegion(Engine3D::TriD_Engine* engine, const RegionBox& region) const;
};
