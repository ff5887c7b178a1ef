#pragma once
// The rotation drag frame: mouse points mapped onto a virtual sphere, the
// rotation between the press point and the current point turned into Euler
// angles, with an optional axis constraint; and a plain trackball matrix
// from two points.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix4.h"
#include "base/math/vector3.h"

struct DragFrame {
  FWRect viewRect;
  double scale = 1;       // the pixel length that maps to 1
  int32_t sphereMode = 5; // 1-7: how a point is lifted onto the sphere
  FWPoint centre;
  Atlas::Matrix4 viewMatrix;
  Atlas::Vector3 sphereCentre, anchorPoint, anchorVector, currentPoint, currentVector;
  int16_t constraintMode = 0;  // 0 free; 1-3 axis in axisMatrix's frame; 4 in matrix's frame
  Atlas::Vector3 constraintAxisSource, constraintAxis;
  Atlas::Matrix4 axisMatrix;
  Atlas::EulerAngles currentAngles{0, 0, 0, 5};
  Atlas::EulerAngles baseAngles{0, 0, 0, 5};
  Atlas::Vector3 target;
  double targetLength = 0;
  Atlas::Matrix4 matrix;

  void Init();
  void SetViewRect(const FWRect& rect);
  void SetSphereCentre(FWPoint point);
  void SetAnchorPoint(FWPoint point);
  void SetCurrentPoint(FWPoint point);
  // The axis of constraint modes 1-4, as given: axisMatrix (1-3) or matrix
  // (4) turns it.
  void SetAxis(double x, double y, double z) { constraintAxisSource = Atlas::Vector3(x, y, z); }
  // Degrees; the first two turn the other way.
  void SetAngles(double a, double b, double c, int16_t order);
  void SetTarget(double x, double y, double z, double rollDegrees, int16_t order);
  void SetMatrix(const Atlas::Matrix4& m);
  void SetMatrices(const Atlas::Matrix4& m, const Atlas::Matrix4& axis);
  void ComputeAnchorVector();
  void ComputeRotation(Atlas::EulerAngles& angles);
  void GetAnglesDegrees(double& a, double& b, double& c);
  void GetTargetAndRoll(double& x, double& y, double& z, double& roll);
  // A normalised point lifted onto the sphere by the sphere mode.
  Atlas::Vector3 MapToSphere(const Atlas::Vector3& point) const;

 private:
  Atlas::Vector3 Normalised(FWPoint point) const;
  Atlas::Vector3 SphereVector(const Atlas::Vector3& point) const;
};

// -atan2(b, a) with the angles of the single-precision constants.
double AngleFromAxes(double a, double b);
void Vector3_RemoveComponent(const Atlas::Vector3& v, const Atlas::Vector3& axis, Atlas::Vector3& out);
// The trackball rotation from p1 to p2 on the sphere inscribed in rect,
// applied before base (or alone without one); base (or the identity) when a
// point lies outside the sphere or the points give no rotation axis.
void TrackballMatrix(const FWRect& rect, FWPoint p1, FWPoint p2, Atlas::Matrix4& out, const Atlas::Matrix4* base);
