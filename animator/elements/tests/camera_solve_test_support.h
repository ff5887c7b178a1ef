#pragma once
// A known 720 x 576 camera and eight scene points it sees, for the solves'
// tests: what the footage of that camera would show.
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "animator/elements/records/camera_track_data.h"

#include "base/math/match_camera.h"

namespace camera_test {

constexpr double kRadians = 3.14159265358979323846 / 180;

inline void Normalise(double v[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  v[0] /= n, v[1] /= n, v[2] /= n;
}

inline void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A camera at `at` aiming at `target`, rolled by `roll` degrees (the right
// axis turned down towards the up axis for a positive roll).
inline Atlas::MatchCamera TrueCamera(const double at[3], const double target[3], const double upHint[3],
                                     double roll, double focal) {
  double f[3] = {target[0] - at[0], target[1] - at[1], target[2] - at[2]}, left[3], up[3];
  Normalise(f);
  Cross(upHint, f, left);
  Normalise(left);
  Cross(f, left, up);
  const double c = std::cos(roll * kRadians), s = std::sin(roll * kRadians);
  Atlas::MatchCamera m;
  for (int i = 0; i < 3; ++i) {
    const double right = left[i];  // up x forward: right in the left-handed scene
    const double rolledRight = c * right - s * up[i], rolledUp = c * up[i] + s * right;
    m.position[i] = at[i];
    m.rotation[3 * i + 0] = -rolledRight;
    m.rotation[3 * i + 1] = rolledUp;
    m.rotation[3 * i + 2] = f[i];
  }
  Atlas::Matrix3Transpose(m.rotation, m.rotationT);
  m.focal = focal;
  m.scale = 360;
  m.centerX = 360;
  m.centerY = 288;
  return m;
}

inline const std::array<std::array<double, 3>, 8>& KnownPoints() {
  static const std::array<std::array<double, 3>, 8> points = {{{-2, -1.5, -2},
                                                               {2, -1, -1.5},
                                                               {-1.5, 1.8, -2},
                                                               {1.7, 2, -1},
                                                               {-2, -2, 2},
                                                               {1.9, -1.7, 2},
                                                               {-1, 1.5, 1.6},
                                                               {2, 1.6, 2.1}}};
  return points;
}

// Where the filmed camera stood at footage index k; it aims at the origin
// with the world's up and a focal factor of 3.2 (lens 2 on 720 x 576).
using CameraPath = std::function<void(int k, double at[3])>;

// The first `points` known points as fixed track points, with the samples
// the camera filmed along the path over `frames` images of 720 x 576.
inline void FilmKnownPoints(TrackData& data, const CameraPath& path, int frames, int points = 8) {
  constexpr double kTarget[3] = {0, 0, 0}, kUp[3] = {0, 1, 0};
  data.bounds = FWRect(0, 0, 720, 576);
  data.frameCount = frames;
  const auto& known = KnownPoints();
  for (int i = 0; i < points; ++i) {
    const auto& p = known[std::size_t(i)];
    TrackPoint point(FWStr<8>("p"), frames, 720, 576);
    const float fixed[4] = {float(p[0]), float(p[1]), float(p[2]), 1};
    point.SetFixedPoint(fixed);
    for (int k = 0; k < frames; ++k) {
      double at[3], image[2];
      path(k, at);
      Atlas::MatchProjectPoint(TrueCamera(at, kTarget, kUp, 0, 3.2), p.data(), image);
      point.SetSample(k, TrackSample{float(image[0]), float(image[1]), 0, 1});
    }
    data.trackPoints.push_back(point);
  }
}

}  // namespace camera_test
