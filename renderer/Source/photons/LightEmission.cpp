// Photon emission from parallel, spot, shadow-cone and point lights.
#include "renderer/Source/photons/LightEmission.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/Source/photons/PhotonEmitter.h"
#include "renderer/Source/photons/PhotonShooting.h"
#include "renderer/services/text/PString.h"
#include "renderer/services/errors/UError.h"

namespace {

using photon_emission::Emitter;
using photon_emission::kTwoPi;

// Finds the light's photon entry, picks one emitter by the light's kind and lets it place the
// photons in a fixed pattern. The emitters pair an evenly stepped coordinate with the radical
// inverse of the same index, which covers the area or solid angle evenly without clumps. Each
// photon goes through Queue and then Progress, where a false stops the emission, and Finish ends
// the run. The state s changes between photons and is passed along with each one.
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Null when the light's index is negative or beyond the manager's list; LightEmission then fails.
PhotonLightEntry* EntryOf(const LightRec* light) {
  const std::int32_t i = light->photonMapIndex;
  TVector<PhotonLightEntry>& lights = thePhotonManager.Lights();
  return i >= 0 && std::uint32_t(i) < lights.Count() ? &lights[i] : nullptr;
}

}  // namespace

// Mirrors the bits of i about the binary point: 6 is 110, which becomes 0.011, or 0.375. Indices 0
// to 3 give 0, 0.5, 0.25 and 0.75. The result stays below 1.
double RadicalInverse(std::uint32_t i) {
  double r = 0, f = 0.5;
  for (; i; i >>= 1, f *= 0.5)
    if (i & 1) r += f;
  return r;
}

// Z is the negated direction at unit length, and Y is Z crossed with X, so the three form a
// right-handed frame.
void LightAxes(const LightRec* light, double X[3], double Y[3], double Z[3]) {
  for (int k = 0; k < 3; ++k) Z[k] = -light->direction[k];
  double l = std::sqrt(Dot(Z, Z));
  // Also catches a length that is not a number. Setting l to 1 keeps the division below harmless.
  if (!(l > 0)) {
    Z[0] = Z[1] = 0, Z[2] = 1, l = 1;
  }
  for (int k = 0; k < 3; ++k) Z[k] /= l;
  // X: the light's own X axis made square to Z, or any axis across it.
  for (int k = 0; k < 3; ++k) X[k] = light->matrix[0][0][k];
  double along = Dot(X, Z);
  for (int k = 0; k < 3; ++k) X[k] -= along * Z[k];
  l = std::sqrt(Dot(X, X));
  if (l < 1e-9) {
    // Picks a world axis that cannot be parallel to Z, so the length after the projection is well
    // above zero. For Z = (0, 0, 1) this gives X = (1, 0, 0) and Y = (0, 1, 0).
    const double a[3] = {std::abs(Z[0]) < 0.9 ? 1.0 : 0.0, std::abs(Z[0]) < 0.9 ? 0.0 : 1.0, 0};
    along = Dot(a, Z);
    for (int k = 0; k < 3; ++k) X[k] = a[k] - along * Z[k];
    l = std::sqrt(Dot(X, X));
  }
  for (int k = 0; k < 3; ++k) X[k] /= l;
  Y[0] = Z[1] * X[2] - Z[2] * X[1];
  Y[1] = Z[2] * X[0] - Z[0] * X[2];
  Y[2] = Z[0] * X[1] - Z[1] * X[0];
}

// An infinite or undefined intensity counts as no power too, which matters because emitters divide
// by it.
bool LightHasPower(const LightRec* light) { return light->intensity != 0 && std::isfinite(light->intensity); }

// The order of the tests decides for a light with several marks: parallel goes before spot, and
// spot before the shadow cone. Having no power is a success, having no entry is a failure.
bool LightEmission(LightRec* light, const unsigned char* label) {
  PhotonLightEntry* e = EntryOf(light);
  if (!e) return false;
  if (!LightHasPower(light)) return !UEAborted();
  if (light->flags & kLightParallel) return EmitPhParallel(e, label);
  if (light->flags & kLightSpot) return EmitPhSpot(e, label);
  if (e->flags & kPhotonShadowCone) return EmitPhShadow(e, label);
  return EmitPhRadial(e, label);
}

bool EmitPhRadial(PhotonLightEntry* entry, const unsigned char* label) {
  Emitter em(entry, label);
  float from[3];
  em.Position(from);
  std::uint32_t s = em.N;
  for (std::uint32_t i = 0; i < em.N; ++i) {
    // Even steps in the cosine from -1 to 1 cover the sphere evenly. Four photons get -1, 0, -0.5
    // and 0.5.
    const double c = 2 * RadicalInverse(i) - 1;
    s = PhotonStep(s);
    float d[3];
    em.Direction(c, (i + 0.5) / em.N * kTwoPi, d);
    if (!em.Queue(s, from, d) || !em.Progress(i + 1ull)) return false;
  }
  return em.Finish();
}

