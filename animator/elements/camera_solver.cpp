/*
 * Turns a start pose and at least five correspondences into a model for Atlas::MatchSolveCamera,
 * then unpacks the fitted camera into the members that held the start pose. Pose, lens and
 * correspondences are set before Solve; the getters are read after it. The fitted model is kept so
 * that ReprojectionError can project points through it.
 */
#include "animator/elements/camera_solver.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegrees = 57.29578;
// A fit that has used this many iterations is reported as not converged.
constexpr std::int32_t kMostIterations = 10000;

// A zero vector stays zero instead of being divided by its length.
void Normalise(double v[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0) v[0] /= n, v[1] /= n, v[2] /= n;
}

void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Here v is the height of the right axis and u that of the up axis: 0.5 and 0.866 give about -30
// degrees.
double CameraRollFromAxes(double v, double u) {
  // atan2 keeps the side the camera rolled to; looking straight up or down
  // leaves no roll to measure.
  if (u * u + v * v < 1e-24) return 0;
  return -std::atan2(v, u) * kDegrees;
}

// A pixel aspect of 0 counts as 1. The image centre starts at the middle of the bounds, which
// relies on the half sizes being declared, and so initialised, before it.
CameraSolver::CameraSolver(const FWRect& bounds, double pixelAspect)
    : halfWidth_(bounds.Width() / 2.0),
      halfHeight_(bounds.Height() / 2.0),
      aspectFactor_(pixelAspect != 0 ? 1.0 / pixelAspect : 1.0),
      principalX_(halfWidth_),
      principalY_(halfHeight_) {}

void CameraSolver::SetStartPose(const double position[3], const double target[3], const double up[3]) {
  std::copy(position, position + 3, position_);
  std::copy(target, target + 3, target_);
  std::copy(up, up + 3, up_);
  roll_ = 0;
}

// For bounds of 640 by 480, lens 2 gives 240 / 320 * 2 * 2 = 3, and GetLens turns 3 back into 2.
// Empty bounds give 0.
void CameraSolver::SetLens(double lens) { focal = halfWidth_ > 0 ? halfHeight_ / halfWidth_ * 2 * lens : 0; }

double CameraSolver::GetLens() const { return halfHeight_ > 0 ? halfWidth_ / halfHeight_ * focal * 0.5 : 0; }

// With too few points the pose is left as set. Otherwise the pose, focal and centre are
// overwritten with the fit's result even when it did not converge, so the return value must be
// checked.
bool CameraSolver::Solve() {
  if (correspondences_.size() < 5) {
    status = kTooFewPoints;
    return false;
  }
  // Axes of the model: its columns are the camera's left, up and forward
  // directions, so that points in front lie at positive depth.  The scene
  // is left-handed (y up), so up x forward points right.
  double forward[3] = {target_[0] - position_[0], target_[1] - position_[1], target_[2] - position_[2]};
  // Taken before forward is normalised, as the solved target is later placed this far from the
  // camera.
  double distance = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
  if (distance < minDistance_) distance = minDistance_;
  Normalise(forward);
  double up[3] = {up_[0], up_[1], up_[2]}, right[3], trueUp[3];
  Normalise(up);
  Cross(up, forward, right);
  Normalise(right);
  // The given up need not be perpendicular to forward, so it is rebuilt from the other two axes.
  Cross(forward, right, trueUp);
  Normalise(trueUp);
  Atlas::MatchCamera& m = model_;
  m = Atlas::MatchCamera();
  for (int i = 0; i < 3; ++i) {
    m.position[i] = position_[i];
    m.rotation[3 * i + 0] = -right[i];
    m.rotation[3 * i + 1] = trueUp[i];
    m.rotation[3 * i + 2] = forward[i];
  }
  Atlas::Matrix3Transpose(m.rotation, m.rotationT);
  m.focal = focal;
  m.aspect = aspectFactor_;
  m.scale = halfWidth_;
  m.centerX = halfWidth_;
  m.centerY = halfHeight_;

  // Widens the float correspondences to doubles and drops the components the fit does not use.
  std::vector<std::array<double, 3>> points(correspondences_.size());
  std::vector<std::array<double, 2>> observed(correspondences_.size());
  for (std::size_t i = 0; i < correspondences_.size(); ++i) {
    for (int k = 0; k < 3; ++k) points[i][std::size_t(k)] = correspondences_[i].point[std::size_t(k)];
    observed[i] = {correspondences_[i].sample[0], correspondences_[i].sample[1]};
  }
  // The set only points into the two vectors, so they must stay alive and unresized until the fit
  // returns.
  Atlas::MatchPointSet set;
  set.count = std::int32_t(points.size());
  set.points = reinterpret_cast<const double(*)[3]>(points.data());
  set.observed = reinterpret_cast<const double(*)[2]>(observed.data());
  iterations = 0;
  residual = Atlas::MatchSolveCamera(set, m, iterations);
  status = iterations >= kMostIterations ? kNoConvergence : kSolved;

  // GetLens works from the magnitude; the model keeps the sign the fit gave it.
  focal = std::fabs(m.focal);
  principalX_ = m.centerX;
  principalY_ = m.centerY;
  for (int i = 0; i < 3; ++i) {
    position_[i] = m.position[i];
    // The third column is the forward direction, so the target lies on the solved line of sight.
    target_[i] = m.position[i] + distance * m.rotation[3 * i + 2];
    up_[i] = m.rotation[3 * i + 1];
  }
  // The camera's right axis is the model's left reversed.
  roll_ = CameraRollFromAxes(-m.rotation[3 * 1 + 0], m.rotation[3 * 1 + 1]);
  return status == kSolved;
}

void CameraSolver::GetPosition(double out[3]) const { std::copy(position_, position_ + 3, out); }
void CameraSolver::GetTarget(double out[3]) const { std::copy(target_, target_ + 3, out); }
void CameraSolver::GetUp(double out[3]) const { std::copy(up_, up_ + 3, out); }

// Offsets are fractions of the full image size: a centre at x = 352 in a width of 640 gives 32 /
// 640 = 0.05.
void CameraSolver::GetFrameOffsets(double& horizontal, double& vertical) const {
  horizontal = halfWidth_ > 0 ? (principalX_ - halfWidth_) / (2 * halfWidth_) : 0;
  vertical = halfHeight_ > 0 ? (principalY_ - halfHeight_) / (2 * halfHeight_) : 0;
}

float CameraSolver::ReprojectionError(const SolveCorrespondence& c) const {
  if (iterations <= 0) return 0;
  const double p[3] = {c.point[0], c.point[1], c.point[2]};
  double at[2];
  // A point that cannot be projected also gives 0, so 0 alone does not prove a match.
  if (!Atlas::MatchProjectPoint(model_, p, at)) return 0;
  return float(std::hypot(at[0] - c.sample[0], at[1] - c.sample[1]));
}
