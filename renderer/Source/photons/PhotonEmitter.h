#pragma once
// The frame every photon emitter shares: the light's axes and plain power,
// the queue, the progress reports every 1000 photons and the final trace.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/photons/LightEmission.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/Source/photons/PhotonShooting.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace photon_emission {

inline constexpr double kTwoPi = 2 * std::numbers::pi;

// The frame every emitter shares: the light's axes and plain power, the
// queue, the progress reports and the final trace.
struct Emitter {
  PhotonLightEntry* entry;
  LightRec* light;
  double X[3], Y[3], Z[3];
  float power[3];
  std::uint32_t N;

  Emitter(PhotonLightEntry* e, const unsigned char* label) : entry(e), light(e->light), N(e->photonCount) {
    LightAxes(light, X, Y, Z);
    for (int k = 0; k < 3; ++k) power[k] = light->colour[k] / light->intensity;
    StatusSetup(PS("Emitting photons"), label, 0, static_cast<std::int32_t>(N), 0, 1, 0);
  }

  // The world direction of polar cosine c and azimuth a about the light's axes.
  void Direction(double c, double a, float out[3]) const {
    const double s = std::sqrt(std::max(0.0, 1 - c * c));
    const double x = std::cos(a) * s, y = std::sin(a) * s;
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(x * X[k] + y * Y[k] + c * Z[k]);
  }

  bool Queue(std::uint32_t seed, const float origin[3], const float direction[3], const float* scaled = nullptr) {
    return Shoot1Photon(seed, light, origin, direction, scaled ? scaled : power, 0);
  }

  // After a photon: every 1000 of the emitter's counter the host hears of it.
  bool Progress(std::uint64_t counter) {
    if (counter % 1000 != 0) return true;
    StatusCheckpoint(static_cast<std::uint32_t>(counter), static_cast<std::int32_t>(counter));
    return !UEAborted();
  }

  bool Finish() {
    EndThreads();
    return !UEAborted();
  }

  void Position(float out[3]) const {
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(light->position[k]);
  }
};

}  // namespace photon_emission