bool EmitPhSpot(PhotonLightEntry* entry, const unsigned char* label) {
  Emitter em(entry, label);
  const double outer = em.light->cone, inner = em.light->edge;
  float from[3];
  em.Position(from);
  std::uint32_t s = em.N;
  for (std::uint32_t i = 0; i < em.N; ++i) {
    const double c = RadicalInverse(i) * (1 - outer) + outer;
    float d[3], p[3] = {em.power[0], em.power[1], em.power[2]};
    em.Direction(c, (i + 0.5) / em.N * kTwoPi, d);
    // Between the two cones the power falls in a straight line over the cosine. With outer 0.5 and
    // inner 0.8, a cosine of 0.65 halves it. The second test avoids a division by zero when both
    // cones are equal.
    if (c < inner && inner > outer)
      for (float& v : p) v = static_cast<float>(v * (c - outer) / (inner - outer));
    s = PhotonStep(s);
    if (!em.Queue(s, from, d, p) || !em.Progress(i + 1ull)) return false;
  }
  return em.Finish();
}

bool EmitPhParallel(PhotonLightEntry* entry, const unsigned char* label) {
  Emitter em(entry, label);
  // Half of softSize, taken as degrees and turned into radians. A size of 0 makes theta 0, so the
  // photons run parallel.
  const float a = static_cast<float>(em.light->softSize * std::numbers::pi / 180 * 0.5);
  std::uint32_t s = 2184;
  for (std::uint32_t i = 0; i < em.N; ++i) {
    const double u = ((i + 0.5) / em.N - 0.5) * entry->sizeU;
    const double w = (RadicalInverse(i) - 0.5) * entry->sizeV;
    float from[3];
    for (int k = 0; k < 3; ++k)
      from[k] = static_cast<float>(em.light->position[k] + u * em.X[k] + w * em.Y[k]);
    // Three steps per photon: one for the tilt, one for the azimuth and one for the state that is
    // queued.
    const std::uint32_t s1 = PhotonStep(s), s2 = PhotonStep(s1);
    const float theta = static_cast<float>(PhotonSigned(s1)) * a;
    const float azimuth = static_cast<float>(PhotonSigned(s2) * std::numbers::pi);
    float d[3];
    em.Direction(std::cos(theta), azimuth, d);
    s = PhotonStep(s2);
    if (!em.Queue(s, from, d) || !em.Progress(i)) return false;
  }
  return em.Finish();
}

bool EmitPhShadow(PhotonLightEntry* entry, const unsigned char* label) {
  Emitter em(entry, label);
  const double hu = entry->sizeU / 2.0, hv = entry->sizeV / 2.0;
  const float t = std::tan(static_cast<float>(entry->coneAngle * std::numbers::pi / 180) / 2);
  // D is the distance at which the longer half side spans half the cone angle, and cc the cosine
  // of the round cone through the rectangle's corners.
  const double D = std::max(hu, hv) / t;
  const double cc = std::cos(std::atan(std::sqrt(hu * hu + hv * hv) / D));
  const double omega = entry->Shadow2Solid();
  // Some directions in the round cone miss the rectangle, so more than em.N are drawn, in the
  // ratio of the two solid angles.
  const double drawn = std::floor(em.N * ((1 - cc) * kTwoPi / omega));
  // A cone that gives no finite count of directions emits nothing.
  const std::uint32_t K = drawn >= 1 && drawn < 4294967295.0 ? static_cast<std::uint32_t>(drawn) : 0;
  float from[3];
  em.Position(from);
  std::uint32_t s = em.N;
  std::uint64_t used = 0;
  for (std::uint32_t i = 0; i < K; ++i) {
    const double c = RadicalInverse(i) * (1 - cc) + cc;
    const double a = (i + 0.5) / K * kTwoPi;
    const double r = std::sqrt(std::max(0.0, 1 - c * c));
    const double lx = std::cos(a) * r, ly = std::sin(a) * r;
    // Projects the direction onto the plane at distance D and keeps it if it lands in the
    // rectangle. With D and both half sides 1, a cosine of 0.6 lands 1.33 away: outside along an
    // axis, but inside along the diagonal, at 0.94 each way.
    if (!(c <= 1e-5 || (std::abs(D * lx / c) <= hu && std::abs(D * ly / c) <= hv))) continue;
    float d[3];
    em.Direction(c, a, d);
    s = PhotonStep(s);
    if (!em.Queue(s, from, d) || !em.Progress(++used)) return false;
  }
  return em.Finish();
}
