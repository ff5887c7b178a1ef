/*
 * Answers picking and culling questions by arithmetic alone, repeating the z-buffer engine's
 * transform without drawing. Setters only store a value and raise a flag; the next question
 * rebuilds the matrices. Picking carries model points to eye space and on to pixels, compares them
 * there with the pick point, and for a face casts that point back onto its plane. Culling keeps
 * its own matrices, in doubles, and decides in eye space.
 */
#include "animator/views/TriD/trid_hit_tester.h"

#include <cmath>

namespace Engine3D {

namespace {

// The z-buffer engine's view transform in floats: eye z grows away from the
// eye, so both engines and the testers agree on what faces the viewer.
Fmat44 ViewOf(const TriD_CameraRecord& camera) {
  Dmat44 d;
  d.SetViewMatrix(camera.position, camera.direction, camera.up);
  Fmat44 f;
  f.FromDoubles(d);
  return f;
}

struct Window {
  float x, y, z;
};

// Even-odd crossing test of (px, py) against the outline.
bool Inside(float px, float py, const Window* v, int n) {
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const Window &a = v[i], &b = v[j];
    const float lower = std::fmin(a.y, b.y), upper = std::fmax(a.y, b.y);
    // The range is half open, so a vertex shared by a rising and another rising edge counts once,
    // not twice. Level edges are skipped, which also keeps the division below from zero.
    if (py < lower || py >= upper || a.y == b.y) continue;
    const float crossing = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
    if (px < crossing) inside = !inside;
  }
  return inside;
}

}  // namespace

// Only the size is kept, so pick points are measured from the top-left corner of the bounds.
TriD_HitTester::TriD_HitTester(const FWRect& bounds) : width_(float(bounds.Width())), height_(float(bounds.Height())) {}

void TriD_HitTester::SetCamera(const TriD_CameraRecord& camera) {
  camera_ = camera;
  cameraChanged_ = true;
}

void TriD_HitTester::SetModelMatrix(const Fmat44& matrix) {
  model_ = matrix;
  modelChanged_ = true;
}

// Projection reads the matrices without refreshing them, so the public questions call this first.
// The view is rebuilt only for a new camera, the product and its inverse for either change.
void TriD_HitTester::Update() {
  if (!cameraChanged_ && !modelChanged_) return;
  if (cameraChanged_) view_ = ViewOf(camera_);
  cameraChanged_ = modelChanged_ = false;
  combined_ = model_;
  combined_.Multiply(view_);
  inverse_ = combined_;
  inverse_.Invert();
}

// The projection the z-buffer engine draws with, about the truncated centre.
bool TriD_HitTester::ProjectPerspective(const Fxyz& p, float& x, float& y, float& z) const {
  const Fxyz e = Transform(p);
  z = e.z;
  const float halfW = float(int(width_ / 2)), halfH = float(int(height_ / 2));
  if (!camera_.perspective) {
    // The divisor is negative, so positive eye x lands left of the centre: with width 160 and a
    // frustum from -80 to 80, eye x = 5 gives 75.
    x = e.x * width_ / (camera_.left - camera_.right) + halfW;
    y = e.y * height_ / (camera_.bottom - camera_.top) + halfH;
    // A vertex at no number is nowhere on the screen: every comparison
    // with it fails, which the tests would take for a hit.
    return std::isfinite(x) && std::isfinite(y);
  }
  // A point exactly on the near plane fails too, and so does one whose depth is not a number. x
  // and y are then left unset.
  if (!(e.z > camera_.nearPlane)) return false;
  float c = camera_.top - camera_.bottom;
  if (!(c > 0.0f)) c = 1e-10f;
  const float scale = height_ / c;
  // Times scale this comes to -width / (right - left): for width 160 and -0.8 to 0.8 that is -100,
  // so eye x = 1 at z = 10 lands at 70 when there is no shift.
  const float xScale = -(c / (camera_.right - camera_.left)) / (height_ / width_);
  x = e.x * xScale * scale / e.z + halfW + camera_.horizontalShift * width_;
  y = -e.y * scale / e.z + halfH + camera_.verticalShift * height_;
  return std::isfinite(x) && std::isfinite(y);
}

bool TriD_HitTester::TestFlat(const Fpoint2& point, Fxyz& hitPoint, const Fxyz* object, int count) const {
  Window w[4];
  for (int i = 0; i < count; ++i)
    if (!ProjectPerspective(object[i], w[i].x, w[i].y, w[i].z)) return false;
  const float px = point.x, py = point.y;
  if (count == 1) {
    const float dx = px - w[0].x, dy = py - w[0].y;
    // Squared pixels: the point is hit within a radius of 2.
    if (dx * dx + dy * dy > 4.0f) return false;
    hitPoint = object[0];
    return true;
  }
  if (count == 2) {
    const float bx = w[1].x - w[0].x, by = w[1].y - w[0].y;
    const float c = bx * bx + by * by;
    // A line seen end on has no length on the screen and would divide by zero.
    if (c == 0.0f) return false;
    const float t = ((px - w[0].x) * bx + (py - w[0].y) * by) / c;
    // The foot of the perpendicular must fall between the ends; there is no extra reach beyond
    // them.
    if (t < 0.0f || t > 1.0f) return false;
    const float cx = w[0].x + t * bx - px, cy = w[0].y + t * by - py;
    if (cx * cx + cy * cy > 10.0f) return false;
    // k weighs the first vertex: on a line from (0, 0) to (10, 0), a pick at (4, 0) is 6 from the
    // second end, so k = 0.6.
    const float k = std::sqrt((px - w[1].x) * (px - w[1].x) + (py - w[1].y) * (py - w[1].y)) / std::sqrt(c);
    hitPoint = {object[1].x + k * (object[0].x - object[1].x), object[1].y + k * (object[0].y - object[1].y),
                object[1].z + k * (object[0].z - object[1].z)};
    return true;
  }
  return false;
}

