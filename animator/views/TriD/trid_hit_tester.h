#pragma once
// Whether one primitive (a point, line, triangle or quad given by its
// object-space vertices) lies under a window point or inside a window
// rectangle, and whether a face is culled.  Both cache their matrices and
// rebuild them after the camera or model matrix changed.
#include "animator/views/TriD/trid_math.h"

namespace Engine3D {

class TriD_HitTester {
 public:
  // The engine's frame rectangle.
  explicit TriD_HitTester(const FWRect& bounds);

  void SetCamera(const TriD_CameraRecord& camera);
  void SetModelMatrix(const Fmat44& matrix);
  // Points relative to the frame's top left.  Counts 1 to 4: point, line,
  // triangle, quad.  The hit point is in object space.
  bool TestPoint(const Fpoint2& point, Fxyz& hitPoint, const Fxyz* vertices, int count);
  bool TestRect(const Fpoint2& corner1, const Fpoint2& corner2, const Fxyz* vertices, int count);
  // The depth of a point: its z under the combined matrix.
  float DepthOf(const Fxyz& point);

 private:
  void Update();
  Fxyz Transform(const Fxyz& p) const { return combined_.TransformPoint(p); }
  // Window position and eye z of an object point (perspective).
  bool ProjectPerspective(const Fxyz& p, float& x, float& y, float& z) const;
  bool TestFlat(const Fpoint2& point, Fxyz& hitPoint, const Fxyz* window, int count) const;

  float width_, height_;
  Fmat44 combined_, inverse_, model_, view_;
  bool modelChanged_ = true, cameraChanged_ = true;
  TriD_CameraRecord camera_;
};

class TriD_FaceTester {
 public:
  void SetCamera(const TriD_CameraRecord& camera);
  void SetModelMatrix(const Fmat44& matrix);
  // Mode 0 none, 1 back faces, 2 front faces.
  bool IsCulled(int mode, const Fxyz& point, const Fxyz& normal);

 private:
  Fmat44 model_;
  bool modelChanged_ = true, cameraChanged_ = true;
  TriD_CameraRecord camera_;
  Dmat44 view_, normal_, modelView_;
};

}  // namespace Engine3D
