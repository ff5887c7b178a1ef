#pragma once
// One camera estimate fitted to the track points seen at a frame: known
// 3-D places and the image places where the footage shows them.  The fit
// is the pose solver's (position, orientation, focal length and image
// centre); the solver turns the camera's lens into the focal factor and
// back, and reads the solved aim, up, roll and frame offsets.
#include <array>
#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "base/math/match_camera.h"

struct SolveCorrespondence {
  std::array<float, 4> point;   // x, y, z, w in the scene
  std::array<float, 4> sample;  // x, y in the image (y over the pixel aspect)
};

class CameraSolver {
 public:
  enum Status : std::int32_t { kSolved = 0, kNoModel = 1, kTooFewPoints = 2, kNoConvergence = 4 };

  CameraSolver(const FWRect& bounds, double pixelAspect);

  // The estimate to start from: the camera's place, a point it aims at and
  // its up direction.
  void SetStartPose(const double position[3], const double target[3], const double up[3]);
  // Focal factor = half height / half width x 2 x lens.
  void SetLens(double lens);
  double GetLens() const;
  void SetMinDistance(double distance) { minDistance_ = distance; }
  void SetCorrespondences(const std::vector<SolveCorrespondence>& list) { correspondences_ = list; }
  // True when the fit converged; status tells why not.
  bool Solve();

  void GetPosition(double out[3]) const;
  void GetTarget(double out[3]) const;
  void GetUp(double out[3]) const;
  // Degrees; 0 when the camera looks straight up or down.
  double GetRoll() const { return roll_; }
  void GetFrameOffsets(double& horizontal, double& vertical) const;
  // The image distance of the correspondence from its point projected with
  // the solved camera; 0 before a solve.
  float ReprojectionError(const SolveCorrespondence& c) const;

  std::int32_t status = kSolved;
  std::int32_t iterations = 0;
  double residual = 0;
  double focal = 2;

 private:
  std::vector<SolveCorrespondence> correspondences_;
  double halfWidth_, halfHeight_, aspectFactor_;
  double principalX_, principalY_;
  double minDistance_ = 0;
  double position_[3] = {0, 0, 0}, target_[3] = {0, 0, -1}, up_[3] = {0, 1, 0};
  double roll_ = 0;
  Atlas::MatchCamera model_;
};

// The roll of a camera whose right and up axes have these world heights:
// the angle that turns the world's up into the camera's, 0 when the camera
// looks straight along it.
double CameraRollFromAxes(double rightHeight, double upHeight);