bool TriD_HitTester::TestPoint(const Fpoint2& point, Fxyz& hitPoint, const Fxyz* vertices, int count) {
  if (!vertices || count < 1 || count > 4) return false;
  Update();
  if (count <= 2) return TestFlat(point, hitPoint, vertices, count);

  Window w[4];
  for (int i = 0; i < count; ++i)
    if (!ProjectPerspective(vertices[i], w[i].x, w[i].y, w[i].z)) return false;
  if (!Inside(point.x, point.y, w, count)) return false;

  Fxyz e[3];
  // The first three vertices fix the plane; a fourth only shapes the outline. The normal stays
  // unscaled because its length cancels in the divisions below.
  for (int i = 0; i < 3; ++i) e[i] = Transform(vertices[i]);
  const float ux = e[1].x - e[0].x, uy = e[1].y - e[0].y, uz = e[1].z - e[0].z;
  const float vx = e[2].x - e[0].x, vy = e[2].y - e[0].y, vz = e[2].z - e[0].z;
  const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const float halfW = float(int(width_ / 2)), halfH = float(int(height_ / 2));
  Fxyz eye;
  if (!camera_.perspective) {
    // The vertical line through the point meets the plane.
    if (nz == 0.0f) return false;
    eye.x = (point.x - halfW) * (camera_.left - camera_.right) / width_;
    eye.y = (point.y - halfH) * (camera_.bottom - camera_.top) / height_;
    eye.z = e[0].z - (nx * (eye.x - e[0].x) + ny * (eye.y - e[0].y)) / nz;
  } else {
    // The ray from the eye through the point, inverting the drawn projection.
    float c = camera_.top - camera_.bottom;
    if (!(c > 0.0f)) c = 1e-10f;
    const float scale = height_ / c;
    const float xScale = -(c / (camera_.right - camera_.left)) / (height_ / width_);
    // Continuing the example of -100 pixels a unit, x = 70 gives dx = 0.1. The ray is (dx, dy, 1),
    // so t below is the eye depth itself, and t = 10 restores eye x = 1.
    const float dx = (point.x - halfW - camera_.horizontalShift * width_) / (xScale * scale);
    const float dy = -(point.y - halfH - camera_.verticalShift * height_) / scale;
    const float denominator = nx * dx + ny * dy + nz;
    if (denominator == 0.0f) return false;
    const float t = (nx * e[0].x + ny * e[0].y + nz * e[0].z) / denominator;
    // Refuses a plane met behind the eye, and a t that is not a number.
    if (!(t > 0.0f)) return false;
    eye = {dx * t, dy * t, t};
  }
  hitPoint = inverse_.TransformPoint(eye);
  return true;
}

// Every vertex must lie in the rectangle, borders included; a shape that merely crosses or
// surrounds it is no hit. The corners may come in any order.
bool TriD_HitTester::TestRect(const Fpoint2& corner1, const Fpoint2& corner2, const Fxyz* vertices, int count) {
  if (!vertices || count < 1 || count > 4) return false;
  Update();
  const float left = std::fmin(corner1.x, corner2.x), right = std::fmax(corner1.x, corner2.x);
  const float top = std::fmin(corner1.y, corner2.y), bottom = std::fmax(corner1.y, corner2.y);
  for (int i = 0; i < count; ++i) {
    float x, y, z;
    if (!ProjectPerspective(vertices[i], x, y, z)) return false;
    if (x < left || x > right || y < top || y > bottom) return false;
  }
  return true;
}

// Measured in eye space, where larger is farther from the viewer.
float TriD_HitTester::DepthOf(const Fxyz& point) {
  Update();
  return Transform(point).z;
}

void TriD_FaceTester::SetCamera(const TriD_CameraRecord& camera) {
  camera_ = camera;
  cameraChanged_ = true;
}

void TriD_FaceTester::SetModelMatrix(const Fmat44& matrix) {
  model_ = matrix;
  modelChanged_ = true;
}

bool TriD_FaceTester::IsCulled(int mode, const Fxyz& point, const Fxyz& normal) {
  // Other modes cull nothing. Returning here leaves the change flags up, so the matrices are still
  // rebuilt when a culling mode is next asked for.
  if (mode != 1 && mode != 2) return false;
  if (cameraChanged_) view_.SetViewMatrix(camera_.position, camera_.direction, camera_.up);
  if (cameraChanged_ || modelChanged_) {
    model_.ToDoubles(modelView_);
    modelView_.Multiply(view_);
    normal_ = modelView_;
    // A matrix without an inverse, such as a scale of zero, leaves the normal as given.
    if (!normal_.Invert()) normal_.SetIdentity();
    // The inverse transpose keeps normals square to their faces under uneven scale: stretching x
    // by 2 turns (1, 1, 0) into (0.5, 1, 0).
    normal_.Transpose();
  }
  cameraChanged_ = modelChanged_ = false;
  const double n[3] = {normal.x, normal.y, normal.z}, p[3] = {point.x, point.y, point.z};
  double en[3], ep[3];
  normal_.TransformVector(n, en);  // n x inverse(MV) transposed
  modelView_.TransformPoint(p, ep);
  // In perspective the line of sight runs from the eye to the point; in orthographic views it is
  // +z everywhere, which leaves only en[2]. A positive result faces away.
  const double d = camera_.perspective ? en[0] * ep[0] + en[1] * ep[1] + en[2] * ep[2] : en[2];
  // A face seen exactly edge on gives 0: mode 1 keeps it and mode 2 culls it.
  return mode == 1 ? d > 0.0 : d <= 0.0;
}

}  // namespace Engine3D
